#include "frame/kit/QMHandle.h"

#include "core/util/QMDateManager.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Clock.h"
#include "platform/text/TextMeasurer.h"
#include "platform/ui/Application.h"

#include <cstdio>
#include <regex>

void QMHandle::callWithNumber(const std::string& number)
{
    ui::Application::shared().openURL("telprompt://" + number);
}

void QMHandle::sendMessageToSomeone(const std::string& number)
{
    ui::Application::shared().openURL("sms://" + number);
}

bool QMHandle::isValidateEmail(const std::optional<std::string>& text)
{
    if (!text) return false;
    static const std::regex pattern(R"([A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,4})");
    return std::regex_match(*text, pattern);
}

bool QMHandle::isValidateMobile(const std::optional<std::string>& text)
{
    if (!text) return false;
    static const std::regex pattern(R"(^(1)\d{10}$)");
    return std::regex_match(*text, pattern);
}

std::optional<std::string> QMHandle::getDevicePlatform()
{
    return std::nullopt;
}

ui::Size QMHandle::getSizeWithTitle(const std::string& title, ui::Size size, unsigned fixed, unsigned fontSize)
{
    constexpr double kFree = 10000;
    const ui::Size bound = fixed != 0 ? ui::Size{size.width, kFree} : ui::Size{kFree, size.height};
    auto measured = text::TextMeasurer::measure(title, UIFontCategory::defaultFontWithSize(static_cast<double>(fontSize)),
                                                bound.width);
    return measured.size;
}

namespace {

// The two digits at `pos`, or nothing when they are not digits.
std::optional<int> twoDigits(std::string_view text, size_t pos)
{
    if (text.size() < pos + 2) return std::nullopt;
    const char a = text[pos], b = text[pos + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return std::nullopt;
    return (a - '0') * 10 + (b - '0');
}

} // namespace

std::string QMHandle::convertTimeString(const std::optional<std::string>& timeString)
{
    const std::string time = QMSafeString(timeString);
    if (time.empty()) return "";
    // Servers send "yyyy-MM-dd HH:mm:ss"; anything else is shown as it came rather than
    // read at positions that do not exist.
    if (!QMDateManager::convertStringToDate(time, true)) return time;

    const std::string nowText = QMDateManager::convertDateToString(ns::now(), true);
    const double nowSeconds = QMDateManager::convertStringToTimeInterval(nowText, true);
    const double then = QMDateManager::convertStringToTimeInterval(time, true);
    const double d = nowSeconds - then;

    char buffer[64];
    if (d < 60) return "刚刚";
    if (d < 3600) {
        std::snprintf(buffer, sizeof buffer, "%d分钟前", static_cast<int>(d / 60));
        return buffer;
    }
    if (d < 86400) {
        std::snprintf(buffer, sizeof buffer, "%d小时前", static_cast<int>(d / 3600));
        return buffer;
    }
    if (nowText.substr(0, 4) != time.substr(0, 4)) return time.substr(0, 10);
    if (twoDigits(nowText, 5) != twoDigits(time, 5)) return time.substr(5, 5);
    const int nowDay = twoDigits(nowText, 8).value_or(0);
    const int day = twoDigits(time, 8).value_or(0);
    if (nowDay == day + 1) return "昨天";
    if (nowDay == day + 2) return "前天";
    return time.substr(5, 5);
}
