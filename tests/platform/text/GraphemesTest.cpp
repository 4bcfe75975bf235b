#include "platform/text/Graphemes.h"

#include "platform/text/CaretStops.h"
#include "platform/text/Utf16.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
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
        {"a mark past the limit goes, its letter stays", "cafe" + kAcute, 4, "cafe"},
        {"a skin tone stays with its hand", "a👍🏽b", 3, "a"},
        {"a family joined by joiners stays whole", "x👨‍👩‍👧y", 4, "x"},
        {"families: only whole ones", timesOver(kFamily, 1000), 1000, timesOver(kFamily, 90)},
        {"flags are pairs of indicators", "🇨🇳🇯🇵", 6, "🇨🇳"},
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
        // A limit at every length keeps whole characters, or a letter without its last marks.
        const std::size_t units = text::utf16Length(whole);
        for (std::size_t limit = 0; limit <= units; ++limit) {
            const std::size_t kept = text::prefixOfWholeCharacters(whole, limit).size();
            const bool betweenMarks = kept > 0 && kept < whole.size() && whole[kept - 1] != '\n' &&
                                      g_unichar_ismark(g_utf8_get_char(whole.c_str() + kept));
            EXPECT_TRUE(std::find(seams.begin(), seams.end(), kept) != seams.end() || betweenMarks)
                << "limit " << limit << " kept " << kept << " bytes";
        }
    }
}
