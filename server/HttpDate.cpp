/*
 * Formats a Unix time as an HTTP date with calendar arithmetic and fixed English names, so neither
 * the locale nor the time zone can alter it.
 */
#include "server/HttpDate.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <string_view>

namespace server {

std::string httpDate(std::int64_t secondsSince1970)
{
    using namespace std::chrono;
    static constexpr std::array<std::string_view, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const sys_seconds at{seconds(secondsSince1970)};
    // floor rounds towards the past, which keeps the time of day non-negative before 1970 too: -1
    // falls on 31 December 1969 at 23:59:59.
    const auto day = floor<days>(at);
    const year_month_day date{day};
    const hh_mm_ss time{at - day};
    char text[40];
    // The names are whole string literals, so data() is null-terminated as %s requires.
    std::snprintf(text, sizeof text, "%s, %02u %s %04d %02d:%02d:%02d GMT",
                  kDays[weekday(day).c_encoding()].data(), static_cast<unsigned>(date.day()),
                  kMonths[static_cast<unsigned>(date.month()) - 1].data(), static_cast<int>(date.year()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

} // namespace server
