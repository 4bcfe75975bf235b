#pragma once
// The forms of login token the demo server can issue. A sound server's tokens are its
// own texts: a hex digest, a short serial, a run of digits, signed parts joined by
// dots, Base64 with its signs and padding, a signed ticket of over a thousand
// characters. The server issues one form, chosen at its start, so that a client can be
// walked against each.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

enum class TokenForm { Hex, Short, Digits, Dotted, Base64, Long, Uuid };

inline constexpr TokenForm kTokenForms[] = {TokenForm::Hex,    TokenForm::Short, TokenForm::Digits, TokenForm::Dotted,
                                            TokenForm::Base64, TokenForm::Long,  TokenForm::Uuid};

// "hex", "short", "digits", "dotted", "base64", "long", "uuid".
std::string_view tokenFormName(TokenForm form);
std::optional<TokenForm> tokenFormNamed(std::string_view name);

// A token of `form` drawn from `seed` (the same seed gives the same token):
//   hex     32 lower-case hex digits
//   short   "tok" and 6 digits (9 characters)
//   digits  14 digits, the first not 0
//   dotted  three Base64url parts joined by "." (a signed ticket's shape)
//   base64  24 characters of Base64 with "+", "/" and "==" padding
//   long    1,269 characters of Base64url
//   uuid    a UUID's 36 characters: lower-case hex digits in groups of 8, 4, 4, 4 and 12
std::string tokenOfForm(TokenForm form, std::uint64_t seed);

} // namespace server
