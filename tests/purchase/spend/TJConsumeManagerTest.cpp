// The spend client: what each operation sends, what it stores from the answer and what
// it hands back, and that a failed or broken answer changes nothing stored.
#include "tests/purchase/spend/SpendFixture.h"

#include "core/dal/QMBookDAL.h"
#include "core/dal/QMChapterDAL.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMLoginTokenTrial.h"
#include "core/net/QMServerPathLists.h"
#include "core/store/ArchiveManager.h"
#include "core/util/QMSafeString.h"
#include "purchase/spend/TJConsumeManager.h"
#include "tests/support/CaughtOnceFaults.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>

namespace spendtest {
namespace {

using nlohmann::json;

// Builds the part that the vote, reward and purchase answers share: the reader under reader_info
// and the three holdings under prop_info, as texts. Tests add book_info, shelf_id or a chapter
// list to the returned object. The account matches the signed-in reader's, which the first test
// expects in the requests.
json readerAnswer(const std::string& qmb, const std::string& yp, const std::string& recommend)
{
    return {{"reader_info", {{"account", "reader1"}, {"reader_name", "读者"}}},
            {"prop_info", {{"rest_qmb", qmb}, {"rest_yp", yp}, {"rest_recommend", recommend}}}};
}

// The chapter id is the text 8800 followed by the index, so index 4 gives 88004, titled 第4章. paid
// says whether the chapter costs anything and also picks the price, 3 or 0; access says separately
// whether the reader may open it. A paid chapter still to be bought is therefore "1" with "0".
json chapterJSON(int index, const std::string& paid, const std::string& access)
{
    return {{"chapter_id", "8800" + std::to_string(index)}, {"book_id", kBookId}, {"division_id", "8801"},
            {"chapter_index", index}, {"chapter_title", "第" + std::to_string(index) + "章"},
            {"is_paid", paid}, {"auth_access", access}, {"is_valid", "1"}, {"unit_qmb", paid == "1" ? "3" : "0"}};
}

// Adds the waiting that these tests need: the client answers through callbacks, so each test
// starts an operation, waits for a flag its callback sets, and then looks at memory, the tables
// and the requests the fake server kept.
class TJConsumeManagerTest : public SpendTest {
protected:
    // Returns whether done came true before the limit, so callers wrap it in ASSERT_TRUE and stop
    // there instead of checking results that never arrived.
    template <class Done>
    bool waitFor(const Done& done)
    {
        return driver->waitUntil(done, 5);
    }
    // Buys the whole of `mine` and waits for the book the purchase hands back.
    std::shared_ptr<QMBook> buyWholeBook(const std::shared_ptr<QMBook>& mine)
    {
        // Stays null until the success callback runs. The failure callback is left empty, so a
        // purchase that fails shows up as a timed-out wait and a null return. The tickets earned
        // are ignored here.
        std::shared_ptr<QMBook> bought;
        TJConsumeManager::tjConsumeConfirmSubscribeAllOfBook(mine, [&](auto b, std::int64_t) { bought = b; }, {});
        EXPECT_TRUE(waitFor([&] { return bought != nullptr; }));
        return bought;
    }
};

TEST_F(TJConsumeManagerTest, VotesAndRewardSendTheirCountsAndStoreTheReader)
{
    // The ticket count carries through the whole test: it starts at 3, the first vote leaves 3,
    // the ticket vote brings it to 2 and the first reward to 9. Reordering these calls would
    // change the differences expected below.
    QMUserBase::shareInstance()->rest_yp = "3";
    server.route("book/give_recommend", test::FakeAnswer::success(readerAnswer("50", "3", "1")));
    server.route("book/give_yp", test::FakeAnswer::success(readerAnswer("50", "2", "1")));
    server.route("book/reward", test::FakeAnswer::success(readerAnswer("0", "9", "1")));

    int votes = 0;
    TJConsumeManager::tjConsumeRecommendBook(book(), 2, [&] { ++votes; }, {});
    ASSERT_TRUE(waitFor([&] { return votes == 1; }));
    // The call passed just the book and the count; the account and login token must have been
    // added from the signed-in reader.
    auto sent = server.lastRequestTo("book/give_recommend");
    EXPECT_EQ(sent->field("count"), "2");
    EXPECT_EQ(sent->field("book_id"), kBookId);
    EXPECT_EQ(sent->field("account"), "reader1");
    EXPECT_EQ(sent->field("login_token"), "token1");
    EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->rest_recommend), "1");
    // The new holdings must reach both the shared reader in memory and its row in the table, so
    // the row is read back separately.
    ASSERT_TRUE(QMUserBaseDAL::getUserInfomationFromDB());
    EXPECT_EQ(QMSafeString(QMUserBaseDAL::getUserInfomationFromDB()->rest_recommend), "1");

