// The book detail requests against the fake server: what each sends, how each answer is
// read, and what putting a book on the shelf stores (with and without a local shelf).
#include "core/QMConfig.h"
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMBookShelfDAL.h"
#include "core/model/BookShelf.h"
#include "core/model/QMUserBase.h"
#include "core/store/ArchiveManager.h"
#include "core/util/QMSafeString.h"
#include "store/detail/TJBookDetailManager.h"
#include "tests/support/LibraryScreenFixture.h"
#include "tests/support/DroppingProxy.h"

#include <gtest/gtest.h>

using nlohmann::json;
using test::FakeAnswer;

namespace {

// Builds the book object as the server sends it. The id also goes into last_chapter_info, so the
// newest chapter belongs to the same book. It is not checked here: a test passes a damaged id such
// as "0x187cd" directly, or copies the result and overwrites one field, so that a single value
// differs from a sound answer.
json bookInfo(const std::string& id)
{
    // The keys are the server's and differ from the model's fields: "description" is read into
    // book_description and "is_original" into originate. Renaming a key here makes the reading
    // tests compare against an unset field.
    return {{"book_id", id},
            {"book_name", "书" + id},
            {"description", "简介"},
            {"is_original", "1"},
            {"tag", "甲,乙"},
            {"last_chapter_info", {{"book_id", id}, {"chapter_id", "9"}, {"chapter_title", "第9章"}}}};
}

// The fake server, the driver that runs the event loop and the logged-in reader come from the base
// fixture. The tests share one pattern: route an answer, send the request, wait on a flag that the
// callbacks set, then check the captured values.
class BookDetailManagerTest : public test::LibraryScreenFixture {
protected:
    // Takes the flag by reference, because the callback changes it while the driver waits; a copy
    // would stay false until the time ran out.
    template <class Done>
    void waitFor(Done& done)
    {
        // A failed ASSERT_TRUE returns from this helper and not from the test, so the caller goes
        // on after a timeout. That is why callers assert the captured book before they dereference
        // it.
        ASSERT_TRUE(driver->waitUntil([&] { return done; }, 10));
    }
};

// Reads one full answer into its four results, then checks the request that was sent. Title and
// layout of the related works are not in the answer, so those expectations pin what the client
// itself fills in.
TEST_F(BookDetailManagerTest, BookInfoReadsTheBookItsChapterUploaderAndRelatedWorks)
{
    // related_list holds four entries of which two count: the text "no book" is no object and
    // "0x187cd" is no id. Books 21 and 22 remain.
    server.route("book/get_info_by_id",
                 FakeAnswer::success({{"book_info", bookInfo("11")},
                                      {"is_buy", "1"},
                                      {"is_inshelf", "1"},
                                      {"up_reader_info", {{"reader_id", "31"}, {"reader_name", "作者"}}},
                                      {"related_list", json::array({bookInfo("21"), "no book", bookInfo("0x187cd"), bookInfo("22")})}}));
    bool done = false;
    std::shared_ptr<QMBook> book;
    std::shared_ptr<QMEveryChapter> chapter;
    std::shared_ptr<QMBaseModel> uploader;
    std::shared_ptr<QMMainRecommend> related;
    // Both callbacks set done, so a failed request ends the wait at once and shows up as the
    // missing book instead of as a timeout.
    TJBookDetailManager::requestBookInfoFromServerWithBookId(
        "11",
        [&](auto b, auto c, auto u, auto r) {
            book = b, chapter = c, uploader = u, related = r;
            done = true;
        },
        [&](const QMRequestFailure&) { done = true; });
    waitFor(done);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->book_name, "书11");
    EXPECT_EQ(book->book_description, "简介");
    EXPECT_EQ(book->originate, "1");
    EXPECT_EQ(book->is_buy, "1");
    EXPECT_EQ(book->is_inshelf, "1");
    EXPECT_EQ(chapter->chapter_title, "第9章");
    EXPECT_EQ(uploader->reader_name, "作者");
    EXPECT_EQ(related->moduleTitle, "同类作品");
    EXPECT_EQ(related->rightBtnType, QMMainRecommend::kRightMore);
    EXPECT_EQ(related->firstModuleType, QMMainRecommend::kFirstStrip);
    EXPECT_EQ(related->secondModuleType, QMMainRecommend::kSecondNone);
    ASSERT_EQ(related->firstArray.size(), 2u) << "an entry that is no object or names no book is skipped";
    // Book 22 was fourth in the answer and is second here: skipped entries leave no gap and the
    // order is kept.
    EXPECT_EQ(related->firstArray[1]->book_id, "22");

