#pragma once
// The book server's clock as its answers tell it: the Date header a sound HTTP server
// sends with every answer. Kept as how far it stands from the device's clock, learned
// anew from each answer, so that a moment of the app's can be set against the times the
// server lists (a record made after a send) on the server's own clock: a phone's clock
// is not the server's. Any thread.
#include "platform/foundation/Clock.h"
#include "platform/net/Forward.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class QMServerClock {
public:
    // Learns the server's clock from `response`, received now; an answer without a
    // Date that reads teaches nothing, and what was learned before stays.
    static void heard(const net::HTTPResponse& response);
    // The device's moment `deviceTime` on the server's clock, in whole seconds; nothing
    // while no answer told the server's time. Never later than the server's own reading
    // of that moment (a Date is stamped before its answer leaves, and cut to the second).
    static std::optional<std::int64_t> onServer(ns::TimeInterval deviceTime);
    // Forgets what was learned (another server, a test's fresh start).
    static void forget();

    // The IMF-fixdate form of a Date ("Sun, 06 Nov 1994 08:49:37 GMT") of `secondsSince1970`.
    static std::string httpDate(std::int64_t secondsSince1970);
    // The seconds since 1970 a Date in that form names (its weekday the day's own);
    // nothing for any other text.
    static std::optional<std::int64_t> fromHTTPDate(std::string_view text);
};