    TJConsumeManager::tjConsumeTicketBook(book(), 1, [&] { ++votes; }, {});
    ASSERT_TRUE(waitFor([&] { return votes == 2; }));
    EXPECT_EQ(server.lastRequestTo("book/give_yp")->field("count"), "1");
    EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->rest_yp), "2");

    // The tickets a reward earned: the answer's count less the one held before (2 -> 9).
    std::optional<std::int64_t> earned;
    TJConsumeManager::tjConsumeAwardBook(book(), 1500, [&](std::int64_t n) { earned = n; }, {});
    // An optional is needed because 0 is a valid number of tickets, as the second reward shows; a
    // plain zero could not tell an answer from no answer.
    ASSERT_TRUE(waitFor([&] { return earned.has_value(); }));
    EXPECT_EQ(server.lastRequestTo("book/reward")->field("qmb"), "1500");
    EXPECT_EQ(*earned, 7);
    EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->rest_qmb), "0");

    // An answer without the holdings is no reward's own: the book's support records tell,
    // here that the reward was made (the reader's own record of it), and the holdings are
    // the reader's record read after it.
    QMUserBase::shareInstance()->rest_qmb = "500";
    // This id ties the reader to the support record served below, whose reader_info names the same
    // 7. Without the match the record would be somebody else's and would not prove this reward.
    QMUserBase::shareInstance()->reader_id = "7";
    // The page lists the reward's record once the reward has reached the server: the
    // page read before its send holds none.
    auto reached = std::make_shared<std::atomic<bool>>(false);
    // The answer reports success but has no prop_info, which sends the client to the support
    // records. The flag is shared with the next route, so both handlers own it and it lives as
    // long as they do.
    server.route("book/reward", [reached](const test::FakeRequest&) {
        reached->store(true);
        return test::FakeAnswer::success({{"reader_info", {{"account", "reader1"}}}});
    });
    server.route("book/get_book_operate_list", [reached](const test::FakeRequest&) {
        json records = json::array();
        // An empty list before the reward and one record after it let the client tell a new reward
        // from an old one. The record's num equals the 100 asked for below, and its far future
        // time keeps it from looking older than the request.
        if (reached->load())
            records.push_back({{"reader_info", {{"reader_id", "7"}}},
                               {"operate_type", "2"},
                               {"num", "100"},
                               {"operate_time", "2099-01-01 00:00:00"}});
        return test::FakeAnswer::success({{"consume_list", records}});
    });
    // The holdings read afterwards: 500 less the 100 rewarded leaves 400, and the tickets stay at
    // 9.
    server.route("reader/get_my_info", test::FakeAnswer::success(readerAnswer("400", "9", "1")));
    // Cleared so that the 7 left by the first reward cannot satisfy the next wait.
    earned.reset();
    TJConsumeManager::tjConsumeAwardBook(book(), 100, [&](std::int64_t n) { earned = n; }, {});
    ASSERT_TRUE(waitFor([&] { return earned.has_value(); }));
    EXPECT_EQ(server.requestCount("reader/get_my_info"), 1u);
    // The reader held 9 tickets after the first reward and the record read back also says 9, so
    // this reward earned 9 - 9 = 0.
    EXPECT_EQ(*earned, 0);
    EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->rest_qmb), "400");
}

TEST_F(TJConsumeManagerTest, AFailureCallsOnlyTheFailureAndKeepsTheReader)
{
    // A known holding of 4, below the 5 votes asked for, so that any write made on the failure
    // path would be visible.
    QMUserBase::shareInstance()->rest_recommend = "4";
    server.route("book/give_recommend", test::FakeAnswer::failure("300006", "推荐票不足"));
    bool succeeded = false, failed = false;
    // The caller hears the client's failure: the refused code with its tip.
    std::string code, tip;
    TJConsumeManager::tjConsumeRecommendBook(book(), 5, [&] { succeeded = true; }, [&](const QMRequestFailure& failure) {
        failed = true;
        code = failure.code(), tip = failure.tip();
    });
    ASSERT_TRUE(waitFor([&] { return failed; }));
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(code, "300006");
    EXPECT_EQ(tip, "推荐票不足");
    // The holding seeded at the start is still there, so the refusal did not touch the reader.
    EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->rest_recommend), "4");
    // A missing failure block is simply not called.
    TJConsumeManager::tjConsumeRecommendBook(book(), 5, {}, {});
    // Neither callback exists to set a flag, so the request count is the only sign that the second
    // vote went out; the first vote made it 1.
    ASSERT_TRUE(waitFor([&] { return server.requestCount("book/give_recommend") == 2; }));
    // The request reaching the server does not mean its refusal has been handled. This extra time
    // lets the answer come back while the test is still running, which is when calling an empty
    // block would show.
    driver->wait(0.5);
}