    const auto request = server.lastRequestTo("book/get_info_by_id");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("book_id"), "11");
    // Account and token are not arguments of the request call; they are taken from the current
    // reader. The test of a reader without either covers the other side.
    EXPECT_EQ(request->field("account"), "reader1");
    EXPECT_EQ(request->field("login_token"), "token1");
}

// The answer's purchase and shelf flags are read as integers, as their readers read them:
// any whole number, 0 unset and any other set, held as "1" or "0"; a value of no such kind
// reads as none, so a page never shows a book as bought or shelved on a word or a fraction.
TEST_F(BookDetailManagerTest, BookInfoFlagsAreTakenOnlyOfTheirKind)
{
    // One flag value as sent, and the text that is_buy and is_inshelf must both hold afterwards.
    struct Case {
        json value;  // null: the key is left out
        std::string expected;
    };
    // "2" and -1 are whole numbers other than 0 and read as "1"; 5.5, "yes" and an array read as
    // none. The text with a NUL is built with its length of 2, since a plain literal would end at
    // the NUL and become the sound "1".
    const Case cases[] = {{"1", "1"},  {"0", "0"},  {1, "1"},      {nullptr, ""}, {"2", "1"},  {"yes", ""},
                          {true, "1"}, {5.5, ""},   {std::string("1\0", 2), ""}, {-1, "1"},     {json::array({1}), ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        json answer = {{"book_info", bookInfo("11")}};
        // One value goes under both keys, so each case checks the two flags together. For null
        // neither key is set, which tests an absent flag and not one sent as null.
        if (!c.value.is_null()) answer["is_buy"] = answer["is_inshelf"] = c.value;
        server.route("book/get_info_by_id", FakeAnswer::success(answer));
        // The flag and the book are made anew for each case, so a result left from the case before
        // cannot pass for this one.
        bool done = false;
        std::shared_ptr<QMBook> book;
        TJBookDetailManager::requestBookInfoFromServerWithBookId(
            "11",
            [&](auto b, auto, auto, auto) {
                book = b;
                done = true;
            },
            [&](const QMRequestFailure&) { done = true; });
        waitFor(done);
        ASSERT_TRUE(book);
        EXPECT_EQ(book->is_buy, c.expected);
        EXPECT_EQ(book->is_inshelf, c.expected);
    }
}

// Tells two kinds of failure apart: an envelope that reports success but holds no usable book
// fails with an empty code, while an error envelope hands its own code, "320001", to the failure
// callback.
TEST_F(BookDetailManagerTest, BookInfoFailsOnAnswersWithoutABookAndPassesTheEnvelopeOn)
{
    struct Case {
        FakeAnswer answer;
        std::string code;
    };
    // The first four cases are written out: data that is an array, a book_info that is text, a
    // book without an id, and an error envelope. The damaged ids are appended after them.
    std::vector<Case> cases = {
        {FakeAnswer::encipheredJSON({{"code", "100000"}, {"tip", ""}, {"data", json::array()}}), ""},
        {FakeAnswer::success({{"book_info", "x"}}), ""},
        {FakeAnswer::success({{"book_info", {{"book_name", "无号"}}}}), ""},
        {FakeAnswer::failure("320001", "书籍已下架"), "320001"},
    };
    // A book whose id is no id would open the reader on it and name its archive by it.
    for (const json& id : {json("0x187cd"), json("+90002"), json("090002"), json("90002.0"), json("a/b"), json(-1),
                           json(9223372036854775808ULL)}) {
        json info = bookInfo("11");
        info["book_id"] = id;
        cases.push_back({FakeAnswer::success({{"book_info", info}, {"is_inshelf", "0"}}), ""});
    }
    // The trace shows the index: 0 to 3 are the written cases and 4 to 10 the ids in their listed
    // order, so a failure at 6 is the id "090002".
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        server.route("book/get_info_by_id", c.answer);
        // Two flags instead of one: the wait ends on either outcome, and a success where a failure
        // is due is reported as such and not as a timeout.
        bool succeeded = false, failed = false;
        // Starts as "unset" because several cases expect an empty code; an empty start value would
        // match them even if the failure callback had not run.
        std::string code = "unset";
        TJBookDetailManager::requestBookInfoFromServerWithBookId(
            "11", [&](auto, auto, auto, auto) { succeeded = true; },
            [&](const QMRequestFailure& failure) {
                code = failure.code();
                failed = true;
            });
        ASSERT_TRUE(driver->waitUntil([&] { return succeeded || failed; }, 10));
        EXPECT_TRUE(failed);
        EXPECT_EQ(code, c.code);
    }
}

