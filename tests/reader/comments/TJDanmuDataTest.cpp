// The per-chapter counts and short lists against the fake book server: what is asked,
// what is remembered and offered from memory, the stored chapter totals, the reader's
// own new comments, failures and the offline notice.
#include "reader/comments/TJDanmuData.h"

#include "core/model/QMTsukkomi.h"
#include "reader/comments/TJDanmuNumber.h"
#include "reader/comments/TJSimplifyTsukkomi.h"

#include "core/dal/QMChapterDAL.h"
#include "core/db/QMDataBase.h"
#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/Reachability.h"
#include "tests/support/FakeBookServer.h"
#include "tests/support/FolvaneTest.h"
#include "tests/support/RecordingAppServices.h"
#include "tests/support/SignIn.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// The two routes are counted separately, which lets a test tell whether the counts, the short list
// or both were asked for.
constexpr const char* kNum = "chapter/get_tsukkomi_num";
constexpr const char* kShort = "chapter/get_short_tsukkomi_list";

// Records what the data object reports: how often it was offline, how often counts came through
// the delegate, and each list with its chapter in order of arrival. Lists reach the tests only
// this way, while counts come through the callback given to `ask`.
class RecordingDanmuDelegate : public TJDanmuDataDelegate {
public:
    void netWorkIsDisabled() override { ++offline; }
    void didReceiveDanmuNumberOfChapter(const std::string&, const TJDanmuData::NumberDictPtr&) override { ++numbers; }
    void didReceiveDanmuTotalDataOfChapter(const std::string& chapterId,
                                           const std::vector<std::shared_ptr<TJSimplifyTsukkomi>>& totalData) override
    {
        lists.emplace_back(chapterId, totalData);
    }

    int offline = 0;
    int numbers = 0;
    std::vector<std::pair<std::string, std::vector<std::shared_ptr<TJSimplifyTsukkomi>>>> lists;
};

std::vector<std::string> contents(const std::vector<std::shared_ptr<TJSimplifyTsukkomi>>& list)
{
    std::vector<std::string> texts;
    for (const auto& item : list) texts.push_back(QMSafeString(item->tsukkomi_content));
    return texts;
}

// Sets up a signed-in reader, two stored chapters of book 101 with a total of 0, and a data object
// whose client talks to the fake server. `openState` decides whether `ask` fetches the short list
// as well as the counts, so tests that need lists turn it on first.
class TJDanmuDataTest : public test::FolvaneTest {
protected:
    TJDanmuDataTest()
    {
        // The table has to exist before `storeChapter` writes its rows at the end of this
        // constructor.
        QMDataBase::shareInstance()->creatTable();
        test::signIn(server.baseURL(), "fv1");
        // The client gets the fixture's own reachability object, so a test can go offline by
        // changing its status.
        client = std::make_shared<QMWebInstance>(std::make_shared<net::HTTPClient>(), reachability);
        data = std::make_shared<TJDanmuData>(client);
        data->delegate = owner;
        storeChapter("10010100001");
        storeChapter("10010100002");
    }

    ~TJDanmuDataTest() override
    {
        // The data object goes first; answers still on their way then run out with no owner before
        // the reader is signed out.
        data.reset();
        runUntilIdle();
        test::signOut();
    }

    static void storeChapter(const std::string& id)
    {
        QMEveryChapter chapter;
        chapter.chapter_id = id;
        chapter.book_id = "101";
        chapter.tsukkomi_amount = "0";
        QMChapterDAL::updateCoreModel(chapter);
    }

    static std::string storedTotal(const std::string& id)
    {
        auto chapter = QMChapterDAL::getChapterWithBookId("101", id);
        // The marker text keeps a missing row apart from a row whose total is empty or "0".
        return chapter ? QMSafeString(chapter->tsukkomi_amount) : "(no row)";
    }

    void serveCounts(json counts) { server.route(kNum, test::FakeAnswer::success({{"tsukkomi_num_info", counts}})); }
    // The total is taken as JSON because tests send it both as a string and as a number, sound or
    // not.
    void serveList(json total, json items)
    {
        server.route(kShort, test::FakeAnswer::success({{"total_num", total}, {"tsukkomi_list", items}}));
    }