TEST_F(TJConsumeManagerTest, ThePriceOfTheRestOfTheBook)
{
    // count, price and chapters matter only where succeeds is true; the loop skips them for
    // failures.
    struct Case {
        const char* name;
        test::FakeAnswer answer;
        bool succeeds;
        std::int64_t count, price;
        bool chapters;
    };
    // With nothing left the purchase still succeeds, but the answer's price of 99 is dropped and 0
    // is handed back with no chapters. The range cases sit on both sides of the limit:
    // 9223372036854775807 is the largest signed 64-bit value and is taken, one more is refused. A
    // missing or negative price fails as soon as there are chapters to pay for.
    const std::vector<Case> cases = {
        {"chapters left", test::FakeAnswer::success({{"buy_info", {{"chapter_num", 3}, {"price", "12"},
                                                                    {"first_chapter_info", chapterJSON(4, "1", "0")},
                                                                    {"last_chapter_info", chapterJSON(6, "1", "0")}}}}),
         true, 3, 12, true},
        {"nothing left", test::FakeAnswer::success({{"buy_info", {{"chapter_num", "0"}, {"price", 99}}}}), true, 0, 0,
         false},
        {"no price in the answer", test::FakeAnswer::success({{"other", 1}}), false, 0, 0, false},
        {"refused", test::FakeAnswer::failure("300003", "书籍不存在"), false, 0, 0, false},
        // Only an explicit whole count says how much is left: anything else unlocks
        // nothing and opens no sheet.
        {"no count", test::FakeAnswer::success({{"buy_info", {{"price", 12}}}}), false, 0, 0, false},
        {"a null count", test::FakeAnswer::success({{"buy_info", {{"chapter_num", nullptr}}}}), false, 0, 0, false},
        {"a count that is no number", test::FakeAnswer::success({{"buy_info", {{"chapter_num", "abc"}}}}), false, 0, 0,
         false},
        {"an empty count", test::FakeAnswer::success({{"buy_info", {{"chapter_num", ""}}}}), false, 0, 0, false},
        {"a negative count", test::FakeAnswer::success({{"buy_info", {{"chapter_num", -1}, {"price", 0}}}}), false, 0, 0,
         false},
        {"a negative count as text", test::FakeAnswer::success({{"buy_info", {{"chapter_num", "-1"}}}}), false, 0, 0,
         false},
        {"a fraction", test::FakeAnswer::success({{"buy_info", {{"chapter_num", 1.5}, {"price", 3}}}}), false, 0, 0,
         false},
        {"NaN", test::FakeAnswer::success({{"buy_info", {{"chapter_num", "NaN"}}}}), false, 0, 0, false},
        {"1e308", test::FakeAnswer::success({{"buy_info", {{"chapter_num", 1e308}, {"price", 3}}}}), false, 0, 0, false},
        {"beyond range", test::FakeAnswer::success({{"buy_info", {{"chapter_num", 9223372036854775808ULL}, {"price", 3}}}}), false,
         0, 0, false},
        {"a count with a leading text", test::FakeAnswer::success({{"buy_info", {{"chapter_num", "3 章"}, {"price", 3}}}}),
         false, 0, 0, false},
        {"chapters left without a price", test::FakeAnswer::success({{"buy_info", {{"chapter_num", 2}}}}), false, 0, 0,
         false},
        {"chapters left at a negative price", test::FakeAnswer::success({{"buy_info", {{"chapter_num", 2}, {"price", -5}}}}),
         false, 0, 0, false},
        {"the largest count as text",
         test::FakeAnswer::success({{"buy_info", {{"chapter_num", "9223372036854775807"}, {"price", "0"},
                                                  {"first_chapter_info", chapterJSON(4, "1", "0")},
                                                  {"last_chapter_info", chapterJSON(6, "1", "0")}}}}),
         true, 9223372036854775807, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("book/get_price", c.answer);
        bool done = false, succeeded = false;
        // Both start at -1, a value no case expects, so a callback that left them alone could not
        // pass for a count or price of 0.
        std::int64_t count = -1, price = -1;
        std::shared_ptr<QMEveryChapter> first, last;
        TJConsumeManager::tjConsumeSubscribeAllOfBook(
            book(),
            [&](auto f, auto l, std::int64_t n, std::int64_t p) {
                // Either callback ends the wait, but only this one marks success, which lets one
                // wait serve both outcomes.
                done = succeeded = true;
                first = f, last = l, count = n, price = p;
            },
            [&](const QMRequestFailure&) { done = true; });
        ASSERT_TRUE(waitFor([&] { return done; }));
        EXPECT_EQ(succeeded, c.succeeds);
        if (!c.succeeds) continue;
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(price, c.price);
        // The first and last chapters come as a pair: both present when something is left to buy,
        // both null when nothing is.
        EXPECT_EQ(first != nullptr, c.chapters);
        EXPECT_EQ(last != nullptr, c.chapters);
        // Guards the dereference, as the last chapter is null when nothing is left. Its title
        // shows that the two chapters were not swapped, since the first has index 4 and the last
        // index 6.
        if (c.chapters) {
            EXPECT_EQ(QMSafeString(last->chapter_title), "第6章");
        }
    }
}

TEST_F(TJConsumeManagerTest, BuyingTheBookStoresItOnTheShelfWithEveryPaidChapterReadable)
{
    // Chapter 1 is free and already readable; chapters 2 and 3 are paid and locked. read_index is
    // set by hand because the chapter JSON does not carry it.
    for (int i = 1; i <= 3; ++i) {
        auto chapter = QMEveryChapter::modelWithJSON(chapterJSON(i, i == 1 ? "0" : "1", i == 1 ? "1" : "0"));
        chapter->read_index = i;
        QMChapterDAL::updateCoreModel(*chapter);
    }
    auto older = book();
    older->book_name = "旧名";
    // The row starts off the shelf and under an old name, so the checks below can tell the
    // purchase's write from what was there before.
    older->is_inshelf = "0";
    QMBookDAL::updateCoreModel(*older);
    QMUserBase::shareInstance()->rest_yp = "1";
    json answer = readerAnswer("40", "3", "0");
    // The inner book_info describes the book itself, while the outer one adds mod_time and is_buy
    // about this reader's copy. Fields of both levels must end up in the same row.
    answer["book_info"] = {{"book_info", {{"book_id", kBookId}, {"book_name", "花间集"}, {"is_paid", "1"},
                                          {"last_chapter_info", chapterJSON(3, "1", "1")}}},
                           {"mod_time", "1700000000"},
                           {"is_buy", "1"}};
    // Sent as a number here; the book and its row are expected to hold it as the text 7.
    answer["shelf_id"] = 7;
    server.route("book/buy", test::FakeAnswer::success(answer));

    std::shared_ptr<QMBook> bought;
    std::int64_t tickets = 0;
    TJConsumeManager::tjConsumeConfirmSubscribeAllOfBook(book(), [&](auto b, std::int64_t n) { bought = b, tickets = n; },
                                                         {});
    ASSERT_TRUE(waitFor([&] { return bought != nullptr; }));
    // The reader held 1 ticket before and the answer says 3, so the purchase earned 2.
    EXPECT_EQ(tickets, 2);
    EXPECT_EQ(QMSafeString(bought->is_inshelf), "1");
    EXPECT_EQ(QMSafeString(bought->is_inshelf_id), "7");
    // The row is checked apart from the book handed back, since either could be right without the
    // other.
    const auto row = QMBookDAL::getBookInfo(kBookId);
    ASSERT_TRUE(row);
    EXPECT_EQ(QMSafeString(row->book_name), "花间集");
    EXPECT_EQ(QMSafeString(row->is_inshelf), "1");
    EXPECT_EQ(QMSafeString(row->is_inshelf_id), "7");
    EXPECT_EQ(QMSafeString(row->is_buy), "1");
    EXPECT_EQ(QMSafeString(row->mod_time), "1700000000");
    // The answer has no read_time, so the client must fill it in itself. The value depends on the
    // clock, hence the check for non-empty only.
    EXPECT_FALSE(QMSafeString(row->read_time).empty());
    // The answer listed no chapters, so buying the whole book has to unlock the stored ones
    // itself: 88002 and 88003 turn from 0 to 1, and the free 88001 stays at 1.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(QMSafeString(QMChapterDAL::getChapterWithBookId(kBookId, "8800" + std::to_string(i))->auth_access), "1")
            << i;
    // The answer's last_chapter_info is kept in the archive under the book id, apart from the
    // chapter table.
    const auto newest = ArchiveManager::archiveGetLastestChapterWithKey(kBookId);
    ASSERT_TRUE(newest);
    EXPECT_EQ(QMSafeString(newest->chapter_id), "88003");
    EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->rest_qmb), "40");
}

