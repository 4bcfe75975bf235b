// Spends whose answer never comes back: the server took the spend, the connection closed
// or the answer came too late. The spend is on the server once, and the reader ends with
// the server's balance and what was bought, told nothing of a failure.
#include "tests/purchase/spend/SpendFixture.h"

#include "account/QMAccountChange.h"
#include "core/dal/QMChapterDAL.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/TJCacheFlag.h"
#include "core/net/QMChangeEnds.h"
#include "core/net/QMChangeJournal.h"
#include "core/net/QMServerPathLists.h"
#include "core/net/QMServerPaths.h"
#include "core/net/QMStateChange.h"

#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"
#include "platform/foundation/ActionScope.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Sandbox.h"
#include "purchase/spend/TJConsumeManager.h"
#include "tests/support/BadAnswers.h"
#include "tests/support/DroppingProxy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <memory>
#include <chrono>
#include <mutex>
#include <tuple>

namespace spendtest {
namespace {

using nlohmann::json;


// The server's side of one reader: its holdings, changed once per spend it takes.
struct Holdings {
    std::mutex mutex;
    std::int64_t qmb = 1000, yp = 5, recommend = 5;
    std::map<std::string, int> spends;
    // The book's support records, newest first: each reward and monthly ticket taken, by
    // the reader "7", stamped with the server's time of day; an older one of another
    // reader's last.
    json supports = json::array({{{"reader_info", {{"reader_id", "9"}}},
                                  {"operate_type", "1"},
                                  {"num", "1"},
                                  {"operate_time", "2000-01-01 00:00:00"}}});

    json prop()
    {
        return {{"prop_info", {{"rest_qmb", std::to_string(qmb)}, {"rest_yp", std::to_string(yp)},
                               {"rest_recommend", std::to_string(recommend)}}},
                {"reader_info", {{"account", "reader1"}, {"reader_name", "读者"}}}};
    }
    // Takes the spend of `request` to `path` and answers with the holdings left.
    json take(const std::string& path, const test::FakeRequest& request)
    {
        std::lock_guard lock(mutex);
        ++spends[path];
        const std::int64_t count = std::stoll(request.hasField("qmb") ? request.field("qmb") : request.field("count"));
        if (path == TJConsumeManager::kAwardPath) qmb -= count;
        if (path == TJConsumeManager::kTicketPath) yp -= count;
        if (path == TJConsumeManager::kAwardPath || path == TJConsumeManager::kTicketPath) {
            const std::time_t at = static_cast<std::time_t>(ns::now());
            std::tm parts{};
            gmtime_r(&at, &parts);
            char time[32];
            std::strftime(time, sizeof time, "%Y-%m-%d %H:%M:%S", &parts);
            supports.insert(supports.begin(), json{{"reader_info", {{"reader_id", "7"}}},
                                                   {"operate_type", path == TJConsumeManager::kTicketPath ? "1" : "2"},
                                                   {"num", std::to_string(count)},
                                                   {"operate_time", time}});
        }
        if (path == TJConsumeManager::kRecommendPath) recommend -= count;
        return prop();
    }
    json now()
    {
        std::lock_guard lock(mutex);
        return prop();
    }
    json records()
    {
        std::lock_guard lock(mutex);
        return {{"consume_list", supports}};
    }
};

class SpendAnswerLostTest : public SpendTest {
protected:
    SpendAnswerLostTest()
    {
        // Short time-outs, so that a held answer is given up within a second.
        EXPECT_TRUE(ns::writeFileAtomically(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName,
                                            test::kShortTimeOutSettings));
        pointAt(server.baseURL());
        auto reader = QMUserBase::shareInstance();
        reader->rest_qmb = "1000";
        reader->rest_yp = "5";
        reader->rest_recommend = "5";
        reader->reader_id = "7";
        server.route(QMStateChange::kMyInfoPath,
                     [this](const test::FakeRequest&) { return test::FakeAnswer::success(holdings.now()); });
        server.route(QMServerPaths::kBookOperateList,
                     [this](const test::FakeRequest&) { return test::FakeAnswer::success(holdings.records()); });
    }
    static void pointAt(const std::string& url) { EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(url))); }
    // The spends noted pending go: each case sends its spend anew.
    static void forgetPending()
    {
        test::eraseChangeJournal();
        
    }

    // A row of its own: nothing sent, told or pending, and reader1 holds the app with his
    // tickets.
    void startRowAsReader1()
    {
        server.clearRequests();
        app->toasts.clear();
        forgetPending();
        passTime(QMChangeJournal::kLateArrivalSeconds + 5);
        holdings.spends.clear();
        auto reader = QMUserBase::shareInstance();
        reader->account = "reader1";
        reader->login_token = "token1";
        reader->reader_id = "7";
        reader->rest_yp = "5";
    }

    // Each cast of `path` is made and its answer lost (it sets `readLost`); the support
    // records read answers until then, and is lost too while `readLost` holds.
    void loseEachCastAndTheReadsAfterIt(const char* path, std::atomic<bool>& readLost)
    {
        server.route(path, [this, path = std::string(path), &readLost](const test::FakeRequest& request) {
            readLost = true;
            return test::timeOutAnswer().make(holdings.take(path, request));
        });
        server.route(QMServerPaths::kBookOperateList, [this, &readLost](const test::FakeRequest&) {
            return readLost ? test::timeOutAnswer().make(holdings.records())
                            : test::FakeAnswer::success(holdings.records());
        });
    }

    // Casts a reward of 100 or one monthly ticket (`path`), counting its ends.
    // `quiet`: counts the quiet ends of a spend whose reader left the app apart.
    void castOne(std::string_view path, int& done, int& failed, int* quiet = nullptr)
    {
        const auto failure = [&failed, quiet](const QMRequestFailure& f) { ++((f.outcome() == QMChangeOutcome::MakerLeft) && quiet ? *quiet : failed); };
        if (path == TJConsumeManager::kAwardPath)
            TJConsumeManager::tjConsumeAwardBook(book(), 100, [&done](std::int64_t) { ++done; }, failure);
        else
            TJConsumeManager::tjConsumeTicketBook(book(), 1, [&done] { ++done; }, failure);
    }

    bool toldOfAFailure() const
    {
        for (const auto& text : app->toastMessages())
            if (text == QMWebInstance::kNetworkFailureText || text == QMStateChange::kUnknownOutcomeText) return true;
        return false;
    }

    Holdings holdings;
};