    // Asks for a chapter; the counts that reach the callback (none until they do).
    std::shared_ptr<TJDanmuData::NumberDictPtr> ask(const std::string& chapterId)
    {
        // The callback shares ownership of this holder, so an answer that arrives after the test
        // has dropped its own copy still writes to live memory. A null inner pointer means no
        // answer yet; an answer without counts gives an empty map instead.
        auto received = std::make_shared<TJDanmuData::NumberDictPtr>();
        data->checkReceiveDanmuDataFromServerWithChapterId(
            chapterId, [received](const TJDanmuData::NumberDictPtr& numbers) { *received = numbers; });
        return received;
    }

    // A failing answer toasts its tip: waiting for the toast waits for the failure.
    void waitForToasts(size_t count)
    {
        runUntil([&] { return app->toasts.size() >= count; });
    }

    // Members are destroyed in reverse order, so the server, declared first, outlives the client
    // and the data object that use it.
    test::FakeBookServer server;
    test::RecordingAppServicesScope app;
    std::shared_ptr<net::Reachability> reachability =
        std::make_shared<net::Reachability>(net::NetworkStatus::ReachableViaWiFi);
    std::shared_ptr<QMWebInstance> client;
    std::shared_ptr<RecordingDanmuDelegate> owner = std::make_shared<RecordingDanmuDelegate>();
    std::shared_ptr<TJDanmuData> data;
};

TEST_F(TJDanmuDataTest, FetchesCountsAndShortListAndRemembersThem)
{
    // Numbers and strings are mixed on purpose: both forms must end up as strings, so paragraph 1
    // is found under "1" and the count 5 reads "5".
    serveCounts(json::array({{{"paragraph_index", 1}, {"tsukkomi_num", "2"}}, {{"paragraph_index", "4"}, {"tsukkomi_num", 5}}}));
    serveList("12", json::array({{{"I", "701"}, {"C", "一"}, {"A", "http://a/1"}, {"G", 1}}, {{"I", "702"}, {"C", "二"}, {"A", ""}, {"G", 0}}}));
    data->openState = true;

    auto counts = ask("10010100001");
    // Counts and list are separate requests, so the wait is for both and assumes no order between
    // them.
    ASSERT_TRUE(runUntil([&] { return *counts && owner->lists.size() == 1; }));
    ASSERT_EQ((*counts)->size(), 2u);
    EXPECT_EQ((*counts)->at("1")->tsukkomi_num, "2");
    EXPECT_EQ((*counts)->at("4")->tsukkomi_num, "5");
    EXPECT_EQ(owner->lists[0].first, "10010100001");
    EXPECT_EQ(contents(owner->lists[0].second), (std::vector<std::string>{"一", "二"}));
    EXPECT_EQ(owner->lists[0].second[0]->gender, 1);

    auto num = server.lastRequestTo(kNum);
    ASSERT_TRUE(num);
    EXPECT_EQ(num->field("chapter_id"), "10010100001");
    EXPECT_EQ(num->field("account"), "fv1");
    EXPECT_EQ(num->field("login_token"), "token1");
    auto list = server.lastRequestTo(kShort);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->field("chapter_id"), "10010100001");
    // One request asks for up to 500 comments, starting at page 0.
    EXPECT_EQ(list->field("count"), "500");
    EXPECT_EQ(list->field("page"), "0");

    // The second request is served from memory, at once, without the server.
    const size_t before = server.requestCount();
    auto again = ask("10010100001");
    // Nothing runs the loop between the call and this check, so the callback must have been called
    // inside `ask` itself.
    ASSERT_TRUE(*again);
    // Equal pointers mean that the caller is handed the remembered map itself. A later change to
    // it is seen by everyone who holds it.
    EXPECT_EQ(*again, *counts);
    ASSERT_EQ(owner->lists.size(), 2u);
    EXPECT_EQ(contents(owner->lists[1].second), (std::vector<std::string>{"一", "二"}));
    runUntilIdle();
    EXPECT_EQ(server.requestCount(), before);
    // Counts asked for with a callback go to that callback alone; the delegate is not told of them
    // too.
    EXPECT_EQ(owner->numbers, 0);
}

