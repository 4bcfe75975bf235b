// A change whose answer is lost: the server's state is asked before anything is told,
// and its verdict, not the lost answer, decides what the caller hears.
#include "core/QMConfig.h"
#include "core/app/QMNotificationNames.h"
#include "core/model/QMUserBase.h"
#include "core/TJCacheFlag.h"
#include "core/net/QMPendingChanges.h"
#include "core/net/QMServerPaths.h"
#include "core/net/QMStateChange.h"
#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"
#include "core/net/TJRequestManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/BadAnswers.h"
#include "tests/support/DroppingProxy.h"
#include "tests/support/FakeBookServer.h"
#include "tests/support/FolvaneTest.h"
#include "tests/support/RecordingAppServices.h"
#include "tests/support/SignIn.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>

namespace {

using nlohmann::json;
using Verdict = QMStateChange::Verdict;

constexpr const char* kChangePath = "book/reward";

// What a request ended in, by block.
struct Ending {
    int done = 0, failed = 0, unknown = 0;
    json data;
    std::optional<QMRequestFailure> failure;
    int total() const { return done + failed + unknown; }
    QMStateChange::Blocks blocks()
    {
        return {[this](const json& d) { ++done, data = d; },
                [this](const QMRequestFailure& f) { ++failed, failure = f; }, [this] { ++unknown; }};
    }
};

class QMStateChangeTest : public test::FolvaneTest {
protected:
    QMStateChangeTest()
    {
        EXPECT_TRUE(ns::writeFileAtomically(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName,
                                            test::kShortTimeOutSettings));
        test::signIn(server.baseURL());
    }
    ~QMStateChangeTest() override
    {
        settleRequests();
        test::signOut();
    }

    static void pointAt(const std::string& url) { EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(url))); }

    // A check that reads the balance: 900 after a reward of 100 from 1000.
    static QMStateChange::Check balanceCheck()
    {
        return QMStateChange::readerCheck([](const json& data) {
            const std::string qmb = data.value("prop_info", json::object()).value("rest_qmb", "");
            return qmb == "900" ? Verdict::Done : qmb == "1000" ? Verdict::NotDone : Verdict::Unknown;
        });
    }
    static json balance(const std::string& qmb) { return {{"prop_info", {{"rest_qmb", qmb}}}}; }
    // The changes noted pending go: each case sends its change anew.
    static void forgetPending() { TJCacheFlag::tj_cacheValue(std::nullopt, QMPendingChanges::kDefaultsKey); }
    // The notes stay as stored while this run forgets it sent them: the next start finds
    // them so.
    static void leftByAnEarlierRun()
    {
        for (const auto& change : QMPendingChanges::all()) QMPendingChanges::givenUp(change.path, change.form, false);
    }

    void send(Ending& ending, QMStateChange::Check check = balanceCheck())
    {
        QMStateChange::post({{"account", "reader1"}, {"login_token", "token1"}, {"qmb", "100"}}, kChangePath,
                            std::move(check), ending.blocks());
        ASSERT_TRUE(runUntil([&] { return ending.total() > 0; }));
        settleRequests();
        EXPECT_EQ(ending.total(), 1);
        EXPECT_EQ(server.requestCount(kChangePath), 1u);
    }

    test::FakeBookServer server;
    test::RecordingAppServicesScope app;
};

TEST_F(QMStateChangeTest, AnAnsweredChangeAsksNothing)
{
    server.route(kChangePath, test::FakeAnswer::success(balance("900")));
    Ending ending;
    send(ending);
    EXPECT_EQ(ending.done, 1);
    EXPECT_EQ(ending.data, balance("900"));
    EXPECT_EQ(server.requestCount(QMStateChange::kMyInfoPath), 0u);
    EXPECT_TRUE(app->toastMessages().empty());

    // A refusal is the server's word: no state is asked, its tip is shown.
    server.route(kChangePath, test::FakeAnswer::failure("340001", "余额不足"));
    Ending refused;
    server.clearRequests();
    send(refused);
    EXPECT_EQ(refused.failed, 1);
    EXPECT_EQ(refused.failure->code(), "340001");
    EXPECT_EQ(server.requestCount(QMStateChange::kMyInfoPath), 0u);
}

// Both claim the main queue: a change sent from another thread stops the program,
// naming the class, before anything is sent; from the main thread it is sent.
TEST_F(QMStateChangeTest, AChangeSentOffTheMainQueueStops)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(std::thread([] { QMStateChange::post(json::object(), kChangePath, {}, {}); }).join(),
                 "QMStateChange: main queue only, called on another thread");
    EXPECT_DEATH(std::thread([] { QMStateChange::tellUnknown(); }).join(),
                 "QMStateChange: main queue only, called on another thread");
    const auto client = QMWebInstance::shareInstance();
    EXPECT_DEATH(std::thread([client] { client->asynPostStateChangeWithDict(json::object(), kChangePath, {}, {}); }).join(),
                 "QMWebInstance: main queue only, called on another thread");

    server.route(kChangePath, test::FakeAnswer::success(balance("900")));
    Ending ending;
    send(ending);
    EXPECT_EQ(ending.done, 1);
}