// A reward, a monthly ticket and a recommendation ticket, each with its answer dropped
// after the server took it: one spend on the server. The reward and the ticket are found
// by their own support records: the caller hears them made, and the reader keeps the
// server's holdings. No read finds a recommendation ticket (its count moves with every
// grant): it is not known, never told failed, and the holdings shown are the server's,
// as the reader's record read for it holds them.
TEST_F(SpendAnswerLostTest, ADroppedAnswerLeavesExactlyOneSpend)
{
    test::DroppingProxy proxy(server.port());
    pointAt(proxy.baseURL());
    struct Case {
        const char* path;
        std::function<void(std::function<void()> done, TJConsumeManager::Failure failed)> spend;
        std::string qmb, yp, recommend;
        bool found = true;
    };
    const std::vector<Case> cases = {
        {TJConsumeManager::kAwardPath,
         [](auto done, auto failed) {
             TJConsumeManager::tjConsumeAwardBook(book(), 100, [done](std::int64_t) { done(); }, failed);
         },
         "900", "5", "5"},
        {TJConsumeManager::kTicketPath,
         [](auto done, auto failed) { TJConsumeManager::tjConsumeTicketBook(book(), 1, done, failed); }, "900", "4", "5"},
        {TJConsumeManager::kRecommendPath,
         [](auto done, auto failed) { TJConsumeManager::tjConsumeRecommendBook(book(), 2, done, failed); }, "900", "4",
         "3", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string path = c.path;
        server.route(path, [this, path](const test::FakeRequest& request) {
            return test::FakeAnswer::success(holdings.take(path, request));
        });
        // A connection the client keeps, so that the spend goes out after a reused one.
        server.route("book/get_info_by_id", test::FakeAnswer::success());
        QMWebInstance::shareInstance()->asynPostWithDict({}, "book/get_info_by_id", {}, {});
        ASSERT_TRUE(settleRequests());
        proxy.dropAnswers(path);
        int done = 0, failed = 0;
        c.spend([&] { ++done; }, [&](const QMRequestFailure&) { ++failed; });
        ASSERT_TRUE(runUntil([&] { return done + failed > 0; }));
        ASSERT_TRUE(settleRequests());
        EXPECT_EQ(holdings.spends[path], 1);
        EXPECT_EQ(proxy.requestCount(path), 1u);
        const auto stored = QMUserBaseDAL::getUserInfomationFromDB();
        ASSERT_TRUE(stored);
        EXPECT_EQ(QMSafeString(stored->rest_qmb), c.qmb);
        EXPECT_EQ(QMSafeString(stored->rest_yp), c.yp);
        EXPECT_EQ(QMSafeString(stored->rest_recommend), c.recommend);
        if (c.found) {
            EXPECT_EQ(done, 1);
            EXPECT_EQ(failed, 0);
            EXPECT_FALSE(toldOfAFailure()) << ::testing::PrintToString(app->toastMessages());
        } else {
            // The caller hears it through `failuer`, as a failure whose outcome is not
            // known; the reader is told it is not known.
            EXPECT_EQ(done, 0);
            EXPECT_EQ(failed, 1);
            EXPECT_EQ(app->toastMessages(), std::vector<std::string>{std::string(QMStateChange::kUnknownOutcomeText)});
        }
    }
}

// The book's support records decide: a ticket lost on its way back is made when its own
// record is listed, whatever the reader's holdings show; not made when the page holds every
// record since its send and none of the reader's after it, final once the server has
// answered (a cut answer), not known while the request may still arrive (a time-out).
// Neither is sent again.
TEST_F(SpendAnswerLostTest, AVoteIsFoundByItsOwnRecordAndOneAWholePageDoesNotListIsNotMade)
{
    const auto late = test::timeOutAnswer().make(holdings.now());
    const auto cut = test::FakeAnswer::raw("{\"code\":\"10").withStatus(200);
    const auto listing = [](json records) { return test::FakeAnswer::success({{"consume_list", std::move(records)}}); };
    const json itsRecord = {{"reader_info", {{"reader_id", "7"}}},
                            {"operate_type", "1"},
                            {"num", "1"},
                            {"operate_time", "2099-01-01 00:00:00"}};
    json anotherReaders = itsRecord;
    anotherReaders["reader_info"]["reader_id"] = "8";
    struct Case {
        const char* name;
        test::FakeAnswer change;
        test::FakeAnswer records;
        test::FakeAnswer state;
        int done, failed, unknown;
    };
    const std::vector<Case> cases = {
        {"answered cut, not listed", cut, listing(json::array()), test::FakeAnswer::success(holdings.now()), 0, 1, 0},
        {"time-out, not listed", late, listing(json::array()), test::FakeAnswer::success(holdings.now()), 0, 0, 1},
        {"time-out, another reader's listed, the holding moved", late, listing(json::array({anotherReaders})),
         test::FakeAnswer::success({{"prop_info", {{"rest_yp", "4"}}}}), 0, 0, 1},
        {"answered cut, listed, the holding as before", cut, listing(json::array({itsRecord})),
         test::FakeAnswer::success(holdings.now()), 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        app->toasts.clear();
        forgetPending();
        // The page lists the case's records once the ticket has reached the server.
        auto reached = std::make_shared<std::atomic<bool>>(false);
        server.route(TJConsumeManager::kTicketPath, [reached, change = c.change](const test::FakeRequest&) {
            reached->store(true);
            return change;
        });
        server.route(QMServerPaths::kBookOperateList, [reached, records = c.records](const test::FakeRequest&) {
            return reached->load() ? records : test::FakeAnswer::success({{"consume_list", json::array()}});
        });
        server.route(QMStateChange::kMyInfoPath, c.state);
        int done = 0, failed = 0, unknown = 0;
        TJConsumeManager::tjConsumeTicketBook(book(), 1, [&] { ++done; }, [&](const QMRequestFailure& f) { QMFailureToTell(f.outcome()) ? ++failed : ++unknown; });
        ASSERT_TRUE(runUntil([&] { return done + failed + unknown > 0; }));
        ASSERT_TRUE(settleRequests());
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(failed, c.failed);
        EXPECT_EQ(unknown, c.unknown);
        EXPECT_EQ(server.requestCount(TJConsumeManager::kTicketPath), 1u);
        EXPECT_EQ(app->toastMessages(), c.unknown  ? std::vector<std::string>{std::string(QMStateChange::kUnknownOutcomeText)}
                                        : c.failed ? std::vector<std::string>{std::string(QMWebInstance::kNetworkFailureText)}
                                                   : std::vector<std::string>{});
    }
}

// The support records read before a monthly ticket or a reward is part of the spend: a
// refusal of it (the token expired, or any other refusal the server words) is told as
// the spend's own, as a recommendation ticket, with no read before it, tells its own
// refusal; and the spend is not sent. An expiry sets off the device's silent login.
TEST_F(SpendAnswerLostTest, ARefusalOfTheReadBeforeASpendIsToldAsTheSpendsAndNothingIsSent)
{
    server.route(std::string(QMWebInstance::kAutoLoginPath),
                 test::FakeAnswer::success({{"reader_info", {{"account", "reader1"}, {"reader_id", "7"}}},
                                            {"login_token", "token2"}}));
    struct Case {
        const char* name;
        const char* path;
        // The request the server refuses: the spend itself, or the read before it.
        const char* refused;
        const char* code;
        const char* tip;
    };
    const std::vector<Case> cases = {
        {"recommendation ticket, expired", TJConsumeManager::kRecommendPath, TJConsumeManager::kRecommendPath,
         "200100", "登录已过期"},
        {"monthly ticket, its read expired", TJConsumeManager::kTicketPath, QMServerPaths::kBookOperateList, "200100",
         "登录已过期"},
        {"reward, its read expired", TJConsumeManager::kAwardPath, QMServerPaths::kBookOperateList, "200100",
         "登录已过期"},
        {"monthly ticket, its read refused", TJConsumeManager::kTicketPath, QMServerPaths::kBookOperateList, "400001",
         "书籍不存在"},
        {"reward, its read refused", TJConsumeManager::kAwardPath, QMServerPaths::kBookOperateList, "400001",
         "书籍不存在"},
        // A code the client passes on without a word ends the spend as quietly.
        {"monthly ticket, its read passed on", TJConsumeManager::kTicketPath, QMServerPaths::kBookOperateList,
         "330003", "不显示"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        app->toasts.clear();
        forgetPending();
        // Past the pace of silent logins, so that each case's expiry sets one off.
        passTime(3600);
        QMUserBase::shareInstance()->login_token = "token1";
        server.route(QMServerPaths::kBookOperateList, [this](const test::FakeRequest&) {
            return test::FakeAnswer::success(holdings.records());
        });
        // The server refuses the spend as it refused the read.
        for (const char* path : {TJConsumeManager::kRecommendPath, TJConsumeManager::kTicketPath,
                                 TJConsumeManager::kAwardPath})
            server.route(path, test::FakeAnswer::failure(c.code, c.tip));
        server.route(c.refused, test::FakeAnswer::failure(c.code, c.tip));
        int done = 0, failed = 0, unknown = 0;
        const auto failuer = [&](const QMRequestFailure& f) { QMFailureToTell(f.outcome()) ? ++failed : ++unknown; };
        if (std::string_view(c.path) == TJConsumeManager::kAwardPath)
            TJConsumeManager::tjConsumeAwardBook(book(), 100, [&](std::int64_t) { ++done; }, failuer);
        else if (std::string_view(c.path) == TJConsumeManager::kTicketPath)
            TJConsumeManager::tjConsumeTicketBook(book(), 1, [&] { ++done; }, failuer);
        else
            TJConsumeManager::tjConsumeRecommendBook(book(), 1, [&] { ++done; }, failuer);
        ASSERT_TRUE(runUntil([&] { return done + failed + unknown > 0; }));
        ASSERT_TRUE(settleRequests());
        EXPECT_EQ(std::tuple(done, failed, unknown), std::tuple(0, 1, 0));
        EXPECT_EQ(app->toastMessages(), std::string_view(c.code) == "330003" ? std::vector<std::string>{}
                                                                               : std::vector<std::string>{c.tip});
        if (std::string_view(c.path) != c.refused) {
            EXPECT_EQ(server.requestCount(c.path), 0u);
        }
        if (std::string_view(c.code) == "200100") {
            EXPECT_EQ(server.requestCount(QMWebInstance::kAutoLoginPath), 1u);
        }
        EXPECT_TRUE(QMChangeJournal::all().empty());
    }
}

// The tap that casts a monthly ticket or a reward holds for the whole spend: the read
// before it, the spend's request, and what their answers start. A second tap while the
// read is under way is the same tap.
TEST_F(SpendAnswerLostTest, TheTapIsHeldFromTheReadBeforeASpendToItsEnd)
{
    server.route(QMServerPaths::kBookOperateList, [this](const test::FakeRequest&) {
        return test::FakeAnswer::success(holdings.records()).withDelay(std::chrono::milliseconds(300));
    });
    for (const char* path : {TJConsumeManager::kTicketPath, TJConsumeManager::kAwardPath}) {
        SCOPED_TRACE(path);
        server.clearRequests();
        forgetPending();
        server.route(path, [this, path = std::string(path)](const test::FakeRequest& request) {
            return test::FakeAnswer::success(holdings.take(path, request)).withDelay(std::chrono::milliseconds(300));
        });
        std::weak_ptr<void> hold;
        int done = 0, failed = 0;
        {
            ns::ActionScope tap([&]() -> ns::ActionScope::Hold {
                auto made = std::make_shared<int>(0);
                hold = made;
                return made;
            });
            if (std::string_view(path) == TJConsumeManager::kAwardPath)
                TJConsumeManager::tjConsumeAwardBook(book(), 100, [&](std::int64_t) { ++done; },
                                                     [&](const QMRequestFailure&) { ++failed; });
            else
                TJConsumeManager::tjConsumeTicketBook(book(), 1, [&] { ++done; },
                                                      [&](const QMRequestFailure&) { ++failed; });
        }
        EXPECT_FALSE(hold.expired()) << "the read before the spend holds the tap";
        ASSERT_TRUE(passTimeUntil([&] { return server.requestCount(path) == 1; }, 1));
        EXPECT_FALSE(hold.expired()) << "the spend's request holds the tap";
        ASSERT_TRUE(passTimeUntil([&] { return done + failed > 0; }, 1));
        runUntilIdle();
        EXPECT_EQ(done, 1);
        EXPECT_TRUE(hold.expired()) << "the hold outlived the spend";
    }
}

// Two casts of one device of the same kind and amount on one book, overlapping or one
// after the other, each with an outcome of its own: a record of the reader's listed
// after a lost cast's send is that cast's only when no other cast of his that may have
// made a record after its page (one under way, or not known, or made after that page was
// read) can account for it. Otherwise the lost one stays not known, never told made while
// the server made one. Casts that were each made are each found; an identical cast made
// before the lost one, listed on its page, accounts for nothing after it, and a page that
// lists it and nothing of the reader's after says the lost one was not made.
TEST_F(SpendAnswerLostTest, ACastOfThisDeviceIsNeverTakenForAnotherIdenticalOne)
{
    struct Outcome {
        int done = 0, failed = 0, unknown = 0;
        bool ended() const { return done + failed + unknown > 0; }
        std::tuple<int, int, int> told() const { return {done, failed, unknown}; }
    };
    constexpr Outcome kDone{1, 0, 0}, kNotKnown{0, 0, 1};
    // What the server does with each request of the cast's path, in turn.
    enum class Server {
        Take,         // makes the cast and answers
        TakeSilently, // makes the cast, its answer held past the time-out
        TakeCut,      // makes the cast, its answer cut short
        Lose,         // never makes it: the request was lost on its way
        HoldThenTake, // holds the request past its window, until the next one comes
        LoseReleasing // lost, and lets the held one through before its own answer
    };
    struct Case {
        const char* name;
        std::vector<Server> server;
        Outcome first, second;
        // The records page read before the second cast is the one read before the first.
        bool stalePageBeforeSecond = false;
        // The second is cast once the first's request has reached the server, or once the
        // first has ended and a late request would have arrived.
        bool overlap = true;
        // Besides the read-backs' own text.
        std::vector<std::string> toasts;
    };
    const std::string unknown(QMStateChange::kUnknownOutcomeText);
    const std::vector<Case> cases = {
        {"the first lost, the second made", {Server::Lose, Server::Take}, kNotKnown, kDone, false, true, {unknown}},
        {"the first made, the second lost", {Server::Take, Server::Lose}, kDone, kNotKnown, false, false,
         {unknown, std::string(QMWebInstance::kNetworkFailureText)}},
        {"both made, both answers lost", {Server::TakeSilently, Server::TakeCut}, kDone, kDone, false, true, {}},
        {"the first made long before, the second's answer lost", {Server::Take, Server::TakeCut}, kDone, kDone, false,
         false, {}},
    };
    for (const char* path : {TJConsumeManager::kTicketPath, TJConsumeManager::kAwardPath})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(path) + ": " + c.name);
            server.clearRequests();
            app->toasts.clear();
            forgetPending();
            passTime(QMChangeJournal::kLateArrivalSeconds + 5);
            const json pageBefore = holdings.records();
            auto calls = std::make_shared<std::atomic<int>>(0);
            auto records = std::make_shared<std::atomic<int>>(0);
            auto released = std::make_shared<std::atomic<bool>>(false);
            auto heldTaken = std::make_shared<std::atomic<bool>>(false);
            // The server's answering threads wait for each other's step, woken by it.
            const auto waitFor = [](const std::shared_ptr<std::atomic<bool>>& flag) { flag->wait(false); };
            const auto raise = [](const std::shared_ptr<std::atomic<bool>>& flag) {
                flag->store(true);
                flag->notify_all();
            };
            server.route(QMServerPaths::kBookOperateList, [this, records, pageBefore,
                                                           stale = c.stalePageBeforeSecond](const test::FakeRequest&) {
                // The first read is the first cast's, the second the second cast's when
                // nothing was read back between.
                const int call = ++*records;
                return test::FakeAnswer::success(stale && call == 2 ? pageBefore : holdings.records());
            });
            server.route(path, [this, path = std::string(path), calls, released, heldTaken, waitFor, raise,
                                steps = c.server](const test::FakeRequest& request) {
                const int call = (*calls)++;
                const Server step = call < int(steps.size()) ? steps[call] : Server::Lose;
                const auto silent = [](json data) { return test::timeOutAnswer().make(std::move(data)); };
                switch (step) {
                case Server::Take:
                    return test::FakeAnswer::success(holdings.take(path, request));
                case Server::TakeSilently:
                    return silent(holdings.take(path, request));
                case Server::TakeCut:
                    holdings.take(path, request);
                    return test::FakeAnswer::raw("{\"code\":\"10").withStatus(200);
                case Server::Lose:
                    return silent(holdings.now());
                case Server::HoldThenTake:
                    waitFor(released);
                    {
                        auto answer = test::FakeAnswer::success(holdings.take(path, request));
                        raise(heldTaken);
                        return answer;
                    }
                case Server::LoseReleasing:
                    raise(released);
                    waitFor(heldTaken);
                    return silent(holdings.now());
                }
                return silent(holdings.now());
            });
            Outcome first, second;
            const auto cast = [path](Outcome& outcome) {
                const auto failuer = [&outcome](const QMRequestFailure& f) {
                    QMFailureToTell(f.outcome()) ? ++outcome.failed : ++outcome.unknown;
                };
                if (std::string_view(path) == TJConsumeManager::kAwardPath)
                    TJConsumeManager::tjConsumeAwardBook(book(), 100, [&outcome](std::int64_t) { ++outcome.done; },
                                                         failuer);
                else
                    TJConsumeManager::tjConsumeTicketBook(book(), 1, [&outcome] { ++outcome.done; }, failuer);
            };
            cast(first);
            if (c.overlap) {
                ASSERT_TRUE(runUntil([&] { return server.requestCount(path) == 1; }));
            } else {
                ASSERT_TRUE(runUntil([&] { return first.ended(); }));
                ASSERT_TRUE(settleRequests());
                passTime(QMChangeJournal::kLateArrivalSeconds + 5);
                ASSERT_TRUE(settleRequests());
            }
            cast(second);
            ASSERT_TRUE(runUntil([&] { return first.ended() && second.ended(); }));
            ASSERT_TRUE(settleRequests());
            // Nothing read later tells either otherwise.
            passTime(QMChangeJournal::kLateArrivalSeconds + 5);
            ASSERT_TRUE(settleRequests());
            raise(released);
            raise(heldTaken);
            EXPECT_EQ(server.requestCount(path), 2u);
            EXPECT_EQ(first.told(), c.first.told()) << "the first: done, failed, not known";
            EXPECT_EQ(second.told(), c.second.told()) << "the second: done, failed, not known";
            EXPECT_EQ(app->toastMessages(), c.toasts);
        }
}

// The reader's record read after a lost answer, broken every way an answer can be: the
// spend is still sent once and ends once, and only a record whose holdings read as the
// server's tells it made; no other holdings are stored.
TEST_F(SpendAnswerLostTest, ABrokenStateIsNoSpendMade)
{
    test::DroppingProxy proxy(server.port());
    pointAt(proxy.baseURL());
    json after = holdings.now();
    after["prop_info"]["rest_qmb"] = "900";
    server.route(TJConsumeManager::kAwardPath, test::FakeAnswer::success(after));
    for (const auto& kind : test::badAnswers()) {
        SCOPED_TRACE(kind.name);
        QMUserBase::shareInstance()->rest_qmb = "1000";
        forgetPending();
        server.route(QMStateChange::kMyInfoPath, kind.make(after));
        const std::size_t sent = proxy.requestCount(TJConsumeManager::kAwardPath);
        proxy.dropAnswers(TJConsumeManager::kAwardPath);
        int done = 0, failed = 0, unknown = 0;
        TJConsumeManager::tjConsumeAwardBook(book(), 100, [&](std::int64_t) { ++done; }, [&](const QMRequestFailure& f) { QMFailureToTell(f.outcome()) ? ++failed : ++unknown; });
        ASSERT_TRUE(runUntil([&] { return done + failed + unknown > 0; }));
        ASSERT_TRUE(settleRequests());
        EXPECT_EQ(done + failed + unknown, 1);
        EXPECT_EQ(failed, 0); // a broken record never says the spend was not made
        EXPECT_EQ(proxy.requestCount(TJConsumeManager::kAwardPath), sent + 1);
        EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->rest_qmb), done ? "900" : "1000");
    }
}