TEST_F(BookDetailManagerTest, AReaderWithoutAccountOrTokenSendsNeither)
{
    // The two ways of having no value are both covered: the account is an empty text and the token
    // is not set at all. Either one must keep its field out of the form.
    QMUserBase::shareInstance()->account = "";
    QMUserBase::shareInstance()->login_token = std::nullopt;
    server.route("book/get_info_by_id", FakeAnswer::success({{"book_info", bookInfo("11")}}));
    server.route("book/get_book_fans_list", FakeAnswer::success({{"reader_list", json::array()}, {"total_num", "0"}}));
    // Counts the successes of two requests in flight together. They have no failure callback, so a
    // failure of either leaves the count below 2 and the wait runs out.
    int answers = 0;
    TJBookDetailManager::requestBookInfoFromServerWithBookId("11", [&](auto, auto, auto, auto) { ++answers; }, {});
    TJBookDetailManager::requestFansDataFromServerWithBookId("11", 0, [&](auto, auto) { ++answers; }, {});
    ASSERT_TRUE(driver->waitUntil([&] { return answers == 2; }, 10));
    for (const char* path : {"book/get_info_by_id", "book/get_book_fans_list"}) {
        const auto request = server.lastRequestTo(path);
        ASSERT_TRUE(request);
        // Looks for the key itself and not its value, so a field sent with an empty text would
        // fail here too.
        EXPECT_EQ(request->form.count("account"), 0u) << path;
        EXPECT_EQ(request->form.count("login_token"), 0u) << path;
    }
}

// Sends the two list requests together and waits for both, so the order in which their answers
// arrive does not matter. The second fan has no reader_info and a null amount, and must still
// arrive with a reader model.
TEST_F(BookDetailManagerTest, FansPagesOfFifteenAndSupportRecords)
{
    server.route("book/get_book_fans_list",
                 FakeAnswer::success({{"reader_list",
                                       json::array({{{"reader_info", {{"reader_name", "甲"}}}, {"book_total_qmb", "30"}},
                                                    {{"num", nullptr}}})},
                                      {"total_num", 23}}));
    server.route("book/get_book_operate_list",
                 FakeAnswer::success({{"consume_list", json::array({{{"operate_type", "2"}, {"num", "100"}}})}}));
    std::vector<std::shared_ptr<TJRichReader>> fans, records;
    std::int64_t total = -1;
    bool fansDone = false, recordsDone = false;
    // The page is passed and the page size is not: the manager itself asks for 15. The support
    // records below take their size, 4, from the caller, as the request checks at the end show.
    TJBookDetailManager::requestFansDataFromServerWithBookId("11", 2, [&](auto list, auto count) {
        fans = list, total = count, fansDone = true;
    }, {});
    TJBookDetailManager::requestFansConsumeDataFromServerWithBookId("11", 1, 4, [&](auto list) {
        records = list, recordsDone = true;
    }, {});
    ASSERT_TRUE(driver->waitUntil([&] { return fansDone && recordsDone; }, 10));
    ASSERT_EQ(fans.size(), 2u);
    EXPECT_EQ(fans[0]->readerModel->reader_name, "甲");
    EXPECT_EQ(fans[0]->book_total_qmb, "30");
    EXPECT_EQ(fans[1]->num, "") << "a null amount reads as the empty text";
    ASSERT_TRUE(fans[1]->readerModel);
    EXPECT_EQ(total, 23) << "a numeric total reads as its number";
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->operate_type, "2");
    EXPECT_EQ(records[0]->num, "100");

    const auto fansRequest = server.lastRequestTo("book/get_book_fans_list");
    EXPECT_EQ(fansRequest->field("page"), "2");
    EXPECT_EQ(fansRequest->field("count"), "15");
    const auto recordsRequest = server.lastRequestTo("book/get_book_operate_list");
    EXPECT_EQ(recordsRequest->field("page"), "1");
    EXPECT_EQ(recordsRequest->field("count"), "4");
}

