/*
 * Converts between dates, held as seconds, and local-time text in two layouts, with or without
 * seconds. The C library does the calendar work and the digit parser here reads the text. The
 * shared formatter only has its pattern set, so it keeps the pattern of the last conversion, and
 * the conversions check for the main queue before touching it.
 */
#include "core/util/QMDateManager.h"

#include "platform/foundation/RunLoop.h"

#include <cmath>
#include <cstdio>
#include <ctime>

// Reads exactly `width` ASCII digits from `pos`, accepting no sign or space: "07" gives 7, "+7"
// gives nothing. The bounds test subtracts, so that a large pos + width cannot wrap. Keep `width`
// at 9 or less, which an int holds for certain; the calls here pass 2 or 4.
std::optional<int> QMDateDigits(std::string_view text, std::size_t pos, std::size_t width)
{
    if (pos > text.size() || width > text.size() - pos) return std::nullopt;
    int value = 0;
    for (std::size_t i = pos; i < pos + width; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

namespace {

bool isLeapYear(int year)
{
    // A century is a leap year only when 400 divides it: 2000 is one, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

} // namespace

QMDateManager& QMDateManager::shareInstance()
{
    kMainQueue.check();
    static QMDateManager instance;
    return instance;
}

void QMDateManager::usePattern(bool withSecond)
{
    ns::assertMainQueue("QMDateManager");
    shareInstance().formatter.dateFormat = withSecond ? kPatternWithSecond : kPatternWithoutSecond;
}

std::string QMDateManager::convertDateToString(QMDate date, bool withSecond)
{
    kMainQueue.check();
    usePattern(withSecond);
    // Rounds towards the past before 1970 as well: -0.5 becomes -1, the second that contains it,
    // where a plain cast would give 0.
    double seconds = std::floor(date);
    // Beyond what the calendar of a time_t can hold there is no text to give.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e15) return {};
    std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    tzset(); // localtime_r need not notice a changed TZ by itself
    if (!localtime_r(&time, &local)) return {};
    char buffer[64];
    int length = withSecond ? std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d",
                                            local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                            local.tm_hour, local.tm_min, local.tm_sec)
                            : std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d",
                                            local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                            local.tm_hour, local.tm_min);
    // snprintf returns the length it wanted to write, so 64 or more means the text was cut; it is
    // then dropped, not returned in part.
    if (length < 0 || size_t(length) >= sizeof buffer) return {};
    return std::string(buffer, size_t(length));
}

std::optional<QMDate> QMDateManager::convertStringToDate(std::string_view text, bool withSecond)
{
    kMainQueue.check();
    usePattern(withSecond);
    // "yyyy-MM-dd HH:mm" is 16 characters, with ":ss" 19; nothing may follow.
    if (text.size() != (withSecond ? 19u : 16u)) return std::nullopt;
    // The exact length tested above makes these fixed indexes valid. Index 16 exists only in the
    // longer layout, so withSecond is tested before it is read.
    if (text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':') return std::nullopt;
    if (withSecond && text[16] != ':') return std::nullopt;
    auto year = QMDateDigits(text, 0, 4), month = QMDateDigits(text, 5, 2), day = QMDateDigits(text, 8, 2);
    auto hour = QMDateDigits(text, 11, 2), minute = QMDateDigits(text, 14, 2);
    auto second = withSecond ? QMDateDigits(text, 17, 2) : std::optional<int>(0);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    // The month must be tested before the day, because daysInMonth uses it as a table index; ||
    // stops at a bad month.
    if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month) || *hour > 23
        || *minute > 59 || *second > 59)
        return std::nullopt;

    std::tm local{};
    // A tm counts years from 1900 and months from 0, so 2024-03-05 becomes 124, 2 and 5.
    local.tm_year = *year - 1900;
    local.tm_mon = *month - 1;
    local.tm_mday = *day;
    local.tm_hour = *hour;
    local.tm_min = *minute;
    local.tm_sec = *second;
    local.tm_isdst = -1; // let the zone's rules say whether summer time applies
    tzset();
    return static_cast<QMDate>(std::mktime(&local));
}

double QMDateManager::convertDateToTimeInterval(QMDate date, bool withSecond)
{
    kMainQueue.check();
    usePattern(withSecond); // the flag only leaves the pattern switched; seconds are kept
    return date;
}

QMDate QMDateManager::convertTimeIntervalToDate(double timeInterval, bool withSecond)
{
    kMainQueue.check();
    usePattern(withSecond);
    return timeInterval;
}

std::string QMDateManager::convertTimeIntervalToString(double timeInterval, bool withSecond)
{
    kMainQueue.check();
    // Without seconds the text names only the minute, so turning it back gives the minute's start:
    // in UTC, 90 comes back as 60.
    return convertDateToString(convertTimeIntervalToDate(timeInterval, withSecond), withSecond);
}

double QMDateManager::convertStringToTimeInterval(std::string_view text, bool withSecond)
{
    kMainQueue.check();
    auto date = convertStringToDate(text, withSecond);
    // Text that does not parse gives 0, which is also the value of the epoch itself;
    // convertStringToDate tells the two apart.
    return date ? convertDateToTimeInterval(*date, withSecond) : 0;
}
