// The chapter-list loaders no screen reaches yet: the paged loader (both twins) and the
// whole-list loader. What they ask, what they store and what they hand back; the
// rebuild flag; failures passed on unchanged.
#include "library/CatalogueDataManager.h"
#include "library/TJCatalogueManager.h"

#include "core/dal/QMChapterDAL.h"
#include "core/net/QMRequestFailure.h"
#include "tests/library/LibraryDataTest.h"

#include <gtest/gtest.h>

using nlohmann::json;
using test::FakeAnswer;

namespace {

using namespace librarytest;

// Builds a chapter in the server's form, with index and validity as strings.
json chapterItem(const std::string& bookId, int index, int readIndex = 0)
{
    json item = {{"chapter_id", FakeCatalogue::chapterIdOf(bookId, index)},
                 {"book_id", bookId},
                 {"division_id", FakeCatalogue::volumeIdOf(bookId, 1)},
                 {"chapter_index", std::to_string(index)},
                 {"chapter_title", "第" + std::to_string(index) + "章"},
                 {"is_valid", "1"}};
    // Without a read index the key is left out, not sent as 0, so a loader that numbers the
    // chapters itself can be seen to do so.
    if (readIndex > 0) item["read_index"] = readIndex;
    return item;
}

// Routes are answered by the fake server of the base fixture, and stored chapters are read back
// through chapterRows, so a test can compare what a loader handed back with what it wrote.
class ChapterListLoadersTest : public LibraryDataTest {
protected:
    // The whole-list loader's chapters for `bookId`, once it has handed them back.
    std::optional<QMEveryChapter::List> wholeList(const std::string& bookId)
    {
        // Stays empty until the success block runs, so a caller can tell an empty list that was
        // delivered from no answer at all.
        std::optional<QMEveryChapter::List> delivered;
        TJCatalogueManager::getAllChapterWithBookId(
            bookId, [&](const QMEveryChapter::List& chapters) { delivered = chapters; },
            [](const QMRequestFailure&) { ADD_FAILURE() << "no failure expected"; });
        runUntil([&] { return delivered.has_value(); });
        return delivered;
    }

    // `answer` with the `key` of its list's item `at` set to `value`, or with the item
    // replaced by `value` when there is no key.
    static json withItem(json answer, size_t at, const char* key, const json& value)
    {
        // The place counts from 0, so at = 1 changes the second chapter. The answer was taken by
        // value, and the caller's own stays as it was.
        json& item = answer["chapter_list"][at];
        if (key)
            item[key] = value;
        else
            item = value;
        return answer;
    }

    // Both ends are included: 11 to 13 gives three chapters, each with its read index equal to its
    // chapter index.
    static json page(const std::string& bookId, int from, int to, bool needRestore)
    {
        json list = json::array();
        for (int i = from; i <= to; ++i) list.push_back(chapterItem(bookId, i, i));
        return {{"chapter_list", list}, {"need_restore", needRestore ? "1" : "0"}};
    }
};

TEST_F(ChapterListLoadersTest, APageIsAskedFromItsPlaceStoredAndHandedBack)
{
    server.route("chapter/get_chapter_list", FakeAnswer::success(page("7", 11, 13, false)));
    // A chapter already stored stays: a page adds to the catalogue.
    QMChapterDAL::updateCoreModelArray({QMEveryChapter::modelWithJSON(chapterItem("7", 1, 1))});

    CatalogueDataManager loader;
    loader.book_id = "7";
    // The place sent is the index before the page: 10 is asked for and the answer begins with 11.
    loader.chapter_index = 10;
    std::optional<QMEveryChapter::List> delivered;
    // Starts as the opposite of what is expected, so the false checked below must have come from
    // the block.
    bool restore = true;
    loader.getDataFromServerSuccess(
        [&](const QMEveryChapter::List& chapters, bool needRestore) {
            EXPECT_TRUE(ns::RunLoop::isMainThread());
            delivered = chapters;
            restore = needRestore;
        },
        [](const QMRequestFailure&) { ADD_FAILURE() << "no failure expected"; });
    ASSERT_TRUE(runUntil([&] { return delivered.has_value(); }));
    ASSERT_EQ(delivered->size(), 3u);
    EXPECT_EQ((*delivered)[0]->chapter_id.value_or(""), FakeCatalogue::chapterIdOf("7", 11));
    EXPECT_FALSE(restore);

    const auto request = server.lastRequestTo("chapter/get_chapter_list");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("book_id"), "7");
    EXPECT_EQ(request->field("chapter_index"), "10");
    // The test sets no count; 100 is the loader's own page size.
    EXPECT_EQ(request->field("count"), "100");
    EXPECT_EQ(request->field("account"), "reader1");
    EXPECT_EQ(request->field("login_token"), "token1");
    EXPECT_FALSE(request->hasField("chapter_id")) << "sent only when set";
    // Chapter 1 from before and the three of the page.
    EXPECT_EQ(chapterRows("7").size(), 4u);
}

