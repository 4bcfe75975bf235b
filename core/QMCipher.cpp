#include "core/QMCipher.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif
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
    // Written through a pointer into a text of the final size: appending a character at a
    // time costs several times more where the standard library is not inlined.
    std::string out((size + 2) / 3 * 4, '=');
    char* to = out.data();
    size_t i = 0;
    for (; i + 2 < size; i += 3) {
        unsigned v = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        *to++ = kAlphabet[v >> 18 & 63];
        *to++ = kAlphabet[v >> 12 & 63];
        *to++ = kAlphabet[v >> 6 & 63];
        *to++ = kAlphabet[v & 63];
    }
    if (size - i == 1) {
        unsigned v = bytes[i] << 16;
        *to++ = kAlphabet[v >> 18 & 63];
        *to++ = kAlphabet[v >> 12 & 63];
    } else if (size - i == 2) {
        unsigned v = bytes[i] << 16 | bytes[i + 1] << 8;
        *to++ = kAlphabet[v >> 18 & 63];
        *to++ = kAlphabet[v >> 12 & 63];
        *to++ = kAlphabet[v >> 6 & 63];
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

// Four tables whose entries are a sextet already in place for its position in a group
// of four; bytes outside the alphabet carry bit 24, so one OR of the four tells whether
// the whole group was clean.
constexpr std::uint32_t kNotBase64 = 0x01000000;
constexpr std::array<std::array<std::uint32_t, 256>, 4> kGroupTables = [] {
    std::array<std::array<std::uint32_t, 256>, 4> tables{};
    for (auto& table : tables) table.fill(kNotBase64);
    for (int i = 0; i < 64; ++i) {
        const auto c = static_cast<unsigned char>(kAlphabet[i]);
        tables[0][c] = std::uint32_t(i) << 18;
        tables[1][c] = std::uint32_t(i) << 12;
        tables[2][c] = std::uint32_t(i) << 6;
        tables[3][c] = std::uint32_t(i);
    }
    return tables;
}();

// The strict reading of a clean body, the form every sender of ours writes: alphabet
// characters only, in whole groups of four, with "=" only as the last one or two
// characters. Anything else answers false, and the lenient reader below takes the body;
// for a clean body both give the same bytes.
bool base64DecodeClean(std::string_view text, std::vector<unsigned char>& out)
{
    const std::size_t size = text.size();
    if (size == 0 || size % 4 != 0) return false;
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t padding = 0;
    if (in[size - 1] == '=') padding = in[size - 2] == '=' ? 2 : 1;
    if (std::memchr(in, '=', size - padding) != nullptr) return false;

    const auto& [t0, t1, t2, t3] = kGroupTables;
    const std::size_t groups = size / 4 - (padding ? 1 : 0);
    out.resize(size / 4 * 3);
    unsigned char* o = out.data();
    std::uint32_t bad = 0;
    for (std::size_t g = 0; g < groups; ++g, in += 4, o += 3) {
        const std::uint32_t v = t0[in[0]] | t1[in[1]] | t2[in[2]] | t3[in[3]];
        bad |= v;
        o[0] = static_cast<unsigned char>(v >> 16);
        o[1] = static_cast<unsigned char>(v >> 8);
        o[2] = static_cast<unsigned char>(v);
    }
    std::size_t written = groups * 3;
    if (padding) {
        // "xx==" gives one byte, "xxx=" two.
        std::uint32_t v = t0[in[0]] | t1[in[1]];
        if (padding == 1) v |= t2[in[2]];
        bad |= v;
        out[written++] = static_cast<unsigned char>(v >> 16);
        if (padding == 1) out[written++] = static_cast<unsigned char>(v >> 8);
    }
    if (bad & kNotBase64) return false;
    out.resize(written);
    return true;
}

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

// UTF-8 checked by a shift automaton: each byte's row holds, for every state, the next
// state as a 6-bit shift, so one step is a table load that does not depend on the
// state and one shift that does. State offsets: error 0 (a sink: every row has 0
// there), accept 6, then the states that still expect continuation bytes, with the
// narrowed second-byte ranges that rule out overlong forms, surrogates and values past
// U+10FFFF.
enum : unsigned { kError = 0, kAccept = 6, kCont1 = 12, kCont2 = 18, kCont3 = 24, kAfterE0 = 30, kAfterED = 36,
                  kAfterF0 = 42, kAfterF4 = 48 };

constexpr std::array<std::uint64_t, 256> kUtf8Rows = [] {
    std::array<std::uint64_t, 256> rows{};
    auto add = [&](int from, int to, std::initializer_list<std::pair<unsigned, unsigned>> moves) {
        for (int b = from; b <= to; ++b)
            for (auto [state, next] : moves) rows[std::size_t(b)] |= std::uint64_t(next) << state;
    };
    add(0x00, 0x7F, {{kAccept, kAccept}});
    add(0x80, 0x8F, {{kCont1, kAccept}, {kCont2, kCont1}, {kCont3, kCont2}, {kAfterED, kCont1}, {kAfterF4, kCont2}});
    add(0x90, 0x9F, {{kCont1, kAccept}, {kCont2, kCont1}, {kCont3, kCont2}, {kAfterED, kCont1}, {kAfterF0, kCont2}});
    add(0xA0, 0xBF, {{kCont1, kAccept}, {kCont2, kCont1}, {kCont3, kCont2}, {kAfterE0, kCont1}, {kAfterF0, kCont2}});
    add(0xC2, 0xDF, {{kAccept, kCont1}});
    add(0xE0, 0xE0, {{kAccept, kAfterE0}});
    add(0xE1, 0xEC, {{kAccept, kCont2}});
    add(0xED, 0xED, {{kAccept, kAfterED}});
    add(0xEE, 0xEF, {{kAccept, kCont2}});
    add(0xF0, 0xF0, {{kAccept, kAfterF0}});
    add(0xF1, 0xF3, {{kAccept, kCont3}});
    add(0xF4, 0xF4, {{kAccept, kAfterF4}});
    return rows;
}();

std::uint64_t utf8Run(const unsigned char* s, std::size_t n, std::uint64_t state)
{
    for (std::size_t i = 0; i < n; ++i) state = kUtf8Rows[s[i]] >> (state & 63);
    return state & 63;
}

// One pass over the text, cut into four stretches at character starts and walked side
// by side so the four automata overlap in the processor.
bool isUtf8Scalar(const unsigned char* s, std::size_t n)
{
    constexpr int kWays = 4;
    std::size_t cut[kWays + 1];
    cut[0] = 0;
    cut[kWays] = n;
    for (int k = 1; k < kWays; ++k) {
        std::size_t at = std::max(cut[k - 1], n / kWays * std::size_t(k));
        while (at < n && (s[at] & 0xC0) == 0x80) ++at;
        cut[k] = at;
    }
    std::size_t common = n;
    for (int k = 0; k < kWays; ++k) common = std::min(common, cut[k + 1] - cut[k]);
    const unsigned char *p0 = s + cut[0], *p1 = s + cut[1], *p2 = s + cut[2], *p3 = s + cut[3];
    std::uint64_t a = kAccept, b = kAccept, c = kAccept, d = kAccept;
    for (std::size_t i = 0; i < common; ++i) {
        a = kUtf8Rows[p0[i]] >> (a & 63);
        b = kUtf8Rows[p1[i]] >> (b & 63);
        c = kUtf8Rows[p2[i]] >> (c & 63);
        d = kUtf8Rows[p3[i]] >> (d & 63);
    }
    const std::uint64_t states[kWays] = {a, b, c, d};
    bool ok = true;
    for (int k = 0; k < kWays; ++k)
        ok &= utf8Run(s + cut[k] + common, cut[k + 1] - cut[k] - common, states[k]) == kAccept;
    return ok;
}

#if defined(__x86_64__) || defined(__i386__)
// Sixteen bytes at a time: every pair of neighbouring bytes is classed by three table
// lookups (the first byte's high and low nibble, the second byte's high nibble), whose
// AND is non-zero exactly where the pair is malformed (too short, too long, overlong,
// surrogate, past U+10FFFF) or is two continuation bytes; two continuation bytes are
// right only as the third or fourth byte of a character, which the bytes two and three
// back tell. The text's end is read as zeros after it, so a character cut there fails.
namespace ssse3 {

constexpr std::uint8_t kTooShort = 1 << 0;     // a lead byte not followed by a continuation
constexpr std::uint8_t kTooLong = 1 << 1;      // a continuation after an ASCII byte
constexpr std::uint8_t kOverlong3 = 1 << 2;    // E0 80..9F
constexpr std::uint8_t kTooLarge = 1 << 3;     // F4 90..BF, F5..FF
constexpr std::uint8_t kSurrogate = 1 << 4;    // ED A0..BF
constexpr std::uint8_t kOverlong2 = 1 << 5;    // C0, C1
constexpr std::uint8_t kTooLarge1000 = 1 << 6; // F5..FF 80..8F
constexpr std::uint8_t kOverlong4 = 1 << 6;    // F0 80..8F
constexpr std::uint8_t kTwoConts = 1 << 7;     // two continuation bytes
constexpr std::uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

__attribute__((target("ssse3"))) inline __m128i lookup(__m128i table, __m128i nibbles)
{
    return _mm_shuffle_epi8(table, nibbles);
}

__attribute__((target("ssse3"))) inline __m128i blockErrors(__m128i input, __m128i previous)
{
    const __m128i low4 = _mm_set1_epi8(0x0F);
    const __m128i prev1 = _mm_alignr_epi8(input, previous, 15);
    const __m128i byte1High = lookup(
        _mm_setr_epi8(kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, char(kTwoConts),
                      char(kTwoConts), char(kTwoConts), char(kTwoConts), kTooShort | kOverlong2, kTooShort,
                      kTooShort | kOverlong3 | kSurrogate, kTooShort | kTooLarge | kTooLarge1000 | kOverlong4),
        _mm_and_si128(_mm_srli_epi16(prev1, 4), low4));
    constexpr char kLarge = char(kCarry | kTooLarge | kTooLarge1000);
    const __m128i byte1Low = lookup(
        _mm_setr_epi8(char(kCarry | kOverlong3 | kOverlong2 | kOverlong4), char(kCarry | kOverlong2), char(kCarry),
                      char(kCarry), char(kCarry | kTooLarge), kLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge,
                      kLarge, char(kCarry | kTooLarge | kTooLarge1000 | kSurrogate), kLarge, kLarge),
        _mm_and_si128(prev1, low4));
    constexpr char kCont8 = char(kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4);
    constexpr char kCont9 = char(kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge);
    constexpr char kContAB = char(kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge);
    const __m128i byte2High =
        lookup(_mm_setr_epi8(kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
                             kCont8, kCont9, kContAB, kContAB, kTooShort, kTooShort, kTooShort, kTooShort),
               _mm_and_si128(_mm_srli_epi16(input, 4), low4));
    const __m128i special = _mm_and_si128(_mm_and_si128(byte1High, byte1Low), byte2High);
    // The high bit is set where the byte two back is E0..FF or the byte three back F0..FF.
    const __m128i prev2 = _mm_alignr_epi8(input, previous, 14);
    const __m128i prev3 = _mm_alignr_epi8(input, previous, 13);
    const __m128i mustBeContinuation = _mm_and_si128(
        _mm_or_si128(_mm_subs_epu8(prev2, _mm_set1_epi8(char(0xE0 - 0x80))),
                     _mm_subs_epu8(prev3, _mm_set1_epi8(char(0xF0 - 0x80)))),
        _mm_set1_epi8(char(0x80)));
    return _mm_xor_si128(mustBeContinuation, special);
}

__attribute__((target("ssse3"))) bool isUtf8(const unsigned char* s, std::size_t n)
{
    __m128i previous = _mm_setzero_si128();
    __m128i errors = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i input = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        errors = _mm_or_si128(errors, blockErrors(input, previous));
        previous = input;
    }
    // The rest, followed by zeros: a character cut by the end meets an ASCII byte.
    alignas(16) unsigned char tail[16] = {};
    std::memcpy(tail, s + i, n - i);
    const __m128i input = _mm_load_si128(reinterpret_cast<const __m128i*>(tail));
    errors = _mm_or_si128(errors, blockErrors(input, previous));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(errors, _mm_setzero_si128())) == 0xFFFF;
}

} // namespace ssse3
#endif

bool isUtf8(const unsigned char* s, std::size_t n)
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool vector = __builtin_cpu_supports("ssse3");
    if (vector) return ssse3::isUtf8(s, n);
#endif
    return isUtf8Scalar(s, n);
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
    std::vector<unsigned char> in;
    if (!base64DecodeClean(cipherText, in)) in = base64Decode(cipherText);
    if (in.empty() || in.size() % 16 != 0) return std::nullopt;
    Key key = keyFor(passPhrase);
    const unsigned char iv[16] = {};
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len1 = 0, len2 = 0;
    // Deciphered in place: a second buffer of the body's size per call costs more in
    // fresh pages than the cipher itself.
    unsigned char* bytes = in.data();
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv) != 1
        || EVP_DecryptUpdate(ctx.get(), bytes, &len1, bytes, int(in.size())) != 1
        || EVP_DecryptFinal_ex(ctx.get(), bytes + len1, &len2) != 1)
        return std::nullopt;
    const auto size = std::size_t(len1 + len2);
    if (!isUtf8(bytes, size)) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(bytes), size);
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
