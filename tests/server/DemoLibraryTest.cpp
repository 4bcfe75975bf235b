#include "platform/foundation/Sandbox.h"
#include "server/DemoLibrary.h"
#include "server/FortuneText.h"
#include "tests/support/InstalledDemoLibrary.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using server::DemoLibrary;
using server::FortuneSource;

namespace {

// Seven short entries, colour codes and blank lines around some; with chapters of at
// least ten characters they make four chapters of two, two, two and one entries.
const char* const kFixtureText = "\x1b[32m《春晓》\x1b[m\n"
                                 "甲乙丙\n"
                                 "%\n"
                                 "\x1b[33m作者：孟浩然\x1b[m\n"
                                 "%\n"
                                 "\n"
                                 "天地玄黄宇\n"
                                 "\n"
                                 "%\n"
                                 "宙洪荒日月\n"
                                 "%\n"
                                 "盈昃辰宿列\n"
                                 "%\n"
                                 "张寒来暑往\n"
                                 "%\n"
                                 "秋收冬藏闰\n";

FortuneSource fixtureSource(std::string text = kFixtureText)
{
    return {"fixture", "千字小集", "周兴嗣", "2", "蒙学", "开蒙读物。", 1009, std::move(text)};
}

DemoLibrary::Options smallOptions()
{
    DemoLibrary::Options options;
    options.chapterCharacters = 10;
    options.chaptersPerDivision = 3;
    options.maxChaptersPerBook = 100;
    return options;
}

} // namespace

TEST(DemoLibrary, GroupsEntriesIntoChaptersAndChaptersIntoVolumes)
{
    const DemoLibrary library = DemoLibrary::fromSources({fixtureSource()}, smallOptions());
    ASSERT_EQ(library.books().size(), 1u);
    const auto& book = library.books()[0];
    EXPECT_EQ(book.bookId, "100901");
    EXPECT_EQ(book.bookName, "千字小集");
    EXPECT_EQ(book.authorName, "周兴嗣");
    EXPECT_EQ(book.categoryIndex, "2");

    // 7 entries, 2 per chapter: 4 chapters; 3 per volume: volumes of 3 and 1.
    ASSERT_EQ(book.divisions.size(), 2u);
    ASSERT_EQ(book.divisions[0].chapters.size(), 3u);
    ASSERT_EQ(book.divisions[1].chapters.size(), 1u);
    EXPECT_EQ(book.chapterAmount, 4);

    const auto& first = book.divisions[0].chapters[0];
    EXPECT_EQ(first.title, "第1章 春晓");
    EXPECT_EQ(first.text, "《春晓》\n甲乙丙\n作者：孟浩然");
    EXPECT_EQ(first.text.find('\x1b'), std::string::npos);
    EXPECT_EQ(first.wordCount, 4 + 3 + 6);

    const auto& last = book.divisions[1].chapters[0];
    EXPECT_EQ(last.title, "第4章 秋收冬藏闰");
    EXPECT_EQ(last.text, "秋收冬藏闰");

    // Chapter indexes run over the whole book; ids, volume fields and totals agree.
    int64_t expectedIndex = 1;
    int64_t words = 0;
    std::string previousUptime;
    for (const auto& division : book.divisions) {
        EXPECT_EQ(division.bookId, book.bookId);
        EXPECT_EQ(division.maxChapterIndex, division.chapters.back().chapterIndex);
        EXPECT_EQ(division.maxUpdateTime, division.chapters.back().uptime);
        for (const auto& chapter : division.chapters) {
            EXPECT_EQ(chapter.chapterIndex, expectedIndex++);
            EXPECT_EQ(chapter.chapterId, std::to_string(100901LL * 100000 + chapter.chapterIndex));
            EXPECT_EQ(chapter.divisionId, division.divisionId);
            EXPECT_EQ(chapter.bookId, book.bookId);
            EXPECT_GT(chapter.uptime, previousUptime);
            EXPECT_EQ(chapter.uptime.size(), 19u); // "yyyy-MM-dd HH:mm:ss"
            previousUptime = chapter.uptime;
            words += chapter.wordCount;
        }
    }
    EXPECT_EQ(book.divisions[0].divisionId, "100901001");
    EXPECT_EQ(book.divisions[1].name, "第2卷");
    EXPECT_EQ(book.divisions[1].divisionIndex, 2);
    EXPECT_EQ(book.divisions[0].description, "第1章至第3章");
    EXPECT_EQ(book.totalWordCount, words);
    EXPECT_EQ(book.uptime, last.uptime);
    EXPECT_EQ(book.introduce, "《春晓》 甲乙丙");
    EXPECT_EQ(&book.lastChapter(), &last);
}

