#include "core/QMCipher.h"

#include <array>
#include <memory>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <vector>

namespace {

using Key = std::array<unsigned char, SHA256_DIGEST_LENGTH>;

Key keyFor(std::string_view passPhrase)
{
    Key key{};
    SHA256(reinterpret_cast<const unsigned char*>(passPhrase.data()), passPhrase.size(), key.data());
    return key;
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64Encode(const unsigned char* bytes, size_t size)
{
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < size; i += 3) {
        unsigned v = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += kAlphabet[v >> 6 & 63];
        out += kAlphabet[v & 63];
    }
    if (size - i == 1) {
        unsigned v = bytes[i] << 16;
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += "==";
    } else if (size - i == 2) {
        unsigned v = bytes[i] << 16 | bytes[i + 1] << 8;
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += kAlphabet[v >> 6 & 63];
        out += '=';
    }
    return out;
}

// Value of each byte in the Base64 alphabet; -1 for bytes outside it, -2 for "=".
constexpr std::array<signed char, 256> kDecodeTable = [] {
    std::array<signed char, 256> table{};
    table.fill(-1);
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    table['='] = -2;
    return table;
}();

// Lenient: skips characters outside the alphabet, stops at the first "=".
std::vector<unsigned char> base64Decode(std::string_view text)
{
    std::vector<unsigned char> out(text.size() / 4 * 3 + 3);
    size_t written = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    size_t i = 0;
    unsigned acc = 0;
    int count = 0; // sextets in acc
    for (; i < size; ++i) {
        // Fast path: four alphabet characters in a row make three bytes.
        if (count == 0) {
            while (i + 4 <= size) {
                const int a = kDecodeTable[in[i]], b = kDecodeTable[in[i + 1]], c = kDecodeTable[in[i + 2]],
                          d = kDecodeTable[in[i + 3]];
                if ((a | b | c | d) < 0) break;
                const unsigned v = unsigned(a) << 18 | unsigned(b) << 12 | unsigned(c) << 6 | unsigned(d);
                out[written++] = static_cast<unsigned char>(v >> 16);
                out[written++] = static_cast<unsigned char>(v >> 8);
                out[written++] = static_cast<unsigned char>(v);
                i += 4;
            }
            if (i >= size) break;
        }
        const int v = kDecodeTable[in[i]];
        if (v == -2) break;
        if (v < 0) continue;
        acc = acc << 6 | unsigned(v);
        if (++count == 4) {
            out[written++] = static_cast<unsigned char>(acc >> 16);
            out[written++] = static_cast<unsigned char>(acc >> 8);
            out[written++] = static_cast<unsigned char>(acc);
            acc = 0;
            count = 0;
        }
    }
    // A trailing group of 2 or 3 sextets gives 1 or 2 bytes; a lone sextet none.
    if (count == 2) out[written++] = static_cast<unsigned char>(acc >> 4);
    if (count == 3) {
        out[written++] = static_cast<unsigned char>(acc >> 10);
        out[written++] = static_cast<unsigned char>(acc >> 2);
    }
    out.resize(written);
    return out;
}

bool isUtf8(const std::vector<unsigned char>& s)
{
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = s[i];
        size_t len;
        unsigned cp;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
        else return false;
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = cp << 6 | (s[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) return false;
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
        i += len;
    }
    return true;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

} // namespace

std::string QMEncipherText(std::string_view text, std::string_view passPhrase)
{
    Key key = keyFor(passPhrase);
    const unsigned char iv[16] = {};
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    std::vector<unsigned char> out(text.size() + 16);
    int len1 = 0, len2 = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv) != 1
        || EVP_EncryptUpdate(ctx.get(), out.data(), &len1, reinterpret_cast<const unsigned char*>(text.data()),
                             int(text.size())) != 1
        || EVP_EncryptFinal_ex(ctx.get(), out.data() + len1, &len2) != 1)
        return {};
    return base64Encode(out.data(), size_t(len1 + len2));
}

std::optional<std::string> QMDecipherText(std::string_view cipherText, std::string_view passPhrase)
{
    std::vector<unsigned char> in = base64Decode(cipherText);
    if (in.empty() || in.size() % 16 != 0) return std::nullopt;
    Key key = keyFor(passPhrase);
    const unsigned char iv[16] = {};
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    std::vector<unsigned char> out(in.size() + 16);
    int len1 = 0, len2 = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv) != 1
        || EVP_DecryptUpdate(ctx.get(), out.data(), &len1, in.data(), int(in.size())) != 1
        || EVP_DecryptFinal_ex(ctx.get(), out.data() + len1, &len2) != 1)
        return std::nullopt;
    out.resize(size_t(len1 + len2));
    if (!isUtf8(out)) return std::nullopt;
    return std::string(out.begin(), out.end());
}

std::string QMBase64Encode(std::string_view bytes)
{
    return base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string QMBase64Decode(std::string_view text)
{
    const std::vector<unsigned char> bytes = base64Decode(text);
    return std::string(bytes.begin(), bytes.end());
}