// The bought book's row is keyed by its id and filed under the answer's shelf: an id or
// shelf that is absent or of no kind stores nothing, and the caller keeps its book; the
// same ids as texts or numbers are taken.
TEST_F(TJConsumeManagerTest, ABoughtBookIsStoredOnlyUnderIdsOfTheirKinds)
{
    // A null id stands for a key left out of the answer, not for a key sent as null.
    struct Case {
        json bookId;
        json shelfId;
        bool stored;
    };
    // Several refused texts would read as 88 under a lenient conversion: 0x58 is 88 in
    // hexadecimal, and +88, 088 and 88.0 give 88 as numbers. Taking them would file one book under
    // several keys, so only the plain digits pass. For shelves, 1e1 and +7 are refused in the same
    // way, and 0 names no shelf.
    const std::vector<Case> cases = {
        {kBookId, "7", true},       {88, 7, true},           {kBookId, 9223372036854775807LL, true},
        {"0x58", "7", false},       {"+88", "7", false},     {"088", "7", false},
        {"88.0", "7", false},       {"a/b", "7", false},     {nullptr, "7", false},
        {kBookId, "s7", false},     {kBookId, "0", false},   {kBookId, "+7", false},
        {kBookId, nullptr, false},  {kBookId, "1e1", false}, {kBookId, 9223372036854775808ULL, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bookId.dump() + " on " + c.shelfId.dump());
        // Each case starts from a single row with the old name; otherwise a name stored by an
        // earlier case could make a later one pass or fail wrongly.
        QMBookDAL::deleteBookWith(kBookId);
        auto older = book();
        older->book_name = "旧名";
        QMBookDAL::updateCoreModel(*older);
        json answer = readerAnswer("40", "0", "0");
        json info = {{"book_name", "新名"}};
        if (!c.bookId.is_null()) info["book_id"] = c.bookId;
        answer["book_info"] = {{"book_info", info}, {"mod_time", "1"}, {"is_buy", "1"}};
        if (!c.shelfId.is_null()) answer["shelf_id"] = c.shelfId;
        server.route("book/buy", test::FakeAnswer::success(answer));

        const auto bought = buyWholeBook(older);
        ASSERT_TRUE(bought);
        // The purchase itself succeeds in both kinds of case, so a book always comes back here:
        // the new one if it was stored, else the caller's own with its old name.
        EXPECT_EQ(QMSafeString(bought->book_name), c.stored ? "新名" : "旧名");
        const auto row = QMBookDAL::getBookInfo(kBookId);
        ASSERT_TRUE(row);
        EXPECT_EQ(QMSafeString(row->book_name), c.stored ? "新名" : "旧名");
        if (c.stored) {
            EXPECT_EQ(QMSafeString(row->book_id), kBookId);
            // A numeric shelf is compared through its JSON text, so 7 must be stored as 7 and the
            // largest 64-bit value with all its digits.
            EXPECT_EQ(QMSafeString(row->is_inshelf_id), c.shelfId.is_number() ? c.shelfId.dump() : c.shelfId.get<std::string>());
        }
        EXPECT_EQ(QMBookDAL::getAllBookInLocal().size(), 1u) << "no row under another key";
    }
}