TEST(DemoLibrary, IsTheSameOnEveryBuild)
{
    const DemoLibrary a = DemoLibrary::fromSources({fixtureSource()}, smallOptions());
    const DemoLibrary b = DemoLibrary::fromSources({fixtureSource()}, smallOptions());
    ASSERT_EQ(a.books().size(), b.books().size());
    for (size_t i = 0; i < a.books().size(); ++i) {
        const auto& x = a.books()[i].lastChapter();
        const auto& y = b.books()[i].lastChapter();
        EXPECT_EQ(x.chapterId, y.chapterId);
        EXPECT_EQ(x.uptime, y.uptime);
        EXPECT_EQ(x.title, y.title);
    }
}

TEST(DemoLibrary, SplitsLongSourcesIntoNumberedParts)
{
    auto options = smallOptions();
    options.maxChaptersPerBook = 3; // 4 chapters: two parts of 2
    const DemoLibrary library = DemoLibrary::fromSources({fixtureSource()}, options);
    ASSERT_EQ(library.books().size(), 2u);
    EXPECT_EQ(library.books()[0].bookName, "千字小集（一）");
    EXPECT_EQ(library.books()[1].bookName, "千字小集（二）");
    EXPECT_EQ(library.books()[1].bookId, "100902");
    // Each part numbers its chapters from 1, and its chapters carry its own ids.
    const auto& second = library.books()[1].divisions[0].chapters;
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].chapterIndex, 1);
    EXPECT_EQ(second[0].title, "第1章 盈昃辰宿列");
    EXPECT_EQ(second[0].chapterId, "10090200001");
    // Later books' chapters are newer than earlier books' at the same position.
    EXPECT_GT(second[0].uptime, library.books()[0].divisions[0].chapters[0].uptime);
}

// Dated by the clock, the newest chapter comes out at the time given and every other
// keeps its distance to it: the same order and spacing as the library's own dates.
TEST(DemoLibrary, DatesMoveWithTheClockKeepingTheirSpacing)
{
    auto options = smallOptions();
    options.maxChaptersPerBook = 3;
    const DemoLibrary own = DemoLibrary::fromSources({fixtureSource()}, options);
    const int64_t evening = 1'780'000'000;
    options.lastUptime = evening;
    const DemoLibrary dated = DemoLibrary::fromSources({fixtureSource()}, options);
    ASSERT_EQ(dated.books().size(), 2u);
    EXPECT_EQ(dated.books().back().uptime, DemoLibrary::timeText(evening));
    EXPECT_EQ(dated.books().back().divisions.back().maxUpdateTime, DemoLibrary::timeText(evening));
    // The first book's first chapter: a week and an hour (the second book's first
    // chapter and its one after) before the newest, as in the library's own dates.
    EXPECT_EQ(dated.books()[0].divisions[0].chapters[0].uptime, DemoLibrary::timeText(evening - 7 * 24 * 3600 - 3600));
    EXPECT_EQ(own.books()[0].divisions[0].chapters[0].uptime.substr(0, 4), "2024");
    EXPECT_EQ(dated.books()[0].bookId, own.books()[0].bookId);
}

TEST(DemoLibrary, LooksUpByIdAndSkipsEmptySources)
{
    const DemoLibrary library = DemoLibrary::fromSources({fixtureSource("%\n\x1b[m\n%\n"), fixtureSource()}, smallOptions());
    ASSERT_EQ(library.books().size(), 1u);
    ASSERT_NE(library.book("100901"), nullptr);
    ASSERT_NE(library.division("100901002"), nullptr);
    EXPECT_EQ(library.division("100901002")->chapters.size(), 1u);
    ASSERT_NE(library.chapter("10090100002"), nullptr);
    EXPECT_EQ(library.chapter("10090100002")->chapterIndex, 2);
    EXPECT_EQ(library.book("nope"), nullptr);
    EXPECT_EQ(library.division(""), nullptr);
    EXPECT_EQ(library.chapter("100901"), nullptr);
}

TEST(DemoLibrary, TimeTextIsACalendarDate)
{
    EXPECT_EQ(DemoLibrary::timeText(0), "1970-01-01 00:00:00");
    EXPECT_EQ(DemoLibrary::timeText(1704096000), "2024-01-01 08:00:00");
    // In a zone of the server's own: its time of day there, across the day's end, with
    // no zone named.
    for (const auto& [hours, text] : {std::pair{8, "2024-01-01 16:00:00"}, std::pair{-9, "2023-12-31 23:00:00"}}) {
        DemoLibrary::setZoneHours(hours);
        EXPECT_EQ(DemoLibrary::timeText(1704096000), text) << hours;
    }
    DemoLibrary::setZoneHours(0);
}

