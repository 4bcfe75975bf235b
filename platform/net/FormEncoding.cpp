/*
 * Turns names and values into percent-encoded text, joins them as form fields, and can attach the
 * result to an address. Both joining functions rely on percentEncode, so a "&", "=" or "#" inside
 * a field never acts as a separator.
 */
#include "platform/net/FormEncoding.h"

namespace net {

std::string FormEncoding::percentEncode(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Worst case: every byte becomes three characters.
    out.reserve(text.size() * 3);
    // Unsigned, so that bytes from 0x80 up give a table index of 0 to 15 after the shift: C3 A9
    // becomes "%C3%A9".
    for (const unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string FormEncoding::encode(const FormFields& fields)
{
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out += '&';
        out += percentEncode(name);
        out += '=';
        out += percentEncode(value);
    }
    return out;
}

std::string FormEncoding::urlWithQuery(std::string_view url, const FormFields& fields)
{
    if (fields.empty()) return std::string(url);
    const auto hash = url.find('#');
    const std::string_view base = url.substr(0, hash);
    const std::string_view fragment = hash == std::string_view::npos ? std::string_view() : url.substr(hash);
    std::string out(base);
    // "/p?x=1#top" with y=2 becomes "/p?x=1&y=2#top"; a base already ending in "?" or "&" gets no
    // second separator.
    if (base.find('?') == std::string_view::npos)
        out += '?';
    else if (out.back() != '?' && out.back() != '&')
        out += '&';
    out += encode(fields);
    out += fragment;
    return out;
}

} // namespace net
