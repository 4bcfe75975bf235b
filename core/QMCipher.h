#pragma once
// The one cipher text of the app: Base64 of AES-256-CBC (zero IV, PKCS#7) under the
// SHA-256 digest of a pass phrase. Response bodies, chapter files, link data and open
// ids all use it. Pure functions, safe on any thread.
#include <optional>
#include <string>
#include <string_view>

// The text's UTF-8 bytes enciphered, as Base64 with "=" padding and no line breaks.
std::string QMEncipherText(std::string_view text, std::string_view passPhrase);

// The deciphered text, or nothing when the input does not decipher under the pass
// phrase or the result is not UTF-8. Base64 is read leniently: characters outside the
// alphabet are skipped and reading stops at the first "=".
std::optional<std::string> QMDecipherText(std::string_view cipherText, std::string_view passPhrase);

// The cipher's Base64 on its own, for store receipts: bytes as Base64 with "=" padding
// and no line breaks, and the lenient reading back to bytes.
std::string QMBase64Encode(std::string_view bytes);
std::string QMBase64Decode(std::string_view text);
