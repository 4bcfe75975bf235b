#include "core/QMCipher.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::string_view kPass = "0123456789abcdefghijklmnopqrstuv";

std::string chineseText(size_t bytes)
{
    const std::string line = "第一章 龙城\n少年站在城头，望着远方的群山。风从北方吹来，带着雪的气息。\n";
    std::string text;
    while (text.size() + line.size() <= bytes) text += line;
    return text;
}

// Deciphers with OpenSSL's own Base64 and AES, independent of the code under test.
std::optional<std::string> opensslDecipher(const std::string& cipherText, std::string_view pass)
{
    std::vector<unsigned char> raw(cipherText.size() / 4 * 3 + 3);
    int decoded = EVP_DecodeBlock(raw.data(), reinterpret_cast<const unsigned char*>(cipherText.data()),
                                  int(cipherText.size()));
    if (decoded < 0) return std::nullopt;
    decoded -= int(cipherText.size() - cipherText.find_last_not_of('=') - 1); // padding bytes
    unsigned char key[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(pass.data()), pass.size(), key);
    const unsigned char iv[16] = {};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::vector<unsigned char> out(size_t(decoded) + 16);
    int n1 = 0, n2 = 0;
    bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv) == 1
              && EVP_DecryptUpdate(ctx, out.data(), &n1, raw.data(), decoded) == 1
              && EVP_DecryptFinal_ex(ctx, out.data() + n1, &n2) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) return std::nullopt;
    return std::string(out.begin(), out.begin() + n1 + n2);
}

TEST(QMCipherTest, MatchesKnownCipherTexts)
{
    // Made with: openssl enc -aes-256-cbc -K <sha256 of the pass phrase> -iv 0 -base64 -A
    struct Case {
        std::string plain, cipher;
    };
    const Case cases[] = {
        {"", "tKuBHOmDJ6lN0jmfvQ4cEQ=="},
        {"abcdefghijklmnop", "1vQNh3IR9+Kr5Fn3sxVpHfq4hx6Y+SlIvglNKjh5DBw="},
        {R"({"code":"100000","tip":"成功","data":{}})",
         "+WROcoGBGSRFJdyWnLpZtYgKOto87DuSM9cJ1pI9vkD4LSboeqxCF1G7sfATSG40"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QMEncipherText(c.plain, kPass), c.cipher) << c.plain;
        EXPECT_EQ(QMDecipherText(c.cipher, kPass), c.plain) << c.plain;
    }
}

TEST(QMCipherTest, RoundTripsAnyTextAndIsDeterministic)
{
    const std::string texts[] = {
        "", "a", "123456789012345", "1234567890123456", "12345678901234567", "龙族", "emoji 😀 and \t tabs",
        std::string("nul\0inside", 10), chineseText(64 * 1024),
    };
    for (const auto& text : texts) {
        const std::string cipher = QMEncipherText(text, kPass);
        EXPECT_EQ(cipher, QMEncipherText(text, kPass)) << "same text, same cipher text";
        EXPECT_EQ(cipher.size() % 4, 0u);
        const size_t cipherBytes = (text.size() / 16 + 1) * 16; // PKCS#7 always pads
        EXPECT_EQ(cipher.size(), (cipherBytes + 2) / 3 * 4);
        EXPECT_EQ(cipher.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos);
        EXPECT_EQ(QMDecipherText(cipher, kPass), text);
        EXPECT_EQ(opensslDecipher(cipher, kPass), text);
    }
}

TEST(QMCipherTest, SkipsCharactersOutsideTheAlphabet)
{
    const std::string text = chineseText(500);
    const std::string cipher = QMEncipherText(text, kPass);
    std::string wrapped;
    for (size_t i = 0; i < cipher.size(); ++i) {
        if (i && i % 64 == 0) wrapped += "\r\n";
        if (i % 7 == 3) wrapped += ' ';
        if (i % 11 == 5) wrapped += "\t*";
        wrapped += cipher[i];
    }
    EXPECT_EQ(QMDecipherText(wrapped, kPass), text);
    EXPECT_EQ(QMDecipherText("\n  " + cipher + "\n", kPass), text);
}

TEST(QMCipherTest, StopsReadingAtTheFirstPadding)
{
    const std::string cipher = QMEncipherText("ab", kPass);
    ASSERT_TRUE(cipher.ends_with("=="));
    EXPECT_EQ(QMDecipherText(cipher + "QUJD", kPass), "ab");
    // A cipher text that needs no padding may be followed by "=" and anything.
    const std::string full = QMEncipherText("abcdefghijklmnop", kPass).substr(0, 43); // drops the one "="
    EXPECT_EQ(QMDecipherText(full, kPass), "abcdefghijklmnop");
    EXPECT_EQ(QMDecipherText(full + "=garbage", kPass), "abcdefghijklmnop");
}

TEST(QMCipherTest, WrongPassPhraseGivesNothing)
{
    const std::string cipher = QMEncipherText(R"({"code":"100000"})", kPass);
    EXPECT_EQ(QMDecipherText(cipher, "vutsrqponmlkjihgfedcba9876543210"), std::nullopt);
    EXPECT_EQ(QMDecipherText(cipher, ""), std::nullopt);
}

TEST(QMCipherTest, GarbageGivesNothing)
{
    const std::string cipher = QMEncipherText("hello", kPass);
    const std::string cases[] = {
        "",
        "====",
        "!!!! ????",
        "abc",                      // not whole bytes
        cipher.substr(0, 20),       // not whole blocks
        cipher.substr(0, 10) + (cipher[10] == 'A' ? "B" : "A") + cipher.substr(11), // a changed byte
        "<html><body>502 Bad Gateway</body></html>",
        std::string(1000, 'A'),     // all-zero blocks: the padding does not verify
    };
    for (const auto& input : cases) EXPECT_EQ(QMDecipherText(input, kPass), std::nullopt) << input;
}

