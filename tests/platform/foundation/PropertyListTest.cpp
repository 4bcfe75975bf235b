/*
 * Checks the conversion of JSON values to property list text and back, the file functions built on
 * it, and the typed readings of single values. Good values pass isPropertyList, then
 * serializePropertyList, then parsePropertyList, and must come back equal. For bad ones the check
 * and the writer must agree: false from one goes with nullopt from the other. Binary input is made
 * with libplist or by hand, because the code under test writes XML. File tests stay inside a
 * TempSandbox.
 */
#include "platform/foundation/PropertyList.h"

#include "platform/foundation/Sandbox.h"
#include "tests/support/TempSandbox.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <plist/plist.h>

using nlohmann::json;

namespace {

// A plain list of numbers would become a JSON array; the binary wrapper makes the value plist data
// instead.
json bytes(std::initializer_list<uint8_t> values)
{
    return json::binary(json::binary_t::container_type(values));
}

// Both sides are kept because they can differ: the largest unsigned 64-bit integer is written as
// an integer but expected back as a real.
struct RoundTrip {
    const char* name;
    json written;
    json readBack;
};

TEST(PropertyListTest, ValuesComeBackAsTheyWereWritten)
{
    const RoundTrip cases[] = {
        {"true", true, true},
        {"false", false, false},
        {"zero", 0, 0},
        {"negative", -3, -3},
        {"largest", std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max()},
        {"smallest", std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::min()},
        // Above the signed range an integer is kept as a real instead of turning negative.
        {"huge unsigned", std::numeric_limits<std::uint64_t>::max(), 18446744073709551615.0},
        {"real", 0.1, 0.1},
        {"whole real stays real", 2.0, 2.0},
        {"tiny real", 1e-300, 1e-300},
        {"text with markup", "a<b>&c]]>\"d'", "a<b>&c]]>\"d'"},
        {"chinese text", "书架 {0, 0}", "书架 {0, 0}"},
        {"empty text", "", ""},
        // The control characters XML holds (the others have no plist form, below).
        {"tab and line ends", "a\tb\r\n", "a\tb\r\n"},
        {"infinity", std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()},
        {"odd key", json {{"\t<key>", 1}}, json {{"\t<key>", 1}}},
        {"data", bytes({0, 1, 0xFF, '<'}), bytes({0, 1, 0xFF, '<'})},
        {"empty data", bytes({}), bytes({})},
        {"empty array", json::array(), json::array()},
        {"empty dictionary", json::object(), json::object()},
        {"nested", json {{"a", {1, "two", {{"b", true}}}}, {"k<&>", 2.5}},
         json {{"a", {1, "two", {{"b", true}}}}, {"k<&>", 2.5}}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        ASSERT_TRUE(ns::isPropertyList(entry.written));
        auto text = ns::serializePropertyList(entry.written);
        // An assertion, not an expectation, because the next line dereferences the result. A
        // failure therefore ends the whole table, and the trace tells which row it was.
        ASSERT_TRUE(text);
        auto parsed = ns::parsePropertyList(*text);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(*parsed, entry.readBack);
        // JSON equality compares numbers across types, so 2.0 equals 2. Only this line notices a
        // real that came back as an integer.
        EXPECT_EQ(parsed->type(), entry.readBack.type());
    }
}

TEST(PropertyListTest, NullHasNoPlistForm)
{
    // The null stands at the top, as a dictionary value, and deeper inside an array, so a check of
    // the outermost level alone would fail.
    const std::vector<json> values {json(nullptr), json {{"a", nullptr}}, json::array({1, {{"b", {nullptr}}}})};
    for (const json& value : values) {
        SCOPED_TRACE(value.dump());
        EXPECT_FALSE(ns::isPropertyList(value));
        EXPECT_EQ(ns::serializePropertyList(value), std::nullopt);
    }
}

// XML holds no control character but tab, line feed and carriage return, and only
// valid UTF-8: a text or key with anything else has no plist form; the rest round-trips.
TEST(PropertyListTest, TextsXMLCannotHoldHaveNoPlistForm)
{
    // After the control characters come a byte that UTF-8 never uses, an overlong form of U+0000,
    // a surrogate, the noncharacter U+FFFE, and a three-byte character cut after two. The literal
    // "\x1f" "b" is split because b is a hex digit and would otherwise join the escape.
    for (const std::string& text : {std::string("\x01"), std::string("a\x1f" "b"), std::string("\x0b"),
                                   std::string("\xff"), std::string("\xc0\x80"), std::string("\xed\xa0\x80"),
                                   std::string("\xef\xbf\xbe"), std::string("\xe4\xb8")}) {
        // PrintToString copes with broken UTF-8, where dump() would throw.
        SCOPED_TRACE(::testing::PrintToString(text));
        // The same text is tried alone, as a key, and as a value nested in an array, since each
        // place needs its own check.
        for (const json& value : {json(text), json {{text, 1}}, json::array({json {{"k", text}}})}) {
            EXPECT_FALSE(ns::isPropertyList(value));
            EXPECT_EQ(ns::serializePropertyList(value), std::nullopt);
        }
    }
    // U+007F belongs here: it is a control character, but XML 1.0 allows it.
    for (const std::string& text : {std::string("a\tb\nc"), std::string("\x7f"), std::string("中文 😀"),
                                   std::string("<&>\"'")}) {
        SCOPED_TRACE(::testing::PrintToString(text));
        // The text is both key and value, so escaping is tested in both places.
        const json value {{text, text}};
        ASSERT_TRUE(ns::isPropertyList(value));
        const auto xml = ns::serializePropertyList(value);
        ASSERT_TRUE(xml);
        EXPECT_EQ(ns::parsePropertyList(*xml), value);
    }
}

TEST(PropertyListTest, TooDeepValuesAreRefusedBothWays)
{
    json deep = 1;
    for (int i = 0; i < 400; ++i)
        deep = json::array({deep});
    EXPECT_FALSE(ns::isPropertyList(deep));
    EXPECT_EQ(ns::serializePropertyList(deep), std::nullopt);

    // Built by hand, since the serializer gives no text for a value this deep. The tags are
    // balanced, so the depth is the reason for the refusal.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">";
    for (int i = 0; i < 400; ++i)
        xml += "<array>";
    for (int i = 0; i < 400; ++i)
        xml += "</array>";
    xml += "</plist>";
    EXPECT_EQ(ns::parsePropertyList(xml), std::nullopt);
}

TEST(PropertyListTest, TextsThatAreNoPlistParseAsNothing)
{
    // Both XML texts break off early. The second already holds a complete entry, so a parser that
    // returned what it had read so far would give {a: 1} instead of nothing.
    const char* texts[] = {
        "",
        "hello",
        "{\"a\": 1}",
        "<?xml version=\"1.0\"?><plist><dict><key>a</key>",
        "<?xml version=\"1.0\"?><plist><dict><key>a</key><integer>1</integer>",
        "bplist00",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ns::parsePropertyList(text), std::nullopt);
    }
}

TEST(PropertyListTest, BinaryPlistsAndDatesAreRead)
{
    plist_t dict = plist_new_dict();
    // The dictionary takes over the nodes put into it, so freeing the dictionary later frees them
    // too.
    plist_dict_set_item(dict, "n", plist_new_uint(7));
    plist_dict_set_item(dict, "when", plist_new_date(0, 500000)); // 2001-01-01 00:00:00.5
    char* binary = nullptr;
    uint32_t length = 0;
    plist_to_bin(dict, &binary, &length);
    plist_free(dict);
    ASSERT_NE(binary, nullptr);
    // The length is passed along because binary plists contain zero bytes, which would end a C
    // string early.
    auto parsed = ns::parsePropertyList(std::string_view(binary, length));
    // Freed ahead of the assertion, which would leave the function on failure. The parsed value
    // must therefore own its content.
    plist_to_bin_free(binary);
    ASSERT_TRUE(parsed);
    EXPECT_EQ((*parsed)["n"], 7);
    // libplist counts dates from 2001, the reader gives seconds since 1970. The two starts lie
    // 978307200 seconds apart, and 500000 microseconds add the half.
    EXPECT_DOUBLE_EQ((*parsed)["when"].get<double>(), 978307200.5);
}

// A binary plist of one dictionary {key: 1}, `key` given as its object bytes.
std::string binaryPlistWithKey(const std::string& keyObject)
{
    std::string bytes = "bplist00";
    // 0xD1 opens a dictionary with one entry, followed by the number of its key object, 1, and of
    // its value object, 2. The dictionary itself is object 0.
    bytes += std::string("\xD1\x01\x02", 3);
    // The 8-byte header and the 3-byte dictionary put the key at offset 11. With the 4-byte key
    // "\x53" "abc" the value starts at 15 and the offset table at 17.
    const auto keyOffset = bytes.size();
    bytes += keyObject;
    const auto valueOffset = bytes.size();
    bytes += std::string("\x10\x01", 2);
    const auto tableOffset = bytes.size();
    // The table has one byte per offset, so the file has to stay small: the offset table starts at
    // 13 plus the key's length, which must not pass 255.
    bytes += char(8);
    bytes += char(keyOffset);
    bytes += char(valueOffset);
    // Here the 32-byte trailer begins: six zero bytes, two sizes of one byte, then three numbers
    // of eight bytes. Those are big-endian, hence seven zeros before each low byte.
    bytes += std::string(6, '\0');
    bytes += char(1); // offset size
    bytes += char(1); // reference size
    bytes += std::string(7, '\0') + char(3); // objects
    bytes += std::string(8, '\0');           // top object
    bytes += std::string(7, '\0') + char(tableOffset);
    return bytes;
}

TEST(PropertyListTest, KeysAndTextsHoldingU0000AreRefused)
{
    // The hand-made file reads when its key is plain.
    EXPECT_EQ(ns::parsePropertyList(binaryPlistWithKey("\x53" "abc")), (json{{"abc", 1}}));
    // 0x63 announces three UTF-16 units. Their high bytes are zero without any character being
    // U+0000, so a search for zero bytes would wrongly refuse this key.
    EXPECT_EQ(ns::parsePropertyList(binaryPlistWithKey(std::string("\x63\0a\0b\0c", 7))), (json{{"abc", 1}}));
    // Read as C strings, the first two keys would shrink to "a" and the third to nothing, giving a
    // dictionary with a changed key.
    const struct {
        const char* name;
        std::string keyObject;
    } damaged[] = {
        {"one-byte key", std::string("\x53" "a\0b", 4)},
        {"two-byte key", std::string("\x63\0a\0\0\0b", 7)},
        {"key of U+0000 alone", std::string("\x61\0\0", 3)},
    };
    for (const auto& entry : damaged) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(ns::parsePropertyList(binaryPlistWithKey(entry.keyObject)), std::nullopt);
    }
    // A text value holding U+0000 could only be written back cut.
    plist_t dict = plist_new_dict();
    // plist_new_string takes a C string and cannot hold U+0000, so a one-byte data object is
    // stored first and patched into a text below.
    plist_dict_set_item(dict, "k", plist_new_data("x", 1));
    char* binary = nullptr;
    uint32_t length = 0;
    plist_to_bin(dict, &binary, &length);
    plist_free(dict);
    std::string withText(binary, length);
    plist_to_bin_free(binary);
    // 0x41 marks data of one byte and 0x51 a text of one character. Both objects take two bytes,
    // so the offsets in the file still fit after the patch.
    const auto data = withText.find(std::string("\x41x", 2));
    ASSERT_NE(data, std::string::npos);
    withText[data] = '\x51';
    withText[data + 1] = '\0';
    EXPECT_EQ(ns::parsePropertyList(withText), std::nullopt);

