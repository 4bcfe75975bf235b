/*
 * Takes a return link apart into scheme, host and decoded query, and builds the escaped text and
 * the delayed opening that the kits answer with. Parsing splits first and decodes afterwards, so
 * escaped separators stay inside their key or value. Opening goes through one process-wide opener,
 * looked up when the queued task runs rather than when the link is queued.
 */
#include "platform/kits/ReturnLink.h"

#include "platform/foundation/Dispatch.h"

#include <charconv>

namespace kits {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percentDecoded(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must be there: "%E5" gives 14 * 16 + 5 = 229, while a cut-off "%4" or a bad
        // "%zz" stays as written.
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hexDigit(text[i + 1]);
            int low = hexDigit(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(char(high * 16 + low));
                i += 2;
                continue;
            }
        }
        // A plus sign stands for a space in a query; a real plus arrives as "%2B" and is decoded
        // above, so it survives.
        out.push_back(text[i] == '+' ? ' ' : text[i]);
    }
    return out;
}

ReturnLink::Opener& installedOpener()
{
    static ReturnLink::Opener opener;
    return opener;
}

} // namespace

std::string ReturnLink::percentEncoded(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because a negative char from UTF-8 text would give a negative index into kHex. A
    // space (32) becomes "%20": 32 >> 4 is 2, 32 & 15 is 0.
    for (unsigned char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
                           || c == '.' || c == '_' || c == '~';
        if (plain) {
            out.push_back(char(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

void ReturnLink::setOpener(Opener opener) { installedOpener() = std::move(opener); }

void ReturnLink::openLater(std::string url)
{
    ns::DispatchQueue::main()->async([url = std::move(url)] {
        // The opener of the moment the link arrives, as with a real return.
        if (const auto& opener = installedOpener()) opener(url);
    });
}

std::optional<ReturnLink> ReturnLink::parse(std::string_view url)
{
    const size_t separator = url.find("://");
    if (separator == std::string_view::npos || separator == 0) return std::nullopt;
    ReturnLink link;
    // Lower-cases ASCII letters only, so callers compare the scheme with lower-case text.
    for (char c : url.substr(0, separator)) link.scheme.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
    std::string_view rest = url.substr(separator + 3);
    // Without "/" or "?" this is npos, and substr then takes the whole rest as the host.
    const size_t hostEnd = rest.find_first_of("/?");
    link.host = std::string(rest.substr(0, hostEnd));
    const size_t queryStart = rest.find('?');
    if (queryStart == std::string_view::npos) return link;
    std::string_view query = rest.substr(queryStart + 1);
    if (const size_t fragment = query.find('#'); fragment != std::string_view::npos) query = query.substr(0, fragment);
    // Empty pairs are skipped, a key without "=" gets an empty value, and the last of several
    // equal keys wins: "a=1&&b&a=2" gives a = "2" and b = "".
    while (!query.empty()) {
        const size_t end = query.find('&');
        std::string_view pair = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        if (pair.empty()) continue;
        const size_t equals = pair.find('=');
        std::string key = percentDecoded(pair.substr(0, equals));
        std::string value = equals == std::string_view::npos ? std::string() : percentDecoded(pair.substr(equals + 1));
        link.query[std::move(key)] = std::move(value);
    }
    return link;
}

std::optional<std::string> ReturnLink::value(const std::string& key) const
{
    auto it = query.find(key);
    if (it == query.end()) return std::nullopt;
    return it->second;
}

long long ReturnLink::integerValue(const std::string& key, long long fallback) const
{
    auto text = value(key);
    if (!text || text->empty()) return fallback;
    long long number = 0;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
    // The whole text must be one number in range: "-2" is read as -2, but "12a", "+5", " 5" or an
    // overflowing number gives the fallback.
    if (error != std::errc() || end != text->data() + text->size()) return fallback;
    return number;
}

} // namespace kits
