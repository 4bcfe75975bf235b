#pragma once
// A link that an outside app opens this app with, taken apart the way the login and
// share kits read it: "scheme://host/path?key=value&...". Percent escapes in query
// values are decoded; a link without "://" has no parts. Plain value; any thread.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kits {

class ReturnLink {
public:
    // Nothing when `url` has no "://" or an empty scheme.
    static std::optional<ReturnLink> parse(std::string_view url);

    std::string scheme;               // lower-cased
    std::string host;                 // up to the first "/" or "?"
    std::map<std::string, std::string> query;

    std::optional<std::string> value(const std::string& key) const;
    // The value read as an integer; `fallback` when absent or not a number.
    long long integerValue(const std::string& key, long long fallback) const;
};

} // namespace kits
