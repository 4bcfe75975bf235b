/*
 * Keeps an estimate of the server's time: the Date header of an answer is compared with the
 * device's clock, and the gap is held in one process-wide atomic. A device time becomes server
 * time by adding that gap. Until a well-formed date is heard, or once the gap is forgotten, no
 * server time is given.
 */
#include "core/net/QMServerClock.h"

#include "platform/net/HTTPResponse.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

// The index is the weekday number of c_encoding(), Sunday 0. Each view covers a whole literal, so
// its data() ends in a null and can go to %s.
constexpr std::array<std::string_view, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// How far the server's clock stands ahead of the device's (seconds), NaN while unknown.
std::atomic<double>& ahead()
{
    static std::atomic<double> seconds{std::nan("")};
    return seconds;
}

// The caller makes sure that at + count lies within the text. Signs and spaces are refused; "08"
// gives 8.
std::optional<int> digits(std::string_view text, size_t at, size_t count)
{
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

void QMServerClock::heard(const net::HTTPResponse& response)
{
    const auto date = fromHTTPDate(response.header("Date"));
    // An unreadable date leaves the last gap in place. A date of 1000 heard at device time 990.5
    // stores 9.5.
    if (date) ahead().store(static_cast<double>(*date) - ns::now());
}

std::optional<std::int64_t> QMServerClock::onServer(ns::TimeInterval deviceTime)
{
    // Loaded once, so that a forget() on another thread cannot fall between the check and the sum.
    const double seconds = ahead().load();
    if (std::isnan(seconds) || !std::isfinite(deviceTime)) return std::nullopt;
    return static_cast<std::int64_t>(std::floor(deviceTime + seconds));
}

void QMServerClock::forget()
{
    ahead().store(std::nan(""));
}

std::string QMServerClock::httpDate(std::int64_t secondsSince1970)
{
    using namespace std::chrono;
    const sys_seconds at{seconds(secondsSince1970)};
    // Rounds down, not towards zero: -1 falls on 31 Dec 1969 with 23:59:59 left as its time of
    // day.
    const auto day = floor<days>(at);
    const year_month_day date{day};
    const hh_mm_ss time{at - day};
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02u %s %04d %02d:%02d:%02d GMT",
                  kDays[weekday(day).c_encoding()].data(), static_cast<unsigned>(date.day()),
                  kMonths[static_cast<unsigned>(date.month()) - 1].data(), static_cast<int>(date.year()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

std::optional<std::int64_t> QMServerClock::fromHTTPDate(std::string_view text)
{
    using namespace std::chrono;
    // "Sun, 06 Nov 1994 08:49:37 GMT": 29 characters, nothing before or after.
    if (text.size() != 29 || text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' || text[16] != ' ' ||
        text[19] != ':' || text[22] != ':' || text.substr(25) != " GMT")
        return std::nullopt;
    size_t weekdayIndex = 0;
    while (weekdayIndex < kDays.size() && kDays[weekdayIndex] != text.substr(0, 3)) ++weekdayIndex;
    size_t monthIndex = 0;
    while (monthIndex < kMonths.size() && kMonths[monthIndex] != text.substr(8, 3)) ++monthIndex;
    const auto dayOfMonth = digits(text, 5, 2), yearNumber = digits(text, 12, 4);
    const auto hour = digits(text, 17, 2), minute = digits(text, 20, 2), second = digits(text, 23, 2);
    // An index equal to the table's size means the name was not found. A leap second, 60, is
    // refused.
    if (weekdayIndex == kDays.size() || monthIndex == kMonths.size() || !dayOfMonth || !yearNumber || !hour ||
        !minute || !second || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    const year_month_day date{year(*yearNumber), month(static_cast<unsigned>(monthIndex) + 1),
                              day(static_cast<unsigned>(*dayOfMonth))};
    // A day that is not, or not the weekday it is named, is no date a sound server sent.
    if (!date.ok() || weekday(sys_days{date}).c_encoding() != weekdayIndex) return std::nullopt;
    // The example above gives day 9075 and 31777 seconds, so 784111777.
    const auto at = sys_days{date} + hours(*hour) + minutes(*minute) + seconds(*second);
    return at.time_since_epoch().count();
}