class DemoLibraryDirectory : public ::testing::Test {
protected:
    // Writes the three sources into the sandbox; `plain` picks files without ".u8".
    void writeSources(bool plain)
    {
        for (const auto& source : DemoLibrary::fortuneSources())
            ASSERT_TRUE(ns::writeFileAtomically(sandbox.root() / (source.fileName + (plain ? "" : ".u8")),
                                                std::string("\x1b[32m《") + source.bookName + "》\x1b[m\n正文一行\n%\n第二条\n"));
    }
    test::TempSandbox sandbox;
    std::string error;
};

TEST_F(DemoLibraryDirectory, ReadsTheThreeSourcesPreferringUTF8Files)
{
    writeSources(true);
    ASSERT_TRUE(ns::writeFileAtomically(sandbox.root() / "tang300.u8", "《来自统一码文件》\n%\n"));
    const auto library = DemoLibrary::fromFortuneDirectory(sandbox.root(), error);
    ASSERT_TRUE(library) << error;
    ASSERT_EQ(library->books().size(), 3u);
    EXPECT_EQ(library->books()[0].bookName, "唐诗三百首");
    EXPECT_EQ(library->books()[0].bookId, "100101");
    EXPECT_EQ(library->books()[0].lastChapter().title, "第1章 来自统一码文件");
    EXPECT_EQ(library->books()[1].lastChapter().title, "第1章 宋诗一百首");
    EXPECT_EQ(library->books()[2].bookName, "汉语拾珠");
}

TEST_F(DemoLibraryDirectory, FailsWithAClearMessage)
{
    // Missing folder.
    EXPECT_FALSE(DemoLibrary::fromFortuneDirectory(sandbox.root() / "missing", error));
    EXPECT_NE(error.find("tang300"), std::string::npos) << error;
    EXPECT_NE(error.find("fortunes-zh"), std::string::npos) << error;

    // One source missing.
    writeSources(false);
    std::filesystem::remove(sandbox.root() / "song100.u8");
    EXPECT_FALSE(DemoLibrary::fromFortuneDirectory(sandbox.root(), error));
    EXPECT_NE(error.find("song100"), std::string::npos) << error;

    // Not UTF-8.
    writeSources(false);
    ASSERT_TRUE(ns::writeFileAtomically(sandbox.root() / "chinese.u8", "\xC4\xE3\xBA\xC3\n%\n"));
    EXPECT_FALSE(DemoLibrary::fromFortuneDirectory(sandbox.root(), error));
    EXPECT_NE(error.find("chinese.u8 is not UTF-8"), std::string::npos) << error;

    // No entries.
    writeSources(false);
    ASSERT_TRUE(ns::writeFileAtomically(sandbox.root() / "chinese.u8", "%\n\n%\n"));
    EXPECT_FALSE(DemoLibrary::fromFortuneDirectory(sandbox.root(), error));
    EXPECT_NE(error.find("holds no entries"), std::string::npos) << error;
}

// The real texts, where the machine has them: clean, unique and complete.
TEST(DemoLibraryInstalled, MakesCleanBooksFromFortunesZh)
{
    std::string error;
    const auto library = test::installedDemoLibrary(error);
    if (!library) GTEST_SKIP() << error;
    ASSERT_GE(library->books().size(), 3u);
    std::set<std::string> ids;
    for (const auto& book : library->books()) {
        EXPECT_TRUE(ids.insert(book.bookId).second) << book.bookId;
        EXPECT_FALSE(book.divisions.empty());
        EXPECT_LE(book.chapterAmount, 120);
        for (const auto& division : book.divisions) {
            EXPECT_TRUE(ids.insert(division.divisionId).second) << division.divisionId;
            for (const auto& chapter : division.chapters) {
                EXPECT_TRUE(ids.insert(chapter.chapterId).second) << chapter.chapterId;
                EXPECT_FALSE(chapter.text.empty());
                EXPECT_EQ(chapter.text.find('\x1b'), std::string::npos) << chapter.chapterId;
                EXPECT_TRUE(server::FortuneText::isValidUTF8(chapter.title)) << chapter.chapterId;
                EXPECT_GT(chapter.wordCount, 0);
            }
        }
    }
}