// A chapter bought on the server whose answer comes after the time-out: the chapter's
// access and the reader's record tell it, so the caller hears the purchase made, with
// the server's balance.
TEST_F(SpendAnswerLostTest, AChapterPurchaseAnsweredTooLateEndsBoughtAtTheServersBalance)
{
    std::atomic<bool> bought{false};
    server.route(TJConsumeManager::kChapterBuyPath, [&](const test::FakeRequest&) {
        bought = true;
        {
            std::lock_guard lock(holdings.mutex);
            holdings.qmb = 17;
        }
        return test::timeOutAnswer().make(holdings.now());
    });
    server.route(TJConsumeManager::kChapterInfoPath, [&](const test::FakeRequest& request) {
        return test::FakeAnswer::success({{"chapter_info", {{"chapter_id", request.field("chapter_id")},
                                                            {"book_id", kBookId},
                                                            {"auth_access", bought ? "1" : "0"}}}});
    });
    std::optional<json> data;
    int failed = 0;
    TJConsumeManager::tjConsumeBuyChapter(kBookId, "8803", [&](const json& d) { data = d; }, [&](const QMRequestFailure&) { ++failed; });
    ASSERT_TRUE(runUntil([&] { return data || failed; }));
    ASSERT_TRUE(settleRequests());
    ASSERT_TRUE(data);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(server.requestCount(TJConsumeManager::kChapterBuyPath), 1u);
    EXPECT_EQ(server.lastRequestTo(TJConsumeManager::kChapterInfoPath)->field("chapter_id"), "8803");
    EXPECT_EQ(server.lastRequestTo(TJConsumeManager::kChapterInfoPath)->field("account"), "reader1");
    EXPECT_EQ((*data)["chapter_info"]["auth_access"], "1");
    EXPECT_EQ((*data)["prop_info"]["rest_qmb"], "17");
    EXPECT_FALSE(toldOfAFailure()) << ::testing::PrintToString(app->toastMessages());

    // Not bought when read back: the request given up on may still arrive, so the
    // outcome is not known yet.
    bought = false;
    server.route(TJConsumeManager::kChapterBuyPath, test::timeOutAnswer().make(json::object()));
    data.reset();
    int unknown = 0;
    TJConsumeManager::tjConsumeBuyChapter(kBookId, "8804", [&](const json& d) { data = d; }, [&](const QMRequestFailure& f) { QMFailureToTell(f.outcome()) ? ++failed : ++unknown; });
    ASSERT_TRUE(runUntil([&] { return data || failed || unknown; }));
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(unknown, 1);
}

