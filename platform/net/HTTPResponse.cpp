/*
 * Looks up response headers by name without regard to case and reduces a Content-Type value to its
 * bare media type. mimeType() chains the two, so a missing header passes through as an empty
 * string.
 */
#include "platform/net/HTTPResponse.h"

#include <algorithm>
#include <cctype>

namespace net {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // The size test must come first: std::equal reads as many bytes from b as a has.
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

std::string_view trimmed(std::string_view text)
{
    const auto isSpace = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

} // namespace

std::string HTTPResponse::header(std::string_view name) const
{
    for (const auto& [key, value] : headers)
        if (equalsIgnoringCase(key, name)) return value;
    return {};
}

std::string HTTPResponse::mediaTypeOf(std::string_view contentType)
{
    const auto semicolon = contentType.find(';');
    // Without a semicolon, find gives npos and substr keeps the whole text. Trimming drops the
    // blank left before the semicolon in "text/html ; charset=utf-8".
    std::string type(trimmed(contentType.substr(0, semicolon)));
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return type;
}

std::string HTTPResponse::mimeType() const
{
    return mediaTypeOf(header("Content-Type"));
}

} // namespace net
