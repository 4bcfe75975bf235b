#include "platform/text/Graphemes.h"

#include "platform/text/Utf16.h"

#include <gtest/gtest.h>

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