TEST(QMCipherTest, ResultThatIsNotUtf8GivesNothing)
{
    const std::string notUtf8[] = {
        "\xFF\xFE",            // not a lead byte
        "\xC0\xAF",            // overlong "/"
        "\xE4\xB8",            // cut character
        "\xED\xA0\x80",        // surrogate
        "\xF4\x90\x80\x80",    // past U+10FFFF
        "abc\x80",             // stray continuation byte
    };
    for (const auto& bytes : notUtf8) {
        const std::string cipher = QMEncipherText(bytes, kPass);
        ASSERT_FALSE(cipher.empty());
        EXPECT_EQ(QMDecipherText(cipher, kPass), std::nullopt);
    }
    EXPECT_EQ(QMDecipherText(QMEncipherText("\xF0\x9F\x98\x80\xEF\xBF\xBF", kPass), kPass),
              "\xF0\x9F\x98\x80\xEF\xBF\xBF");
}

// A plain, one character at a time reading of UTF-8, to hold the fast check against.
bool plainIsUtf8(const std::string& s)
{
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        unsigned cp = len == 1 ? c : c & (0xFF >> (len + 1));
        for (size_t k = 1; k < len; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
            cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) return false;
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
        i += len;
    }
    return true;
}

TEST(QMCipherTest, Utf8CheckAgreesWithAPlainReadingAnywhereInALongText)
{
    // Long enough that the check walks it in several stretches at once; every kind of
    // character, so the stretches start next to each of them.
    std::string text;
    while (text.size() < 4000) text += "ab\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\xEF\xBF\xBF\xE0\xA0\x80\xED\x9F\xBF\xF4\x8F\xBF\xBF\n";
    ASSERT_TRUE(plainIsUtf8(text));
    std::mt19937 random(22);
    const unsigned char bytes[] = {0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2,
                                   0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    for (int round = 0; round < 300; ++round) {
        std::string changed = text;
        // One byte at a random place, at a quarter of the text, or at its very end.
        const size_t places[] = {size_t(random() % changed.size()), changed.size() / 4, changed.size() / 2,
                                 changed.size() * 3 / 4 + 1, changed.size() - 1};
        changed[places[round % 5]] = char(bytes[random() % sizeof bytes]);
        if (round % 7 == 0) changed.resize(changed.size() - 1 - random() % 3); // a character cut at the end
        const auto result = QMDecipherText(QMEncipherText(changed, kPass), kPass);
        if (plainIsUtf8(changed)) {
            EXPECT_EQ(result, changed) << round;
        } else {
            EXPECT_EQ(result, std::nullopt) << round;
        }
    }
}

TEST(QMCipherTest, Utf8CheckAgreesWithAPlainReadingForEveryLeadAndSecondByte)
{
    // Every lead byte with every second byte, then the continuation bytes the lead asks
    // for beyond the second, or one fewer; placed so that the bytes fall on either side
    // of a 16-byte boundary or at the text's very end.
    int checked = 0;
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        const std::size_t rest = lead >= 0xF0 ? 2 : lead >= 0xE0 ? 1 : 0;
        for (int second = 0; second <= 0xFF; ++second) {
            for (const std::size_t continuations : {rest, rest > 0 ? rest - 1 : rest}) {
                const std::size_t before = 11 + std::size_t(second + lead) % 6;
                const std::string text =
                    std::string(before, 'a') + char(lead) + char(second) + std::string(continuations, '\x80');
                const auto result = QMDecipherText(QMEncipherText(text, kPass), kPass);
                if (plainIsUtf8(text)) {
                    EXPECT_EQ(result, text) << lead << " " << second << " " << continuations;
                } else {
                    EXPECT_EQ(result, std::nullopt) << lead << " " << second << " " << continuations;
                }
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 2 * 128 * 256);
}

TEST(QMCipherTest, RandomNoiseOutsideTheAlphabetNeverChangesTheText)
{
    std::mt19937 random(20160503);
    const std::string noise = " \t\r\n!\"#$%&'()*,-.:;<>?@[\\]^_`{|}~\x01\x7f\x80\xff";
    const std::string text = chineseText(300);
    const std::string cipher = QMEncipherText(text, kPass);
    for (int round = 0; round < 500; ++round) {
        std::string noisy;
        for (char c : cipher) {
            while (random() % 4 == 0) noisy += noise[random() % noise.size()];
            noisy += c;
        }
        ASSERT_EQ(QMDecipherText(noisy, kPass), text) << noisy;
        // Random bytes in place of the cipher text: nothing, and no fault on the way.
        std::string garbage(random() % 300, ' ');
        for (char& c : garbage) c = char(random() % 256);
        EXPECT_EQ(QMDecipherText(garbage, kPass), std::nullopt) << "round " << round;
        // Well-formed cipher text of random blocks reaches the cipher itself: its padding
        // or its UTF-8 check turns it away.
        std::vector<unsigned char> blocks(16 * (1 + random() % 20));
        for (auto& b : blocks) b = static_cast<unsigned char>(random() % 256);
        std::string encoded(4 * ((blocks.size() + 2) / 3) + 1, '\0');
        encoded.resize(size_t(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), blocks.data(), int(blocks.size()))));
        EXPECT_EQ(QMDecipherText(encoded, kPass), std::nullopt) << "round " << round;
    }
}

} // namespace