// A chapter purchase given up on with its read-back lost too: the reader is told only
// that the outcome is not known. Asked again meanwhile, it is sent again: the server sells
// a chapter once, and its answer tells (a note never blocks a purchase). Once a late
// purchase would have arrived the state is read again by itself, and the chapter the
// server sold is stored readable, with the server's balance.
TEST_F(SpendAnswerLostTest, APurchaseWhoseOutcomeIsNotKnownIsReadLateAndSentAgainOnAsk)
{
    std::atomic<bool> bought{false}, readLost{true};
    server.route(TJConsumeManager::kChapterBuyPath, [&](const test::FakeRequest&) {
        bought = true;
        std::lock_guard lock(holdings.mutex);
        holdings.qmb = 17;
        return test::timeOutAnswer().make(holdings.prop());
    });
    server.route(TJConsumeManager::kChapterInfoPath, [&](const test::FakeRequest& request) {
        const json info = {{"chapter_info", {{"chapter_id", request.field("chapter_id")}, {"book_id", kBookId},
                                             {"auth_access", bought ? "1" : "0"}}}};
        return readLost ? test::timeOutAnswer().make(info) : test::FakeAnswer::success(info);
    });
    for (const char* chapterId : {"8805", "8806"}) {
        auto chapter = QMEveryChapter::modelWithJSON({{"chapter_id", chapterId}, {"book_id", kBookId},
                                                      {"division_id", "8801"}, {"chapter_index", 5}, {"is_paid", "1"},
                                                      {"auth_access", "0"}, {"is_valid", "1"}});
        QMChapterDAL::updateCoreModel(*chapter);
    }
    const auto buy = [&](const char* chapterId) {
        int done = 0, failed = 0, unknown = 0;
        TJConsumeManager::tjConsumeBuyChapter(kBookId, chapterId, [&](const json&) { ++done; },
                                              [&](const QMRequestFailure& f) { QMFailureToTell(f.outcome()) ? ++failed : ++unknown; });
        EXPECT_TRUE(runUntil([&] { return done + failed + unknown > 0; }));
        EXPECT_TRUE(settleRequests());
        return std::tuple{done, failed, unknown};
    };
    const auto paid = [](const char* chapterId) {
        return QMSafeString(QMChapterDAL::getChapterWithBookId(kBookId, chapterId)->auth_access) == "1";
    };
    EXPECT_EQ(buy("8805"), std::tuple(0, 0, 1));
    EXPECT_EQ(app->toastMessages(), std::vector<std::string>{std::string(QMStateChange::kUnknownOutcomeText)});
    // Asked again: sent again, still not known.
    passTime(5);
    EXPECT_EQ(buy("8805"), std::tuple(0, 0, 1));
    EXPECT_EQ(server.requestCount(TJConsumeManager::kChapterBuyPath), 2u);
    EXPECT_EQ(server.requestCount(TJConsumeManager::kChapterInfoPath), 2u);
    // Read again by itself, once for the latest send: the chapter the server sold is
    // stored readable.
    readLost = false;
    ASSERT_TRUE(passTimeUntil([&] { return paid("8805"); }, QMChangeJournal::kLateArrivalSeconds + 5));
    settleRequests();
    passTime(QMChangeJournal::kLateArrivalSeconds);
    settleRequests();
    EXPECT_EQ(server.requestCount(TJConsumeManager::kChapterBuyPath), 2u);
    EXPECT_EQ(server.requestCount(TJConsumeManager::kChapterInfoPath), 3u);
    EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->rest_qmb), "17");

    // Another chapter, every read lost until the reader asks again after the wait: sent
    // again, its answer tells.
    bought = false;
    readLost = true;
    server.clearRequests();
    EXPECT_EQ(buy("8806"), std::tuple(0, 0, 1));
    passTime(QMChangeJournal::kLateArrivalSeconds + 5);
    settleRequests();
    EXPECT_FALSE(paid("8806"));
    readLost = false;
    server.route(TJConsumeManager::kChapterBuyPath, test::FakeAnswer::success(
        json{{"chapter_info", {{"chapter_id", "8806"}, {"book_id", kBookId}, {"auth_access", "1"}}}}));
    EXPECT_EQ(buy("8806"), std::tuple(1, 0, 0));
    EXPECT_EQ(server.requestCount(TJConsumeManager::kChapterBuyPath), 2u);
    for (const auto& text : app->toastMessages()) EXPECT_EQ(text, QMStateChange::kUnknownOutcomeText);
}

