#pragma once
// What the demo server's list calls share: their page sizes, and reading a number field.
#include "server/DemoService.h"

#include <charconv>
#include <cstdint>
#include <string>

namespace server {

// A list call's page when it sends no "count", and the largest page one answers.
inline constexpr int64_t kDefaultPageCount = 10;
inline constexpr int64_t kMaxPageCount = 50;

// A non-negative decimal field; `fallback` when it is missing or not a number.
inline int64_t numberField(const DemoService::Call& call, const std::string& name, int64_t fallback)
{
    const std::string text = call.field(name);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return fallback;
    return value;
}

// A non-negative decimal field of at most nine digits; `fallback` otherwise.
inline int64_t shortNumberField(const DemoService::Call& call, const std::string& name, int64_t fallback)
{
    return call.field(name).size() > 9 ? fallback : numberField(call, name, fallback);
}

} // namespace server