// Each lost answer, each verdict of the state: what the caller hears and the reader sees.
TEST_F(QMStateChangeTest, ALostAnswerIsToldAsTheServersStateSays)
{
    struct Case {
        const char* name;
        test::FakeAnswer change;
        std::optional<test::FakeAnswer> state; // nothing: the check's read fails too
        int done, failed, unknown;
        std::vector<std::string> toasts;
    };
    const auto late = test::timeOutAnswer().make(balance("900"));
    const std::string lost(QMWebInstance::kNetworkFailureText);
    const std::string unknown(QMStateChange::kUnknownOutcomeText);
    const std::vector<Case> cases = {
        {"time-out, bought", late, test::FakeAnswer::success(balance("900")), 1, 0, 0, {}},
        // A request given up on may still arrive: not known yet.
        {"time-out, not bought", late, test::FakeAnswer::success(balance("1000")), 0, 0, 1, {unknown}},
        {"status 500, not bought", test::FakeAnswer::raw("x").withStatus(500),
         test::FakeAnswer::success(balance("1000")), 0, 1, 0, {lost}},
        {"time-out, state says neither", late, test::FakeAnswer::success(balance("555")), 0, 0, 1, {unknown}},
        {"time-out, state refused", late, test::FakeAnswer::failure("340001", "忙"), 0, 0, 1, {unknown, "忙"}},
        {"time-out, state lost too", late, std::nullopt, 0, 0, 1, {unknown}},
        {"status 500, bought", test::FakeAnswer::raw("x").withStatus(500), test::FakeAnswer::success(balance("900")),
         1, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        app->toasts.clear();
        forgetPending();
        server.route(kChangePath, c.change);
        if (c.state)
            server.route(QMStateChange::kMyInfoPath, *c.state);
        else
            server.route(QMStateChange::kMyInfoPath, test::timeOutAnswer().make(balance("900")));
        Ending ending;
        send(ending);
        EXPECT_EQ(ending.done, c.done);
        EXPECT_EQ(ending.failed, c.failed);
        EXPECT_EQ(ending.unknown, c.unknown);
        if (c.done) {
            EXPECT_EQ(ending.data, balance("900"));
        }
        EXPECT_EQ(server.requestCount(QMStateChange::kMyInfoPath), 1u);
        EXPECT_EQ(app->toastMessages(), c.toasts);
    }
}

// A request the client gave up on may still reach the server after its read-back: a
// "not done" read then is not final. The reader is told the outcome is not known, the
// change stays noted, and once a late request would have arrived the state is read again
// and what the server did is stored. From the other side: an answer the server gave
// (cut short here) that the state says was not acted on is a failure, told so at once.
TEST_F(QMStateChangeTest, AChangeGivenUpOnIsReadAgainOnceALateRequestWouldHaveArrived)
{
    const json form = {{"qmb", "100"}};
    const std::string unknown(QMStateChange::kUnknownOutcomeText);
    QMUserBase::shareInstance()->rest_qmb = "1000";
    struct Case {
        const char* name;
        bool dropped; // the connection closed under the request, else its time-out
    };
    for (const Case c : {Case{"time-out", false}, Case{"connection lost", true}}) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        app->toasts.clear();
        std::optional<test::DroppingProxy> proxy;
        if (c.dropped) {
            proxy.emplace(server.port());
            pointAt(proxy->baseURL());
            proxy->dropAnswers(kChangePath);
            server.route(kChangePath, test::FakeAnswer::success(balance("1000")));
        } else {
            server.route(kChangePath, test::timeOutAnswer().make(balance("1000")));
        }
        server.route(QMStateChange::kMyInfoPath, test::FakeAnswer::success(balance("1000")));
        Ending ending;
        send(ending);
        EXPECT_EQ(ending.unknown, 1);
        EXPECT_EQ(ending.failed, 0);
        EXPECT_EQ(app->toastMessages(), std::vector<std::string>{unknown});
        ASSERT_TRUE(QMPendingChanges::find(kChangePath, form));
        // The change reaches the server late; once a late request would have arrived,
        // the state is read again and tells it.
        server.route(QMStateChange::kMyInfoPath, test::FakeAnswer::success(balance("900")));
        passTime(QMPendingChanges::kLateArrivalSeconds - 1);
        EXPECT_EQ(server.requestCount(QMStateChange::kMyInfoPath), 1u);
        ASSERT_TRUE(passTimeUntil([] { return !QMPendingChanges::find(kChangePath, {{"qmb", "100"}}); }, 5));
        settleRequests();
        EXPECT_EQ(server.requestCount(QMStateChange::kMyInfoPath), 2u);
        EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->rest_qmb), "900");
        EXPECT_EQ(server.requestCount(kChangePath), 1u);
        EXPECT_EQ(app->toastMessages(), std::vector<std::string>{unknown});
        QMUserBase::shareInstance()->rest_qmb = "1000";
        pointAt(server.baseURL());
    }

    // The server answered, cut short: its "not done" is final.
    server.clearRequests();
    app->toasts.clear();
    server.route(kChangePath, test::FakeAnswer::raw("{\"code\":\"1000").withStatus(200));
    server.route(QMStateChange::kMyInfoPath, test::FakeAnswer::success(balance("1000")));
    Ending cut;
    send(cut);
    EXPECT_EQ(cut.failed, 1);
    EXPECT_EQ(app->toastMessages(), std::vector<std::string>{std::string(QMWebInstance::kNetworkFailureText)});
    EXPECT_FALSE(QMPendingChanges::find(kChangePath, form));
}