// A whole-book purchase given up on with its read-back (the price left) lost too: "not
// known yet" stays the last word, never a network failure.
TEST_F(SpendAnswerLostTest, AWholeBookPurchaseWithItsReadBackLostIsNotKnownToTheEnd)
{
    server.route(TJConsumeManager::kBuyPath, test::timeOutAnswer().make(json::object()));
    server.route(TJConsumeManager::kPricePath,
                 test::timeOutAnswer().make({{"buy_info", {{"chapter_num", 0}, {"price", 0}}}}));
    int done = 0, failed = 0, unknown = 0;
    TJConsumeManager::tjConsumeConfirmSubscribeAllOfBook(book(), [&](auto, std::int64_t) { ++done; },
                                                         [&](const QMRequestFailure& f) { QMFailureToTell(f.outcome()) ? ++failed : ++unknown; });
    ASSERT_TRUE(runUntil([&] { return done + failed + unknown > 0; }));
    ASSERT_TRUE(settleRequests());
    advance(1);
    EXPECT_EQ(unknown, 1);
    EXPECT_EQ(done + failed, 0);
    EXPECT_EQ(server.requestCount(TJConsumeManager::kBuyPath), 1u);
    EXPECT_EQ(app->toastMessages(), std::vector<std::string>{std::string(QMStateChange::kUnknownOutcomeText)});
}