TEST_F(TJConsumeManagerTest, TheListedPurchaseMarksOnlyTheListedChaptersPaid)
{
    // All three chapters start paid and locked, so each one that turns readable was unlocked by
    // the list.
    for (int i = 1; i <= 3; ++i) {
        auto chapter = QMEveryChapter::modelWithJSON(chapterJSON(i, "1", "0"));
        chapter->read_index = i;
        QMChapterDAL::updateCoreModel(*chapter);
    }
    QMUserBase::shareInstance()->rest_yp = "0";
    json answer = readerAnswer("40", "0", "0");
    answer["book_info"] = {{"book_info", {{"book_id", kBookId}, {"book_name", "花间集"}}}, {"mod_time", "1"}, {"is_buy", "1"}};
    answer["shelf_id"] = "7";
    // Ids as texts and as numbers; entries that name nothing are skipped.
    answer["chapter_id_list"] = json::array({"88002", 88003, nullptr, json::object(), ""});
    server.route("book/buy", test::FakeAnswer::success(answer));

    std::shared_ptr<QMBook> bought;
    std::vector<std::string> ids;
    TJConsumeManager::tjConsumeConfirmSubscribeListedChaptersOfBook(
        book(), [&](auto b, std::int64_t, std::vector<std::string> listed) { bought = b, ids = std::move(listed); }, {});
    ASSERT_TRUE(waitFor([&] { return bought != nullptr; }));
    // The number 88003 comes back as text, and the null, the empty object and the empty string are
    // gone, with the list's order kept.
    EXPECT_EQ(ids, (std::vector<std::string>{"88002", "88003"}));
    // Chapter 88001 is paid and belongs to the same book but is not in the list, so it must stay
    // locked; a whole-book purchase would have opened it.
    EXPECT_EQ(QMSafeString(QMChapterDAL::getChapterWithBookId(kBookId, "88001")->auth_access), "0");
    EXPECT_EQ(QMSafeString(QMChapterDAL::getChapterWithBookId(kBookId, "88002")->auth_access), "1");
    EXPECT_EQ(QMSafeString(QMChapterDAL::getChapterWithBookId(kBookId, "88003")->auth_access), "1");
    EXPECT_EQ(QMSafeString(QMBookDAL::getBookInfo(kBookId)->is_inshelf_id), "7");

    // Without a list nothing is marked.
    answer.erase("chapter_id_list");
    server.route("book/buy", test::FakeAnswer::success(answer));
    auto first = QMEveryChapter::modelWithJSON(chapterJSON(2, "1", "0"));
    // The first purchase unlocked 88002, so it is written back as locked. Without this the last
    // check would see the earlier unlock.
    first->read_index = 2;
    QMChapterDAL::updateCoreModel(*first);
    bought.reset();
    TJConsumeManager::tjConsumeConfirmSubscribeListedChaptersOfBook(
        book(), [&](auto b, std::int64_t, std::vector<std::string> listed) { bought = b, ids = std::move(listed); }, {});
    ASSERT_TRUE(waitFor([&] { return bought != nullptr; }));
    // ids still held the first purchase's two entries until this callback replaced them, so an
    // empty list shows that the second answer was read afresh.
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(QMSafeString(QMChapterDAL::getChapterWithBookId(kBookId, "88002")->auth_access), "0");
}

