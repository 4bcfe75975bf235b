#pragma once
// The Date header a sound HTTP server stamps every answer with. Pure; any thread.
#include <cstdint>
#include <string>

namespace server {

// The IMF-fixdate form ("Sun, 06 Nov 1994 08:49:37 GMT") of `secondsSince1970`.
std::string httpDate(std::int64_t secondsSince1970);

} // namespace server
