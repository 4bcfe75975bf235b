/*
 * Checks how chapter text is found, read and fetched. The first group sets up the shared book
 * source with three chapters, two of them with files, and opens, steps through and reads them;
 * what it opens depends on the stored chapter and on the source's own index and limit. The second
 * group runs one download operation at a time on a queue against a fake server, then looks at the
 * callback, the chapter file, the database row and the request count together. Both groups build
 * their chapters with the same helper.
 */
#include "legacy_reader/QMBookSource.h"
#include "legacy_reader/QMOperation.h"

#include "core/QMCipher.h"
#include "core/QMConfig.h"
#include "core/dal/QMChapterDAL.h"
#include "core/db/QMDataBase.h"
#include "core/store/FileManager.h"
#include "core/store/QMCommonManager.h"
#include "core/store/TJChapterFile.h"
#include "tests/support/FakeBookServer.h"
#include "tests/support/FolvaneTest.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

// Builds a readable, uncached chapter of book "7" in memory only; a test that needs a row or a
// file has to store it. The author's note is set even when it is empty, which is why opening such
// a chapter still adds the line break.
std::shared_ptr<QMEveryChapter> chapter(const std::string& chapterId, std::int64_t index, std::string authorSay = "")
{
    auto c = std::make_shared<QMEveryChapter>();
    c->book_id = "7";
    c->chapter_id = chapterId;
    c->chapter_index = index;
    c->chapter_title = "第" + std::to_string(index) + "章";
    c->author_say = std::move(authorSay);
    c->auth_access = "1";
    c->isCached = "0";
    c->is_valid = true;
    return c;
}

// The source is a shared instance and outlives a test, so the constructor sets each field the
// tests rely on.
class BookSourceTest : public test::FolvaneTest {
protected:
    BookSourceTest()
    {
        source.bookID = "7";
        source.catalogueArray = {chapter("71", 1, "作者的话"), chapter("72", 2), chapter("73", 3)};
        source.totleChapter = 3;
        source.currentChapterIndex = 0;
        // Chapter 73 is in the catalogue but gets no file here: one test needs it without text,
        // another stores an enciphered file for it.
        EXPECT_TRUE(FileManager::saveDataToDocument("7", "71", "第一章正文"));
        EXPECT_TRUE(FileManager::saveDataToDocument("7", "72", "第二章正文"));
    }
    QMBookSource& source = QMBookSource::shareInstance();
};

TEST_F(BookSourceTest, OpensTheStoredChapterWithItsAuthorsNote)
{
    // No stored chapter: chapter 1, the note after a line break and four spaces.
    auto first = source.openChapter();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->chapter_content, std::optional<std::string>("第一章正文\n    作者的话"));
    EXPECT_EQ(source.currentChapterIndex, 1u);
    // A copy: the catalogue entry keeps no text.
    EXPECT_FALSE(source.catalogueArray[0]->chapter_content.has_value());

    QMCommonManager::saveCurrentChapter(2, "7");
    auto second = source.openChapter();
    ASSERT_TRUE(second);
    // An empty note still gets the line break and the four spaces.
    EXPECT_EQ(second->chapter_content, std::optional<std::string>("第二章正文\n    "));
    // The stored chapter belongs to its book: book "7" now has 2, while book "8" has none stored
    // and falls back to 1.
    EXPECT_EQ(QMBookSource::getCurrentChapterIndexWithBookID("8"), 1u);

    // A chapter without a file has no text.
    auto third = source.openChapter(3);
    ASSERT_TRUE(third);
    EXPECT_FALSE(third->chapter_content.has_value());

    EXPECT_EQ(source.openRange(), (ns::Range{0, 0}));
    // The page is stored as text, location first and then length, and is read back into a range.
    QMCommonManager::saveCurrentPage(std::string("{12, 300}"), "7");
    EXPECT_EQ(source.openRange(), (ns::Range{12, 300}));
    EXPECT_FALSE(source.searchWithKeyWords("正文"));
}

