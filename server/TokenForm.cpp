/*
 * Turns a token form and a seed into a token's text, and maps the forms to and from the names
 * given on the command line. tokenOfForm seeds a generator of its own on each call and hands it by
 * reference to drawn for every random part, so no state is kept between calls.
 */
#include "server/TokenForm.h"

#include <random>

namespace server {

namespace {

// Indexed by the enum's value, so the order must follow TokenForm's declaration: Digits is 2 and
// gives "digits".
constexpr std::string_view kFormNames[] = {"hex", "short", "digits", "dotted", "base64", "long", "uuid"};

// `count` characters of `alphabet`, drawn from `random`.
std::string drawn(std::mt19937_64& random, std::string_view alphabet, std::size_t count)
{
    std::string out;
    out.reserve(count);
    // The remainder picks the character: a draw of 25 over ten digits gives index 5. The alphabet
    // must not be empty, as the remainder would then divide by zero.
    for (std::size_t i = 0; i < count; ++i) out += alphabet[random() % alphabet.size()];
    return out;
}

constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kBase64Url = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

std::string_view tokenFormName(TokenForm form)
{
    return kFormNames[static_cast<std::size_t>(form)];
}

std::optional<TokenForm> tokenFormNamed(std::string_view name)
{
    for (TokenForm form : kTokenForms)
        if (tokenFormName(form) == name) return form;
    return std::nullopt;
}

std::string tokenOfForm(TokenForm form, std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    switch (form) {
    case TokenForm::Hex: return drawn(random, "0123456789abcdef", 32);
    case TokenForm::Short: return "tok" + drawn(random, kDigits, 6);
    case TokenForm::Digits: return drawn(random, "123456789", 1) + drawn(random, kDigits, 13);
    case TokenForm::Dotted:
        // The header of a signed ticket, its claims and its signature.
        return "eyJhbGciOiJIUzI1NiJ9." + drawn(random, kBase64Url, 40) + "." + drawn(random, kBase64Url, 43);
    case TokenForm::Base64:
        // Sixteen bytes: 22 characters and the padding; the signs are sure to show.
        return drawn(random, kBase64, 10) + "+" + drawn(random, kBase64, 10) + "/==";
    case TokenForm::Long: return drawn(random, kBase64Url, 1269);
    case TokenForm::Uuid: {
        constexpr std::string_view hex = "0123456789abcdef";
        return drawn(random, hex, 8) + "-" + drawn(random, hex, 4) + "-" + drawn(random, hex, 4) + "-" +
               drawn(random, hex, 4) + "-" + drawn(random, hex, 12);
    }
    }
    // Reached only by a value outside the enumerators, since each case returns.
    return {};
}

} // namespace server