TEST_F(ChapterListLoadersTest, TheRebuildFlagDeletesTheBooksChaptersFirst)
{
    server.route("chapter/get_chapter_list", FakeAnswer::success(page("7", 1, 2, true)));
    // Book "7" gets a chapter that is not on the page and book "8" one of its own, which shows
    // both that the deletion happens and that it stops at the book.
    QMChapterDAL::updateCoreModelArray(
        {QMEveryChapter::modelWithJSON(chapterItem("7", 40, 40)), QMEveryChapter::modelWithJSON(chapterItem("8", 1, 1))});

    TJCatalogueManager manager;
    manager.book_id = "7";
    manager.chapter_id = FakeCatalogue::chapterIdOf("7", 40);
    std::optional<std::int64_t> largest;
    bool restore = false;
    // This twin hands back the largest read index and not the chapters themselves.
    manager.getDataFromServerSuccess(
        [&](std::int64_t largestReadIndex, bool needRestore) {
            largest = largestReadIndex;
            restore = needRestore;
        },
        [](const QMRequestFailure&) { ADD_FAILURE() << "no failure expected"; });
    ASSERT_TRUE(runUntil([&] { return largest.has_value(); }));
    EXPECT_TRUE(restore);
    // Chapter 40 is gone; the page's two stand, and another book is untouched.
    EXPECT_EQ(chapterRows("7").size(), 2u);
    // Chapter 40 had read index 40, so 2 can only have been worked out after the old chapters were
    // gone.
    EXPECT_EQ(*largest, 2);
    EXPECT_EQ(chapterRows("8").size(), 1u);
    EXPECT_EQ(server.lastRequestTo("chapter/get_chapter_list")->field("chapter_id"), FakeCatalogue::chapterIdOf("7", 40));
    EXPECT_EQ(server.lastRequestTo("chapter/get_chapter_list")->field("chapter_index"), "0");
}

// The rebuild flag deletes chapters, so it is read by its kind: the server's "1", 1 and
// true rebuild the book; a word, another number or a fraction is no flag and the page
// only adds to the catalogue.
TEST_F(ChapterListLoadersTest, OnlyARebuildFlagOfItsKindRebuildsTheBook)
{
    // The kind of the JSON value counts as well as its worth: 1.0 equals 1 as a number but is a
    // fraction to the parser, and "01" or "1 " is not the exact string.
    const struct {
        json flag;
        bool rebuilds;
    } cases[] = {
        {"1", true}, {1, true}, {true, true}, {"0", false}, {false, false}, {"yes", false},
        {"true", false}, {"Y", false}, {2, false}, {1.0, false}, {"1 ", false}, {"01", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag.dump());
        // A rebuild in an earlier round took chapter 40 away, so it is put back for each flag.
        // Chapters 1 and 2 may still be there; the page stores them again under the same ids and
        // adds no rows.
        QMChapterDAL::updateCoreModelArray({QMEveryChapter::modelWithJSON(chapterItem("7", 40, 40))});
        json answer = page("7", 1, 2, false);
        answer["need_restore"] = c.flag;
        server.route("chapter/get_chapter_list", FakeAnswer::success(answer));
        CatalogueDataManager loader;
        loader.book_id = "7";
        std::optional<bool> restore;
        loader.getDataFromServerSuccess([&](const QMEveryChapter::List&, bool needRestore) { restore = needRestore; },
                                        [](const QMRequestFailure&) { ADD_FAILURE() << "no failure expected"; });
        ASSERT_TRUE(runUntil([&] { return restore.has_value(); }));
        runUntilIdle();
        EXPECT_EQ(*restore, c.rebuilds);
        // A rebuild leaves the page's two chapters; otherwise chapter 40 stays beside them and
        // makes three.
        EXPECT_EQ(chapterRows("7").size(), c.rebuilds ? 2u : 3u);
    }
}