// A whole-book purchase whose answer was lost: the price left says nothing is, so the
// purchase was made; every paid chapter of the book becomes readable without a second
// charge. A later price check that says nothing is left marks them too.
// Lost late, cut short, refused for its status or answered by a success that is not
// its own, through either way of buying the whole book: the price read after it says nothing is left to buy, and the chapters are
// marked paid.
TEST_F(SpendAnswerLostTest, AWholeBookPurchaseWhoseAnswerWasLostEndsWithTheChaptersBought)
{
    std::vector<test::BadAnswer> losses = {test::timeOutAnswer()};
    for (const auto& kind : test::badAnswers())
        if (std::string_view(kind.name) == "truncatedBody" || std::string_view(kind.name) == "status500" ||
            std::string_view(kind.name) == "noData")
            losses.push_back(kind);
    // A success that is not the purchase's own tells nothing either.
    losses.insert(losses.end(), test::notOwnAnswers().begin(), test::notOwnAnswers().end());
    for (const bool listed : {false, true})
        for (const auto& loss : losses) {
            SCOPED_TRACE(std::string(loss.name) + (listed ? ", listed chapters" : ", whole book"));
            server.clearRequests();
            app->toasts.clear();
            for (int index = 1; index <= 3; ++index) {
                auto chapter = QMEveryChapter::modelWithJSON({{"chapter_id", "8800" + std::to_string(index)},
                                                              {"book_id", kBookId}, {"division_id", "8801"},
                                                              {"chapter_index", index}, {"is_paid", "1"},
                                                              {"auth_access", "0"}, {"is_valid", "1"}});
                chapter->read_index = index;
                QMChapterDAL::updateCoreModel(*chapter);
            }
            server.route(TJConsumeManager::kBuyPath, loss.make(json::object()));
            server.route(TJConsumeManager::kPricePath,
                         test::FakeAnswer::success({{"buy_info", {{"chapter_num", 0}, {"price", 0}}}}));
            std::shared_ptr<QMBook> bought;
            int failed = 0;
            if (listed)
                TJConsumeManager::tjConsumeConfirmSubscribeListedChaptersOfBook(
                    book(), [&](auto b, std::int64_t, std::vector<std::string>) { bought = b; }, [&](const QMRequestFailure&) { ++failed; });
            else
                TJConsumeManager::tjConsumeConfirmSubscribeAllOfBook(book(), [&](auto b, std::int64_t) { bought = b; },
                                                                     [&](const QMRequestFailure&) { ++failed; });
            ASSERT_TRUE(runUntil([&] { return bought || failed; }));
            ASSERT_TRUE(settleRequests());
            EXPECT_TRUE(bought);
            EXPECT_EQ(server.requestCount(TJConsumeManager::kBuyPath), 1u);
            for (int index = 1; index <= 3; ++index)
                EXPECT_EQ(
                    QMSafeString(QMChapterDAL::getChapterWithBookId(kBookId, "8800" + std::to_string(index))->auth_access),
                    "1")
                    << index;
            EXPECT_FALSE(toldOfAFailure()) << ::testing::PrintToString(app->toastMessages());
        }
}

// Opens `gate` at the end of its scope, so that an answer a test holds never outlives it.
struct OpenAtEnd {
    std::shared_ptr<std::atomic<bool>> gate;
    ~OpenAtEnd()
    {
        gate->store(true);
        gate->notify_all();
    }
};

// Who holds the app once the answer a spend waits for lands.
struct Holder {
    const char* name;
    std::string account, token;
};
const Holder kSameReader{"the reader who tapped", "reader1", "token1"};
const Holder kOtherReaders[] = {{"another reader", "reader2", "token2"}, {"nobody (logged out)", "", ""}};

