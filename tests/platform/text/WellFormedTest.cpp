/*
 * Feeds sound and damaged byte strings to text::wellFormedText and compares the result with the
 * exact text expected. Surrogate halves written as three bytes each are joined into one character
 * when they form a pair, other ill-formed bytes turn into U+FFFD, and NULs are dropped. Short
 * cases come from a table; long ones are built around a 1 MiB offset, so that a sequence is split
 * between two pieces of the input.
 */
#include "platform/text/WellFormed.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kGrin = "\U0001F600";
// The same emoji as its surrogates D83D and DE00, each encoded as if it were a character: six
// bytes that strict UTF-8 rejects, against four for kGrin.
const std::string kGrinInHalves = "\xED\xA0\xBD\xED\xB8\x80";
const std::string kReplacement = "\uFFFD";

} // namespace

TEST(WellFormedText, EachFormComesOutAsTheTextItStandsFor)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    // The number of marks follows how far the bytes could have been a valid sequence. E4 BD is a
    // proper start cut short and gives one mark, while A0 cannot follow ED, so ED A0 gives two,
    // and F4 90 80 80 gives four. A complete lone surrogate half is the exception: three bytes,
    // one mark. Strings holding a NUL are built with an explicit length, because a plain literal
    // would end at it.
    const Case cases[] = {
        {"a pair in three-byte halves", kGrinInHalves, kGrin},
        {"two pairs and text between", kGrinInHalves + "与" + kGrinInHalves, kGrin + "与" + kGrin},
        {"a pair of the last plane", "\xED\xAF\xBF\xED\xBF\xBD", "\U0010FFFD"},
        {"halves beside a four-byte emoji", "\xF0\x9F\x98\x81" + kGrinInHalves, "\U0001F601" + kGrin},
        {"a lone high half", "a\xED\xA0\xBD" "b", "a" + kReplacement + "b"},
        {"a lone low half", "\xED\xB8\x80", kReplacement},
        {"low before high", "\xED\xB8\x80\xED\xA0\xBD", kReplacement + kReplacement},
        {"two highs then a low", "\xED\xA0\xBD" + kGrinInHalves, kReplacement + kGrin},
        {"a half cut short", "\xED\xA0", kReplacement + kReplacement},
        {"a stray FF", "a\xFF" "b", "a" + kReplacement + "b"},
        {"a stray continuation", "\x80" "x", kReplacement + "x"},
        {"a cut sequence", "\xE4\xBD", kReplacement},
        {"a cut four-byte sequence before text", "\xF0\x9F\x98" "a", kReplacement + "a"},
        {"an overlong slash", "\xC0\xAF", kReplacement + kReplacement},
        {"an overlong NUL", "\xC0\x80", kReplacement + kReplacement},
        {"past the last code point", "\xF4\x90\x80\x80", kReplacement + kReplacement + kReplacement + kReplacement},
        {"a NUL inside", std::string("a\0b", 3), "ab"},
        {"NULs only", std::string(3, '\0'), ""},
        {"a NUL beside a bad byte", std::string("\0\xFF", 2), kReplacement},
        {"nothing", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = text::wellFormedText(c.bytes);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(text::wellFormedText(text), text) << "made well-formed twice changes it again";
    }
}

TEST(WellFormedText, WellFormedTextComesBackByteForByte)
{
    // Decomposed accents, joiners, a byte order mark, a noncharacter and CRLF are all valid here:
    // the function must not normalise, strip or compose anything in them.
    for (const std::string text :
         {"第一章 少年", "น้ำ", "שָׁלוֹם", "مرحبا", "👨‍👩‍👧 👍🏽 🇨🇳", "e\u0301 a\u0308\u0323", "\uFFFD\uFEFF\u200B\uFFFF",
          "𠀀𪚥 ᄀ\u1161\u11A8", "line\r\nbreaks\u2028tab\t\x7F", "\U0010FFFF\uE000"}) {
        EXPECT_EQ(text::wellFormedText(text), text);
    }
}

// A text longer than the pieces it is read in: a character or an ill-formed sequence
// astride any seam comes out as it would in a short text.
TEST(WellFormedText, ALongTextIsReadWholeAcrossItsPieces)
{
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    for (std::size_t shift = 0; shift < 8; ++shift) {
        SCOPED_TRACE("shifted by " + std::to_string(shift));
        // The lead ends between four bytes before the seam and three after it. A four-byte emoji
        // placed next therefore ends at the seam for shift 0, is split by it for shifts 1 to 3,
        // and lies beyond it from shift 4 on.
        const std::string lead(kPiece - 4 + shift, 'a');
        // Well-formed throughout, with a bad byte only at the very end.
        const std::string sound = lead + kGrin + "灯" + std::string(10, 'b');
        EXPECT_EQ(text::wellFormedText(sound), sound);
        EXPECT_EQ(text::wellFormedText(sound + "\xFF"), sound + kReplacement);
        // A pair in halves, a cut sequence and stray continuations astride the seam.
        EXPECT_EQ(text::wellFormedText(lead + "\xFF" + kGrinInHalves + "z"), lead + kReplacement + kGrin + "z");
        // The adjacent literals join, so F0 9F 98 takes the first 80 and becomes the whole emoji;
        // the three 80s left over are strays with a mark each.
        EXPECT_EQ(text::wellFormedText(lead + "\xF0\x9F\x98" "\x80\x80\x80\x80" "z"),
                  lead + kGrin + kReplacement + kReplacement + kReplacement + "z");
        EXPECT_EQ(text::wellFormedText(lead + "\xE4\xBD" + kGrin), lead + kReplacement + kGrin);
    }
    // Halves past one piece in a row.
    std::string halves, pairs;
    // At six bytes a pair this makes 174769 pairs, 1048614 bytes, 38 more than a piece. The seam
    // falls one byte into a low half.
    for (std::size_t i = 0; i < kPiece / 6 + 7; ++i) {
        halves += kGrinInHalves;
        pairs += kGrin;
    }
    EXPECT_EQ(text::wellFormedText(halves), pairs);
    // The extra high half must become a mark without taking the next high half with it. It also
    // moves the pairs by three bytes, so the seam now cuts a high half.
    EXPECT_EQ(text::wellFormedText("\xED\xA0\xBD" + halves), kReplacement + pairs);
}