TEST_F(BookDetailManagerTest, MalformedFansAnswersGiveWhatTheyHold)
{
    // What one data value must give: how many fans, which total, and whether the page fails.
    struct Case {
        json data;
        size_t fans;
        // -1 when no page arrives.
        std::int64_t total;
        // A page that is no object, or whose list is no list, is a damaged page, not an
        // empty one: it fails.
        bool fails = false;
    };
    // In the third case the list holds 1, null, "x" and an empty object; the empty object is the
    // one entry that counts as a fan. The later cases have no reader_list at all and still succeed
    // with no fans, unlike a list that is present but is a text. The largest signed 64-bit number,
    // 9223372036854775807, is still a sound total.
    const std::vector<Case> cases = {
        {json::array(), 0, -1, true},
        {{{"reader_list", "x"}, {"total_num", nullptr}}, 0, -1, true},
        {{{"reader_list", json::array({1, nullptr, "x", json::object()})}, {"total_num", "1"}}, 1, 1},
        // A total that is no whole count never reaches the page: it reads as none, 0.
        {{{"reader_list", json::array({{{"reader_info", "not a reader"}}})}, {"total_num", 2.5}}, 1, 0},
        {{{"total_num", "1e308"}}, 0, 0},
        {{{"total_num", -1}}, 0, 0},
        {{{"total_num", "yes"}}, 0, 0},
        {{{"total_num", "40"}}, 0, 40},
        {{{"total_num", "9223372036854775807"}}, 0, 9223372036854775807LL},
    };
    for (const auto& c : cases) {
        // The envelope is spelled out with code "100000", so the request itself counts as answered
        // and the outcome depends on the data alone.
        server.route("book/get_book_fans_list",
                     FakeAnswer::encipheredJSON({{"code", "100000"}, {"tip", ""}, {"data", c.data}}));
        bool done = false, failed = false;
        std::vector<std::shared_ptr<TJRichReader>> fans;
        // The -1 stays when the failure callback runs, as that one sets no total. This is how the
        // table's -1 means that no page arrived, while 0 means a page whose total was unreadable.
        std::int64_t total = -1;
        TJBookDetailManager::requestFansDataFromServerWithBookId("11", 0, [&](auto list, auto count) {
            fans = list, total = count, done = true;
        }, [&](const QMRequestFailure&) { done = failed = true; });
        ASSERT_TRUE(driver->waitUntil([&] { return done; }, 10)) << c.data.dump();
        EXPECT_EQ(failed, c.fails) << c.data.dump();
        EXPECT_EQ(fans.size(), c.fans) << c.data.dump();
        EXPECT_EQ(total, c.total) << c.data.dump();
        for (const auto& fan : fans) EXPECT_TRUE(fan->readerModel) << "every fan has a reader, empty or not";
    }
}

// Each value of a fan-support record by its kind: an amount that is no whole count and a
// type that names neither tickets nor a reward read as none, so the row says neither.
TEST_F(BookDetailManagerTest, SupportRecordsReadTheirValuesByKind)
{
    // The type and amount as sent, and the two texts they must be read as; an empty text stands
    // for a value read as none.
    struct Case {
        json type, num;
        std::string readType, readNum;
    };
    // Most cases damage one of the two values, to show that the other is still read: "1" with 5.5
    // keeps its type, "3" with "5" keeps its amount. A true is no type here, although the purchase
    // and shelf flags accept true as "1".
    const Case cases[] = {
        {"1", "5", "1", "5"},
        {2, 100, "2", "100"},
        {"2", "1e308", "2", ""},
        {"1", 5.5, "1", ""},
        {"1", "-3", "1", ""},
        {"3", "5", "", "5"},
        {"yes", "5", "", "5"},
        {true, "5", "", "5"},
    };
    for (const auto& c : cases) {
        server.route("book/get_book_operate_list",
                     FakeAnswer::success({{"consume_list", json::array({{{"operate_type", c.type}, {"num", c.num}}})}}));
        bool done = false;
        std::vector<std::shared_ptr<TJRichReader>> records;
        TJBookDetailManager::requestFansConsumeDataFromServerWithBookId("11", 0, 4, [&](auto list) {
            records = list, done = true;
        }, [&](const QMRequestFailure&) { done = true; });
        ASSERT_TRUE(driver->waitUntil([&] { return done; }, 10)) << c.type << " " << c.num;
        // The record stays in the list even when its type or amount is unreadable; the value is
        // dropped, not the row.
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(QMSafeString(records[0]->operate_type), c.readType) << c.type;
        EXPECT_EQ(QMSafeString(records[0]->num), c.readNum) << c.num;
    }
}