// A change is noted pending before it goes out, and its note outlives the run: the next
// start reads it back and stores what the server did, or drops it when the server did
// nothing; a note nothing can tell yet stays. Asked again while its outcome is not
// known, the change is not sent: its state is read.
TEST_F(QMStateChangeTest, AChangeIsNotedBeforeItIsSentAndReadBackAtTheNextStart)
{
    const json form = {{"qmb", "100"}};
    std::optional<bool> notedWhenSent;
    server.route(kChangePath, [&](const test::FakeRequest&) {
        const auto stored = TJCacheFlag::tj_valueForKey(QMPendingChanges::kDefaultsKey);
        notedWhenSent = stored && stored->is_array() && stored->size() == 1;
        return test::FakeAnswer::success(balance("900"));
    });
    Ending answered;
    send(answered);
    EXPECT_EQ(notedWhenSent, true);
    EXPECT_EQ(answered.done, 1);
    EXPECT_TRUE(QMPendingChanges::all().empty());

    // A note an earlier run left (killed before the read-back): read back at the start.
    // An earlier version noted no balance: nothing but the balance at the send shows a
    // spend made, and no later read shows it better, so its note is read once and goes.
    // So is a note sent while the app held no balance.
    const auto earlierRun = [](const json& noted, const json& held) {
        json entry = {{"path", kChangePath}, {"form", noted.dump()}, {"sent", 1.0}};
        if (!held.is_null()) entry["held"] = held;
        TJCacheFlag::tj_cacheValue(json::array({entry}), QMPendingChanges::kDefaultsKey);
    };
    struct Case {
        const char* name;
        json state;
        bool stays;
        std::string qmb;
        json held = {{"rest_qmb", 1000}};
    };
    for (const auto& c : {Case{"an earlier version's, made", balance("900"), false, "1000", nullptr},
                          Case{"an earlier version's, not made", balance("1000"), false, "1000", nullptr},
                          Case{"an earlier version's, nothing tells", balance("555"), false, "1000", nullptr},
                          Case{"no balance held, made", balance("900"), false, "1000", json::object()},
                          Case{"made", balance("900"), false, "900"}, Case{"not made", balance("1000"), false, "1000"},
                          Case{"nothing tells", balance("555"), true, "1000"}}) {
        SCOPED_TRACE(c.name);
        QMUserBase::shareInstance()->rest_qmb = "1000";
        earlierRun(form, c.held);
        server.clearRequests();
        server.route(QMStateChange::kMyInfoPath, test::FakeAnswer::success(c.state));
        QMPendingChanges::readBackAll();
        ASSERT_TRUE(runUntil([&] { return server.requestCount(QMStateChange::kMyInfoPath) == 1; }));
        settleRequests();
        EXPECT_EQ(bool(QMPendingChanges::find(kChangePath, form)), c.stays);
        EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->rest_qmb), c.qmb);
        EXPECT_EQ(server.requestCount(kChangePath), 0u);
    }

    // Still not known, the same change asked again is not sent; the state read tells.
    for (const auto& [state, done, unknown] :
         {std::tuple{balance("555"), 0, 1}, std::tuple{balance("900"), 1, 0}}) {
        server.clearRequests();
        app->toasts.clear();
        QMUserBase::shareInstance()->rest_qmb = "1000";
        server.route(QMStateChange::kMyInfoPath, test::FakeAnswer::success(state));
        Ending again;
        QMStateChange::post(form, kChangePath, balanceCheck(), again.blocks());
        ASSERT_TRUE(runUntil([&] { return again.total() > 0; }));
        settleRequests();
        EXPECT_EQ(server.requestCount(kChangePath), 0u);
        EXPECT_EQ(again.done, done);
        EXPECT_EQ(again.unknown, unknown);
    }
    EXPECT_FALSE(QMPendingChanges::find(kChangePath, form));
    // Known now, it goes out when asked.
    Ending sentAgain;
    send(sentAgain);
    EXPECT_EQ(sentAgain.done, 1);
}

