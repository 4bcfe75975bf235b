#include "platform/text/Graphemes.h"

#include "platform/text/CaretStops.h"
#include "platform/text/Utf16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string timesOver(const std::string& piece, std::size_t times)
{
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

const std::string kAcute = "\xCC\x81"; // a combining mark, one unit
const std::string kFamily = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D"
                            "\xF0\x9F\x91\xA6"; // four people joined by three joiners: eleven units

} // namespace

TEST(Graphemes, ALimitKeepsTheStartOfWhatWasTypedInWholeCharacters)
{
    struct Case {
        const char* name;
        std::string typed;
        std::size_t limit;
        std::string kept;
    };
    const Case cases[] = {
        {"within the limit", "abc", 3, "abc"},
        {"plain letters", "一二三四五", 3, "一二三"},
        {"a pair across the limit", "ab😀cd", 3, "ab"},
        {"a letter whose mark does not fit goes with it", "cafe" + kAcute, 4, "caf"},
        {"a skin tone stays with its hand", "a👍🏽b", 3, "a"},
        {"a family joined by joiners stays whole", "x👨‍👩‍👧y", 4, "x"},
        {"families: only whole ones", timesOver(kFamily, 1000), 1000, timesOver(kFamily, 90)},
        {"flags are pairs of indicators", "🇨🇳🇯🇵", 6, "🇨🇳"},
        // A character longer than the whole limit can never be kept whole: its start that
        // fits stays, where dropping it would empty the box of all that was typed.
        {"a letter under more marks than the limit", "a" + timesOver(kAcute, 5000), 1000, "a" + timesOver(kAcute, 999)},
        {"the same after whole letters", "abc" + timesOver(kAcute, 1200), 1000, "abc" + timesOver(kAcute, 997)},
        {"in a short box", "abc" + timesOver(kAcute, 200), 150, "abc" + timesOver(kAcute, 147)},
        {"malformed bytes are cut between them", "ab\xFF\xFE" "cd", 3, "ab\xFF"},
        {"nothing fits", "abc", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string kept = text::prefixOfWholeCharacters(c.typed, c.limit);
        EXPECT_EQ(kept, c.kept);
        EXPECT_LE(text::utf16Length(kept), c.limit);
        EXPECT_EQ(c.typed.compare(0, kept.size(), kept), 0);
        // Found from the end, for a text whose length is known, the cut is the same.
        EXPECT_EQ(text::wholeCharactersEnd(c.typed, text::utf16Length(c.typed), c.limit), kept.size());
    }
}

// A character that a limit cuts into is dropped whole, whatever it is made of: the box
// never keeps the first part of it (a white flag out of a rainbow flag, "1" out of a
// keycap, a bare letter out of an accented one), which the reader never typed.
TEST(Graphemes, ALimitDropsACharacterThatStraddlesItWhole)
{
    struct Case {
        const char* name;
        std::string character;
    };
    const Case cases[] = {
        {"a rainbow flag", "\U0001F3F3\uFE0F\u200D\U0001F308"},
        {"a keycap", "1\uFE0F\u20E3"},
        {"a letter and its accent", "e" + kAcute},
        {"a Thai letter with its vowel", "\u0E01\u0E34"},
        {"a Thai letter with its tone mark and spacing vowel", "\u0E19\u0E49\u0E33"},
        {"a Hebrew letter with its points", "\u05E9\u05C1\u05B8"},
        {"an Arabic letter with its vowel marks", "\u0628\u0651\u064E"},
        {"a hand with its skin tone", "\U0001F44D\U0001F3FD"},
        {"a flag", "\U0001F1E8\U0001F1F3"},
        {"a family", kFamily},
    };
    const std::string before = timesOver("好", 998);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t units = text::utf16Length(c.character);
        for (const std::string& after : {std::string(), std::string("好")}) {
            const std::string typed = before + c.character + after;
            // Every limit that ends inside the character keeps what came before it (each cut
            // is a start of the text: its length says what it kept).
            for (std::size_t limit = 999; limit < 998 + units; ++limit) {
                EXPECT_EQ(text::prefixOfWholeCharacters(typed, limit).size(), before.size()) << "limit " << limit;
                EXPECT_EQ(text::wholeCharactersEnd(typed, text::utf16Length(typed), limit), before.size())
                    << "limit " << limit;
            }
            // A limit just after it keeps it whole.
            EXPECT_EQ(text::prefixOfWholeCharacters(typed, 998 + units).size(), before.size() + c.character.size());
        }
    }
}

