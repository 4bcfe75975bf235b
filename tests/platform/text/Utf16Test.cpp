#include "platform/text/Utf16.h"

#include <gtest/gtest.h>

using namespace text;

namespace {
// "a", "中", U+1F600 (a surrogate pair), "b": UTF-16 indexes 0, 1, 2-3, 4; bytes 0, 1-3, 4-7, 8.
const std::string kMixed = "a\xE4\xB8\xAD\xF0\x9F\x98\x80" "b";
} // namespace

TEST(Utf16, CountsSurrogatePairsAsTwoUnits)
{
    EXPECT_EQ(utf16Length(""), 0u);
    EXPECT_EQ(utf16Length(kMixed), 5u);
    EXPECT_EQ(utf16Length("\xFF\xFE"), 2u); // malformed bytes count one unit each
    EXPECT_EQ(utf16Length("\xED\xA0\x80"), 3u); // an encoded surrogate is malformed
    EXPECT_EQ(utf16Length("\xC0\xAF"), 2u);      // so is an overlong form
    EXPECT_EQ(utf16Length("\xE4\xB8"), 2u);      // and a cut sequence
}

TEST(Utf16, MapsIndexesToCharacterBoundaries)
{
    struct Case { std::size_t index, byte; } cases[] = {
        {0, 0}, {1, 1}, {2, 4}, {3, 4} /* inside the pair: its start */, {4, 8}, {5, 9}, {99, 9}};
    for (auto c : cases) EXPECT_EQ(utf8OffsetForUtf16Index(kMixed, c.index), c.byte) << c.index;

    struct Back { std::size_t byte, index; } backs[] = {
        {0, 0}, {1, 1}, {2, 1} /* inside 中 */, {4, 2}, {6, 2} /* inside the emoji */, {8, 4}, {9, 5}, {50, 5}};
    for (auto b : backs) EXPECT_EQ(utf16IndexForUtf8Offset(kMixed, b.byte), b.index) << b.byte;
}

TEST(Utf16, SubstringNeverSplitsAPair)
{
    EXPECT_EQ(utf16Substring(kMixed, {1, 3}), "\xE4\xB8\xAD\xF0\x9F\x98\x80");
    EXPECT_EQ(utf16Substring(kMixed, {3, 2}), "\xF0\x9F\x98\x80" "b"); // a start inside the pair moves back
    EXPECT_EQ(utf16Substring(kMixed, {1, 2}), "\xE4\xB8\xAD"); // an end inside it moves back too: never more than asked
    EXPECT_EQ(utf16Substring(kMixed, {4, 100}), "b");
    EXPECT_EQ(utf16Substring(kMixed, {9, 1}), "");
    EXPECT_EQ(utf16Substring(kMixed, {1, SIZE_MAX}), kMixed.substr(1));
}