// A spend an earlier run noted and could not read back (killed) is judged at the next
// start against the balance the app held when it was sent, never against the one
// restored from the database: that may be the server's later balance, stored after the
// send, or an older one. Made: stored and told (the known-change notification); not
// made: the note goes, nothing told or stored.
TEST_F(QMStateChangeTest, ASpendLeftByAnEarlierRunIsJudgedAgainstTheBalanceAtItsSend)
{
    const json form = {{"book_id", "1"}, {"qmb", "100"}};
    int told = 0;
    const auto observer = ns::NotificationCenter::defaultCenter().addObserver(
        std::string(kStateChangeKnownNotification), [&](const ns::Notification&) { ++told; });
    struct Case {
        const char* name;
        const char* restored; // the balance the database holds at the next start
        const char* server;   // the balance the server's record reads
        bool made;
    };
    for (const Case& c : {Case{"made, the later balance stored", "900", "900", true},
                          Case{"made, an older balance stored", "1100", "900", true},
                          Case{"not made, an older balance stored", "1100", "1000", false},
                          Case{"made, the balance at the send stored", "1000", "900", true},
                          Case{"not made, the balance at the send stored", "1000", "1000", false}}) {
        SCOPED_TRACE(c.name);
        forgetPending();
        told = 0;
        // Sent at 1000, then the run ends before its read-back.
        QMUserBase::shareInstance()->rest_qmb = "1000";
        ASSERT_TRUE(QMStateChange::sending(kChangePath, form));
        leftByAnEarlierRun();
        QMUserBase::shareInstance()->rest_qmb = c.restored;
        server.clearRequests();
        server.route(QMStateChange::kMyInfoPath, test::FakeAnswer::success(balance(c.server)));
        QMPendingChanges::readBackAll();
        ASSERT_TRUE(runUntil([&] { return server.requestCount(QMStateChange::kMyInfoPath) == 1; }));
        settleRequests();
        EXPECT_FALSE(QMPendingChanges::find(kChangePath, form));
        EXPECT_EQ(told, c.made ? 1 : 0);
        EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->rest_qmb), c.made ? c.server : c.restored);
        EXPECT_EQ(server.requestCount(kChangePath), 0u);

        // Asked again before the start read it: the state read, so judged, tells the
        // sender; the spend goes out again only when it was not made.
        QMUserBase::shareInstance()->rest_qmb = "1000";
        ASSERT_TRUE(QMStateChange::sending(kChangePath, form));
        leftByAnEarlierRun();
        QMUserBase::shareInstance()->rest_qmb = c.restored;
        server.clearRequests();
        server.route(kChangePath, test::FakeAnswer::success(balance(c.made ? c.server : "900")));
        Ending again;
        QMStateChange::post(form, kChangePath, nullptr, again.blocks());
        ASSERT_TRUE(runUntil([&] { return again.total() > 0; }));
        settleRequests();
        EXPECT_EQ(again.done, 1);
        EXPECT_EQ(server.requestCount(kChangePath), c.made ? 0u : 1u);
    }
    ns::NotificationCenter::defaultCenter().removeObserver(observer);
}

// Anything but a readable envelope (a cut or garbled body, no code, another status, a
// body over the cap, a type not taken) tells nothing of what the server did: the state
// is asked before anything is told, and it decides; so does code "100000" without the
// data a reward's answer carries. From the other side, an envelope of the reward's own
// is the server's word, whatever the kinds of its values, and a refusal without a tip
// is told as the network's, never as an empty toast.
TEST_F(QMStateChangeTest, AnAnswerWithoutAReadableEnvelopeIsReadBack)
{
    const std::set<std::string> readable = {"wrongTypes"};
    auto kinds = test::badAnswers();
    kinds.insert(kinds.end(), test::notOwnAnswers().begin(), test::notOwnAnswers().end());
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        server.clearRequests();
        app->toasts.clear();
        server.route(kChangePath, kind.make(balance("900")));
        server.route(QMStateChange::kMyInfoPath, test::FakeAnswer::success(balance("900")));
        Ending ending;
        send(ending);
        if (readable.count(kind.name)) {
            EXPECT_EQ(server.requestCount(QMStateChange::kMyInfoPath), 0u);
            continue;
        }
        EXPECT_EQ(ending.done, 1);
        EXPECT_EQ(ending.data, balance("900"));
        EXPECT_EQ(server.requestCount(QMStateChange::kMyInfoPath), 1u);
        EXPECT_TRUE(app->toastMessages().empty());
    }

    server.clearRequests();
    app->toasts.clear();
    server.route(kChangePath, test::FakeAnswer::failure("340001", ""));
    Ending refused;
    send(refused);
    EXPECT_EQ(refused.failed, 1);
    EXPECT_EQ(server.requestCount(QMStateChange::kMyInfoPath), 0u);
    EXPECT_EQ(app->toastMessages(), std::vector<std::string>{std::string(QMWebInstance::kNetworkFailureText)});
}

// A connection closed after the server took the change: asked once, seen once, and the
// state read on a new connection tells it.
TEST_F(QMStateChangeTest, AClosedConnectionIsNoFailureWhenTheServerActed)
{
    test::DroppingProxy proxy(server.port());
    pointAt(proxy.baseURL());
    server.route(kChangePath, test::FakeAnswer::success(balance("900")));
    server.route(QMStateChange::kMyInfoPath, test::FakeAnswer::success(balance("900")));
    proxy.dropAnswers(kChangePath);
    Ending ending;
    send(ending);
    EXPECT_EQ(ending.done, 1);
    EXPECT_EQ(proxy.requestCount(kChangePath), 1u);
    EXPECT_TRUE(app->toastMessages().empty());
}