TEST_F(BookDetailManagerTest, ReviewsCarryTheBookOnlyOnTheFirstPage)
{
    // The one route serves both pages, so the page 1 answer carries the book and the uploader as
    // well. That they do not reach the callback on page 1 is decided by the page number, not by
    // the answer.
    server.route("book/get_review_list",
                 FakeAnswer::success({{"book_info", bookInfo("11")},
                                      {"is_inshelf", "1"},
                                      {"up_reader_info", {{"reader_name", "作者"}}},
                                      {"review_list", json::array({{{"review_id", "51"}, {"review_content", "好书"}}})}}));
    for (int page : {0, 1}) {
        bool done = false;
        std::shared_ptr<QMBook> book;
        std::shared_ptr<QMBaseModel> uploader;
        std::vector<std::shared_ptr<QMReView>> reviews;
        TJBookDetailManager::requestBookCommentDataFromServerWithBookId(
            "11", page,
            [&](auto b, auto, auto u, auto r) {
                book = b, uploader = u, reviews = r;
                done = true;
            },
            {});
        ASSERT_TRUE(driver->waitUntil([&] { return done; }, 10));
        ASSERT_EQ(reviews.size(), 1u);
        EXPECT_EQ(reviews[0]->review_content, "好书");
        EXPECT_EQ(book != nullptr, page == 0);
        EXPECT_EQ(uploader != nullptr, page == 0);
        // On page 1 the book is null as expected, so its flag can be checked on page 0 alone.
        if (book) {
            EXPECT_EQ(book->is_inshelf, "1");
        }
        EXPECT_EQ(server.lastRequestTo("book/get_review_list")->field("count"), "10");
    }
}

// The first review page's book opens the reader and is shelved by its id: one whose id
// is no id fails the page; later pages carry no book, so theirs is never read.
TEST_F(BookDetailManagerTest, AFirstReviewPageWhoseBookIdIsNoIdFails)
{
    json info = bookInfo("11");
    info["book_id"] = "0x187cd";
    server.route("book/get_review_list",
                 FakeAnswer::success({{"book_info", info},
                                      {"is_inshelf", "1"},
                                      {"review_list", json::array({{{"review_id", "51"}, {"review_content", "好书"}}})}}));
    for (int page : {0, 1}) {
        SCOPED_TRACE(page);
        bool succeeded = false, failed = false;
        TJBookDetailManager::requestBookCommentDataFromServerWithBookId(
            "11", page, [&](auto, auto, auto, auto) { succeeded = true; },
            [&](const QMRequestFailure&) { failed = true; });
        ASSERT_TRUE(driver->waitUntil([&] { return succeeded || failed; }, 10));
        EXPECT_EQ(failed, page == 0);
    }
}

// A review whose ids are not of their kinds could open nothing: the page leaves it out.
TEST_F(BookDetailManagerTest, AReviewWhoseIdsAreOfNoKindIsLeftOutOfItsPage)
{
    json bad = {{"review_id", "a/b"}, {"review_content", "坏"}};
    // The review's own id, 53, is sound and its reader's id is not. One damaged id of the two is
    // enough to leave the review out.
    json badReader = {{"review_id", "53"}, {"review_content", "坏"}, {"reader_info", {{"reader_id", "+7"}}}};
    server.route("book/get_review_list",
                 FakeAnswer::success({{"book_info", bookInfo("11")},
                                      {"review_list", json::array({{{"review_id", "51"}, {"review_content", "好书"}},
                                                                   bad, badReader,
                                                                   {{"review_id", 52}, {"review_content", "好"}}})}}));
    // The sound reviews stand first and last around the two damaged ones, so the result shows that
    // reading goes on after a bad entry. The last id is sent as the number 52 and arrives as the
    // text "52".
    std::vector<std::string> ids;
    bool done = false;
    TJBookDetailManager::requestBookCommentDataFromServerWithBookId(
        "11", 1,
        [&](auto, auto, auto, const std::vector<std::shared_ptr<QMReView>>& reviews) {
            for (const auto& review : reviews) ids.push_back(review->review_id.value_or(""));
            done = true;
        },
        [&](const QMRequestFailure&) { done = true; });
    ASSERT_TRUE(driver->waitUntil([&] { return done; }, 10));
    EXPECT_EQ(ids, (std::vector<std::string>{"51", "52"}));
}

