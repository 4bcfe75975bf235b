#pragma once
// A link that an outside app opens this app with, taken apart the way the login and
// share kits read it: "scheme://host/path?key=value&...". Percent escapes in query
// values are decoded; a link without "://" has no parts. Plain value; any thread.
// The kits' stand-ins answer through such links too: they hand the link they make to
// the opener the app installs (its link handling), later, on the main queue, as the
// other app would when it returns.
#include <functional>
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

    // "%XX" for every byte outside letters, digits and "-._~".
    static std::string percentEncoded(std::string_view text);

    using Opener = std::function<void(const std::string& url)>;
    // The app's link handling; an empty one drops the links. Main queue only.
    static void setOpener(Opener opener);
    // Hands `url` to the opener on a later turn of the main queue.
    static void openLater(std::string url);
};

} // namespace kits
