/*
 * Checks how an enciphered server body becomes a QMEnvelope: it is deciphered, parsed as a JSON
 * object and split into code, tip and data, and the code is then classified as a QMResultKind.
 * Most tests go through read(), which enciphers plain JSON and hands it to fromBody() with the
 * same pass phrase. A body that fails at one of these stages gives an envelope with an empty code
 * whose kind is Failure, so callers can ask for kind() without checking hasEnvelope() first.
 */
#include "core/QMEnvelope.h"

#include "core/QMCipher.h"
#include "core/QMConfig.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// Passed explicitly, so that these tests do not depend on the settings in force.
constexpr std::string_view kEnvelopePass = "0123456789abcdefghijklmnopqrstuv";

// Enciphering accepts malformed JSON and even an empty text, so a body refused through this helper
// was refused for its content and not for its cipher.
QMEnvelope read(std::string_view plainBody)
{
    return QMEnvelope::fromBody(QMEncipherText(plainBody, kEnvelopePass), kEnvelopePass);
}

TEST(QMEnvelopeTest, ReadsCodeTipAndData)
{
    const QMEnvelope envelope = read(R"({"code":"100000","tip":"成功","data":{"book_id":"12"}})");
    EXPECT_TRUE(envelope.hasEnvelope());
    EXPECT_TRUE(envelope.isSuccess());
    EXPECT_EQ(envelope.code, "100000");
    EXPECT_EQ(envelope.tip, "成功");
    EXPECT_EQ(read(R"({"code":"1","tip":"打赏失败?\u001b[2J\u001b\u001b完"})").tip, "打赏失败?[2J完")
        << "a tip is read as a toast shows it";
    EXPECT_EQ(envelope.data, (json{{"book_id", "12"}}));
    EXPECT_EQ(envelope.object["tip"], "成功");
}

TEST(QMEnvelopeTest, CodeIsReadAsNullSafeText)
{
    struct Case {
        const char* body;
        const char* code;
        QMResultKind kind;
    };
    // Codes are compared as exact text: a number matches through its digits, but a leading space
    // or an array around the code makes it a Failure. Null, a missing code and the text "(null)"
    // all read as empty. That last body needs the x delimiter, since its )" would end a plain raw
    // string.
    const Case cases[] = {
        {R"({"code":100000})", "100000", QMResultKind::Success},
        {R"({"code":"200100","tip":"登录过期"})", "200100", QMResultKind::LoginTokenOutTime},
        {R"({"code":310001})", "310001", QMResultKind::UUIDMistoken},
        {R"({"code":"330003"})", "330003", QMResultKind::CallerFailure},
        {R"({"code":"330008"})", "330008", QMResultKind::CallerFailure},
        {R"({"code":"100001"})", "100001", QMResultKind::Failure},
        {R"({"code":" 100000"})", " 100000", QMResultKind::Failure},
        {R"({"code":null})", "", QMResultKind::Failure},
        {R"x({"code":"(null)"})x", "", QMResultKind::Failure},
        {R"({"tip":"没有代码"})", "", QMResultKind::Failure},
        {R"({"code":["100000"]})", R"(["100000"])", QMResultKind::Failure},
    };
    for (const auto& c : cases) {
        const QMEnvelope envelope = read(c.body);
        // Being a JSON object is enough for an envelope; one without a usable code still counts.
        EXPECT_TRUE(envelope.hasEnvelope()) << c.body;
        EXPECT_EQ(envelope.code, c.code) << c.body;
        EXPECT_EQ(envelope.kind(), c.kind) << c.body;
    }
}

TEST(QMEnvelopeTest, MissingMembersReadEmpty)
{
    const QMEnvelope envelope = read(R"({"code":"330008"})");
    EXPECT_EQ(envelope.tip, "");
    // Missing data reads as JSON null, not as an empty object, and data of another type, such as
    // the array below, is kept as it came.
    EXPECT_TRUE(envelope.data.is_null());
    const QMEnvelope withNullTip = read(R"({"code":"1","tip":null,"data":[1,2]})");
    EXPECT_EQ(withNullTip.tip, "");
    EXPECT_EQ(withNullTip.data, json::array({1, 2}));
}

TEST(QMEnvelopeTest, BodiesWithoutAnEnvelopeHaveAnEmptyCode)
{
    // The first five are valid JSON but not objects; the others do not parse. 1e999 lies beyond
    // the range of a double, so it costs the whole body, unlike a long whole number, which is kept
    // as digits.
    const std::string notAnObject[] = {
        "null", "[1,2,3]", "\"100000\"", "100000", "true", "not json", "", "{\"code\":\"100000\"",
        "{\"code\":1e999}", "{\"code\":\"100000\"} trailing", "{'code':'100000'}",
    };
    for (const auto& plain : notAnObject) {
        const QMEnvelope envelope = read(plain);
        EXPECT_FALSE(envelope.hasEnvelope()) << plain;
        EXPECT_EQ(envelope.code, "") << plain;
        EXPECT_EQ(envelope.tip, "") << plain;
        EXPECT_EQ(envelope.kind(), QMResultKind::Failure) << plain;
    }
    const std::string cipher = QMEncipherText(R"({"code":"100000"})", kEnvelopePass);
    // JSON that was never enciphered is refused as well. The cut body had 17 bytes of text, hence
    // 32 of cipher and 44 characters; the 38 left hold 28 whole bytes, which do not fill blocks of
    // 16.
    const std::string notCipher[] = {
        "", R"({"code":"100000"})", "<html>error</html>", cipher.substr(0, cipher.size() - 6),
    };
    for (const auto& body : notCipher) EXPECT_FALSE(QMEnvelope::fromBody(body, kEnvelopePass).hasEnvelope()) << body;
    EXPECT_FALSE(QMEnvelope::fromBody(cipher, "another pass phrase").hasEnvelope());
}

TEST(QMEnvelopeTest, DeepNestingIsRefusedWithoutOverrunningTheStack)
{
    const auto nested = [](int depth) {
        return R"({"code":"100000","data":)" + std::string(size_t(depth), '[') + std::string(size_t(depth), ']')
               + "}";
    };
    // The outer object is a level too: kMaxDepth - 1 arrays make exactly kMaxDepth levels and
    // pass, and one more array is refused.
    EXPECT_TRUE(read(nested(QMEnvelope::kMaxDepth - 1)).isSuccess());
    EXPECT_FALSE(read(nested(QMEnvelope::kMaxDepth)).hasEnvelope());
    EXPECT_FALSE(read(nested(200000)).hasEnvelope());
    // Brackets inside texts are no nesting, escaped quotes included.
    const std::string brackets(5000, '[');
    // The tip starts with an escaped quote and ends with an escaped backslash before its real
    // closing quote. Misreading either would put the scan out of step with the texts and make it
    // count the 5000 brackets as nesting.
    const QMEnvelope texts = read(R"({"code":"100000","tip":"\")" + brackets + R"(\\","data":")" + brackets + "\"}");
    EXPECT_TRUE(texts.isSuccess());
    EXPECT_EQ(texts.data, brackets);
}

// A number is its own digits as the server sent them, whatever its length: a whole
// number past 64 bits is kept as its digits, never rounded through a double, so that a
// kind that takes a number as text (a token) reads exactly what was sent, and a kind
// with a bound (an id, a count) still refuses it. Fractions and exponents stay numbers.
TEST(QMEnvelopeTest, ANumberKeepsItsOwnDigits)
{
    const std::string longDigits = "9" + std::string(7999, '1');
    struct Case {
        std::string literal;
        std::optional<std::string> token; // QMToken of the value
        std::string safe;                 // QMSafeString of the value
        bool count;                       // read as a count at all
    };
    // 18446744073709551616 is 2^64, the first whole number that no 64-bit type holds, and
    // 9223372036854775807 is the largest signed one, still read as a count. The 8000 digits show
    // that length alone cuts nothing off.
    const Case cases[] = {
        {"1004005380423060606060606", "1004005380423060606060606", "1004005380423060606060606", false},
        {"-1004005380423060606060606", "-1004005380423060606060606", "-1004005380423060606060606", false},
        {"18446744073709551616", "18446744073709551616", "18446744073709551616", false},
        {longDigits, longDigits, longDigits, false},
        {"9223372036854775807", "9223372036854775807", "9223372036854775807", true},
        {"2147483647", "2147483647", "2147483647", true},
        {"1.5", "1.5", "1.5", false},
    };
    for (const Case& c : cases) {
        const QMEnvelope envelope = read(R"({"code":"100000","data":{"login_token":)" + c.literal + "}}");
        // Messages show only the first 40 characters, because one literal has 8000.
        ASSERT_TRUE(envelope.isSuccess()) << c.literal.substr(0, 40);
        const json& value = envelope.data["login_token"];
        EXPECT_EQ(QMToken(value), c.token) << c.literal.substr(0, 40);
        EXPECT_EQ(QMSafeString(value), c.safe) << c.literal.substr(0, 40);
        EXPECT_EQ(QMWholeAmount(value).has_value(), c.count) << c.literal.substr(0, 40);
    }
    // A number with an exponent is a number still, and no count.
    EXPECT_TRUE(read(R"({"code":"100000","data":1e308})").data.is_number_float());
    // A whole number past 64 bits in the code is no success.
    EXPECT_EQ(read(R"({"code":100000000000000000000})").kind(), QMResultKind::Failure);
}

TEST(QMEnvelopeTest, DefaultPassPhraseIsTheSetting)
{
    test::TempSandbox sandbox; // the settings may read the data root
    // Enciphered with whatever pass phrase is set, so the test holds for a changed setting too;
    // fromBody() without a second argument has to use the same one.
    const std::string body = QMEncipherText(R"({"code":"100000","data":"ok"})", kAESPassPhrase());
    EXPECT_EQ(QMEnvelope::fromBody(body).data, "ok");
}

TEST(QMEnvelopeTest, ClassifiesCodesAsText)
{
    EXPECT_EQ(QMEnvelope::kindOf(kResultCodeSuccess), QMResultKind::Success);
    EXPECT_EQ(QMEnvelope::kindOf(""), QMResultKind::Failure);
    // Equal to the success code as a number but not as text, so it is no success.
    EXPECT_EQ(QMEnvelope::kindOf("100000.0"), QMResultKind::Failure);
    // An envelope that was never filled must not pass for a success.
    EXPECT_EQ(QMEnvelope{}.kind(), QMResultKind::Failure);
}

} // namespace