// A monthly ticket or a reward is the tapping reader's: the support records read before
// its send held while the account changes (or the reader is logged out), the spend is
// never sent with the login that holds the app then, and nobody is told anything of it;
// the reader who stays sends it with his own login, as ever.
TEST_F(SpendAnswerLostTest, ASpendGoesWithTheLoginOfTheReaderWhoTappedItOrNotAtAll)
{
    // The time-outs of a phone: the read is held well inside them.
    ASSERT_TRUE(ns::writeFileAtomically(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName, ""));
    pointAt(server.baseURL());
    std::vector<Holder> holders = {kSameReader};
    holders.insert(holders.end(), std::begin(kOtherReaders), std::end(kOtherReaders));
    for (const char* path : {TJConsumeManager::kTicketPath, TJConsumeManager::kAwardPath})
        for (const auto& holder : holders) {
            SCOPED_TRACE(std::string(path) + ", held by " + holder.name);
            startRowAsReader1();
            const auto reader = QMUserBase::shareInstance();
            const OpenAtEnd held{std::make_shared<std::atomic<bool>>(false)};
            server.route(QMServerPaths::kBookOperateList, [this, gate = held.gate](const test::FakeRequest&) {
                gate->wait(false);
                return test::FakeAnswer::success(holdings.records());
            });
            server.route(path, [this, path = std::string(path)](const test::FakeRequest& request) {
                return test::FakeAnswer::success(holdings.take(path, request));
            });
            int done = 0, failed = 0, quiet = 0;
            castOne(path, done, failed, &quiet);
            ASSERT_TRUE(runUntil([&] { return server.requestCount(QMServerPaths::kBookOperateList) == 1; }));
            reader->account = holder.account;
            reader->login_token = holder.token;
            reader->reader_id = holder.account.empty() ? "" : holder.account == "reader1" ? "7" : "8";
            held.gate->store(true);
            held.gate->notify_all();
            if (holder.account == "reader1") {
                ASSERT_TRUE(passTimeUntil([&] { return done + failed > 0; }, 5));
                ASSERT_TRUE(settleRequests());
                const auto sent = server.requestsTo(path);
                ASSERT_EQ(sent.size(), 1u);
                EXPECT_EQ(std::pair(sent[0].field("account"), sent[0].field("login_token")),
                          std::pair(std::string("reader1"), std::string("token1")));
                EXPECT_EQ(std::pair(done, failed), std::pair(1, 0));
                continue;
            }
            reader->rest_yp = "9";
            passTime(5);
            ASSERT_TRUE(settleRequests());
            EXPECT_EQ(server.requestCount(path), 0u) << "sent with the login of "
                                                     << server.requestsTo(path)[0].field("account");
            EXPECT_EQ(holdings.spends[path], 0);
            // Its caller hears the quiet end once: it stops waiting, and tells nothing.
            EXPECT_EQ(std::tuple(done, failed, quiet), std::tuple(0, 0, 1));
            EXPECT_EQ(app->toastMessages(), std::vector<std::string>{});
            EXPECT_EQ(QMSafeString(reader->rest_yp), "9");
            // Never sent, its entry waits for its maker: not made.
            const auto entries = QMChangeJournal::all();
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(std::tuple(entries[0].account, entries[0].state, entries[0].told),
                      std::tuple(std::string("reader1"), QMChangeJournal::State::NotMade, false));
        }
}

// A spend sent whose answer is lost once another reader holds the app is read back with
// the login it went with; what the read finds is told to nobody, and the reader who holds
// the app keeps his own holdings.
TEST_F(SpendAnswerLostTest, ASpendLostAfterAChangeOfAccountIsReadBackWithItsOwnLoginAndToldToNobody)
{
    ASSERT_TRUE(ns::writeFileAtomically(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName, ""));
    pointAt(server.baseURL());
    for (const char* path : {TJConsumeManager::kTicketPath, TJConsumeManager::kAwardPath})
        for (const auto& holder : kOtherReaders) {
            SCOPED_TRACE(std::string(path) + ", held by " + holder.name);
            startRowAsReader1();
            const auto reader = QMUserBase::shareInstance();
            server.route(QMServerPaths::kBookOperateList,
                         [this](const test::FakeRequest&) { return test::FakeAnswer::success(holdings.records()); });
            // The server makes the spend; its answer waits, then comes cut short.
            const OpenAtEnd held{std::make_shared<std::atomic<bool>>(false)};
            server.route(path, [this, path = std::string(path), gate = held.gate](const test::FakeRequest& request) {
                holdings.take(path, request);
                gate->wait(false);
                return test::FakeAnswer::raw("{\"code\":\"10").withStatus(200);
            });
            int done = 0, failed = 0, quiet = 0;
            castOne(path, done, failed, &quiet);
            ASSERT_TRUE(runUntil([&] { return server.requestCount(path) == 1; }));
            reader->account = holder.account;
            reader->login_token = holder.token;
            reader->reader_id = holder.account.empty() ? "" : "8";
            reader->rest_yp = "9";
            held.gate->store(true);
            held.gate->notify_all();
            ASSERT_TRUE(passTimeUntil([&] { return server.requestCount(QMServerPaths::kBookOperateList) == 2; }, 5));
            passTime(5);
            ASSERT_TRUE(settleRequests());
            for (const auto& request : server.requests()) {
                if (request.path == path) continue;
                EXPECT_EQ(std::pair(request.field("account"), request.field("login_token")),
                          std::pair(std::string("reader1"), std::string("token1")))
                    << request.path << " asked with another login";
            }
            EXPECT_EQ(holdings.spends[path], 1);
            EXPECT_EQ(std::tuple(done, failed, quiet), std::tuple(0, 0, 1));
            EXPECT_EQ(app->toastMessages(), std::vector<std::string>{});
            EXPECT_EQ(QMSafeString(reader->rest_yp), "9");
        }
}

// A chapter purchase answered after another reader logged in, its answer sound or lost,
// and a monthly ticket whose reader left before it went: every caller waiting for it
// hears its quiet end once (none is dropped unheard), nothing is told to the reader who
// holds the app, and the next ask of the same chapter is a purchase of its own.
TEST_F(SpendAnswerLostTest, ASpendEndedBecauseItsReaderLeftEndsEveryCallerQuietly)
{
    ASSERT_TRUE(ns::writeFileAtomically(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName, ""));
    pointAt(server.baseURL());
    server.route(TJConsumeManager::kChapterInfoPath, test::FakeAnswer::success(
                                                         {{"chapter_info", {{"chapter_id", "8803"}, {"book_id", kBookId},
                                                                            {"auth_access", "1"}}}}));
    for (const bool lost : {false, true})
        for (const auto& holder : kOtherReaders) {
            SCOPED_TRACE(std::string(lost ? "lost" : "sound") + " answer, held by " + holder.name);
            startRowAsReader1();
            const auto reader = QMUserBase::shareInstance();
            const OpenAtEnd held{std::make_shared<std::atomic<bool>>(false)};
            server.route(TJConsumeManager::kChapterBuyPath, [this, lost, gate = held.gate](const test::FakeRequest&) {
                gate->wait(false);
                return lost ? test::FakeAnswer::raw("{\"code\":\"10").withStatus(200)
                            : test::FakeAnswer::success(holdings.now());
            });
            int done = 0, failed = 0, quiet = 0;
            for (int caller = 0; caller < 2; ++caller)
                TJConsumeManager::tjConsumeBuyChapter(kBookId, "8803", [&done](const json&) { ++done; },
                                                      [&](const QMRequestFailure& f) { ++((f.outcome() == QMChangeOutcome::MakerLeft) ? quiet : failed); });
            ASSERT_TRUE(runUntil([&] { return server.requestCount(TJConsumeManager::kChapterBuyPath) == 1; }));
            reader->account = holder.account;
            reader->login_token = holder.token;
            reader->reader_id = holder.account.empty() ? "" : "8";
            held.gate->store(true);
            held.gate->notify_all();
            ASSERT_TRUE(passTimeUntil([&] { return done + failed + quiet == 2; }, 5));
            ASSERT_TRUE(settleRequests());
            EXPECT_EQ(std::tuple(done, failed, quiet), std::tuple(0, 0, 2));
            EXPECT_EQ(app->toastMessages(), std::vector<std::string>{});
            // Ended, it holds the next purchase of the chapter back no more.
            reader->account = "reader1";
            reader->login_token = "token1";
            reader->reader_id = "7";
            server.route(TJConsumeManager::kChapterBuyPath, test::FakeAnswer::success(holdings.now()));
            TJConsumeManager::tjConsumeBuyChapter(kBookId, "8803", [&done](const json&) { ++done; }, {});
            ASSERT_TRUE(runUntil([&] { return done == 1; }));
            ASSERT_TRUE(settleRequests());
            EXPECT_EQ(server.requestCount(TJConsumeManager::kChapterBuyPath), 2u);
        }
}

