#pragma once
// Percent-encoding of form fields: the application/x-www-form-urlencoded body of a
// POST and the query of a GET. Every byte but the unreserved ones (letters, digits,
// "-", ".", "_", "~") is written as %XX of its UTF-8 byte, a space included, so any
// decoder reads back the exact text. Pure functions, any thread.
#include "platform/net/HTTPRequest.h"

#include <string>
#include <string_view>

namespace net {

class FormEncoding {
public:
    static std::string percentEncode(std::string_view text);
    // "name=value&name=value" in the order given.
    static std::string encode(const FormFields& fields);
    // The address with the fields added to its query ("?" or "&"), before any "#".
    static std::string urlWithQuery(std::string_view url, const FormFields& fields);
};

} // namespace net