// A request that never left (no server at the address) changed nothing: it fails as the
// client tells any failure, and nothing is asked.
TEST_F(QMStateChangeTest, ARequestThatNeverWentOutFailsWithoutAsking)
{
    pointAt("http://127.0.0.1:1");
    Ending ending;
    QMStateChange::post({}, kChangePath, balanceCheck(), ending.blocks());
    ASSERT_TRUE(runUntil([&] { return ending.total() > 0; }));
    settleRequests();
    EXPECT_EQ(ending.failed, 1);
    EXPECT_EQ(ending.total(), 1);
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_EQ(app->toastMessages(), std::vector<std::string>{std::string(QMWebInstance::kNetworkFailureText)});

    // Without a check, the list's: a balance the app never held cannot tell, so the lost
    // answer is not known.
    pointAt(server.baseURL());
    server.route(kChangePath, test::timeOutAnswer().make(balance("900")));
    app->toasts.clear();
    Ending unasked;
    send(unasked, nullptr);
    EXPECT_EQ(unasked.unknown, 1);
    EXPECT_EQ(app->toastMessages(), std::vector<std::string>{std::string(QMStateChange::kUnknownOutcomeText)});
}

// Each listed change with a read-back, sent through either plain client and its answer
// lost (a 502, a cut body): its read-back is asked once and what the server's state says
// is what the sender hears, as a change sent through post would be told.
struct ListedReadBack {
    const char* path;
    json form;
    json held;     // the reader's holdings and phone when it is sent
    json done;     // the read-back's answer when the change was made
    json notDone;  // ... when it was not (null: the state can only tell made or nothing)
};

const std::vector<ListedReadBack>& listedReadBacks()
{
    static const json holdings = {{"rest_qmb", "1000"}, {"rest_yp", "5"}, {"rest_recommend", "4"}};
    const auto prop = [](json changed) {
        json record = {{"prop_info", holdings}};
        for (const auto& [key, value] : changed.items()) record["prop_info"][key] = value;
        return record;
    };
    const json shelf = {{"shelf_list", json::array({{{"shelf_id", "9"}, {"shelf_name", "新书架"}}})}};
    const json oldShelf = {{"shelf_list", json::array({{{"shelf_id", "9"}, {"shelf_name", "旧书架"}}})}};
    const json onShelf9 = {{"is_inshelf", "1"}, {"is_inshelf_id", "9"}};
    const json onNone = {{"is_inshelf", "0"}};
    static const std::vector<ListedReadBack> rows = {
        {QMServerPaths::kChapterBuy, {{"book_id", "1"}, {"chapter_id", "7"}}, holdings,
         {{"chapter_info", {{"auth_access", "1"}}}}, {{"chapter_info", {{"auth_access", 0}}}}},
        {QMServerPaths::kBookBuy, {{"book_id", "1"}}, holdings, {{"buy_info", {{"chapter_num", "0"}}}},
         {{"buy_info", {{"chapter_num", "3"}, {"price", "30"}}}}},
        {QMServerPaths::kReward, {{"book_id", "1"}, {"qmb", "100"}}, holdings, prop({{"rest_qmb", "900"}}), prop({})},
        {QMServerPaths::kGiveMonthlyTicket, {{"book_id", "1"}, {"count", "2"}}, holdings, prop({{"rest_yp", 3}}),
         prop({})},
        {QMServerPaths::kGiveRecommendTicket, {{"book_id", "1"}, {"count", "1"}}, holdings,
         prop({{"rest_recommend", "3"}}), prop({})},
        // A gift that cannot be seen is not known to have failed.
        {QMServerPaths::kUseGiftCode, {{"gift_code", "ABC"}}, holdings, prop({{"rest_qmb", "1100"}}), nullptr},
        {QMServerPaths::kPersonalTaskBonus, {{"task_type", 3}}, holdings,
         {{"personal_task_list", json::array({{{"task_type", "3"}, {"is_received_bonus", "1"}}})}},
         {{"personal_task_list", json::array({{{"task_type", 3}, {"is_received_bonus", "0"}}})}}},
        {QMServerPaths::kDailyTaskBonus, {{"task_type", "2"}}, holdings,
         {{"daily_task_list", json::array({{{"task_type", "2"}, {"is_received_bonus", "1"}}})}},
         {{"daily_task_list", json::array({{{"task_type", "2"}, {"is_received_bonus", "0"}}})}}},
        {QMServerPaths::kAddShelf, {{"shelf_name", "新书架"}}, holdings, shelf, oldShelf},
        {QMServerPaths::kRenameShelf, {{"shelf_id", "9"}, {"shelf_name", "新书架"}}, holdings, shelf, oldShelf},
        {QMServerPaths::kFavor, {{"book_id", "1"}}, holdings, onShelf9, onNone},
        {QMServerPaths::kDeleteShelfBook, {{"shelf_id", "9"}, {"book_id", "1"}}, holdings, onNone, onShelf9},
        {QMServerPaths::kMoveToShelf, {{"shelf_id", "9"}, {"book_id", "1"}}, holdings, onShelf9, onNone},
        {QMServerPaths::kFollow, {{"reader_id", "5"}}, holdings, {{"reader_info", {{"is_following", "1"}}}},
         {{"reader_info", {{"is_following", "0"}}}}},
        {QMServerPaths::kUnfollow, {{"reader_id", "5"}}, holdings, {{"reader_info", {{"is_following", 0}}}},
         {{"reader_info", {{"is_following", 1}}}}},
        {QMServerPaths::kChangeBoundPhone, {{"phone_num", "13900000000"}, {"ver_code", "123456"}},
         {{"phone_num", "13800000000"}}, {{"reader_info", {{"phone_num", "13900000000"}}}},
         {{"reader_info", {{"phone_num", "13800000000"}}}}},
    };
    return rows;
}

