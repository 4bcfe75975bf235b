#include "platform/text/Utf16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

// Read from the end, the offsets are those read from the start: at every index of
// texts with surrogate pairs, cut sequences, stray continuation bytes and overlong
// forms; a count kept across a replacement is the count of the new text, and a length
// compared without a whole count compares as the count does.
TEST(Utf16, ReadFromTheEndAgreesWithReadFromTheStart)
{
    const std::vector<std::string> texts = {
        "", "a", "书", "\U0001F600", "ab\U0001F600c书", "\xE4\xB8", "a\xB8\xAD", "\xF0\x9F\x98", "\xC0\xAF书",
        "\xED\xA0\x80x", "x\xF4\x90\x80\x80", "\x80\x80\x80\x80\x80", "书\xE4\xB8\xAD\xAD\U0001F44D\xF0",
    };
    for (const std::string& t : texts) {
        SCOPED_TRACE(t);
        const std::size_t length = text::utf16Length(t);
        for (std::size_t index = 0; index <= length + 1; ++index)
            EXPECT_EQ(text::utf8OffsetForUtf16IndexFromEnd(t, length, index), text::utf8OffsetForUtf16Index(t, index))
                << "index " << index;
        for (std::size_t most = 0; most <= t.size() + 1; ++most)
            EXPECT_EQ(text::utf16LengthExceeds(t, most), length > most) << most;
        std::size_t units = 0;
        const std::size_t last = text::utf8LastCharacterOffset(t, &units);
        EXPECT_EQ(last, t.empty() ? 0 : text::utf8OffsetForUtf16Index(t, length - 1));
        EXPECT_EQ(units, length - text::utf16IndexForUtf8Offset(t, last));
        for (std::size_t most = 0; most <= length; ++most) {
            const std::string end = t.substr(text::utf8OffsetOfLastUtf16Units(t, most));
            EXPECT_LE(text::utf16Length(end), most);
            EXPECT_GE(text::utf16Length(end) + 1, std::min(most, length)) << most; // a pair may straddle the cut
        }
        // Every replacement at character boundaries, of a few pieces, malformed or not.
        for (const std::string piece : {"", "k", "\xAD", "\xE4", "\U0001F600"}) {
            for (std::size_t from = 0; from <= length; ++from) {
                for (std::size_t to = from; to <= length; ++to) {
                    const auto [a, b] = text::utf8RangeForUtf16Range(t, length, {from, to - from});
                    EXPECT_EQ(a, text::utf8OffsetForUtf16Index(t, from));
                    EXPECT_EQ(b, text::utf8OffsetForUtf16Index(t, to));
                    const std::string changed = t.substr(0, a) + piece + t.substr(b);
                    EXPECT_EQ(text::utf16LengthAfterReplacing(t, length, a, b, piece), text::utf16Length(changed))
                        << from << ".." << to << " with " << piece;
                }
            }
        }
    }
}