    // Such values are no property lists: never written cut.
    test::TempSandbox sandbox;
    const auto path = sandbox.root() / "values.plist";
    // This file must survive the refused writes below; the last check reads it again.
    ASSERT_TRUE(ns::writePropertyList(path, {{"a", "kept"}}));
    for (const json& value : {json{{"a", std::string("x\0y", 3)}}, json{{std::string("a\0b", 3), 1}},
                              json{{"list", {std::string("\0", 1)}}}}) {
        EXPECT_FALSE(ns::isPropertyList(value));
        EXPECT_EQ(ns::serializePropertyList(value), std::nullopt);
        EXPECT_FALSE(ns::writePropertyList(path, value));
    }
    EXPECT_EQ(ns::readPropertyList(path), (json{{"a", "kept"}}));
}

TEST(PropertyListTest, FilesAreWrittenAtomicallyAndOnlyWhenThereIsAPlist)
{
    test::TempSandbox sandbox;
    // The test does not create the folder "p", so the write has to.
    const auto path = sandbox.root() / "p" / "values.plist";
    ASSERT_TRUE(ns::writePropertyList(path, {{"a", 1}}));
    EXPECT_EQ(ns::readPropertyList(path), (json {{"a", 1}}));
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_NE(ns::readFile(path)->find("<plist version=\"1.0\">"), std::string::npos);

    // A refused value must leave the earlier file as it was, not emptied or removed.
    EXPECT_FALSE(ns::writePropertyList(path, {{"a", nullptr}}));
    EXPECT_EQ(ns::readPropertyList(path), (json {{"a", 1}}));
    EXPECT_EQ(ns::readPropertyList(sandbox.root() / "missing.plist"), std::nullopt);
}