TEST_F(BookSourceTest, NextAndPreviousStopAtTheirBounds)
{
    struct Step {
        const char* what;
        std::uint64_t from;
        bool next;
        bool opens;
        std::uint64_t after;
    };
    const std::vector<Step> steps = {
        {"next from 1", 1, true, true, 2},
        {"next at the allowed last", 3, true, false, 3},
        {"previous from 3", 3, false, true, 2},
        {"previous at chapter 1", 1, false, false, 1},
    };
    for (const auto& s : steps) {
        // The index is set by hand for each step, so no step depends on the outcome of the one
        // before.
        source.currentChapterIndex = s.from;
        auto opened = s.next ? source.nextChapter() : source.preChapter();
        EXPECT_EQ(static_cast<bool>(opened), s.opens) << s.what;
        EXPECT_EQ(source.currentChapterIndex, s.after) << s.what;
    }
    // The limit is the screen's, not the catalogue's.
    source.totleChapter = 2;
    // The next chapter is refused at 2 although the catalogue still has a third entry.
    source.currentChapterIndex = 2;
    EXPECT_FALSE(source.nextChapter());

    // Past the catalogue: none, but the index is still taken.
    EXPECT_FALSE(source.openChapter(9));
    EXPECT_EQ(source.currentChapterIndex, 9u);
    // Chapters count from 1, with chapter 1 in catalogueArray[0], so 0 names no entry.
    EXPECT_FALSE(source.openChapter(0));
}

TEST_F(BookSourceTest, ReadsTheLiveReadersCipherFilesAsTheirText)
{
    const std::string plain = "第三章正文，存为密文";
    ASSERT_TRUE(FileManager::saveDataToDocument("7", "73", QMEncipherText(plain, kAESPassPhrase())));
    EXPECT_EQ(QMBookSource::readTextFromData(*chapter("73", 3)), plain);
    // A plain file is read as it stands, and neither file is rewritten.
    EXPECT_EQ(QMBookSource::readTextFromData(*chapter("71", 1)), "第一章正文");
    // Enciphering the text a second time can stand for the file's content only because the same
    // text and key give the same result.
    EXPECT_EQ(TJChapterFile::read("7", "73"), QMEncipherText(plain, kAESPassPhrase()));
    EXPECT_FALSE(QMBookSource::readTextFromData(*chapter("79", 9)));
}

// The operation against the fake server: a queue of its own, as the reader screen runs it.
class OperationTest : public test::FolvaneTest {
protected:
    // The tables must exist before a test stores a chapter row.
    OperationTest() { QMDataBase::shareInstance()->creatTable(); }
    // The queue is dropped while the server and the base fixture still stand, as its operations
    // use both.
    ~OperationTest() override { queue.reset(); }

    // None means that neither callback came, which is what a cancelled operation must give.
    enum class Outcome { None, Complete, Failed };

    // The row is stored as well as returned, so that there is something for the operation to mark
    // as cached.
    std::shared_ptr<QMEveryChapter> stored(const std::string& chapterId, const std::string& path)
    {
        auto c = chapter(chapterId, 1);
        c->txt_url = server.baseURL() + "/" + path;
        QMChapterDAL::updateCoreModel(*c);
        return c;
    }

    // The callbacks write to locals of this function, so it waits for the queue to empty and then
    // for the loop to go idle before it returns. The second wait also lets a callback still on its
    // way be counted; a cancelled run may have none, but two are never right.
    Outcome run(const std::shared_ptr<QMEveryChapter>& c, bool cancelFirst = false)
    {
        Outcome outcome = Outcome::None;
        int calls = 0;
        auto operation = std::make_shared<QMOperation>([&] { outcome = Outcome::Complete, ++calls; },
                                                       [&] { outcome = Outcome::Failed, ++calls; });
        operation->setChapter(c);
        if (cancelFirst) operation->cancel();
        queue->addOperation(operation);
        EXPECT_TRUE(runUntil([&] { return queue->operationCount() == 0; }));
        runUntilIdle();
        EXPECT_LE(calls, 1);
        return outcome;
    }

    static bool cached(const std::string& chapterId)
    {
        auto row = QMChapterDAL::getChapterWithBookId("7", chapterId);
        return row && row->isCached == std::optional<std::string>("1");
    }