// The rebuild flag replaces the book's chapters in one write, and only with chapters: an
// answer without any, or a list that cannot be written (a trigger refuses its second
// chapter: a failure), leaves the stored chapters as they were.
TEST_F(ChapterListLoadersTest, TheRebuildFlagKeepsTheChaptersWhenThereIsNothingToPutInTheirPlace)
{
    const struct {
        const char* what;
        json answer;
        bool refuseWrite;
    } cases[] = {
        {"no list", {{"need_restore", "1"}}, false},
        {"a list that is no list", {{"need_restore", "1"}, {"chapter_list", "x"}}, false},
        {"an empty list", {{"need_restore", "1"}, {"chapter_list", json::array()}}, false},
        {"a list that names no chapter",
         {{"need_restore", "1"}, {"chapter_list", {json::object(), json{{"chapter_id", nullptr}}, json{{"chapter_id", ""}}, 7}}},
         false},
        // Taking the rest would rebuild the book without the chapter of the bad item.
        {"a list with one chapter named by no chapter id", withItem(page("7", 1, 2, true), 1, "chapter_id", "7c2"), false},
        {"a list with one chapter of a volume named by no plain id", withItem(page("7", 1, 2, true), 0, "division_id", "v1"),
         false},
        {"a list with one item that is no chapter", withItem(page("7", 1, 2, true), 1, nullptr, "7c2"), false},
        {"a write that fails", page("7", 1, 2, true), true},
    };
    auto db = QMDataBase::shareInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QMChapterDAL::updateCoreModelArray({QMEveryChapter::modelWithJSON(chapterItem("7", 40, 40))});
        // The rows themselves are kept, not their number, so a chapter swapped for another would
        // show as well.
        const auto before = chapterRows("7");
        server.route("chapter/get_chapter_list", FakeAnswer::success(c.answer));
        if (c.refuseWrite) {
            // The trigger lets chapter 1 in and refuses chapter 2, so the write fails halfway. In
            // SQLite raise(abort) undoes only the statement that failed; the deletion and the
            // first insert come back only if the whole write is one transaction that is rolled
            // back.
            ASSERT_TRUE(db->updateInDatabsaeWithSQL("create trigger refuse_chapter before insert on " + QMChapterDAL::table() +
                                                    " when new.chapter_id = '" + FakeCatalogue::chapterIdOf("7", 2) +
                                                    "' begin select raise(abort, 'refused'); end"));
        }
        CatalogueDataManager loader;
        loader.book_id = "7";
        // Has three states: empty while no block has run, then false for success or true for
        // failure.
        std::optional<bool> failed;
        loader.getDataFromServerSuccess([&](const QMEveryChapter::List&, bool) { failed = false; },
                                        [&](const QMRequestFailure&) { failed = true; });
        ASSERT_TRUE(runUntil([&] { return failed.has_value(); }));
        // An answer with nothing usable still ends in the success block; it just changes no rows.
        EXPECT_EQ(*failed, c.refuseWrite) << "only a failed write is a failure";
        runUntilIdle();
        if (c.refuseWrite) {
            // The trigger stays in the database until it is dropped and would refuse chapter 2 in
            // later writes too.
            ASSERT_TRUE(db->updateInDatabsaeWithSQL("drop trigger refuse_chapter"));
        }
        EXPECT_EQ(chapterRows("7"), before);
    }
}

