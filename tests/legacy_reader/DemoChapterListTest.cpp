// The demo server's chapter list for the earlier reader, straight through DemoService:
// the chapters after an index, the quick count, and "need_restore" for a stale chapter
// id and once per reader for the library's last book.
#include "tests/server/DemoServiceFixture.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

class DemoChapterListTest : public test::DemoServiceTest {
protected:
    DemoChapterListTest()
    {
        // Two books of fourteen chapters (one entry each); chapters after the tenth are paid.
        std::vector<server::FortuneSource> sources;
        std::string text;
        // Each pass adds one entry, closed by a line holding only "%". The shortest entry has 10
        // characters, well over the chapterCharacters limit of 4 set below, so entries are not
        // merged and 14 of them give 14 chapters.
        for (int i = 1; i <= 14; ++i) text += "第" + std::to_string(i) + "句话，写得长一些\n%\n";
        for (int i = 1; i <= 2; ++i)
            sources.push_back({"s" + std::to_string(i), "书" + std::to_string(i), "佚名", "1", "诗", "简介", 4000 + i, text});
        server::DemoLibrary::Options options;
        options.chapterCharacters = 4;
        library = std::make_shared<const server::DemoLibrary>(server::DemoLibrary::fromSources(sources, options));
    }

    server::Envelope list(const Fields& fields) { return service->handle("chapter/get_chapter_list", fields); }

    // Reads chapter_index as a number, so a reply that sends it as a string throws and fails the
    // test. The order of the reply is kept, which lets the tests compare whole sequences.
    static std::vector<int64_t> indexes(const server::Envelope& reply)
    {
        std::vector<int64_t> out;
        for (const auto& item : reply.data["chapter_list"]) out.push_back(item["chapter_index"].get<int64_t>());
        return out;
    }

    const server::DemoBook& book(size_t i) const { return library->books().at(i); }
    // Searches by the chapter's own 1-based index, not by position, because chapters are nested in
    // divisions. The reference points into the library, and a missing index throws so that no
    // caller goes on with a wrong chapter.
    const server::DemoChapter& chapterOf(const server::DemoBook& b, int64_t index) const
    {
        for (const auto& division : b.divisions)
            for (const auto& chapter : division.chapters)
                if (chapter.chapterIndex == index) return chapter;
        throw std::out_of_range("no such chapter");
    }
};

TEST_F(DemoChapterListTest, TheQuickListThenTheRestAfterTheLastChapterHeld)
{
    const Fields reader = login("dev-1");
    const auto& first = book(0);
    ASSERT_EQ(first.chapterAmount, 14);

    // The index is exclusive: 0 means that nothing is held yet, so a count of 10 gives chapters 1
    // to 10.
    const auto quick = list(with(reader, {{"book_id", first.bookId}, {"chapter_index", "0"}, {"count", "10"}}));
    ASSERT_EQ(quick.code, kResultCodeSuccess);
    EXPECT_FALSE(quick.data["need_restore"].get<bool>());
    EXPECT_EQ(indexes(quick), (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    const json& item = quick.data["chapter_list"][0];
    EXPECT_EQ(item["chapter_id"], chapterOf(first, 1).chapterId);
    EXPECT_NE(item["txt_url"].get<std::string>().find("chapter_txt/" + chapterOf(first, 1).chapterId), std::string::npos);

    // Index and id both name chapter 10, so the held list is accepted and, with no count given,
    // the reply runs from 11 to the end.
    const auto rest = list(with(reader, {{"book_id", first.bookId}, {"chapter_index", "10"},
                                         {"chapter_id", chapterOf(first, 10).chapterId}}));
    EXPECT_FALSE(rest.data["need_restore"].get<bool>());
    EXPECT_EQ(indexes(rest), (std::vector<int64_t>{11, 12, 13, 14}));
    // Paid chapters are locked for a reader who did not buy them.
    EXPECT_EQ(rest.data["chapter_list"][0]["auth_access"], "0");
    EXPECT_EQ(quick.data["chapter_list"][0]["auth_access"], "1");
}

TEST_F(DemoChapterListTest, AStaleChapterAsksForTheWholeListAgain)
{
    const Fields reader = login("dev-1");
    // Index 3 exists, but "gone" is not the id of chapter 3. The reply therefore ignores the index
    // and sends all 14 chapters from 1, where a matching id would have given 4 to 14.
    const auto reply = list(with(reader, {{"book_id", book(0).bookId}, {"chapter_index", "3"}, {"chapter_id", "gone"}}));
    EXPECT_TRUE(reply.data["need_restore"].get<bool>());
    EXPECT_EQ(indexes(reply).size(), 14u);
    EXPECT_EQ(indexes(reply).front(), 1);
}

TEST_F(DemoChapterListTest, TheLastBookIsRebuiltOnceForEachReader)
{
    const auto& last = library->books().back();
    // The id is the right one for chapter 3, so a restore can only come from the rule for the last
    // book and not from a stale id.
    const Fields chapter3 = {{"book_id", last.bookId}, {"chapter_index", "3"}, {"chapter_id", chapterOf(last, 3).chapterId}};
    // The second device repeats both steps: its first request must still ask for a restore
    // although the first reader has already had one.
    for (const char* device : {"dev-1", "dev-2"}) {
        SCOPED_TRACE(device);
        const Fields reader = login(device);
        const auto firstAsk = list(with(reader, chapter3));
        EXPECT_TRUE(firstAsk.data["need_restore"].get<bool>());
        EXPECT_EQ(indexes(firstAsk).size(), 14u);
        // The same request again now counts as a plain continuation, so the list starts at 4,
        // right after the chapter held.
        const auto again = list(with(reader, chapter3));
        EXPECT_FALSE(again.data["need_restore"].get<bool>());
        EXPECT_EQ(indexes(again).front(), 4);
    }
}

TEST_F(DemoChapterListTest, AnUnknownBookOrIndexIsRefused)
{
    const Fields reader = login("dev-1");
    // Only the absence of success is required, so the exact error code may change without breaking
    // this test.
    EXPECT_NE(list(with(reader, {{"book_id", "nope"}, {"chapter_index", "0"}})).code, kResultCodeSuccess);
    EXPECT_NE(list(with(reader, {{"book_id", book(0).bookId}, {"chapter_index", "x"}})).code, kResultCodeSuccess);
}

} // namespace