// What one plain send ended in.
struct PlainEnding {
    int successes = 0, failures = 0;
    json data;
    int total() const { return successes + failures; }
};

class ListedReadBackTest : public QMStateChangeTest {
protected:
    enum class Client { Callback, Signal };

    void hold(const json& held)
    {
        auto reader = QMUserBase::shareInstance();
        for (const auto& [key, value] : held.items()) EXPECT_TRUE(reader->takeValue(key, value)) << key;
    }

    PlainEnding sendPlain(Client client, const ListedReadBack& row)
    {
        auto ending = std::make_shared<PlainEnding>();
        if (client == Client::Callback) {
            QMWebInstance::shareInstance()->asynPostWithDict(
                row.form, row.path,
                [ending](const json& data) {
                    ++ending->successes;
                    ending->data = data;
                },
                [ending](const QMRequestFailure&) { ++ending->failures; });
        } else {
            (void)TJRequestManager::manager()->signalPOSTWithMatchString(row.path, row.form).subscribeNext(
                [ending](const json& data) {
                    ++ending->successes;
                    ending->data = data;
                },
                [ending](const sig::Error&) { ++ending->failures; });
        }
        EXPECT_TRUE(runUntil([&] { return ending->total() > 0; }));
        settleRequests();
        return *ending;
    }
};

TEST_F(ListedReadBackTest, EveryListedChangeWithAReadBackIsReadBackByEitherPlainClient)
{
    const std::string failed(QMWebInstance::kNetworkFailureText);
    const std::string unknown(QMStateChange::kUnknownOutcomeText);
    size_t listed = 0;
    for (const auto& change : QMServerPaths::kStateChanges) {
        if (!change.readBack) continue;
        ++listed;
        const auto row = std::find_if(listedReadBacks().begin(), listedReadBacks().end(),
                                      [&](const ListedReadBack& r) { return std::string_view(r.path) == change.path; });
        ASSERT_NE(row, listedReadBacks().end()) << change.path << " has no row here";
        for (const Client client : {Client::Callback, Client::Signal})
            for (const auto& [lossName, loss] :
                 {std::pair{"502", test::FakeAnswer::success().withStatus(502)},
                  std::pair{"cut", test::FakeAnswer::raw("QUJD")}}) {
                const std::string name =
                    std::string(change.path) + (client == Client::Callback ? " callback " : " signal ") + lossName;
                SCOPED_TRACE(name);
                struct Verdict {
                    const char* name;
                    std::optional<json> state; // nothing: the read-back is lost too
                    int successes;
                    std::vector<std::string> toasts;
                };
                std::vector<Verdict> verdicts = {{"made", row->done, 1, {}}, {"read lost", std::nullopt, 0, {unknown}}};
                if (!row->notDone.is_null()) verdicts.push_back({"not made", row->notDone, 0, {failed}});
                for (const auto& verdict : verdicts) {
                    SCOPED_TRACE(verdict.name);
                    QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
                    QMUserBase::shareInstance()->account = "reader1";
                    QMUserBase::shareInstance()->login_token = "token1";
                    hold(row->held);
                    server.clearRequests();
                    app->toasts.clear();
                    server.route(change.path, loss);
                    // A whole purchase's or a claim's state is followed by the reader's record.
                    server.route(QMStateChange::kMyInfoPath,
                                 test::FakeAnswer::success(std::string_view(change.readBack) ==
                                                                   QMStateChange::kMyInfoPath && verdict.state
                                                               ? *verdict.state
                                                               : json{{"prop_info", {{"rest_qmb", "1000"}}}}));
                    server.route(change.readBack, verdict.state ? test::FakeAnswer::success(*verdict.state)
                                                                : test::FakeAnswer::success().withStatus(502));
                    const PlainEnding ending = sendPlain(client, *row);
                    EXPECT_EQ(server.requestCount(change.path), 1u);
                    EXPECT_GE(server.requestCount(change.readBack), 1u);
                    EXPECT_EQ(ending.total(), 1);
                    EXPECT_EQ(ending.successes, verdict.successes);
                    EXPECT_EQ(app->toastMessages(), verdict.toasts);
                    if (ending.successes == 1 && ending.data.is_object() && !verdict.state->contains("prop_info")) {
                        const auto first = verdict.state->begin();
                        EXPECT_EQ(ending.data.value(first.key(), json()), first.value());
                    }
                }
            }
    }
    EXPECT_EQ(listed, listedReadBacks().size()) << "a row for a change the list no longer reads back";
}