// A listed purchase unlocks the chapters its list names: an entry that is no chapter id
// (a sign, a leading 0, a tail, a fraction) names none and is left out, while chapter ids
// up to 2^63 - 1, as texts or numbers, are taken.
TEST_F(TJConsumeManagerTest, TheListedPurchaseTakesOnlyChapterIds)
{
    json answer = readerAnswer("40", "0", "0");
    answer["book_info"] = {{"book_info", {{"book_id", kBookId}, {"book_name", "花间集"}}}, {"mod_time", "1"}, {"is_buy", "1"}};
    answer["shelf_id"] = "7";
    answer["chapter_id_list"] =
        json::array({"88002", 88003, "-5", "0", "088004", "88005x", 5.5, "9223372036854775807", " 88006", true});
    server.route("book/buy", test::FakeAnswer::success(answer));
    // An optional tells an empty list that was handed back from a callback that has not run.
    std::optional<std::vector<std::string>> ids;
    TJConsumeManager::tjConsumeConfirmSubscribeListedChaptersOfBook(
        book(), [&](auto, std::int64_t, std::vector<std::string> listed) { ids = std::move(listed); }, {});
    ASSERT_TRUE(waitFor([&] { return ids.has_value(); }));
    // Three of the ten entries survive, in their original order. Besides the forms named above, 0,
    // a leading blank and a boolean are left out too. No chapters are stored in this test: it
    // looks at the handed-back list alone.
    EXPECT_EQ(*ids, (std::vector<std::string>{"88002", "88003", "9223372036854775807"}));
}

// The monthly tickets a reward earned are read from the reader record the answer
// carries: a holding not of its kind is none, never the digits it starts with, so the
// reader is told no more than the record holds.
TEST_F(TJConsumeManagerTest, TicketsEarnedAreReadByTheirKind)
{
    // ticketsAfter is JSON so that a case can send a text or a number; held is the text the reader
    // must hold afterwards.
    struct Case {
        const char* what;
        json ticketsAfter;
        std::int64_t earned;
        std::string held;
    };
    const std::vector<Case> cases = {
        {"sound", "5", 5, "5"},
        {"a number", 4, 4, "4"},
        {"a tail", "3x", 0, "0"},
        {"an exponent", "1e2", 0, "0"},
        {"negative", "-2", 0, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from 0 tickets makes the number earned equal to the number held, so a tail such
        // as 3x read as 3 would show in both checks.
        QMUserBase::shareInstance()->rest_yp = "0";
        QMUserBase::shareInstance()->rest_qmb = "110";
        json answer = readerAnswer("10", "0", "1");
        // Replaces the placeholder 0, because readerAnswer takes only texts and one case needs a
        // real number. rest_qmb falls from 110 to 10, which fits the reward of 100.
        answer["prop_info"]["rest_yp"] = c.ticketsAfter;
        server.route("book/reward", test::FakeAnswer::success(answer));
        std::optional<std::int64_t> earned;
        TJConsumeManager::tjConsumeAwardBook(book(), 100, [&](std::int64_t n) { earned = n; }, {});
        ASSERT_TRUE(waitFor([&] { return earned.has_value(); }));
        // A negative difference counts as nothing earned, so it is raised to 0 before the
        // comparison.
        EXPECT_EQ(std::max<std::int64_t>(*earned, 0), c.earned);
        EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->rest_yp), c.held);
    }
}

