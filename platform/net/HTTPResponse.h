#pragma once
// What came back for one request: the status of the final answer (after redirects),
// its headers in arrival order, its body bytes and the address that answered. Status 0
// and no headers when no answer came at all.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

struct HTTPResponse {
    long statusCode = 0;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body; // raw bytes

    // The first header of that name, any case; empty when there is none.
    std::string header(std::string_view name) const;
    // The media type of Content-Type in lower case, parameters dropped
    // ("Text/HTML; charset=utf-8" gives "text/html"); empty when there is none.
    std::string mimeType() const;
    static std::string mediaTypeOf(std::string_view contentType);
};

} // namespace net