TEST_F(TJDanmuDataTest, StoredTotalsFollowEachAnswer)
{
    serveCounts(json::array({{{"paragraph_index", 1}, {"tsukkomi_num", "2"}}, {{"paragraph_index", 2}, {"tsukkomi_num", "3"}}}));
    auto counts = ask("10010100001");
    ASSERT_TRUE(runUntil([&] { return *counts != nullptr; }));
    // The counts answer stores the sum over its paragraphs: 2 + 3 = 5.
    EXPECT_EQ(storedTotal("10010100001"), "5");

    serveList(640, json::array({{{"I", "701"}, {"C", "一"}}}));
    // Called directly, the download goes ahead although `openState` was not set here.
    data->downloadTotalDataWithChapterId("10010100002", 0);
    ASSERT_TRUE(runUntil([&] { return owner->lists.size() == 1; }));
    // Only one page of the list flies; the total is what the server counts.
    EXPECT_EQ(owner->lists[0].second.size(), 1u);
    EXPECT_EQ(storedTotal("10010100002"), "640");
}

TEST_F(TJDanmuDataTest, WithBulletCommentsOffOnlyTheCountsAreFetched)
{
    serveCounts(json::array());
    // The list has a working route, so the zero requests below come from the switch being off and
    // not from a failed answer.
    serveList(0, json::array());
    data->openState = false;
    auto counts = ask("10010100001");
    ASSERT_TRUE(runUntil([&] { return *counts != nullptr; }));
    // The map is there but empty, which tells an answer without counts from no answer at all.
    EXPECT_TRUE((*counts)->empty());
    EXPECT_EQ(server.requestCount(kShort), 0u);
    EXPECT_TRUE(owner->lists.empty());
    EXPECT_TRUE(data->totalDict().empty());
}

TEST_F(TJDanmuDataTest, AnswersWithoutTheirListsAreRememberedAsEmpty)
{
    server.route(kNum, test::FakeAnswer::success({{"tsukkomi_num_info", "nonsense"}}));
    server.route(kShort, test::FakeAnswer::success({{"total_num", nullptr}, {"tsukkomi_list", {{"I", 1}}}}));
    storeChapter("10010100001");
    // The total starts at 9 so that the "0" expected below must have been written by the answers;
    // left at 0, the row would prove nothing.
    ASSERT_TRUE(QMChapterDAL::updateTsukkomiAmount("9", "10010100001", true));
    data->openState = true;
    auto counts = ask("10010100001");
    ASSERT_TRUE(runUntil([&] { return *counts && owner->lists.size() == 1; }));
    EXPECT_TRUE((*counts)->empty());
    EXPECT_TRUE(owner->lists[0].second.empty());
    runUntilIdle();
    EXPECT_EQ(storedTotal("10010100001"), "0");
    // The chapter has an entry although it holds nothing, so an empty answer is not mistaken for a
    // chapter never fetched.
    EXPECT_EQ(data->numberDict().count("10010100001"), 1u);
    EXPECT_EQ(data->totalDict().count("10010100001"), 1u);
}

TEST_F(TJDanmuDataTest, BadItemsAreSkipped)
{
    // The null and the "x" are not objects and make no entry. Paragraph 2 keeps its entry with an
    // empty count, so two entries remain and the total is 0 + 4 = 4.
    serveCounts(json::array({nullptr, "x", {{"paragraph_index", 2}, {"tsukkomi_num", "abc"}}, {{"paragraph_index", 3}, {"tsukkomi_num", "4"}}}));
    auto counts = ask("10010100001");
    ASSERT_TRUE(runUntil([&] { return *counts != nullptr; }));
    ASSERT_EQ((*counts)->size(), 2u);
    // A count that is no count reads as none.
    EXPECT_EQ((*counts)->at("2")->tsukkomi_num, "");
    EXPECT_EQ(storedTotal("10010100001"), "4");
}