TEST_F(TJConsumeManagerTest, APurchaseAskedAgainWhileUnderWaySendsNothingAndAnswersEveryCaller)
{
    // Chapter purchases: one request per book and chapter; another chapter goes out.
    server.route("chapter/buy", test::FakeAnswer::success({{"chapter_info", chapterJSON(2, "1", "1")},
                                                           {"prop_info", {{"rest_qmb", "7"}}}})
                                    .withDelay(std::chrono::seconds(2)));
    std::vector<std::string> heard;
    for (const char* caller : {"first", "second"})
        TJConsumeManager::tjConsumeBuyChapter(kBookId, "88002", [&heard, caller](const json&) { heard.push_back(caller); },
                                              {});
    TJConsumeManager::tjConsumeBuyChapter(kBookId, "88003", [&heard](const json&) { heard.push_back("other"); }, {});
    // Three callers are answered by two requests: the two for 88002 share one, and 88003 has its
    // own. The two-second delay keeps the first request open while the second caller asks.
    ASSERT_TRUE(waitFor([&] { return heard.size() == 3; }));
    EXPECT_EQ(server.requestCount("chapter/buy"), 2u);
    // The two chapters' requests run side by side and may reach the server in either order.
    std::vector<std::string> asked;
    for (const auto& request : server.requestsTo("chapter/buy")) asked.push_back(request.field("chapter_id"));
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"88002", "88003"}));
    // Counted by name rather than by position, because the other chapter's answer may arrive
    // before, between or after these two.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "first") + std::count(heard.begin(), heard.end(), "second"), 2);

    // Answered, the same chapter can be asked again; a failure reaches every caller.
    server.route("chapter/buy", test::FakeAnswer::failure("300005", "余额不足").withDelay(std::chrono::seconds(2)));
    // Both calls pass an empty success block and share one refused request, so the count must
    // reach 2 from a single answer.
    int failures = 0;
    for (int i = 0; i < 2; ++i) TJConsumeManager::tjConsumeBuyChapter(kBookId, "88002", {}, [&](const QMRequestFailure& failure) {
            ++failures;
            EXPECT_EQ(failure.code(), "300005");
        });
    ASSERT_TRUE(waitFor([&] { return failures == 2; }));
    // The count runs on from the 2 requests above, so 3 means the repeated pair sent just one
    // more.
    EXPECT_EQ(server.requestCount("chapter/buy"), 3u);

    // The whole book likewise: the answer is stored once and every caller gets the book
    // and the tickets it earned.
    QMUserBase::shareInstance()->rest_yp = "1";
    // The answer raises the tickets from 1 to 3, so 2 were earned.
    json answer = readerAnswer("40", "3", "0");
    answer["book_info"] = {{"book_info", {{"book_id", kBookId}, {"book_name", "花间集"}}}, {"mod_time", "1"}, {"is_buy", "1"}};
    answer["shelf_id"] = "7";
    server.route("book/buy", test::FakeAnswer::success(answer).withDelay(std::chrono::seconds(2)));
    std::vector<std::int64_t> tickets;
    for (int i = 0; i < 2; ++i)
        TJConsumeManager::tjConsumeConfirmSubscribeAllOfBook(book(), [&](auto, std::int64_t n) { tickets.push_back(n); }, {});
    ASSERT_TRUE(waitFor([&] { return tickets.size() == 2; }));
    EXPECT_EQ(server.requestCount("book/buy"), 1u);
    // Both callers must get the difference worked out once. Had the second been computed after the
    // answer was stored, it would be 3 - 3 = 0.
    EXPECT_EQ(tickets, (std::vector<std::int64_t>{2, 2}));
}

// A purchase whose blocks are dropped unheard leaves its waiting callers unheard: here
// its lost answer's read-back waits for a token's trial, and the waits are forgotten.
// Each drop is reported: the read, the purchase's blocks and each of its two callers.
TEST_F(TJConsumeManagerTest, WaitingCallersDroppedUnheardAreReported)
{
    test::CaughtOnceFaults faults;
    // This body is not JSON, so the client cannot tell whether the purchase went through and has
    // to read back before it may answer its callers.
    server.route("chapter/buy", test::FakeAnswer::raw("oops"));
    // An hour's delay keeps the token's trial open for the whole first half of the test, so the
    // read-back stays waiting until it is forgotten.
    server.route(QMServerPaths::tokenTrialRead(), test::FakeAnswer::success().withDelay(std::chrono::hours(1)));
    QMUserBase::shareInstance()->setModelValueWithDict({{"login_token", "undefined"}});
    int heard = 0;
    for (int i = 0; i < 2; ++i)
        TJConsumeManager::tjConsumeBuyChapter(kBookId, "88002", [&heard](const json&) { ++heard; },
                                              [&heard](const QMRequestFailure&) { ++heard; });
    // The trial must have begun before it is forgotten; otherwise there would be no waiting read
    // to drop. Up to this point nothing may have been reported.
    ASSERT_TRUE(waitFor([] { return !QMLoginTokenTrial::idle(); }));
    EXPECT_TRUE(faults.caught.empty());

    QMLoginTokenTrial::forget();
    // Both blocks of each caller raise this counter, so 0 means that neither success nor failure
    // was made up for a purchase whose outcome is unknown.
    EXPECT_EQ(heard, 0);
    std::size_t callers = 0;
    for (const auto& caught : faults.caught) {
        EXPECT_EQ(caught.fault, QMOnceFaults::Fault::Dropped);
        // Adds 1 when the report comes from the spend client's own source. The dropped read is
        // reported from elsewhere and stays out of this count, though its fault kind is checked
        // like the others.
        callers += caught.file.find("TJConsumeManager.cpp") != std::string::npos;
    }
    // The purchase's blocks and its two callers.
    EXPECT_EQ(callers, 3u);

    // The trial's own read, still held back by the server, comes back and ends, and so
    // does any the clock's passing asks again: the test lets no work go unrun.
    const std::size_t reported = faults.caught.size();
    // New trial reads are answered at once from here on. The one already held keeps its hour,
    // which the 3600 seconds below let pass.
    server.route(QMServerPaths::tokenTrialRead(), test::FakeAnswer::success());
    advance(3600);
    EXPECT_TRUE(settleRequests());
    // Work that finishes after the forgetting must not report the same drops a second time or add
    // new ones.
    EXPECT_EQ(faults.caught.size(), reported);
}