// A key typed past the limit onto the last character (an accent on a letter, a skin
// tone on a hand, a joiner and an emoji on an emoji) goes, and the character the reader
// typed before it stays as it was; what an edit added that is whole characters of its
// own is cut as any text, a character it brought across the limit going whole.
TEST(Graphemes, AnEditPastTheLimitTakesOnlyWhatItAdded)
{
    struct Case {
        const char* name;
        std::string before, added;
        std::size_t limit;
        std::string kept;
    };
    const std::string ten = timesOver("好", 10);
    const Case cases[] = {
        {"an accent typed on a letter at the limit", ten + "e", kAcute, 11, ten + "e"},
        {"an accent typed on a letter under accents", ten + "e" + kAcute, kAcute, 12, ten + "e" + kAcute},
        {"a skin tone typed on a hand", ten + "\U0001F44D", "\U0001F3FD", 12, ten + "\U0001F44D"},
        {"a rainbow typed after a white flag and its joiner", ten + "\U0001F3F3\uFE0F\u200D", "\U0001F308", 14,
         ten + "\U0001F3F3\uFE0F\u200D"},
        {"an accented letter added across the limit", ten, "e" + kAcute, 11, ten},
        {"a rainbow flag added across the limit", ten, "\U0001F3F3\uFE0F\u200D\U0001F308", 13, ten},
        {"a keycap added across the limit", ten, "1\uFE0F\u20E3", 12, ten},
        {"letters added, the last ones past the limit", ten, "abc", 12, ten + "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string edited = c.before + c.added;
        EXPECT_EQ(text::wholeCharactersEnd(edited, text::utf16Length(edited), c.limit, c.before.size()), c.kept.size());
    }
    // An edit before the end leaves the cut to the end's whole characters.
    const std::string typed = "e" + ten + "\U0001F3F3\uFE0F\u200D\U0001F308";
    EXPECT_EQ(text::wholeCharactersEnd(typed, text::utf16Length(typed), 13, 1), 1 + ten.size());
}

TEST(Graphemes, AHugePasteIsCutWithoutReadingItWhole)
{
    // A book pasted into a 30-unit title: the cut looks only near the limit.
    const std::string pasted = timesOver("书", 2'000'000);
    EXPECT_EQ(text::prefixOfWholeCharacters(pasted, 30), timesOver("书", 30));
}

// One notion of a whole character serves the caret's steps, a Backspace (which takes
// what one step passes over) and a limit's cut: each text is written as its characters,
// and every walk must find exactly those seams.
TEST(Graphemes, CaretStepsAndLimitsFindTheSameWholeCharacters)
{
    struct Case {
        const char* name;
        std::vector<std::string> characters;
    };
    const std::string kRegionalC = "\U0001F1E8", kRegionalN = "\U0001F1F3", kRegionalJ = "\U0001F1EF";
    const Case cases[] = {
        {"plain letters", {"甲", "a", "乙"}},
        {"a letter with its accent", {"e" + kAcute, "x"}},
        {"a letter under a flood of marks", {"a" + timesOver(kAcute, 300), "b"}},
        {"a family joined by joiners", {"甲", kFamily, "乙"}},
        {"a hand with its skin tone", {"\U0001F44D\U0001F3FD", "b"}},
        {"a keycap", {"1\uFE0F\u20E3", "2"}},
        {"a rainbow flag", {"甲", "\U0001F3F3\uFE0F\u200D\U0001F308", "乙"}},
        {"a joiner after a letter joins no emoji to it", {"a\u200D", "\U0001F600"}},
        {"Thai vowels and tone marks, spacing ones too", {"\u0E19\u0E49\u0E33", "\u0E01\u0E34", "\u0E01\u0E33", "x"}},
        {"Hebrew letters with their points", {"\u05E9\u05C1\u05B8", "\u05DC", "\u05D5\u05B9", "\u05DD"}},
        {"Arabic letters with their vowel marks", {"\u0628\u0650", "\u0633\u0652", "\u0645\u0650"}},
        {"a sign that goes before the number it marks", {"\u0600\u0661", "\u0662"}},
        {"a flag between letters", {"甲", kRegionalC + kRegionalN, "乙"}},
        {"flags side by side", {kRegionalC + kRegionalN, kRegionalJ + kRegionalC, kRegionalN + kRegionalJ}},
        {"an odd count of indicators pairs from the start", {kRegionalC + kRegionalN, kRegionalJ, "x"}},
        {"a lone indicator", {"a", kRegionalJ}},
        {"a line end of two", {"a", "\r\n", "b"}},
        {"a mark after a line end stands alone", {"a", "\n", kAcute, "b"}},
        {"Hangul jamo making one syllable", {"\u1100\u1161\u11A8", "\uAC00\u11A8", "x"}},
        {"malformed bytes, each alone", {"a", "\xFF", "\xFE", "\xE4", "\xB8", "b"}},
        {"a stray continuation byte", {"a", "\x80", kAcute}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string whole;
        std::vector<std::size_t> seams{0};
        for (const auto& character : c.characters) seams.push_back((whole += character).size());
        std::vector<std::size_t> forward{0};
        for (std::size_t at = 0; at < whole.size();) forward.push_back(at = text::nextCaretStop(whole, at));
        EXPECT_EQ(forward, seams) << "stepping right";
        std::vector<std::size_t> backward{whole.size()};
        for (std::size_t at = whole.size(); at > 0;) backward.insert(backward.begin(), at = text::previousCaretStop(whole, at));
        EXPECT_EQ(backward, seams) << "stepping left";
        for (std::size_t at = 0; at <= whole.size(); ++at) {
            const bool seam = std::find(seams.begin(), seams.end(), at) != seams.end();
            EXPECT_EQ(text::isCaretStop(whole, at), seam) << "at byte " << at;
            if (at < whole.size() && seam) {
                const auto next = std::upper_bound(seams.begin(), seams.end(), at);
                EXPECT_EQ(text::nextCaretStopAfterStop(whole, at), *next) << "from the stop at " << at;
            }
        }
        // A limit at every length keeps whole characters; only a first character longer
        // than the whole limit keeps its start.
        const std::size_t units = text::utf16Length(whole);
        const std::size_t firstUnits = text::utf16Length(c.characters.front());
        for (std::size_t limit = 0; limit <= units; ++limit) {
            const std::size_t kept = text::prefixOfWholeCharacters(whole, limit).size();
            const bool seam = std::find(seams.begin(), seams.end(), kept) != seams.end();
            EXPECT_TRUE(seam || (limit < firstUnits && kept < seams[1])) << "limit " << limit << " kept " << kept << " bytes";
        }
    }
}

// Every step reads only near its offset (back to a seam its two code points settle, and
// a window after it that widens for a long character); one pass over the whole text
// must find the same seams. Texts drawn from pieces whose seams depend on what came
// before: indicators in runs, joiners between emoji and after letters, marks in long
// runs, line ends, jamo, signs before numbers, a virama, malformed bytes.
TEST(Graphemes, EveryStepFindsTheSeamsOfOnePassOverTheText)
{
    const std::string pieces[] = {
        "a", "好", kAcute, "\u200D", "\U0001F468", "\U0001F1E8", "\U0001F1F3", "\r", "\n", "\uFE0F", "\u20E3",
        "\u0E19", "\u0E49", "\u0E33", "\u1100", "\u1161", "\u11A8", "\uAC00", "\u0600", "1", "\u0915", "\u094D",
        "\U0001F3FD", "\U000E0067", "\xFF", "\xE4\xB8", "\x80", timesOver(kAcute, 40), timesOver("\U0001F1E8", 21),
        timesOver("\U0001F468\u200D", 12),
    };
    std::uint32_t seed = 117;
    const auto random = [&](std::uint32_t below) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    for (int round = 0; round < 400; ++round) {
        std::string whole;
        const std::uint32_t count = random(30);
        for (std::uint32_t i = 0; i < count; ++i) whole += pieces[random(std::size(pieces))];
        SCOPED_TRACE(::testing::Message() << "round " << round);
        std::vector<std::size_t> seams{0};
        text::forEachCharacter(whole, [&](std::size_t start, std::size_t end) {
            EXPECT_EQ(start, seams.back());
            EXPECT_GT(end, start);
            seams.push_back(end);
        });
        EXPECT_EQ(seams.back(), whole.size());
        for (std::size_t at = 0; at <= whole.size(); ++at) {
            const auto next = std::upper_bound(seams.begin(), seams.end(), at);
            const std::size_t after = next == seams.end() ? whole.size() : *next;
            const std::size_t before = *std::prev(std::lower_bound(seams.begin(), seams.end(), std::max<std::size_t>(at, 1)));
            const bool seam = std::binary_search(seams.begin(), seams.end(), at);
            ASSERT_EQ(text::isCaretStop(whole, at), seam) << "at byte " << at;
            ASSERT_EQ(text::nextCaretStop(whole, at), after) << "after byte " << at;
            ASSERT_EQ(text::previousCaretStop(whole, at), at == 0 ? 0 : before) << "before byte " << at;
            if (seam && at < whole.size()) {
                ASSERT_EQ(text::nextCaretStopAfterStop(whole, at), after) << "from byte " << at;
            }
        }
    }
}