// The "chinese" text also carries pages of the system's manual, reference card and code
// of conduct: no chapter title, text or shelf opening of any demo book shows one of them.
TEST(DemoLibraryInstalled, NoDemoBookCarriesAManualPage)
{
    std::string error;
    const auto library = test::installedDemoLibrary(error);
    if (!library) GTEST_SKIP() << error;
    // What only the manual's pages hold: the system's and its tools' names, colour codes
    // left over, box-drawing frames, shell prompts and system paths.
    // (Jokes and notes may name the system; its own pages are signed with its name.)
    const std::vector<std::string> manualMarks = {"-- Debian", "参考手册", "procmail", "popcon", "dpkg", "apt-get", "\x1b", "[33;1m",
                                                  "[;m", "│", "┌", "└", "├", "┼", "/usr/", "/etc/", "\n$ "};
    auto check = [&](const std::string& text, const std::string& where) {
        for (const auto& mark : manualMarks) EXPECT_EQ(text.find(mark), std::string::npos) << where << " holds " << mark;
        // A numbered section heading ("3.4. popcon", "6.6.2. procmail"), at a line's start
        // or after a chapter's number ("第12章 6.6.2. procmail 配置").
        auto numbered = [](std::string_view row) {
            const size_t number = row.find_first_not_of("0123456789.");
            return number != std::string_view::npos && number >= 2 && row[0] >= '0' && row[0] <= '9' &&
                   row[number - 1] == '.' && (row.substr(number).starts_with(" ") || row.substr(number).starts_with("\xC2\xA0"));
        };
        std::string_view rest = text;
        for (size_t line = 0; !rest.empty(); ++line) {
            const size_t end = rest.find('\n');
            const std::string_view row = rest.substr(0, end);
            const size_t space = row.find(' ');
            EXPECT_FALSE(numbered(row) || (space != std::string_view::npos && numbered(row.substr(space + 1))))
                << where << " line " << line << ": " << row;
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
    };
    size_t chapters = 0;
    for (const auto& book : library->books()) {
        check(book.introduce, book.bookName + " opening");
        for (const auto& division : book.divisions)
            for (const auto& chapter : division.chapters) {
                check(chapter.title, chapter.chapterId + " title");
                check(chapter.text, chapter.chapterId);
                ++chapters;
            }
    }
    // The sayings, poems and notes are all there still.
    EXPECT_GE(chapters, 150u);
    EXPECT_TRUE(std::any_of(library->books().begin(), library->books().end(),
                            [](const auto& book) { return book.bookName.starts_with("汉语拾珠"); }));
}

// The books read like books: every chapter title ends where a clause or a line ends
// (never inside a bracket or a word), and no book holds an entry in Latin letters, about
// software or computers, or in the traditional script beside the simplified one.
TEST(DemoLibraryInstalled, BooksReadLikeBooks)
{
    std::string error;
    const auto library = test::installedDemoLibrary(error);
    if (!library) GTEST_SKIP() << error;
    const std::vector<std::string> computing = {"软件", "程序", "计算机", "电脑", "操作系统", "自由软件", "监控", "编程"};
    const std::vector<std::pair<std::string, std::string>> brackets = {
        {"（", "）"}, {"「", "」"}, {"《", "》"}, {"〈", "〉"}, {"(", ")"}, {"【", "】"}};
    auto count = [](const std::string& text, const std::string& mark) {
        size_t n = 0;
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + mark.size())) ++n;
        return n;
    };
    auto checkText = [&](const std::string& text, const std::string& where) {
        EXPECT_FALSE(std::any_of(text.begin(), text.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }))
            << where << ": " << text.substr(0, 200);
        for (const auto& word : computing) EXPECT_EQ(text.find(word), std::string::npos) << where << " holds " << word;
        EXPECT_FALSE(server::FortuneText::isTraditionalScript({text})) << where << ": " << text.substr(0, 200);
    };
    for (const auto& book : library->books()) {
        checkText(book.introduce, book.bookName + " opening");
        for (const auto& division : book.divisions)
            for (const auto& chapter : division.chapters) {
                const std::string where = book.bookName + " " + chapter.title;
                checkText(chapter.title, where);
                checkText(chapter.text, where);
                const size_t space = chapter.title.find(' ');
                if (space == std::string::npos) continue; // a chapter with only its number
                const std::string name = chapter.title.substr(space + 1);
                for (const auto& [open, close] : brackets) EXPECT_EQ(count(name, open), count(name, close)) << where;
                // The name is a poem's title, or its entry's first line up to a clause's
                // end or whole.
                const std::string firstLine = chapter.text.substr(0, chapter.text.find('\n'));
                bool found = false;
                for (size_t at = chapter.text.find(name); at != std::string::npos && !found; at = chapter.text.find(name, at + 1)) {
                    const std::string after = chapter.text.substr(at + name.size(), 3);
                    found = after.empty() || after[0] == '\n' || after == "》" || after == "，" || after == "。"
                            || after == "！" || after == "？" || after == "；" || after == "…";
                }
                EXPECT_TRUE(found) << where << " ends inside a clause";
            }
    }
}