// Runs the shelving through its stages on one book: no local shelf, then a local shelf, then
// answers that must store nothing. The steps build on each other, since each starts from the rows
// left by the one before.
TEST_F(BookDetailManagerTest, PuttingOnTheShelfStoresTheBookOnTheFirstLocalShelfOrOnNoneYet)
{
    const json entry = {{"book_info", bookInfo("41")}, {"mod_time", "1700000000"}, {"is_buy", "0"}};
    // The answer's shelf_id is "1", but the stored row first gets an empty shelf id and later "7".
    // The row's shelf comes from the local shelf table, not from this answer.
    server.route("bookshelf/favor", FakeAnswer::success({{"reader_book_info", entry}, {"shelf_id", "1"}}));
    // Sends one shelving, waits for its end and returns whether it succeeded. The wait is checked
    // with EXPECT_TRUE because ASSERT_TRUE returns without a value and cannot be used in a lambda
    // that returns a bool.
    auto put = [&] {
        bool done = false, ok = false;
        TJBookDetailManager::putBookIntoTheBookShelf(
            "41", [&](auto, auto) { ok = done = true; }, [&](const QMRequestFailure&) { done = true; });
        EXPECT_TRUE(driver->waitUntil([&] { return done; }, 10));
        return ok;
    };

    // No local shelf yet: the book is stored with an empty shelf id for the next sync.
    ASSERT_TRUE(put());
    auto stored = QMBookDAL::getBookInfo("41");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->is_inshelf, "1");
    EXPECT_EQ(stored->is_inshelf_id, "");
    EXPECT_EQ(stored->mod_time, "1700000000");
    EXPECT_EQ(stored->book_name, "书41");
    // The answer holds no read time, so a filled one shows that shelving sets it on the client.
    EXPECT_FALSE(QMSafeString(stored->read_time).empty());
    // Shelving also archives the answer's newest chapter under the book's id, apart from the book
    // row.
    auto newest = ArchiveManager::archiveGetLastestChapterWithKey("41");
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->chapter_title, "第9章");

    // With a shelf, the same row takes its id; the second answer replaces the row.
    BookShelf shelf;
    shelf.shelf_id = "7";
    shelf.reader_id = "77";
    shelf.shelf_name = "我的书架";
    // The shelf must be in the table before the next put, because the shelf id is looked up when
    // the book is stored.
    QMBookShelfDAL::updateTableWith(shelf);
    advance(2);
    ASSERT_TRUE(put());
    stored = QMBookDAL::getBookInfo("41");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->is_inshelf_id, "7");

    // An answer without its book stores nothing and fails.
    QMBookDAL::deleteBookWith("41");
    server.route("bookshelf/favor", FakeAnswer::success({{"reader_book_info", {{"mod_time", "1"}}}}));
    EXPECT_FALSE(put());
    EXPECT_FALSE(QMBookDAL::getBookInfo("41"));

    // Nor does one whose book id is no id.
    for (const json& id : {json(-1), json(0), json("NaN"), json(1e308), json("-1"), json("1e308"), json(9223372036854775808ULL),
                           json("9223372036854775808"), json(true), json("007"), json("0x187cd"), json("a/b")}) {
        SCOPED_TRACE(id.dump());
        json item = bookInfo("41");
        item["book_id"] = id;
        server.route("bookshelf/favor",
                     FakeAnswer::success({{"reader_book_info", {{"book_info", item}, {"mod_time", "1"}}}, {"shelf_id", "7"}}));
        EXPECT_FALSE(put());
        // Checks the whole table and not just book 41: a damaged id could be stored under some
        // other key, where a lookup of "41" would miss it.
        EXPECT_TRUE(QMBookDAL::getAllBookInLocal().empty());
    }
}

// A shelving whose answer names a book already stored with a name not of its kind (a
// control character inside, or over-long) keeps the stored name; a sound new name (a tab
// in it) replaces it.
TEST_F(BookDetailManagerTest, PuttingOnTheShelfKeepsAStoredNameWhereTheAnswersIsNotOfItsKind)
{
    // Shelves book 41 under the given name and returns whether that succeeded. The id stays the
    // same, so each call meets the row stored by the one before.
    const auto putNamed = [&](const std::string& name) {
        json info = bookInfo("41");
        info["book_name"] = name;
        server.route("bookshelf/favor", FakeAnswer::success({{"reader_book_info", {{"book_info", info}, {"mod_time", "1"}}},
                                                             {"shelf_id", "1"}}));
        bool done = false, ok = false;
        TJBookDetailManager::putBookIntoTheBookShelf(
            "41", [&](auto, auto) { ok = done = true; }, [&](const QMRequestFailure&) { done = true; });
        EXPECT_TRUE(driver->waitUntil([&] { return done; }, 10));
        return ok;
    };
    // Stores the sound name first; the damaged names below need a stored name to fall back on.
    ASSERT_TRUE(putNamed("书41"));
    // The order matters: the three damaged names come first and expect "书41", and the tab name
    // comes last because it replaces the stored one. The NUL case gives its length as 8: two
    // characters of 3 bytes in UTF-8, the NUL and the "x". The over-long name is one past
    // kQMLongestName.
    const struct {
        const char* name;
        std::string listed;
        std::string expected;
    } cases[] = {
        {"a NUL inside", std::string("唐诗\0x", 8), "书41"},
        {"an escape", "唐诗\x1b[2J", "书41"},
        {"over-long", std::string(kQMLongestName + 1, 'x'), "书41"},
        {"a tab", "唐\t诗", "唐\t诗"},
    };
    for (const auto& c : cases) {
        // The shelving must succeed even with a damaged name: unlike a damaged id, it costs the
        // answer its name and not the whole change.
        ASSERT_TRUE(putNamed(c.listed)) << c.name;
        const auto stored = QMBookDAL::getBookInfo("41");
        ASSERT_TRUE(stored) << c.name;
        EXPECT_EQ(QMSafeString(stored->book_name), c.expected) << c.name;
    }
}