// What a login answers for `account`: the reader record the change of account stores.
json loginAnswer(const std::string& account)
{
    return {{"reader_info", {{"account", account}, {"reader_id", account == "reader1" ? "7" : "8"}}},
            {"login_token", "token-" + account},
            {"user_code", "code-" + account}};
}

// The text a monthly ticket or a reward found made is told with.
std::string doneTextOf(std::string_view path)
{
    return QMServerPaths::stateChange(path)->doneText;
}

long countOf(const std::vector<std::string>& texts, const std::string& text)
{
    return std::count(texts.begin(), texts.end(), text);
}

// A cast whose outcome is not known (its answer timed out after the server made it, its
// support records read lost too) belongs to its maker across every login: tapped again
// while it may still arrive, after a change of account and back or a login as the same
// reader, it is held, not sent; once it can no longer arrive it is read back with its own
// login and told made to its maker once: at once when he holds the app then, else at his
// login back. Nothing of it is told to the reader between.
TEST_F(SpendAnswerLostTest, ACastNotKnownIsHeldAcrossLoginsAndToldToItsMakerOnce)
{
    struct Road {
        const char* name;
        std::vector<std::string> logins;
        // The last login comes after the late read (which another reader saw).
        bool backAfterTheRead = false;
    };
    for (const char* path : {TJConsumeManager::kTicketPath, TJConsumeManager::kAwardPath})
        for (const Road& road : {Road{"another reader and back", {"reader2", "reader1"}},
                                 Road{"the same reader again", {"reader1"}},
                                 Road{"another reader, back after the read", {"reader2", "reader1"}, true}}) {
            SCOPED_TRACE(std::string(path) + ", " + road.name);
            startRowAsReader1();
            // The records read before the send answers; each read after the cast is lost.
            std::atomic<bool> readLost{false};
            loseEachCastAndTheReadsAfterIt(path, readLost);
            int done = 0, failed = 0;
            castOne(path, done, failed);
            ASSERT_TRUE(runUntil([&] { return done + failed > 0; }));
            ASSERT_TRUE(settleRequests());
            EXPECT_EQ(app->toastMessages(), std::vector<std::string>{std::string(QMStateChange::kUnknownOutcomeText)});

            const auto logins = road.logins;
            const size_t before = road.backAfterTheRead ? logins.size() - 1 : logins.size();
            for (size_t i = 0; i < before; ++i) ASSERT_TRUE(QMAccountChange::changeAccountWithData(loginAnswer(logins[i])));
            passTime(5);
            if (!road.backAfterTheRead) {
                int doneAgain = 0, failedAgain = 0;
                castOne(path, doneAgain, failedAgain);
                ASSERT_TRUE(runUntil([&] { return doneAgain + failedAgain > 0; }));
                ASSERT_TRUE(settleRequests());
                EXPECT_EQ(server.requestCount(path), 1u) << "the second tap went out while the first may still arrive";
                EXPECT_EQ(holdings.spends[path], 1);
            }

            // The records answer again: once a late cast would have arrived, the first is read
            // back with its maker's login and found made.
            readLost = false;
            app->toasts.clear();
            passTime(QMChangeJournal::kLateArrivalSeconds);
            ASSERT_TRUE(settleRequests());
            if (road.backAfterTheRead) {
                EXPECT_EQ(app->toastMessages(), std::vector<std::string>{}) << "told to another reader";
                EXPECT_EQ(done, 0);
                ASSERT_EQ(QMChangeJournal::all().size(), 1u) << "the made cast was not kept for its maker";
                ASSERT_TRUE(QMAccountChange::changeAccountWithData(loginAnswer(logins.back())));
                ASSERT_TRUE(passTimeUntil([&] { return settleRequests() && QMChangeJournal::all().empty(); }, 5));
            }
            passTime(QMChangeJournal::kLateArrivalSeconds);
            ASSERT_TRUE(settleRequests());
            for (const auto& request : server.requests())
                EXPECT_EQ(request.field("account"), "reader1") << request.path << " asked with another login";
            EXPECT_EQ(done + countOf(app->toastMessages(), doneTextOf(path)), 1) << "the made cast told otherwise than once";
            EXPECT_EQ(holdings.spends[path], 1);
            EXPECT_TRUE(QMChangeJournal::all().empty());
        }
}

// Three casts of one kind, each lost and each tapped after the hold's window: each keeps
// a note of its own, each is read back by itself and told made once; none is left.
TEST_F(SpendAnswerLostTest, EachUnknownCastKeepsItsOwnNoteAndIsToldOnce)
{
    for (const char* path : {TJConsumeManager::kTicketPath, TJConsumeManager::kAwardPath}) {
        SCOPED_TRACE(path);
        startRowAsReader1();
        // The records read before each send answers; each read after a cast is lost.
        std::atomic<bool> readLost{false};
        loseEachCastAndTheReadsAfterIt(path, readLost);
        int done = 0, failed = 0;
        for (int cast = 0; cast < 3; ++cast) {
            const int ended = done + failed;
            readLost = false;
            castOne(path, done, failed);
            ASSERT_TRUE(runUntil([&] { return done + failed > ended; }));
            ASSERT_TRUE(settleRequests());
            // Past the hold's window, but the late read still fails.
            passTime(QMChangeJournal::kLateArrivalSeconds + 1);
            ASSERT_TRUE(settleRequests());
        }
        EXPECT_EQ(holdings.spends[path], 3);
        EXPECT_EQ(QMChangeJournal::all().size(), 3u) << "a later tap took an earlier one's note";
        // The records answer again: the next start reads each back and tells it once.
        readLost = false;
        app->toasts.clear();
        QMChangeEnds::readBackAll();
        ASSERT_TRUE(passTimeUntil([&] { return settleRequests() && QMChangeJournal::all().empty(); }, 10));
        passTime(QMChangeJournal::kLateArrivalSeconds);
        ASSERT_TRUE(settleRequests());
        EXPECT_EQ(done + countOf(app->toastMessages(), doneTextOf(path)), 3);
        EXPECT_TRUE(QMChangeJournal::all().empty());
    }
}

} // namespace
} // namespace spendtest