TEST_F(TJConsumeManagerTest, ABuyAnswerWhoseBookOrShelfIsNoIdWritesNoBookRow)
{
    // The row already sits on shelf 7 under its proper name, so an unwanted write would show as a
    // changed shelf or as the answer's 坏名.
    auto stored = book();
    stored->is_inshelf = "1";
    stored->is_inshelf_id = "7";
    QMBookDAL::updateCoreModel(*stored);
    struct Case {
        json bookId, shelfId;
    };
    // Each case spoils one of the two ids and keeps the other good, so neither can hide behind the
    // other's refusal. Both JSON numbers and texts are tried, including 9223372036854775808, one
    // past the signed 64-bit range, and a boolean, which must not be read as 1.
    const std::vector<Case> cases = {{-1, "7"},      {0, "7"},        {"NaN", "7"},      {1e308, "7"},
                                     {"1e308", "7"}, {"-1", "7"},     {kBookId, -1},     {kBookId, 0},
                                     {kBookId, "NaN"}, {kBookId, 1e308}, {kBookId, "-1"}, {kBookId, "2.5"},
                                     {9223372036854775808ULL, "7"}, {"9223372036854775808", "7"}, {true, "7"}, {kBookId, 9223372036854775808ULL},
                                     {kBookId, "99999999999999999999"}, {kBookId, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bookId.dump() + " on " + c.shelfId.dump());
        json answer = readerAnswer("40", "0", "0");
        answer["book_info"] = {{"book_info", {{"book_id", c.bookId}, {"book_name", "坏名"}}}, {"mod_time", "1"}, {"is_buy", "1"}};
        answer["shelf_id"] = c.shelfId;
        server.route("book/buy", test::FakeAnswer::success(answer));
        const auto mine = book();
        // This compares pointers: the caller gets back the very object it passed in, not a copy or
        // a book built from the answer.
        EXPECT_EQ(buyWholeBook(mine), mine);
        // A single key shows that no extra row was filed under the bad id; the two checks after it
        // show that the existing row was not overwritten.
        EXPECT_EQ(QMBookDAL::getAllBookInLocal(), std::vector<std::string>{kBookId});
        const auto row = QMBookDAL::getBookInfo(kBookId);
        EXPECT_EQ(QMSafeString(row->is_inshelf_id), "7");
        EXPECT_EQ(QMSafeString(row->book_name), "花间集");
    }
}

TEST_F(TJConsumeManagerTest, ABuyAnswerWithoutABookKeepsTheRowAndTheCallersBook)
{
    // Locked at first, so the unlock checked below must come from the purchase.
    auto chapter = QMEveryChapter::modelWithJSON(chapterJSON(2, "1", "0"));
    chapter->read_index = 2;
    QMChapterDAL::updateCoreModel(*chapter);
    auto stored = book();
    stored->book_name = "旧名";
    QMBookDAL::updateCoreModel(*stored);
    json answer = readerAnswer("40", "0", "0");
    // The book has a name but no id, and the answer has no shelf_id either, so there is no key to
    // store it under.
    answer["book_info"] = {{"book_info", {{"book_name", "无名"}}}, {"mod_time", "1"}};
    server.route("book/buy", test::FakeAnswer::success(answer));

    const auto mine = book();
    EXPECT_EQ(buyWholeBook(mine), mine);
    EXPECT_EQ(QMSafeString(QMBookDAL::getBookInfo(kBookId)->book_name), "旧名");
    // The purchase still counts even though no book can be stored: the chapters of the book that
    // was asked for are unlocked and the new holdings are kept.
    EXPECT_EQ(QMSafeString(QMChapterDAL::getChapterWithBookId(kBookId, "88002")->auth_access), "1");
    EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->rest_qmb), "40");

    // A refused purchase changes nothing.
    QMChapterDAL::updateCoreModel(*chapter);
    // The chapter has just been written back as locked, undoing the first purchase's unlock, so a
    // refusal that unlocked it would be seen.
    server.route("book/buy", test::FakeAnswer::failure("300005", "余额不足"));
    bool failed = false;
    TJConsumeManager::tjConsumeConfirmSubscribeAllOfBook(mine, {}, [&](const QMRequestFailure&) { failed = true; });
    ASSERT_TRUE(waitFor([&] { return failed; }));
    // Read after the failure callback has run, when the client has finished with the refusal.
    EXPECT_EQ(QMSafeString(QMChapterDAL::getChapterWithBookId(kBookId, "88002")->auth_access), "0");
}

} // namespace
} // namespace spendtest