// A shelving whose connection closes after the server shelved the book: sent once, and
// the book's answer says it is shelved, so the book is stored as the answer would have
// stored it. A book's answer that says it is not shelved fails.
TEST_F(BookDetailManagerTest, AShelvingWhoseAnswerIsLostIsToldByTheBooksAnswer)
{
    // Stands between the client and the fake server. The request reaches the server, and the proxy
    // can then close the connection in place of passing the answer back.
    test::DroppingProxy proxy(server.port());
    // Points the client at the proxy. Without this the requests would go straight to the fake
    // server and no answer would be lost.
    EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(proxy.baseURL())));
    const json entry = {{"book_info", bookInfo("41")}, {"mod_time", "1700000000"}, {"is_buy", "0"}};
    server.route("bookshelf/favor", FakeAnswer::success({{"reader_book_info", entry}, {"shelf_id", "1"}}));
    for (const char* shelved : {"1", "0"}) {
        SCOPED_TRACE(shelved);
        // The first round stores the book. Without this deletion its row would still be there in
        // the second round, where nothing may be stored.
        QMBookDAL::deleteBookWith("41");
        server.route("book/get_info_by_id",
                     FakeAnswer::success({{"book_info", bookInfo("41")}, {"is_inshelf", shelved}, {"is_buy", "0"}}));
        // The proxy's count runs on over both rounds, so the check below compares with the count
        // taken here: one more means that the shelving was not sent a second time.
        const std::size_t sent = proxy.requestCount("bookshelf/favor");
        proxy.dropAnswers("bookshelf/favor");
        bool done = false, ok = false;
        TJBookDetailManager::putBookIntoTheBookShelf(
            "41", [&](auto, auto) { ok = done = true; }, [&](const QMRequestFailure&) { done = true; });
        ASSERT_TRUE(driver->waitUntil([&] { return done; }, 10));
        EXPECT_EQ(proxy.requestCount("bookshelf/favor"), sent + 1);
        EXPECT_EQ(ok, std::string(shelved) == "1");
        const auto stored = QMBookDAL::getBookInfo("41");
        // The row must exist exactly when the shelving reported success: a book's answer with
        // is_inshelf "1" stores it, one with "0" leaves the table without it.
        EXPECT_EQ(stored != nullptr, ok);
        if (stored) {
            EXPECT_EQ(stored->is_inshelf, "1");
            EXPECT_EQ(stored->book_name, "书41");
        }
    }
}

} // namespace