// One value with the result expected from each of the three typed readings, which need not agree
// with one another.
struct Reading {
    const char* name;
    json value;
    bool asBool;
    std::int64_t asInteger;
    double asDouble;
};

TEST(PropertyListTest, TypedReadingsConvertLikeThePlatform)
{
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    // Integers clamp at the ends of the range, so 1e300 gives the maximum while its double reading
    // stays 1e300. Infinity reads as true and as the maximum integer, yet as 0.0 for a double.
    // Texts are read from their leading number, so "7x" gives 7, while "YES" is true but counts as
    // 0.
    const Reading cases[] = {
        {"true", true, true, 1, 1.0},
        {"false", false, false, 0, 0.0},
        {"integer", 12, true, 12, 12.0},
        {"negative", -3, true, -3, -3.0},
        {"zero", 0, false, 0, 0.0},
        {"real is cut toward zero", 3.9, true, 3, 3.9},
        {"negative real", -3.9, true, -3, -3.9},
        {"real beyond the range", 1e300, true, max, 1e300},
        {"real below the range", -1e300, true, min, -1e300},
        {"not a number", std::nan(""), true, 0, 0.0},
        {"infinity", std::numeric_limits<double>::infinity(), true, max, 0.0},
        {"nan text", "nan", false, 0, 0.0},
        {"inf text", "inf", false, 0, 0.0},
        {"negative infinity text", "-Infinity", false, 0, 0.0},
        {"YES", "YES", true, 0, 0.0},
        {"true text", "true", true, 0, 0.0},
        {"no text", "no", false, 0, 0.0},
        {"numeric text", " 12", true, 12, 12.0},
        {"text with a tail", "7x", true, 7, 7.0},
        {"real text", "2.5", true, 2, 2.5},
        {"signed text", "+4", true, 4, 4.0},
        {"overflowing text", "99999999999999999999", true, max, 1e20},
        {"underflowing text", "-99999999999999999999", true, min, -1e20},
        {"letters", "abc", false, 0, 0.0},
        {"empty text", "", false, 0, 0.0},
        {"data", bytes({1}), false, 0, 0.0},
        {"array", json::array({1}), false, 0, 0.0},
        {"null", nullptr, false, 0, 0.0},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(ns::boolValue(entry.value), entry.asBool);
        EXPECT_EQ(ns::integerValue(entry.value), entry.asInteger);
        // The reading that takes text directly must agree with the one that takes a JSON string,
        // down to the clamping of overflowing digits.
        if (entry.value.is_string()) {
            EXPECT_EQ(ns::integerValueOfText(entry.value.get<std::string>()), entry.asInteger);
        }
        EXPECT_DOUBLE_EQ(ns::doubleValue(entry.value), entry.asDouble);
    }
}

} // namespace
