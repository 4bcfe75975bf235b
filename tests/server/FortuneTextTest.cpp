#include "server/FortuneText.h"

#include <gtest/gtest.h>

using server::FortuneText;

TEST(FortuneText, StripsTerminalEscapes)
{
    struct Case {
        const char* input;
        const char* expected;
    } cases[] = {
        {"\x1b[32m《春晓》\x1b[m", "《春晓》"},
        {"\x1b[33;1m小心\x1b[;m", "小心"},
        {"a\x1b[35;1m“info bash”\x1b[;m b", "a“info bash” b"},
        {"line\r\nnext", "line\nnext"},
        {"two-character\x1b" "cescape", "two-characterescape"},
        {"cut at the end\x1b", "cut at the end"},
        {"unfinished\x1b[12;3", "unfinished"},
        {"plain", "plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(FortuneText::stripColourCodes(c.input), c.expected) << c.input;
}

TEST(FortuneText, SplitsEntriesOnPercentLinesAndDropsBlankLines)
{
    const std::string text = "\x1b[32m《塞上》\x1b[m\n\n  鸣骹直上一千尺  \n%\n\n%\n\xE3\x80\x80 其一 \r\n两株桃杏映篱斜\n%\r\n末条\n";
    const auto entries = FortuneText::splitEntries(text);
    ASSERT_EQ(entries.size(), 3u); // the entry of blank lines is dropped
    EXPECT_EQ(entries[0], (FortuneText::Entry{"《塞上》", "鸣骹直上一千尺"}));
    EXPECT_EQ(entries[1], (FortuneText::Entry{"其一", "两株桃杏映篱斜"}));
    EXPECT_EQ(entries[2], (FortuneText::Entry{"末条"}));
    EXPECT_TRUE(FortuneText::splitEntries("").empty());
    EXPECT_TRUE(FortuneText::splitEntries("%\n%\n").empty());
}

TEST(FortuneText, TitlesComeFromTitleMarksOrTheFirstLine)
{
    EXPECT_EQ(FortuneText::entryTitle({"题目:《塞上》", "作者:柳开"}), "塞上");
    EXPECT_EQ(FortuneText::entryTitle({"《春晓》"}), "春晓");
    EXPECT_EQ(FortuneText::entryTitle({"要有礼貌", "在 Debian 这种规模的项目中"}), "要有礼貌");
    // Empty marks and an unclosed mark fall back to the line.
    EXPECT_EQ(FortuneText::entryTitle({"《》空"}), "《》空");
    EXPECT_EQ(FortuneText::entryTitle({"《未完"}), "《未完");
    // Long lines are cut at 16 characters, never inside a character.
    EXPECT_EQ(FortuneText::entryTitle({"子曰：“其身正，不令而行；其不正，虽令不从。”"}), "子曰：“其身正，不令而行；其不正");
    EXPECT_EQ(FortuneText::entryTitle({}), "");
}

TEST(FortuneText, CountsCharactersWithoutWhiteSpace)
{
    EXPECT_EQ(FortuneText::characterCount("春眠不觉晓，处处闻啼鸟。"), 12);
    EXPECT_EQ(FortuneText::characterCount("a b\n\tc\xE3\x80\x80" "d"), 4);
    EXPECT_EQ(FortuneText::characterCount(""), 0);
    EXPECT_EQ(FortuneText::prefix("春眠不觉晓", 3), "春眠不");
    EXPECT_EQ(FortuneText::prefix("ab", 5), "ab");
}

TEST(FortuneText, ChecksUTF8)
{
    struct Case {
        std::string text;
        bool valid;
    } cases[] = {
        {"春晓 ascii", true},
        {"\xF0\x9F\x98\x80", true},        // a character outside the basic plane
        {"\xC4\xE3\xBA\xC3", false},       // GB2312 bytes
        {"\xE6\x98", false},               // cut short
        {"\xC0\xAF", false},               // overlong
        {"\xED\xA0\x80", false},           // a surrogate
        {"\xF4\x90\x80\x80", false},       // above U+10FFFF
    };
    for (const auto& c : cases) EXPECT_EQ(FortuneText::isValidUTF8(c.text), c.valid) << c.text;
}