TEST_F(ChapterListLoadersTest, TheWholeListIsNumberedFromOneMarkedValidAndStored)
{
    json list = json::array();
    for (int i = 1; i <= 3; ++i) {
        // The items have the indexes 10, 20 and 30 and no read index, so the numbers 1, 2 and 3
        // checked below must come from their places in the list.
        json item = chapterItem("9", i * 10);
        item["is_valid"] = "0"; // the loader takes every listed chapter as valid
        list.push_back(item);
    }
    server.route("chapter/get_chapter_list", FakeAnswer::success({{"chapter_list", list}}));

    const std::optional<QMEveryChapter::List> delivered = wholeList("9");
    ASSERT_TRUE(delivered);
    ASSERT_EQ(delivered->size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ((*delivered)[i]->read_index, std::int64_t(i) + 1);
        EXPECT_TRUE((*delivered)[i]->is_valid);
    }
    EXPECT_EQ(server.lastRequestTo("chapter/get_chapter_list")->field("chapter_index"), "0");
    const auto rows = chapterRows("9");
    ASSERT_EQ(rows.size(), 3u);
    // The numbering must reach the store too, not only the list handed back.
    EXPECT_EQ(QMChapterDAL::largestReadIndexOfBook("9"), 3);
}

// A whole list with one item that is no chapter of its kinds is taken as no list: no
// chapter handed back, none stored.
TEST_F(ChapterListLoadersTest, AWholeListWithOneBadItemStoresNothing)
{
    const json sound = json::array({chapterItem("9", 1), chapterItem("9", 2)});
    // Makes a chapter that is good but for one key, so a refusal can be due to that key alone.
    const auto third = [](const char* key, const json& value) {
        json item = chapterItem("9", 3);
        item[key] = value;
        return item;
    };
    const struct {
        const char* what;
        json item;
    } cases[] = {
        {"an item that is no chapter", "not a chapter"},
        {"a chapter named by no chapter id", third("chapter_id", "c3")},
        {"a chapter id with a leading zero", third("chapter_id", "0" + FakeCatalogue::chapterIdOf("9", 3))},
        {"a chapter of a book named by no plain id", third("book_id", "b9")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case adds its bad item to a fresh copy of the two good chapters, so bad items do
        // not pile up.
        json list = sound;
        list.push_back(c.item);
        server.route("chapter/get_chapter_list", FakeAnswer::success({{"chapter_list", list}}));
        const std::optional<QMEveryChapter::List> delivered = wholeList("9");
        ASSERT_TRUE(delivered);
        // The bad list ends in the success block with no chapters, not in the failure block, which
        // would fail the test in wholeList.
        EXPECT_TRUE(delivered->empty());
        // The two good chapters must be missing as well: a list is stored whole or not at all.
        EXPECT_TRUE(chapterRows("9").empty());
    }
}

TEST_F(ChapterListLoadersTest, FailuresReachTheFailureBlockAndStoreNothing)
{
    server.route("chapter/get_chapter_list", FakeAnswer::failure("200001", "书籍不存在"));
    // One counter serves all three loaders. Their success blocks fail the test, so reaching 3
    // means that each of them passed the server's refusal on.
    int failures = 0;
    CatalogueDataManager loader;
    loader.book_id = "5";
    loader.getDataFromServerSuccess([](const QMEveryChapter::List&, bool) { ADD_FAILURE() << "no success"; },
                                    [&](const QMRequestFailure&) { ++failures; });
    // Both loader objects stay in scope until the wait below is over, since their answers arrive
    // while the loop runs.
    TJCatalogueManager manager;
    manager.book_id = "5";
    manager.getDataFromServerSuccess([](std::int64_t, bool) { ADD_FAILURE() << "no success"; },
                                     [&](const QMRequestFailure&) { ++failures; });
    TJCatalogueManager::getAllChapterWithBookId(
        "5", [](const QMEveryChapter::List&) { ADD_FAILURE() << "no success"; }, [&](const QMRequestFailure&) { ++failures; });
    ASSERT_TRUE(runUntil([&] { return failures == 3; }));
    EXPECT_TRUE(chapterRows("5").empty());
}

} // namespace
