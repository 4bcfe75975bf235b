/*
 * Turns JSON values, optional strings, pointers and numbers into plain text, and trims white space
 * from both ends of a text. Missing values, JSON null and the exact texts null and (null) come out
 * as an empty string rather than an error. Doubles are written with few digits yet must read back
 * as the same value. Most tests walk a table of inputs and expected texts.
 */
#include "core/util/QMSafeString.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

struct JsonCase {
    const char* name;
    json value;
    std::string expected;
};

TEST(QMSafeStringTest, JsonValuesReadAsTheirTextForm)
{
    // The null texts match in full only, by case and spaces alike. Booleans become 1 and 0, whole
    // doubles lose their .0, and containers come out as compact JSON, where an inner null stays
    // null.
    const JsonCase cases[] = {
        {"null", nullptr, ""},
        {"discarded (missing)", json(json::value_t::discarded), ""},
        {"text null", "null", ""},
        {"text (null)", "(null)", ""},
        {"only exact null texts", "Null", "Null"},
        {"NULL", "NULL", "NULL"},
        {"leading space", " null", " null"},
        {"trailing space", "null ", "null "},
        {"empty text", "", ""},
        {"text", "龙族", "龙族"},
        {"result code as number", 100000, "100000"},
        {"negative", -12, "-12"},
        {"int64 max", std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
        {"uint64 max", std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
        {"true", true, "1"},
        {"false", false, "0"},
        {"whole double", 3.0, "3"},
        {"half", 0.5, "0.5"},
        {"negative double", -2.25, "-2.25"},
        {"large whole double", 100000.0, "100000"},
        {"array", json::array({1, "a"}), R"([1,"a"])"},
        {"object", json{{"k", nullptr}}, R"({"k":null})"},
    };
    for (const auto& c : cases) EXPECT_EQ(QMSafeString(c.value), c.expected) << c.name;
}

TEST(QMSafeStringTest, ParsedNumbersKeepTheirForm)
{
    // The server sends codes and ids as numbers now and then.
    const json envelope = json::parse(R"({"code":100000,"price":0.1,"count":5.0,"big":12345678901234})");
    EXPECT_EQ(QMSafeString(envelope, "code"), "100000");
    EXPECT_EQ(QMSafeString(envelope, "price"), "0.1");
    EXPECT_EQ(QMSafeString(envelope, "count"), "5");
    // Past the 32-bit range, so it needs a 64-bit integer all the way.
    EXPECT_EQ(QMSafeString(envelope, "big"), "12345678901234");
}

TEST(QMSafeStringTest, MemberReadingIsNullSafeOnAnyValue)
{
    const json object = {{"name", "书名"}, {"gone", nullptr}, {"nil", "(null)"}};
    EXPECT_EQ(QMSafeString(object, "name"), "书名");
    EXPECT_EQ(QMSafeString(object, "gone"), "");
    EXPECT_EQ(QMSafeString(object, "nil"), "");
    EXPECT_EQ(QMSafeString(object, "missing"), "");
    EXPECT_EQ(QMSafeString(json(nullptr), "name"), "");
    // An array that contains the text name has no member of that name, and neither has a plain
    // string; indexing them by key would throw in nlohmann.
    EXPECT_EQ(QMSafeString(json::array({"name"}), "name"), "");
    EXPECT_EQ(QMSafeString(json("name"), "name"), "");
}

TEST(QMSafeStringTest, ContainersWithBrokenUtf8DoNotThrow)
{
    // nlohmann's dump throws on invalid UTF-8 unless given another error handler. What takes the
    // place of the byte is left open: only the start of the text is checked.
    json array = json::array({std::string("a\xFF")});
    EXPECT_NO_THROW({
        std::string text = QMSafeString(array);
        EXPECT_TRUE(text.starts_with("[\"a"));
    });
}

TEST(QMSafeStringTest, TextOverloads)
{
    EXPECT_EQ(QMSafeString(std::string("null")), "");
    EXPECT_EQ(QMSafeString(std::string_view("(null)")), "");
    EXPECT_EQ(QMSafeString("abc"), "abc");
    EXPECT_EQ(QMSafeString("null"), "");
    const char* none = nullptr;
    EXPECT_EQ(QMSafeString(none), "");
    EXPECT_EQ(QMSafeString(std::optional<std::string>()), "");
    EXPECT_EQ(QMSafeString(std::optional<std::string>("x")), "x");
    EXPECT_EQ(QMSafeString(std::optional<std::string>("null")), "");
    // A json value holding a number goes through the json overload, not a text one.
    int count = 0;
    EXPECT_EQ(QMSafeString(count), "0");
}

TEST(QMSafeStringTest, IntegerAndDoubleStrings)
{
    EXPECT_EQ(QMIntegerString(-12), "-12");
    EXPECT_EQ(QMIntegerString(0), "0");
    // The lowest value has no positive counterpart in 64 bits, so writing it as a minus sign and a
    // negated number would overflow.
    EXPECT_EQ(QMIntegerString(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");

    // The exponent form starts between 1e16 and 1e17 at the top and somewhere below 0.0001 at the
    // bottom. 0.1 gets one digit and a third gets sixteen, and negative zero keeps its sign.
    const std::pair<double, const char*> doubles[] = {
        {3.0, "3"}, {0.5, "0.5"}, {0.1, "0.1"}, {-0.0, "-0"}, {1.0 / 3, "0.3333333333333333"},
        {1e20, "1e+20"}, {123456.0, "123456"}, {2.5e-7, "2.5e-07"}, {0.0001, "0.0001"},
        {1e16, "10000000000000000"}, {1e17, "1e+17"}, {-1.5e300, "-1.5e+300"},
    };
    for (auto [value, text] : doubles) EXPECT_EQ(QMDoubleString(value), text) << value;
    // Whatever the form, it reads back as the same number.
    for (double value : {0.1 + 0.2, 1e300, 5e-324, 1234.5678, 123456789012345.67})
        EXPECT_EQ(std::strtod(QMDoubleString(value).c_str(), nullptr), value);
}

TEST(QMSafeStringTest, TrimWhitespaceKeepsLineBreaks)
{
    struct Case {
        const char* input;
        const char* whitespace;
        const char* whitespaceAndNewlines;
    };
    // Both trims take tabs and the Unicode spaces; line breaks, with vertical tab, form feed,
    // U+0085, U+2028 and U+2029 among them, go only with the second. The first stops at a break,
    // so spaces behind it stay.
    const Case cases[] = {
        {"\tabc\n", "abc\n", "abc"},
        {"  a b  ", "a b", "a b"},
        {"", "", ""},
        {" \t ", "", ""},
        {"\n \n", "\n \n", ""},
        {"\u00A0名\u3000", "名", "名"},
        {"\u2003x\u205F\u202F\u1680", "x", "x"},
        {"\r\nx\u2028", "\r\nx\u2028", "x"},
        {"\u0085x\u2029\v\f", "\u0085x\u2029\v\f", "x"},
        {" \n x \n ", "\n x \n", "x"},
        {"中 文", "中 文", "中 文"},
        // A zero-width space is no white space.
        {"\u200Bx", "\u200Bx", "\u200Bx"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QMTrimWhitespace(c.input), c.whitespace) << c.input;
        EXPECT_EQ(QMTrimWhitespaceAndNewlines(c.input), c.whitespaceAndNewlines) << c.input;
    }
}

// Trimming must go by whole characters: U+3001 shares its first two bytes with the ideographic
// space. In the last case the spaces around FF go while the byte stays.
TEST(QMSafeStringTest, TrimLeavesCharactersThatOnlyShareBytesWithSpaces)
{
    // U+3000 is E3 80 80; U+3001 (E3 80 81) must not lose its bytes.
    EXPECT_EQ(QMTrimWhitespace("\u3001"), "\u3001");
    // Bytes that are not UTF-8 are no white space and stay.
    EXPECT_EQ(QMTrimWhitespaceAndNewlines(" \xFF "), "\xFF");
}

} // namespace