// Every listed read-back of a change noted as it was sent judges against what the app
// held then, however the app's copy moved on since (the run ended, or a record read
// later was stored): made, Done; not made, NotDone.
TEST_F(ListedReadBackTest, EveryNotedChangeIsJudgedAgainstWhatWasHeldAtItsSend)
{
    const json movedOn = {{"rest_qmb", "1"}, {"rest_yp", "1"}, {"rest_recommend", "1"}, {"phone_num", "13700000000"}};
    for (const auto& row : listedReadBacks()) {
        SCOPED_TRACE(row.path);
        QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
        QMUserBase::shareInstance()->account = "reader1";
        QMUserBase::shareInstance()->login_token = "token1";
        hold(row.held);
        forgetPending();
        ASSERT_TRUE(QMStateChange::sending(row.path, row.form));
        leftByAnEarlierRun();
        const auto noted = QMPendingChanges::find(row.path, row.form);
        ASSERT_TRUE(noted);
        hold(movedOn);
        std::vector<std::pair<json, Verdict>> states = {{row.done, Verdict::Done}};
        if (!row.notDone.is_null()) states.emplace_back(row.notDone, Verdict::NotDone);
        for (const auto& [state, expected] : states) {
            const std::string readBack = QMServerPaths::stateChange(row.path)->readBack;
            server.route(readBack, test::FakeAnswer::success(state));
            if (readBack != QMStateChange::kMyInfoPath)
                server.route(QMStateChange::kMyInfoPath, test::FakeAnswer::success(json{{"prop_info", json::object()}}));
            std::optional<Verdict> told;
            QMStateChange::listCheck(noted->path, noted->form, noted->held)(
                [&told](Verdict verdict, const json&) { told = verdict; });
            ASSERT_TRUE(runUntil([&] { return told.has_value(); }));
            EXPECT_EQ(*told, expected) << state.dump();
        }
    }
    forgetPending();
}

// What a change found made late tells a reader of the book "1": the chapter bought, the
// whole book (""), or nothing for another book's purchase or another change.
TEST(QMPendingChangesTest, AKnownChangeNamesThePurchaseOfItsBook)
{
    const auto named = [](const char* path, json form) { return json{{"path", path}, {"form", std::move(form)}}; };
    const std::vector<std::pair<json, std::optional<std::string>>> cases = {
        {named("chapter/buy", {{"chapter_id", "7"}}), "7"},
        {named("chapter/buy", {{"chapter_id", "7"}, {"book_id", "1"}}), "7"},
        {named("chapter/buy", {{"chapter_id", "7"}, {"book_id", "2"}}), std::nullopt},
        {named("chapter/buy", json::object()), std::nullopt},
        {named("book/buy", {{"book_id", "1"}}), ""},
        {named("book/buy", {{"book_id", "2"}}), std::nullopt},
        {named("book/buy", json::object()), std::nullopt},
        {named("book/reward", {{"book_id", "1"}, {"qmb", "100"}}), std::nullopt},
        {json(), std::nullopt},
        {json::array({1}), std::nullopt},
        {json{{"path", 5}, {"form", "x"}}, std::nullopt},
    };
    for (const auto& [userInfo, purchase] : cases) EXPECT_EQ(QMPendingChanges::namesPurchaseOf(userInfo, "1"), purchase) << userInfo.dump();
}

// Every change of the list names what its own answer carries: members its sender reads,
// a text, or, said so, the envelope alone (kEnvelopeOnly). A new change that names
// nothing fails here.
TEST(QMServerPathsAnswerTest, EveryChangeNamesWhatItsAnswerCarries)
{
    for (const auto& change : QMServerPaths::kStateChanges) {
        SCOPED_TRACE(change.path);
        ASSERT_NE(change.answer, nullptr) << "names nothing its answer carries";
        ASSERT_NE(change.mayCarry, nullptr);
        for (const std::string_view names : {std::string_view(change.answer), std::string_view(change.mayCarry)}) {
            if (names == QMServerPaths::kAnswerText) continue;
            for (const char c : names) EXPECT_TRUE(c == ' ' || c == '|' || c == '_' || (c >= 'a' && c <= 'z')) << names;
        }
    }
}

