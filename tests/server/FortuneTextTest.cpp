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
    // Empty marks fall back to the line; an unclosed mark gives no title rather than
    // one cut inside it.
    EXPECT_EQ(FortuneText::entryTitle({"《》空"}), "《》空");
    EXPECT_EQ(FortuneText::entryTitle({"《未完"}), "");
    EXPECT_EQ(FortuneText::entryTitle({}), "");
    // Long lines end at the last clause's end that fits in 16 characters.
    EXPECT_EQ(FortuneText::entryTitle({"国破山河在，城春草木深。感时花溅泪，恨别鸟惊心。"}), "国破山河在，城春草木深");
    // A long poem title likewise.
    EXPECT_EQ(FortuneText::entryTitle({"题目:《前赋〈春居杂兴〉诗二首，间半岁，不复省视，因长男嘉祐读杜工部集》"}),
              "前赋〈春居杂兴〉诗二首，间半岁");
}

// Runs of whole clauses: a clause mark inside brackets or quotes ends no clause, and the
// run never stops inside them.
TEST(FortuneText, WholeClausesEndAtAClausesEndOutsideBrackets)
{
    struct Case {
        const char* text;
        size_t characters;
        const char* clauses;
    } cases[] = {
        {"要有礼貌", 16, "要有礼貌"},
        {"明月几时有？把酒问青天。", 16, "明月几时有？把酒问青天"},
        {"明月几时有？把酒问青天。不知天上宫阙，今夕是何年。", 16, "明月几时有？把酒问青天"},
        {"与目的无关，随心运行程序的自由（自由零，自由一）。学习程序如何运作", 16, "与目的无关"},
        {"子曰：“其身正，不令而行；其不正，虽令不从。”", 16, ""},
        {"子曰：“其身正，不令而行；其不正，虽令不从。”", 30, "子曰：“其身正，不令而行；其不正，虽令不从。”"},
        {"一二三四五六七八九十一二三四五六七", 16, ""},
        {"一二三四五六七八九十一二三四五六，后半", 16, "一二三四五六七八九十一二三四五六"},
        {"  留白，  ", 16, "留白"},
        {"", 16, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FortuneText::wholeClauses(c.text, c.characters), c.clauses) << c.text;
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

// Entries as the "chinese" file holds them: pages of the system's documents (headings,
// commands, tables, its signature), entries in Latin letters (names of people and
// programs, commands, English), entries about software or computers and entries in the
// traditional script are left out; sayings, poems and notes stay, also those with a
// dash, a kaomoji or a number.
TEST(FortuneText, LeavesOutWhatIsNotForTheBooks)
{
    struct Case {
        const char* entry;
        bool leftOut;
    } cases[] = {
        {"\x1b[37;1m3.4. popcon 流行度\x1b[;m\n\n    popcon 数据被用来客观地衡量每个包的流行度。", true},
        {"\x1b[37;1m6.6.2. procmail 配置\x1b[;m\n\n    用来过滤邮件。", true},
        {"\x1b[37;1m2.\xC2\xA0什么是 Debian\x1b[;m", true},
        {"\x1b[37;1m第 3 章 系统初始化\x1b[;m\n\n    作为系统管理员，粗略地了解系统的启动方式是明智的。", true},
        {"要有礼貌\n\n在 Debian 这种规模的项目中，很难避免遇到与你意见不和的人。\n\n"
         "\x1b[33m    -- Debian \x1b[32m《行为准则》\x1b[m第一条\x1b[m",
         true},
        {"安装软件包\n\n    $ sudo apt install fortunes-zh", true},
        {"  │   │ apt install package-names   │   │ 从仓库安装软件包以及所有的依赖。   │", true},
        {"如何报告问题\n───────────────\n使用电子邮件报告。", true},
        {"+------+------+\n| 键   | 值   |", true},
        {"\x1b[33;1m      *\x1b[;m \x1b[35;1m\"/usr/share/doc/<package_name>\"\x1b[;m 目录下的文档", true},
        {"列出软件包的内容：dpkg -L 软件包名", true},
        {"\x1b[32m《春晓》\x1b[m\n\n    春眠不觉晓，处处闻啼鸟。", false},
        {"群众，尤其是中国的──永远是戏剧的看客。\n\x1b[33m    -- 一九二六，鲁迅《娜拉走后怎样》\x1b[m", false},
        {"(╯‵□′)╯︵┻━┻", false},
        {"「我问你，你是我的 Master 吗？」\n\x1b[33m    -- Altria Pendragon (呆毛王/Saber)\x1b[m", true},
        {"全角的ｗｏｒｄ也是拉丁字母", true},
        {"与目的无关，随心运行程序的自由（自由0）。\n    -- 自由软件的四项自由原则", true},
        {"关于计算机的一句话。", true},
        {"關關雎鳩，在河之洲。\n    -- 《詩經》", true},
        {"关关雎鸠，在河之洲。窈窕淑女，君子好逑。", false},
        {"子曰：“学而时习之，不亦说乎？”\n\x1b[33m    --《论语》\x1b[m", false},
        {"第三章 不用阿拉伯数字的章名", false},
        {"3.14 是圆周率的前三位。", false},
        {"1984 年的春天，一切都是新的。", false},
        {"Stay hungry, stay foolish.\n    -- Steve Jobs", true},
    };
    for (const auto& c : cases) {
        const auto entries = FortuneText::splitEntries(c.entry);
        EXPECT_EQ(entries.empty(), c.leftOut) << c.entry;
    }
    // Left out one by one: the entries around a manual page stay.
    const auto entries = FortuneText::splitEntries("春眠不觉晓\n%\n\x1b[37;1m3.4. popcon 流行度\x1b[;m\n%\n处处闻啼鸟\n");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1], (FortuneText::Entry{"处处闻啼鸟"}));
}