namespace {

// A newest chapter or uploader named by an id not of its kind names nothing the server
// has: the page shows no such chapter or uploader, and a shelving archives no chapter.
// The same answer with sound ids shows both.
TEST_F(BookDetailManagerTest, ANewestChapterOrUploaderWithADamagedIdIsNone)
{
    // The chapter id and the reader id of one answer, and whether both are sound; no case mixes a
    // sound id with a damaged one.
    struct Case {
        json chapterId, readerId;
        bool sound;
    };
    // The sound ids come as text and as numbers. In the others both ids are damaged, for example
    // "031" for its leading zero and 9223372036854775808 for being past the signed 64-bit range.
    const Case cases[] = {{"9", "31", true},      {9, 31, true},         {"a/b", "a/b", false}, {"+9", "+31", false},
                          {5.5, -1, false},       {"0x9", "031", false}, {true, 9223372036854775808ULL, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chapterId.dump() + " " + c.readerId.dump());
        json info = bookInfo("11");
        // The chapter's id changes while the book's id stays 11, so the requests themselves
        // succeed and just the chapter and the uploader are in question.
        info["last_chapter_info"]["chapter_id"] = c.chapterId;
        server.route("book/get_info_by_id",
                     FakeAnswer::success({{"book_info", info}, {"up_reader_info", {{"reader_id", c.readerId}, {"reader_name", "作者"}}}}));
        server.route("book/get_review_list", FakeAnswer::success({{"book_info", info},
                                                                  {"up_reader_info", {{"reader_id", c.readerId}, {"reader_name", "作者"}}},
                                                                  {"review_list", json::array()}}));
        std::shared_ptr<QMEveryChapter> chapter, reviewChapter;
        std::shared_ptr<QMBaseModel> uploader, reviewUploader;
        // Counts the ends of two requests, success or failure, so that neither can hide the
        // other's missing answer.
        int done = 0;
        TJBookDetailManager::requestBookInfoFromServerWithBookId(
            "11", [&](auto, auto ch, auto u, auto) { chapter = ch, uploader = u, ++done; },
            [&](const QMRequestFailure&) { ++done; });
        TJBookDetailManager::requestBookCommentDataFromServerWithBookId(
            "11", 0, [&](auto, auto ch, auto u, auto) { reviewChapter = ch, reviewUploader = u, ++done; },
            [&](const QMRequestFailure&) { ++done; });
        ASSERT_TRUE(driver->waitUntil([&] { return done == 2; }, 10));
        // The two results show "none" differently: the chapter is still an object but has an empty
        // title, while the uploader is a null pointer.
        for (const auto& newest : {chapter, reviewChapter}) {
            ASSERT_TRUE(newest);
            EXPECT_EQ(QMSafeString(newest->chapter_title), c.sound ? "第9章" : "");
        }
        EXPECT_EQ(uploader != nullptr, c.sound);
        EXPECT_EQ(reviewUploader != nullptr, c.sound);

        QMBookDAL::deleteBookWith("11");
        // Overwrites the archived chapter with an empty one. The sound cases run first and archive
        // "第9章" under this key, and that title would otherwise still be found in the damaged
        // cases.
        ArchiveManager::archiveSaveLastestChapterWith(std::make_shared<QMEveryChapter>(), "11");
        server.route("bookshelf/favor", FakeAnswer::success({{"reader_book_info", {{"book_info", info}, {"mod_time", "1"}}}}));
        bool shelved = false;
        // The counter is used again for the shelving. This works because both earlier requests
        // have already ended and can no longer add to it.
        done = 0;
        TJBookDetailManager::putBookIntoTheBookShelf(
            "11", [&](auto, auto) { shelved = true, ++done; }, [&](const QMRequestFailure&) { ++done; });
        ASSERT_TRUE(driver->waitUntil([&] { return done == 1; }, 10));
        EXPECT_TRUE(shelved) << "the book itself is sound";
        const auto archived = ArchiveManager::archiveGetLastestChapterWithKey("11");
        // A missing archive and an archived chapter without a title both count as no chapter,
        // since the key was filled with an empty one above.
        EXPECT_EQ(archived ? QMSafeString(archived->chapter_title) : "", c.sound ? "第9章" : "");
    }
}

// A review or support page whose list is not there (or is no list) is a damaged page:
// it fails, so the list asks for it again instead of passing it by as empty. An empty
// list is a sound last page.
TEST_F(BookDetailManagerTest, APageWithoutItsListFailsAndAnEmptyListIsAnEmptyPage)
{
    struct Case {
        json list;  // null: the key left out
        bool sound;
    };
    // An empty array is the one sound value here. An empty object and the number 0 are damaged,
    // although they too hold no entries.
    const Case cases[] = {{json::array(), true}, {nullptr, false}, {"x", false}, {json::object(), false}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list.dump());
        json reviews = {{"book_info", bookInfo("11")}};
        json records = json::object();
        // Puts the one value under both list keys; for null both stay out. The fans page differs:
        // it accepts a missing list as empty.
        if (!c.list.is_null()) reviews["review_list"] = records["consume_list"] = c.list;
        server.route("book/get_review_list", FakeAnswer::success(reviews));
        server.route("book/get_book_operate_list", FakeAnswer::success(records));
        // Both pages are tried because a first review page also reads the book, which is sound
        // here, so a failure on page 0 can come from the list alone.
        for (int page : {0, 1}) {
            SCOPED_TRACE(page);
            // Each optional has three states: empty while unanswered, true after a success, false
            // after a failure. The wait below tests whether they hold a value, not which one, so a
            // failure ends it too.
            std::optional<bool> reviewPage, recordPage;
            TJBookDetailManager::requestBookCommentDataFromServerWithBookId(
                "11", page, [&](auto, auto, auto, auto) { reviewPage = true; },
                [&](const QMRequestFailure&) { reviewPage = false; });
            TJBookDetailManager::requestFansConsumeDataFromServerWithBookId(
                "11", page, 4, [&](auto) { recordPage = true; }, [&](const QMRequestFailure&) { recordPage = false; });
            ASSERT_TRUE(driver->waitUntil([&] { return reviewPage && recordPage; }, 10));
            EXPECT_EQ(*reviewPage, c.sound);
            EXPECT_EQ(*recordPage, c.sound);
        }
    }
}

} // namespace