    test::FakeBookServer server;
    std::unique_ptr<ns::OperationQueue> queue = std::make_unique<ns::OperationQueue>("legacy.download");
};

TEST_F(OperationTest, DownloadsStoresAndMarksTheChapter)
{
    server.route("txt/81", test::FakeAnswer::raw("第一章的正文\n第二段").withContentType("text/plain; charset=utf-8"));
    auto c = stored("81", "txt/81");
    EXPECT_EQ(run(c), Outcome::Complete);
    EXPECT_EQ(TJChapterFile::read("7", "81"), "第一章的正文\n第二段");
    EXPECT_TRUE(cached("81"));
    EXPECT_EQ(server.requestCount("txt/81"), 1u);

    // Stored already: done without a request, the file as it was.
    server.route("txt/81", test::FakeAnswer::raw("另一份正文"));
    EXPECT_EQ(run(c), Outcome::Complete);
    EXPECT_EQ(server.requestCount("txt/81"), 1u);
    EXPECT_EQ(TJChapterFile::read("7", "81"), "第一章的正文\n第二段");
}

TEST_F(OperationTest, WithoutAccessOrCancelledNothingIsFetched)
{
    server.route("txt/82", test::FakeAnswer::raw("正文"));
    auto locked = stored("82", "txt/82");
    // Access is taken away on the object alone, after its row was stored, so the operation has to
    // go by the chapter it was given. A locked chapter counts as done, not as failed.
    locked->auth_access = "0";
    EXPECT_EQ(run(locked), Outcome::Complete);

    // Both chapters point at the same path, so one request count of 0 covers them both.
    auto open = stored("83", "txt/82");
    EXPECT_EQ(run(open, /*cancelFirst*/ true), Outcome::None);

    EXPECT_EQ(server.requestCount("txt/82"), 0u);
    EXPECT_FALSE(FileManager::checkChapterContentExist(*locked));
    EXPECT_FALSE(FileManager::checkChapterContentExist(*open));
    EXPECT_FALSE(cached("82"));
    EXPECT_FALSE(cached("83"));
}

TEST_F(OperationTest, RefusedAnswersFailAndStoreNothing)
{
    server.route("txt/ok", test::FakeAnswer::raw("正文"));
    server.route("txt/missing", test::FakeAnswer::raw("not here").withStatus(404));
    // In UTF-8 the byte E9 opens a sequence of three bytes, and here nothing follows it, so the
    // text is not valid.
    server.route("txt/latin1", test::FakeAnswer::raw(std::string("caf\xE9", 4)));
    server.route("txt/empty", test::FakeAnswer::raw(""));
    // One byte over the cap is the smallest text that must be refused.
    server.route("txt/huge", test::FakeAnswer::raw(std::string(QMOperation::kMaxTextBytes + 1, 'a')));

    struct Case {
        const char* what;
        std::string url; // relative to the server, or a whole address
        bool whole = false;
    };
    const std::vector<Case> cases = {
        {"a failed request", "txt/missing"},
        {"not UTF-8", "txt/latin1"},
        {"an empty text", "txt/empty"},
        {"over the cap", "txt/huge"},
        {"another scheme", "file:///etc/passwd", true},
        {"no address", "", true},
        {"nothing listening", "http://127.0.0.1:1/txt/ok", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets an id of its own, "90" to "96", so a file or mark left by one cannot be
        // taken for another's.
        const std::string id = "9" + std::to_string(n++);
        auto ch = chapter(id, 1);
        ch->txt_url = c.whole ? c.url : server.baseURL() + "/" + c.url;
        QMChapterDAL::updateCoreModel(*ch);
        EXPECT_EQ(run(ch), Outcome::Failed) << c.what;
        EXPECT_FALSE(FileManager::checkChapterContentExist(*ch)) << c.what;
        EXPECT_FALSE(cached(id)) << c.what;
    }

    // An id that may not become a file name: the text came, but nothing is stored or marked.
    auto bad = chapter("../x", 1);
    // The address is one that answers with good text, so the failure can only come from the id.
    bad->txt_url = server.baseURL() + "/txt/ok";
    EXPECT_EQ(run(bad), Outcome::Failed);
}

} // namespace