// A count that is no count (too large, negative, not a number) adds nothing to the
// stored total and is not counted on; the largest sound counts together hold the total
// at the largest, where they once overflowed the sum.
TEST_F(TJDanmuDataTest, CountsThatAreNoCountsAddNothingToTheStoredTotal)
{
    // A hundred thousand nines fit no integer type, so the text has to be rejected without being
    // converted blindly.
    const std::string huge(100'000, '9');
    json items = json::array({{{"paragraph_index", 1}, {"tsukkomi_num", "4"}}});
    int paragraph = 2;
    // Nine bad counts go to paragraphs 2 to 10, as strings and as numbers. 9223372036854775808 is
    // one more than the largest signed 64-bit value. Only paragraph 1 counts, hence the total of
    // 4.
    for (const json& bad : {json(huge), json(huge), json("1e308"), json(1e308), json("-1"), json(-1), json("NaN"),
                            json("9223372036854775808"), json(9223372036854775808ULL)})
        items.push_back({{"paragraph_index", paragraph++}, {"tsukkomi_num", bad}});
    serveCounts(items);
    auto counts = ask("10010100001");
    ASSERT_TRUE(runUntil([&] { return *counts != nullptr; }));
    EXPECT_EQ(storedTotal("10010100001"), "4");
    // The reader's own comment on a paragraph whose count was no count starts it at 1.
    data->storeNewDanmuDataWithModel(
        QMTsukkomi(json{{"tsukkomi_id", "709"}, {"chapter_id", "10010100001"}, {"paragraph_index", 2}, {"tsukkomi_content", "新"}}));
    EXPECT_EQ((*counts)->at("2")->tsukkomi_num, "1");

    storeChapter("10010100003");
    // The largest signed 64-bit value comes once as a string and once as a number. Adding the
    // second would already overflow, so the sum has to stop at the largest value instead of
    // wrapping to a negative one.
    serveCounts(json::array({{{"paragraph_index", 1}, {"tsukkomi_num", "9223372036854775807"}},
                             {{"paragraph_index", 2}, {"tsukkomi_num", 9223372036854775807LL}},
                             {{"paragraph_index", 3}, {"tsukkomi_num", "4"}}}));
    auto largest = ask("10010100003");
    ASSERT_TRUE(runUntil([&] { return *largest != nullptr; }));
    EXPECT_EQ(storedTotal("10010100003"), "9223372036854775807");
    // The reader's own comment on the largest count leaves it the largest.
    data->storeNewDanmuDataWithModel(QMTsukkomi(
        json{{"tsukkomi_id", "710"}, {"chapter_id", "10010100003"}, {"paragraph_index", 1}, {"tsukkomi_content", "新"}}));
    EXPECT_EQ((*largest)->at("1")->tsukkomi_num, "9223372036854775807");

    // The total sent with a list must pass the same test as a paragraph's count: each of these bad
    // values leaves the stored total at 0.
    for (const json& total : {json(huge), json("-1"), json(-1), json("1e308"), json("NaN"), json(9223372036854775808ULL)}) {
        storeChapter("10010100002");
        serveList(total, json::array());
        // The lists of earlier rounds stay recorded, so each round waits for one more than it
        // started with.
        const size_t before = owner->lists.size();
        data->downloadTotalDataWithChapterId("10010100002", 0);
        ASSERT_TRUE(runUntil([&] { return owner->lists.size() > before; }));
        runUntilIdle();
        // Cutting the value to 40 characters keeps the hundred thousand nines out of a failure
        // message.
        EXPECT_EQ(storedTotal("10010100002"), "0") << total.dump().substr(0, 40);
    }
}

TEST_F(TJDanmuDataTest, FailuresAreDroppedAndAskedAgainNextTime)
{
    server.route(kNum, test::FakeAnswer::failure("200001", "出错了"));
    server.route(kShort, test::FakeAnswer::failure("200001", "出错了"));
    data->openState = true;
    auto counts = ask("10010100001");
    // One toast comes from each of the two failed requests, so after the second both failures have
    // been handled.
    waitForToasts(2);
    EXPECT_FALSE(*counts);
    EXPECT_TRUE(data->numberDict().empty());
    EXPECT_TRUE(data->totalDict().empty());
    EXPECT_TRUE(owner->lists.empty());
    EXPECT_EQ(storedTotal("10010100001"), "0");

    serveCounts(json::array({{{"paragraph_index", 1}, {"tsukkomi_num", "1"}}}));
    serveList(1, json::array({{{"I", "701"}, {"C", "一"}}}));
    auto retry = ask("10010100001");
    ASSERT_TRUE(runUntil([&] { return *retry && owner->lists.size() == 1; }));
    // One failed request and one retry on each route: a failure leaves nothing in memory that
    // could answer the second `ask`.
    EXPECT_EQ(server.requestCount(kNum), 2u);
    EXPECT_EQ(server.requestCount(kShort), 2u);
}

TEST_F(TJDanmuDataTest, OfflineOnlyTellsTheDelegateAndOffersNothingRemembered)
{
    serveCounts(json::array({{{"paragraph_index", 1}, {"tsukkomi_num", "1"}}}));
    // This first request fills the memory while online, so there is something that could wrongly
    // be offered once the network is gone.
    auto counts = ask("10010100001");
    ASSERT_TRUE(runUntil([&] { return *counts != nullptr; }));

    reachability->setStatus(net::NetworkStatus::NotReachable);
    data->openState = true;
    auto offline = ask("10010100001");
    runUntilIdle();
    EXPECT_EQ(owner->offline, 1);
    // The counts of this chapter are held in memory, yet the callback is not called: being offline
    // is checked before memory is used.
    EXPECT_FALSE(*offline);
    EXPECT_TRUE(owner->lists.empty());
    // The single request is the counts request made while online; the list was still switched off
    // then.
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(TJDanmuDataTest, TwoOverlappingRequestsBothAskAndTheLaterAnswerWins)
{
    server.routeSequence(kNum, {test::FakeAnswer::success({{"tsukkomi_num_info", {{{"paragraph_index", 1}, {"tsukkomi_num", "1"}}}}}),
                                test::FakeAnswer::success({{"tsukkomi_num_info", {{{"paragraph_index", 1}, {"tsukkomi_num", "8"}}}}})});
    TJDanmuData::NumberDictPtr last;
    int answers = 0;
    // The second request is made before the loop can deliver the first answer, so neither finds
    // anything in memory and both go to the server.
    for (int i = 0; i < 2; ++i)
        data->checkReceiveDanmuDataFromServerWithChapterId("10010100001", [&](const TJDanmuData::NumberDictPtr& numbers) {
            last = numbers;
            ++answers;
        });
    ASSERT_TRUE(runUntil([&] { return answers == 2; }));
    EXPECT_EQ(server.requestCount(kNum), 2u);
    // Whichever answer came last is what is remembered.
    EXPECT_EQ(data->numberDict().at("10010100001"), last);
}

TEST_F(TJDanmuDataTest, OwnCommentJoinsFetchedDataAndRaisesTheCounts)
{
    serveCounts(json::array({{{"paragraph_index", 2}, {"tsukkomi_num", "3"}}}));
    serveList(1, json::array({{{"I", "701"}, {"C", "旧"}}}));
    data->openState = true;
    auto counts = ask("10010100001");
    ASSERT_TRUE(runUntil([&] { return *counts && owner->lists.size() == 1; }));
    // Both answers write the stored total, 3 from the counts and 1 from the list. Everything has
    // to settle first, and the value is then read rather than assumed, because either may be
    // written last.
    runUntilIdle();
    const std::string before = storedTotal("10010100001");

    QMTsukkomi own(json{{"tsukkomi_id", "709"}, {"chapter_id", "10010100001"}, {"paragraph_index", 2}, {"tsukkomi_content", "新"},
                        {"reader_info", {{"avatar_thumb_url", "http://a/me"}, {"gender", "1"}}}});
    data->storeNewDanmuDataWithModel(own);
    // Paragraph 5 has no count yet, so this comment must create its entry, whereas the one before
    // raises paragraph 2 from 3 to 4. The index also comes as a string here and as a number there.
    QMTsukkomi other(json{{"tsukkomi_id", "7010"}, {"chapter_id", "10010100001"}, {"paragraph_index", "5"}, {"tsukkomi_content", "又"}});
    data->storeNewDanmuDataWithModel(other);

    // Each new comment goes to the front, so the one stored last comes first.
    EXPECT_EQ(contents(*data->totalDict().at("10010100001")), (std::vector<std::string>{"又", "新", "旧"}));
    // `counts` was received before the two comments were stored, so the remembered map is changed
    // in place and a holder sees the new number without asking again.
    EXPECT_EQ((*counts)->at("2")->tsukkomi_num, "4");
    ASSERT_EQ((*counts)->count("5"), 1u);
    EXPECT_EQ((*counts)->at("5")->tsukkomi_num, "1");
    EXPECT_EQ((*counts)->at("5")->paragraph_index, "5");
    EXPECT_EQ(storedTotal("10010100001"), std::to_string(std::stoll(before) + 2));

    // The remembered list is offered with the new comments at its head.
    auto again = ask("10010100001");
    ASSERT_EQ(owner->lists.size(), 2u);
    EXPECT_EQ(contents(owner->lists[1].second), (std::vector<std::string>{"又", "新", "旧"}));
}

TEST_F(TJDanmuDataTest, OwnCommentInAChapterNeverFetchedDoesNotStandInForItsList)
{
    // Bullet comments were off: nothing of c2 is held.
    QMTsukkomi own(json{{"tsukkomi_id", "709"}, {"chapter_id", "10010100002"}, {"paragraph_index", 1}, {"tsukkomi_content", "新"}});
    data->storeNewDanmuDataWithModel(own);
    EXPECT_TRUE(data->totalDict().empty());
    EXPECT_TRUE(data->numberDict().empty());
    // The stored total still rises from 0 to 1: the row is updated even when neither counts nor
    // list are in memory.
    EXPECT_EQ(storedTotal("10010100002"), "1");

    // Turning them on fetches the chapter's real list, which holds the new comment.
    serveCounts(json::array({{{"paragraph_index", 1}, {"tsukkomi_num", "3"}}}));
    serveList(3, json::array({{{"I", "709"}, {"C", "新"}}, {{"I", "701"}, {"C", "一"}}, {{"I", "702"}, {"C", "二"}}}));
    data->openState = true;
    auto counts = ask("10010100002");
    ASSERT_TRUE(runUntil([&] { return *counts && owner->lists.size() == 1; }));
    // Had the reader's comment been kept as a list of one, `ask` would have offered that from
    // memory and this count would be 0.
    EXPECT_EQ(server.requestCount(kShort), 1u);
    EXPECT_EQ(contents(owner->lists[0].second), (std::vector<std::string>{"新", "一", "二"}));
}

TEST_F(TJDanmuDataTest, OwnCommentForAChapterWithoutARowChangesNoRow)
{
    QMTsukkomi own(json{{"chapter_id", "10099999999"}, {"paragraph_index", 1}});
    data->storeNewDanmuDataWithModel(own);
    EXPECT_EQ(storedTotal("10010100001"), "0");
    // The total is added only to a row that exists; storing a comment does not create one for an
    // unknown chapter.
    EXPECT_EQ(storedTotal("10099999999"), "(no row)");
}

TEST_F(TJDanmuDataTest, AnswerAfterTheOwnerIsGoneIsDropped)
{
    serveCounts(json::array({{{"paragraph_index", 1}, {"tsukkomi_num", "1"}}}));
    auto counts = ask("10010100001");
    // Drops the data object while its request is still under way, so the answer finds no owner.
    data.reset();
    ASSERT_TRUE(server.waitForRequests(1));
    // Runs the answer through the main loop; nothing reaches the callback.
    server.route("probe/none", test::FakeAnswer::failure("200001", "探"));
    // This second request fails on purpose, because a failure shows a toast that can be waited
    // for. That gives the test a sign that the loop has been delivering answers, where the dropped
    // one leaves no trace to wait on.
    client->asynPostWithDict(json::object(), "probe/none", [](const json&) {}, [](const QMRequestFailure&) {});
    waitForToasts(1);
    runUntilIdle();
    EXPECT_FALSE(*counts);
}

} // namespace
