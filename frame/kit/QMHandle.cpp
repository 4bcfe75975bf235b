/*
 * Checks mail and phone texts, measures titles and turns server times into short relative texts,
 * all from the arguments and, for times, the clock. The mail check splits the text at the at sign
 * and the last dot instead of matching a pattern. One-line widths build on the general measuring
 * function after cutting the title short. Relative times are chosen first by elapsed seconds and
 * then by comparing the calendar fields of the two texts.
 */
#include "frame/kit/QMHandle.h"

#include "core/util/QMDateManager.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Clock.h"
#include "platform/text/TextMeasurer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cstdio>

void QMHandle::callWithNumber(const std::string& number)
{
    ui::Application::shared().openURL("telprompt://" + number);
}

void QMHandle::sendMessageToSomeone(const std::string& number)
{
    ui::Application::shared().openURL("sms://" + number);
}

namespace {

// The checks walk the text once by hand: a pattern matcher that recurses per character
// overflows the stack on a long typed or pasted text.
bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isMailLocalCharacter(char c)
{
    return isAsciiLetter(c) || isAsciiDigit(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-';
}
bool isMailDomainCharacter(char c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == '.' || c == '-'; }

} // namespace

bool QMHandle::isValidateEmail(const std::optional<std::string>& text)
{
    // A whole-text match of "[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,4}".
    if (!text) return false;
    const std::string_view mail = *text;
    const std::size_t at = mail.find('@');
    if (at == std::string_view::npos || at == 0) return false;
    const std::string_view local = mail.substr(0, at), domain = mail.substr(at + 1);
    if (!std::all_of(local.begin(), local.end(), isMailLocalCharacter)) return false;
    if (!std::all_of(domain.begin(), domain.end(), isMailDomainCharacter)) return false;
    // The ending letters follow the last dot (they hold none), with a name before it.
    const std::size_t dot = domain.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string_view ending = domain.substr(dot + 1);
    return ending.size() >= 2 && ending.size() <= 4 && std::all_of(ending.begin(), ending.end(), isAsciiLetter);
}

// The length is compared before the first character is read, so an empty text never reaches
// `front()`.
bool QMHandle::isValidateMobile(const std::optional<std::string>& text)
{
    // "1" and ten more digits, the whole text.
    if (!text || text->size() != 11 || text->front() != '1') return false;
    return std::all_of(text->begin(), text->end(), isAsciiDigit);
}

std::optional<std::string> QMHandle::getDevicePlatform()
{
    return std::nullopt;
}

ui::Size QMHandle::getSizeWithTitle(const std::string& title, ui::Size size, unsigned fixed, unsigned fontSize)
{
    constexpr double kFree = 10000;
    // Only the width of this bound reaches the measurer: the text wraps at `size.width`, or at
    // 10000 when `fixed` is 0.
    const ui::Size bound = fixed != 0 ? ui::Size{size.width, kFree} : ui::Size{kFree, size.height};
    auto measured = text::TextMeasurer::measure(title, UIFontCategory::defaultFontWithSize(static_cast<double>(fontSize)),
                                                bound.width);
    return measured.size;
}

double QMHandle::oneLineWidthUpTo(const std::string& title, double most, unsigned fontSize)
{
    const double height = static_cast<double>(fontSize);
    // The font size stands in for the height of the single line when working out how much of the
    // title could be drawn in `most`.
    const auto start = ui::textStart(title, ui::drawableTextLength({most, height}, 1, height));
    // The cut start may still measure wider than `most`, hence the cap: 230 measured against 200
    // gives 200.
    return std::min(most, getSizeWithTitle(std::string(start), {0, height}, 0, fontSize).width);
}

std::string QMHandle::convertTimeString(const std::optional<std::string>& timeString)
{
    const std::string time = QMSafeString(timeString);
    if (time.empty()) return "";
    // Servers send "yyyy-MM-dd HH:mm:ss"; anything else is shown as it came rather than
    // read at positions that do not exist.
    if (!QMDateManager::convertStringToDate(time, true)) return time;

    // The present time is written out and read back by the same functions as the server's text, so
    // both sides are interpreted alike before they are subtracted.
    const std::string nowText = QMDateManager::convertDateToString(ns::now(), true);
    const double nowSeconds = QMDateManager::convertStringToTimeInterval(nowText, true);
    const double then = QMDateManager::convertStringToTimeInterval(time, true);
    const double d = nowSeconds - then;

    char buffer[64];
    // A time ahead of the device's clock gives a negative difference and also ends here.
    if (d < 60) return "刚刚";
    if (d < 3600) {
        // The cast drops the fraction: 150 s shows 2 minutes, and 3599 s shows 59.
        std::snprintf(buffer, sizeof buffer, "%d分钟前", static_cast<int>(d / 60));
        return buffer;
    }
    if (d < 86400) {
        std::snprintf(buffer, sizeof buffer, "%d小时前", static_cast<int>(d / 3600));
        return buffer;
    }
    // From here at least 24 hours have passed, so 20:00 last night seen at 10:00 was already shown
    // as 14 hours. The year is compared first: 2024-12-30 seen on 2025-01-01 gives the full date,
    // not a day word.
    if (nowText.substr(0, 4) != time.substr(0, 4)) return time.substr(0, 10);
    if (QMDateDigits(nowText, 5, 2) != QMDateDigits(time, 5, 2)) return time.substr(5, 5);
    const int nowDay = QMDateDigits(nowText, 8, 2).value_or(0);
    const int day = QMDateDigits(time, 8, 2).value_or(0);
    // Year and month are equal by now, so the day numbers can be compared directly: on the 15th,
    // 14 gives "昨天", 13 gives "前天" and 12 falls through to "MM-dd".
    if (nowDay == day + 1) return "昨天";
    if (nowDay == day + 2) return "前天";
    return time.substr(5, 5);
}