// Each change's answer as it comes: its own (what the list says it carries) goes to the
// sender as the answer; code "100000" without it, or another path's success envelope (a
// reader's record), tells nothing of what the server did, through either plain client:
// the change's read-back is asked (here it cannot tell) and the reader is told the result
// is not known yet, never that it was made.
TEST_F(ListedReadBackTest, AnAnswerThatIsNotTheChangesOwnIsNeverToldAsDone)
{
    const std::string unknown(QMStateChange::kUnknownOutcomeText);
    const json record = {{"reader_info", {{"reader_id", "1"}, {"reader_name", "读者"}}},
                         {"prop_info", {{"rest_qmb", "1000"}, {"rest_yp", "5"}, {"rest_recommend", "4"}}},
                         {"login_token", "token1"}};
    for (const auto& change : QMServerPaths::kStateChanges) {
        const std::string_view carried = change.answer;
        json own = json::object();
        if (carried == QMServerPaths::kAnswerText) own = "partner=\"1\"";
        for (size_t at = 0; carried != QMServerPaths::kAnswerText && at < carried.size();) {
            const size_t end = std::min(carried.find(' ', at), carried.size());
            // Of members one or the other ("a|b"), the first.
            const std::string_view entry = carried.substr(at, end - at);
            own[std::string(entry.substr(0, entry.find('|')))] = json{{"id", "1"}};
            at = end + 1;
        }
        // A reader's record is the own answer of a change that answers with one.
        const bool recordIsOwn = carried != QMServerPaths::kAnswerText && !carried.empty() &&
                                 std::all_of(own.items().begin(), own.items().end(),
                                             [&](const auto& item) { return record.contains(item.key()); });
        struct Answer {
            const char* name;
            json data;
            bool isOwn;
        };
        for (const Answer& answer : {Answer{"own", own, true}, Answer{"bare", json::object(), carried.empty()},
                                     Answer{"null", nullptr, carried.empty()},
                                     Answer{"a reader's record", record, recordIsOwn}}) {
            for (const Client client : {Client::Callback, Client::Signal}) {
                SCOPED_TRACE(std::string(change.path) + (client == Client::Callback ? " callback " : " signal ") +
                             answer.name);
                QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
                QMUserBase::shareInstance()->account = "reader1";
                QMUserBase::shareInstance()->login_token = "token1";
                QMUserBase::shareInstance()->phone_num = "13800000000";
                server.clearRequests();
                app->toasts.clear();
                server.route(change.path, test::FakeAnswer::success(answer.data));
                // A read-back that cannot tell.
                if (change.readBack) server.route(change.readBack, test::FakeAnswer::success());
                server.route(QMStateChange::kMyInfoPath, test::FakeAnswer::success());
                const PlainEnding ending =
                    sendPlain(client, {change.path, {{"book_id", "1"}, {"qmb", "100"}, {"count", "1"}}, {}, {}, {}});
                EXPECT_EQ(server.requestCount(change.path), 1u);
                EXPECT_EQ(ending.total(), 1);
                if (answer.isOwn) {
                    EXPECT_EQ(ending.successes, 1);
                    if (change.readBack) {
                        EXPECT_EQ(server.requestCount(change.readBack), 0u);
                    }
                    EXPECT_TRUE(app->toastMessages().empty()) << ::testing::PrintToString(app->toastMessages());
                } else {
                    EXPECT_EQ(ending.successes, 0);
                    if (change.readBack) {
                        EXPECT_GE(server.requestCount(change.readBack), 1u);
                    }
                    EXPECT_EQ(app->toastMessages(), std::vector<std::string>{unknown});
                }
            }
        }
    }
}

// A spend answered with the holding the app held before it (a reader's record from
// before, in place of the spend's answer) is no answer of a spend made; the holding less
// by the amount, or any other (the app's may be stale), is the spend's own.
TEST_F(ListedReadBackTest, ASpendsAnswerShowsTheHoldingSpent)
{
    const std::string unknown(QMStateChange::kUnknownOutcomeText);
    struct Case {
        const char* path;
        json form;
        const char* key;
        const char* held;
        const char* answered;
        bool isOwn;
    };
    for (const Case& c : {Case{QMServerPaths::kReward, {{"book_id", "1"}, {"qmb", "100"}}, "rest_qmb", "3417", "3417", false},
                          Case{QMServerPaths::kReward, {{"book_id", "1"}, {"qmb", "100"}}, "rest_qmb", "3417", "3317", true},
                          Case{QMServerPaths::kReward, {{"book_id", "1"}, {"qmb", "100"}}, "rest_qmb", "3417", "5000", true},
                          Case{QMServerPaths::kGiveMonthlyTicket, {{"book_id", "1"}, {"count", "2"}}, "rest_yp", "5", "5", false},
                          Case{QMServerPaths::kGiveMonthlyTicket, {{"book_id", "1"}, {"count", "2"}}, "rest_yp", "5", "3", true},
                          Case{QMServerPaths::kGiveRecommendTicket, {{"book_id", "1"}, {"count", "1"}}, "rest_recommend", "4", "4", false}}) {
        for (const Client client : {Client::Callback, Client::Signal}) {
            SCOPED_TRACE(std::string(c.path) + " " + c.answered + (client == Client::Callback ? " callback" : " signal"));
            QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
            QMUserBase::shareInstance()->account = "reader1";
            QMUserBase::shareInstance()->login_token = "token1";
            hold({{c.key, c.held}});
            server.clearRequests();
            app->toasts.clear();
            server.route(c.path, test::FakeAnswer::success({{"prop_info", {{c.key, c.answered}}}}));
            server.route(QMStateChange::kMyInfoPath, test::FakeAnswer::success());
            const PlainEnding ending = sendPlain(client, {c.path, c.form, {}, {}, {}});
            EXPECT_EQ(ending.successes, c.isOwn ? 1 : 0);
            EXPECT_EQ(server.requestCount(QMStateChange::kMyInfoPath), c.isOwn ? 0u : 1u);
            EXPECT_EQ(app->toastMessages(), c.isOwn ? std::vector<std::string>{} : std::vector<std::string>{unknown});
        }
    }
}

} // namespace
