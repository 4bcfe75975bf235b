// A change whose answer is lost: the server's state is asked before anything is told,
// and its verdict, not the lost answer, decides what the caller hears.
#include "core/QMConfig.h"
#include "core/app/QMNotificationNames.h"
#include "core/model/QMUserBase.h"
#include "core/TJCacheFlag.h"
#include "core/net/QMChangeEnds.h"
#include "core/net/QMChangeJournal.h"

#include "core/net/QMServerPathLists.h"
#include "core/net/QMServerPaths.h"
#include "core/net/QMStateChange.h"
#include "core/net/QMWebInstance.h"
#include "core/util/QMDateManager.h"
#include "core/util/QMSafeString.h"
#include "core/net/TJRequestManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/HTTPResponse.h"
#include "tests/support/BadAnswers.h"
#include "tests/support/CaughtOnceFaults.h"
#include "tests/support/DroppingProxy.h"
#include "tests/support/FakeBookServer.h"
#include "tests/support/FolvaneTest.h"
#include "tests/support/RecordingAppServices.h"
#include "tests/support/SignIn.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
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
    std::optional<QMRequestFailure> unknownFailure;
    int total() const { return done + failed + unknown; }
    QMStateChange::Blocks blocks()
    {
        return {[this](const json& d) { ++done, data = d; },
                [this](const QMRequestFailure& f) { QMFailureToTell(f.outcome()) ? (++failed, failure = f) : (++unknown, unknownFailure = f); }};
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
    // The reader's record, as the server answers it: the reader named, his holdings.
    static json readerRecord(json holdings)
    {
        return {{"prop_info", std::move(holdings)}, {"reader_info", {{"account", "reader1"}}}};
    }
    static json balance(const std::string& qmb) { return readerRecord({{"rest_qmb", qmb}}); }
    // The changes noted pending go: each case sends its change anew.
    static void forgetPending()
    {
        test::eraseChangeJournal();
        
    }
    // The notes stay as stored while this run forgets it sent them: the next start finds
    // them so.
    static void leftByAnEarlierRun()
    {
        QMChangeJournal::forgetThisRun();
    }

    // The start's read-back of the monthly ticket `path` noted with `form`, the book's
    // support records listing `recordsListed` of the reader's own tickets from `firstAt`
    // on: ends once the note is gone.
    void readBackAtTheNextStart(const char* path, const json& form, int recordsListed, double firstAt)
    {
        json listed = json::array();
        for (int i = 0; i < recordsListed; ++i) listed.push_back(supportRecord("7", "1", "1", firstAt + 5 * i));
        server.route(QMServerPaths::kBookOperateList, test::FakeAnswer::success({{"consume_list", listed}}));
        server.route(QMStateChange::kMyInfoPath, test::FakeAnswer::success(readerRecord({{"rest_yp", "3"}})));
        QMChangeEnds::readBackAll();
        ASSERT_TRUE(passTimeUntil([&] { return !QMChangeJournal::find(path, form); },
                                  QMChangeJournal::kLateArrivalSeconds + 5));
        settleRequests();
    }

    // Notes as an earlier version left them in its own store (`entries`), moved into the
    // journal as the next run opens it.
    static void leftByAnEarlierVersion(const json& entries)
    {
        test::eraseChangeJournal();
        EXPECT_TRUE(ns::writeFileAtomically(QMChangeJournal::earlierStorePath(),
                                            json{{QMChangeJournal::kEarlierNotesKey, entries}}.dump()));
    }
    // A note as an earlier version left it: sent at `sentAt`, with `held` (null: holding
    // nothing), of no known maker.
    static void leftNote(const char* path, const json& form, double sentAt, const json& held)
    {
        json entry = {{"path", path}, {"form", form.dump()}, {"sent", sentAt}};
        if (!held.is_null()) entry["held"] = held;
        leftByAnEarlierVersion(json::array({entry}));
    }
    // A change of the reader who holds the app, noted and sent now, with `held`.
    static QMChangeJournal::Id sentNow(const char* path, const json& form, const json& held)
    {
        const auto id = QMChangeJournal::note(QMRequestLogin::ofHolder().account, path, form, held);
        EXPECT_TRUE(id && QMChangeJournal::sent(*id));
        return id.value_or(0);
    }
    // A record of the book's support records: a monthly ticket ("1") or a reward ("2").
    static json supportRecord(const char* readerId, const char* type, const char* num, double at)
    {
        return {{"reader_info", {{"reader_id", readerId}}},
                {"operate_type", type},
                {"num", num},
                {"operate_time", QMDateManager::convertDateToString(at, true)}};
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
    EXPECT_DEATH(std::thread([client] {
                     client->asynPostStateChangeWithDict(json::object(), kChangePath, QMRequestLogin{}, {}, {});
                 }).join(),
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
// change stays noted, and once a late request would have arrived the state is read again,
// what the server did is stored and its maker told. From the other side: an answer the server gave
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
        ASSERT_TRUE(QMChangeJournal::find(kChangePath, form));
        // The change reaches the server late; once a late request would have arrived,
        // the state is read again and tells it.
        server.route(QMStateChange::kMyInfoPath, test::FakeAnswer::success(balance("900")));
        passTime(QMChangeJournal::kLateArrivalSeconds - 1);
        EXPECT_EQ(server.requestCount(QMStateChange::kMyInfoPath), 1u);
        ASSERT_TRUE(passTimeUntil([] { return !QMChangeJournal::find(kChangePath, {{"qmb", "100"}}); }, 5));
        settleRequests();
        EXPECT_EQ(server.requestCount(QMStateChange::kMyInfoPath), 2u);
        EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->rest_qmb), "900");
        EXPECT_EQ(server.requestCount(kChangePath), 1u);
        // Found made, its final word is told to its maker: the sender has had its end.
        EXPECT_EQ(app->toastMessages(), (std::vector<std::string>{unknown, "打赏成功"}));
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
    EXPECT_FALSE(QMChangeJournal::find(kChangePath, form));
}

// A change is noted pending before it goes out, and its note outlives the run: the next
// start reads it back and stores what the server did, or drops it when the server did
// nothing; a note nothing can tell yet stays. Asked again while its outcome is not
// known, the change is not sent: its state is read.
TEST_F(QMStateChangeTest, AChangeIsNotedBeforeItIsSentAndReadBackAtTheNextStart)
{
    const json form = {{"qmb", "100"}};
    std::optional<bool> notedWhenSent;
    server.route(kChangePath, [&, journal = QMChangeJournal::filePath()](const test::FakeRequest&) {
        // The journal as its file holds it, read from the server's thread.
        SQLite::Database db(journal.string(), SQLite::OPEN_READONLY);
        notedWhenSent = db.execAndGet("SELECT count(*) FROM journal WHERE state = 1").getInt() == 1;
        return test::FakeAnswer::success(balance("900"));
    });
    Ending answered;
    send(answered);
    EXPECT_EQ(notedWhenSent, true);
    EXPECT_EQ(answered.done, 1);
    EXPECT_TRUE(QMChangeJournal::all().empty());

    // A note an earlier run left (killed before the read-back), its request past arriving:
    // read back at the start by what finds the change itself, the reward's own record.
    // Made, the reader's record read after it is stored and the reader told; not listed by
    // a page that holds every record since the send, not made: he is told the network
    // failed; a note of an earlier version (nothing noted of the records listed before)
    // can tell nothing, and ends so, the reader's record read again (the holdings held
    // are the server's); a read that fails leaves it for the next start.
    const json bookForm = {{"book_id", "1"}, {"qmb", "100"}};
    QMUserBase::shareInstance()->reader_id = "7";
    const double sentAt = ns::now() - 60;
    // Before the send the book's records listed one, half a minute older.
    const json heldAtSend = {{"reader_id", "7"}, {"listed_newest", supportRecord("8", "1", "1", sentAt - 30)["operate_time"]}};
    const auto records = [](json list) { return test::FakeAnswer::success({{"consume_list", std::move(list)}}); };
    const auto itsRecord = records(json::array({supportRecord("7", "2", "100", sentAt + 1)}));
    struct Case {
        const char* name;
        test::FakeAnswer list;
        json held;
        bool stays;
        std::string qmb;
        std::vector<std::string> toasts;
    };
    const std::string notMade(QMRequestFailure::kNetworkFailureText);
    for (const auto& c : {Case{"made", itsRecord, heldAtSend, false, "900", {"打赏成功"}},
                          Case{"not listed", records(json::array({supportRecord("8", "1", "1", sentAt - 30)})), heldAtSend,
                               false, "1000", {notMade}},
                          Case{"the read fails", test::FakeAnswer::success().withStatus(502), heldAtSend, true, "1000", {}},
                          Case{"an earlier version's", itsRecord, nullptr, false, "900", {}},
                          // A send time on another clock, as an earlier build noted it,
                          // can tell no record apart.
                          Case{"an earlier build's, with a time of another clock", itsRecord,
                               {{"reader_id", "7"}, {"server_since", static_cast<std::int64_t>(sentAt)}}, false, "900",
                               {}}}) {
        SCOPED_TRACE(c.name);
        QMUserBase::shareInstance()->rest_qmb = "1000";
        leftNote(kChangePath, bookForm, sentAt, c.held);
        server.clearRequests();
        app->toasts.clear();
        server.route(QMServerPaths::kBookOperateList, c.list);
        server.route(QMStateChange::kMyInfoPath, test::FakeAnswer::success(balance("900")));
        QMChangeEnds::readBackAll();
        ASSERT_TRUE(runUntil([&] { return server.requestCount(QMServerPaths::kBookOperateList) == 1; }));
        settleRequests();
        EXPECT_EQ(bool(QMChangeJournal::find(kChangePath, bookForm)), c.stays);
        EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->rest_qmb), c.qmb);
        EXPECT_EQ(app->toastMessages(), c.toasts);
        EXPECT_EQ(server.requestCount(kChangePath), 0u);
    }
    forgetPending();
}

// A change given up on may still reach the server, and the app may be killed before its
// late read: the next start keeps its note until its request can no longer arrive and
// reads it then, never at once (a "not made" read before the request lands would drop it
// as final). Found made then, what it did is stored and the reader told once, with the
// sender's own text; not made then, the network's failure.
TEST_F(QMStateChangeTest, ALateArrivalIsCaughtAcrossAKill)
{
    const json form = {{"book_id", "1"}, {"count", "1"}};
    const char* path = QMServerPaths::kGiveMonthlyTicket;
    QMUserBase::shareInstance()->reader_id = "7";
    for (const bool lands : {true, false}) {
        SCOPED_TRACE(lands ? "the request lands after the start" : "the request never lands");
        forgetPending();
        server.clearRequests();
        app->toasts.clear();
        QMUserBase::shareInstance()->rest_yp = "5";
        // Sent, the book listing no record before it; then the run ends 5 s later, before
        // its read.
        const double sentAt = ns::now();
        sentNow(path, form, json{{"reader_id", "7"}, {"listed_newest", ""}});
        passTime(5);
        leftByAnEarlierRun();
        // The start: nothing listed yet; the request lands 10 s later.
        server.route(QMServerPaths::kBookOperateList, test::FakeAnswer::success({{"consume_list", json::array()}}));
        server.route(QMStateChange::kMyInfoPath,
                     test::FakeAnswer::success(readerRecord({{"rest_yp", lands ? "4" : "5"}})));
        QMChangeEnds::readBackAll();
        passTime(10);
        if (lands)
            server.route(QMServerPaths::kBookOperateList,
                         test::FakeAnswer::success(
                             {{"consume_list", json::array({supportRecord("7", "1", "1", sentAt + 12)})}}));
        EXPECT_TRUE(QMChangeJournal::find(path, form)) << "read before its request could no longer arrive";
        ASSERT_TRUE(passTimeUntil([&] { return !QMChangeJournal::find(path, form); },
                                  QMChangeJournal::kLateArrivalSeconds));
        settleRequests();
        EXPECT_EQ(server.requestCount(QMServerPaths::kBookOperateList), 1u);
        EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->rest_yp), lands ? "4" : "5");
        EXPECT_EQ(app->toastMessages(), std::vector<std::string>{lands ? "投月票成功" : "网络连接失败"});
        EXPECT_EQ(server.requestCount(path), 0u);
    }
}

// A lost cast's records count the maker's other casts that may stand after its page of
// records: a monthly ticket made and answered before an identical one's page was read is
// in that page, so the one record listed after it is the second's own, and it is told
// made at the next start; the first sent while the second's page was read, and still
// answered only after it, may be that record, so the second is not known, and ends so,
// told nothing more; both records listed, it is made.
TEST_F(QMStateChangeTest, AnotherCastOfTheMakerIsCountedOnlyWhenItMayStandAfterThePage)
{
    const json form = {{"book_id", "1"}, {"count", "1"}};
    const char* path = QMServerPaths::kGiveMonthlyTicket;
    const json held = {{"reader_id", "7"}, {"listed_newest", ""}, {"listed_at_newest", "0"}};
    QMUserBase::shareInstance()->reader_id = "7";
    struct Case {
        const char* name;
        bool firstKnownBeforeThePage;
        int recordsListed;
        std::vector<std::string> toasts;
    };
    for (const auto& c : {Case{"the first answered before the page, one record", true, 1, {"投月票成功"}},
                          Case{"the first under way through the page, one record", false, 1, {}},
                          Case{"the first under way through the page, both records", false, 2, {"投月票成功"}}}) {
        SCOPED_TRACE(c.name);
        forgetPending();
        server.clearRequests();
        app->toasts.clear();
        const double firstAt = ns::now();
        const auto first = sentNow(path, form, held);
        if (c.firstKnownBeforeThePage) QMChangeJournal::ended(first, QMChangeOutcome::Made, json::object(), true);
        passTime(5);
        // The second's page listed nothing (the first's record not yet, or served stale).
        const auto second = QMChangeJournal::note(QMRequestLogin::ofHolder().account, path, form, held);
        ASSERT_TRUE(second && QMChangeJournal::sent(*second));
        if (!c.firstKnownBeforeThePage) QMChangeJournal::ended(first, QMChangeOutcome::Made, json::object(), true);
        leftByAnEarlierRun();
        readBackAtTheNextStart(path, form, c.recordsListed, firstAt);
        EXPECT_EQ(app->toastMessages(), c.toasts);
        EXPECT_EQ(server.requestCount(path), 0u);
    }
    forgetPending();
}

// Two identical casts overlap: the twin is confirmed while the lost cast's page is read,
// and made; the lost one's answer is lost, with its entry kept. At the next start, a day
// or a week later or with the clock set back a day, the twin is still counted, so that
// its record is never taken for the lost cast's: the marks that order them are the
// journal's, not a clock's. From the other side: both records listed, or no twin cast at
// all, the lost cast is told made.
TEST_F(QMStateChangeTest, ATwinCastIsCountedAtTheNextStartWhateverTheClock)
{
    const json form = {{"book_id", "1"}, {"count", "1"}};
    const char* path = QMServerPaths::kGiveMonthlyTicket;
    const json held = {{"reader_id", "7"}, {"listed_newest", ""}, {"listed_at_newest", "0"}};
    QMUserBase::shareInstance()->reader_id = "7";
    constexpr double kDay = 24 * 60 * 60;
    struct Case {
        const char* name;
        double clockMoved;
        bool twinMade;
        int recordsListed;
        std::vector<std::string> toasts;
    };
    const Case cases[] = {
        {"a day later", kDay + 3600, true, 1, {}},
        {"the clock set back a day", -(kDay + 3600), true, 1, {}},
        {"a week later", 7 * kDay, true, 1, {}},
        {"an hour later", 3600, true, 1, {}},
        {"a day later, both records listed", kDay + 3600, true, 2, {"投月票成功"}},
        {"the clock set back a day, no twin", -(kDay + 3600), false, 1, {"投月票成功"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forgetPending();
        server.clearRequests();
        app->toasts.clear();
        const double firstAt = ns::now();
        const auto lost = QMChangeJournal::note(QMRequestLogin::ofHolder().account, path, form, held);
        ASSERT_TRUE(lost);
        if (c.twinMade) QMChangeJournal::ended(sentNow(path, form, held), QMChangeOutcome::Made, json::object(), true);
        passTime(1);
        ASSERT_TRUE(QMChangeJournal::sent(*lost));
        leftByAnEarlierRun();
        clock->set(ns::now() + c.clockMoved);
        readBackAtTheNextStart(path, form, c.recordsListed, firstAt);
        EXPECT_EQ(app->toastMessages(), c.toasts);
        EXPECT_EQ(server.requestCount(path), 0u);
    }
    forgetPending();
}

// The journal is a file of the app's: a cast whose stored values cannot be read (cut
// short) tells nothing of the record it may have made, so a lost cast it may bear on is
// never told made (it ends not known); a new cast is noted after it all the same. From the other side: sound entries, or a damaged one of another book, leave the
// lost cast told made by its record.
TEST_F(QMStateChangeTest, ACastThatCannotBeReadTellsNoLostCastMade)
{
    const json form = {{"book_id", "1"}, {"count", "1"}};
    const char* path = QMServerPaths::kGiveMonthlyTicket;
    const json held = {{"reader_id", "7"}, {"listed_newest", ""}, {"listed_at_newest", "0"}};
    QMUserBase::shareInstance()->reader_id = "7";
    struct Case {
        const char* name;
        std::optional<json> damagedForm; // a cast under way beside the lost one, its values cut
        bool toldMade;
    };
    const Case cases[] = {
        {"no other cast", std::nullopt, true},
        {"another cast of its kind cut short", form, false},
        {"a cast of another book cut short", json{{"book_id", "2"}, {"count", "1"}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forgetPending();
        server.clearRequests();
        app->toasts.clear();
        const double sentAt = ns::now();
        sentNow(path, form, held);
        if (c.damagedForm) {
            const auto other = sentNow(path, *c.damagedForm, held);
            leftByAnEarlierRun();
            SQLite::Database db(QMChangeJournal::filePath().string(), SQLite::OPEN_READWRITE);
            SQLite::Statement cut(db, "UPDATE journal SET held = '{\"reader_id' WHERE id = ?");
            cut.bind(1, static_cast<int64_t>(other));
            cut.exec();
        }
        leftByAnEarlierRun();
        server.route(QMServerPaths::kBookOperateList,
                     test::FakeAnswer::success({{"consume_list", json::array({supportRecord("7", "1", "1", sentAt)})}}));
        server.route(QMStateChange::kMyInfoPath, test::FakeAnswer::success(readerRecord({{"rest_yp", "3"}})));
        passTime(QMChangeJournal::kLateArrivalSeconds + 1);
        QMChangeEnds::readBackAll();
        ASSERT_TRUE(passTimeUntil([&] { return !QMChangeJournal::find(path, form); }, 5));
        settleRequests();
        // Neither the lost cast nor the one cut short can be told more than that it is not
        // known: they end so.
        EXPECT_EQ(app->toastMessages(), c.toldMade ? std::vector<std::string>{"投月票成功"} : std::vector<std::string>{});
        // The damage blocks no new cast.
        server.route(path, test::FakeAnswer::success({{"prop_info", {{"rest_yp", "2"}}}}));
        Ending again;
        QMStateChange::post(form, path, nullptr, again.blocks());
        ASSERT_TRUE(runUntil([&] { return again.total() > 0; }));
        settleRequests();
        EXPECT_EQ(again.done, 1);
        EXPECT_EQ(server.requestCount(path), 1u);
    }
    forgetPending();
}

// A ticket whose request never reached the server, then another change moves the same
// holding (a ticket on another book, a grant): the read-back finds the change itself, the
// ticket's own record in the book's support records, so the holding that fell by one is
// never told as this ticket made, neither at once nor at its late read (which ends it: not
// made). From the other side: its record listed, it is told made.
TEST_F(QMStateChangeTest, AnotherChangesOutcomeIsNeverToldAsThisOnes)
{
    const json form = {{"book_id", "1"}, {"count", "1"}};
    const char* path = QMServerPaths::kGiveMonthlyTicket;
    QMUserBase::shareInstance()->reader_id = "7";
    for (const bool listed : {false, true}) {
        SCOPED_TRACE(listed ? "its record listed" : "another ticket made");
        forgetPending();
        server.clearRequests();
        app->toasts.clear();
        QMUserBase::shareInstance()->rest_yp = "5";
        // Once the ticket has reached the server, another reader's record is listed, and,
        // made, its own.
        auto reached = std::make_shared<std::atomic<bool>>(false);
        server.route(path, [reached, lost = test::timeOutAnswer().make({{"prop_info", {{"rest_yp", "4"}}}})](
                               const test::FakeRequest&) {
            reached->store(true);
            return lost;
        });
        server.route(QMStateChange::kMyInfoPath, test::FakeAnswer::success(readerRecord({{"rest_yp", "4"}})));
        const json older = supportRecord("9", "1", "1", ns::now() - 3600);
        json records = json::array({supportRecord("8", "1", "1", ns::now() + 1)});
        if (listed) records.push_back(supportRecord("7", "1", "1", ns::now() + 1));
        records.push_back(older);
        server.route(QMServerPaths::kBookOperateList, [reached, records, older](const test::FakeRequest&) {
            return test::FakeAnswer::success({{"consume_list", reached->load() ? records : json::array({older})}});
        });
        Ending ending;
        QMStateChange::post(form, path, nullptr, ending.blocks());
        ASSERT_TRUE(runUntil([&] { return ending.total() > 0; }));
        settleRequests();
        EXPECT_EQ(ending.done, listed ? 1 : 0);
        EXPECT_EQ(ending.unknown, listed ? 0 : 1);
        EXPECT_EQ(ending.failed, 0);
        passTime(QMChangeJournal::kLateArrivalSeconds + 1);
        settleRequests();
        EXPECT_EQ(ending.done, listed ? 1 : 0) << "told done at the late read";
        EXPECT_FALSE(QMChangeJournal::find(path, form)) << "a note outlives the read that tells";
        // Never found made, it ends once it can no longer arrive: the network failed.
        const std::vector<std::string> notMade = {std::string(QMStateChange::kUnknownOutcomeText),
                                                  std::string(QMRequestFailure::kNetworkFailureText)};
        EXPECT_EQ(app->toastMessages(), listed ? std::vector<std::string>{} : notMade);
    }
}

// A spend the server would make twice is held back while its request may still arrive,
// whether or not a read can find it: a recommendation ticket, which no read shows, is
// noted before it is sent; a tap while its lost request may still arrive is told not
// known and sends nothing. Once it can no longer arrive, the reader's record is read
// again, so that the holdings held are the server's, the note goes, and a tap sends. A
// note an earlier run left holds the tap back the same way, and is read so at the start.
TEST_F(QMStateChangeTest, ASpendNoReadFindsIsHeldBackWhileItMayStillArrive)
{
    const json form = {{"book_id", "1"}, {"count", "1"}};
    const char* path = QMServerPaths::kGiveRecommendTicket;
    const std::string unknown(QMStateChange::kUnknownOutcomeText);
    const auto tap = [&] {
        Ending ending;
        QMStateChange::post(form, path, nullptr, ending.blocks());
        EXPECT_TRUE(runUntil([&] { return ending.total() > 0; }));
        settleRequests();
        return ending;
    };
    for (const bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "noted by an earlier run" : "lost in this run");
        forgetPending();
        server.clearRequests();
        app->toasts.clear();
        QMUserBase::shareInstance()->rest_recommend = "3";
        server.route(QMStateChange::kMyInfoPath, test::FakeAnswer::success(readerRecord({{"rest_recommend", "2"}})));
        if (restarted) {
            leftNote(path, form, ns::now() - 5, nullptr);
            QMChangeEnds::readBackAll();
        } else {
            server.route(path, test::timeOutAnswer().make({{"prop_info", {{"rest_recommend", "2"}}}}));
            EXPECT_EQ(tap().unknown, 1);
        }
        EXPECT_TRUE(QMChangeJournal::find(path, form)) << "nothing holds the next tap back";
        const Ending again = tap();
        EXPECT_EQ(again.unknown, 1);
        EXPECT_EQ(server.requestCount(path), restarted ? 0u : 1u) << "sent again while the first may still arrive";
        EXPECT_EQ(server.requestCount(QMStateChange::kMyInfoPath), 0u);
        ASSERT_TRUE(passTimeUntil([&] { return !QMChangeJournal::find(path, form); },
                                  QMChangeJournal::kLateArrivalSeconds + 2));
        settleRequests();
        EXPECT_EQ(server.requestCount(QMStateChange::kMyInfoPath), 1u) << "the holdings were not read again";
        EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->rest_recommend), "2");
        server.route(path, test::FakeAnswer::success({{"prop_info", {{"rest_recommend", "1"}}}}));
        EXPECT_EQ(tap().done, 1) << "held back past its late arrival";
        EXPECT_EQ(server.requestCount(path), restarted ? 1u : 2u);
        const auto toasts = app->toastMessages();
        EXPECT_EQ(std::count(toasts.begin(), toasts.end(), unknown), restarted ? 1 : 2);
    }
    forgetPending();
}

// A record's time as the server writes it: its own time of day, `zoneHours` east of UTC,
// with no zone named.
std::string serverTimeText(double at, int zoneHours)
{
    const std::time_t time = static_cast<std::time_t>(std::floor(at)) + zoneHours * 3600;
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

// The phone's zone (a POSIX TZ text) for a scope.
class PhoneZone {
public:
    explicit PhoneZone(const char* zone)
    {
        if (const char* was = std::getenv("TZ")) m_was = was;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~PhoneZone()
    {
        if (m_was)
            ::setenv("TZ", m_was->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> m_was;
};

// A monthly ticket whose answer was lost is found made by the server's own records only:
// what the book's support records listed before the send against what they list after
// it. The records' times are the server's time of day in a zone of its own, which no
// other clock (the phone's zone, the answers' Date, a gateway's) says anything of. The
// reader's identical ticket cast before is never this one's, whatever the clocks; from
// the other side, the ticket the server made is told made whatever they say.
TEST_F(QMStateChangeTest, ALostTicketIsFoundAmongTheServersOwnRecordsWhateverTheClocks)
{
    const json form = {{"book_id", "1"}, {"count", "1"}};
    const char* path = QMServerPaths::kGiveMonthlyTicket;
    QMUserBase::shareInstance()->reader_id = "7";
    struct Case {
        const char* name;
        const char* phoneZone; // POSIX TZ
        int recordsZone;       // hours east of UTC of the times the server writes
        double dateAhead;      // of the answers' Date over the clock that stamps the records
        std::optional<double> gatewayDateAhead; // a gateway's 502 read between the two casts, with its own Date
        bool made;                              // the server made this ticket
    };
    const Case cases[] = {
        {"the phone west of the server, the earlier ticket listed", "UTC0", 8, 0, std::nullopt, false},
        {"the phone west of the server, its own record", "UTC0", 8, 0, std::nullopt, true},
        {"the phone east of the server, its own record", "CST-8", 0, 0, std::nullopt, true},
        {"the phone east of the server, the earlier ticket listed", "CST-8", 0, 0, std::nullopt, false},
        {"the Date behind the records' clock, the earlier ticket listed", "UTC0", 0, -100, std::nullopt, false},
        {"the Date ahead of the records' clock, its own record", "UTC0", 0, 100, std::nullopt, true},
        {"a gateway's Date an hour behind, the earlier ticket listed", "UTC0", 0, 0, -3600, false},
        {"a gateway's Date an hour ahead, its own record", "UTC0", 0, 0, 3600, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PhoneZone zone(c.phoneZone);
        forgetPending();
        server.clearRequests();
        app->toasts.clear();
        server.setClockAhead(c.dateAhead);
        QMUserBase::shareInstance()->rest_yp = "5";
        server.route(QMStateChange::kMyInfoPath, test::FakeAnswer::success(readerRecord({{"rest_yp", "4"}})));
        // The reader's identical ticket, cast and answered half a minute before.
        const json earlier = {{"reader_info", {{"reader_id", "7"}}},
                              {"operate_type", "1"},
                              {"num", "1"},
                              {"operate_time", serverTimeText(ns::now() - 30, c.recordsZone)}};
        // An answer before the cast tells the server's Date, a gateway's after it.
        bool read = false;
        QMStateChange::readerCheck(nullptr)(QMRequestLogin::ofHolder(), [&](Verdict, const json&) { read = true; });
        ASSERT_TRUE(runUntil([&] { return read; }));
        if (c.gatewayDateAhead) {
            server.setClockAhead(*c.gatewayDateAhead);
            server.route(QMStateChange::kMyInfoPath, test::FakeAnswer::raw("Bad Gateway").withStatus(502));
            read = false;
            QMStateChange::readerCheck(nullptr)(QMRequestLogin::ofHolder(), [&](Verdict, const json&) { read = true; });
            ASSERT_TRUE(runUntil([&] { return read; }));
            server.setClockAhead(c.dateAhead);
            server.route(QMStateChange::kMyInfoPath, test::FakeAnswer::success(readerRecord({{"rest_yp", "4"}})));
        }
        passTime(1);
        // The cast's answer is lost; made, its record stands first, stamped as it arrived.
        auto madeAt = std::make_shared<std::atomic<double>>(0);
        server.route(path, [madeAt](const test::FakeRequest&) {
            madeAt->store(ns::now());
            return test::FakeAnswer::success().withStatus(502);
        });
        server.route(QMServerPaths::kBookOperateList, [earlier, madeAt, made = c.made, recordsZone = c.recordsZone](const test::FakeRequest&) {
            json list = json::array();
            if (made && madeAt->load() > 0)
                list.push_back({{"reader_info", {{"reader_id", "7"}}},
                                {"operate_type", "1"},
                                {"num", "1"},
                                {"operate_time", serverTimeText(madeAt->load(), recordsZone)}});
            list.push_back(earlier);
            return test::FakeAnswer::success({{"consume_list", list}});
        });
        Ending ending;
        QMStateChange::post(form, path, nullptr, ending.blocks());
        ASSERT_TRUE(runUntil([&] { return ending.total() > 0; }));
        settleRequests();
        EXPECT_EQ(server.requestCount(path), 1u);
        EXPECT_EQ(ending.done, c.made ? 1 : 0);
        EXPECT_EQ(ending.unknown, c.made ? 0 : 1);
        EXPECT_EQ(app->toastMessages(),
                  c.made ? std::vector<std::string>{} : std::vector<std::string>{std::string(QMStateChange::kUnknownOutcomeText)});
    }
    server.setClockAhead(0);
    forgetPending();
}

// A note never blocks a change for good. A change the server makes at most once (a gift
// code, a purchase, a follow, a book shelved) goes out on the reader's tap whatever is
// noted of it: its answer tells. A spend the server would make twice is held back, told
// not known, only while its noted request may still arrive: past that, by the wall clock
// and across runs, the tap sends it.
TEST_F(QMStateChangeTest, ANoteNeverBlocksForGood)
{
    const std::string unknown(QMStateChange::kUnknownOutcomeText);
    const json reader = {{"prop_info", {{"rest_qmb", "1000"}, {"rest_yp", "3"}, {"rest_recommend", "3"}}}};
    struct Case {
        const char* name;
        const char* path;
        json form;
        double notedAgo;
        json answer;
        bool sent;
    };
    const json ticket = {{"book_id", "1"}, {"count", "1"}};
    const Case cases[] = {
        {"a ticket that may still arrive", QMServerPaths::kGiveMonthlyTicket, ticket, 5, reader, false},
        {"a ticket past arriving", QMServerPaths::kGiveMonthlyTicket, ticket, 40, reader, true},
        {"a recommendation past arriving", QMServerPaths::kGiveRecommendTicket, ticket, 31, reader, true},
        {"a recommendation that may still arrive", QMServerPaths::kGiveRecommendTicket, ticket, 29, reader, false},
        {"a ticket noted after the clock was set back", QMServerPaths::kGiveMonthlyTicket, ticket, -3600, reader, true},
        {"a gift code", QMServerPaths::kUseGiftCode, {{"gift_code", "ABC"}}, 5, reader, true},
        {"a chapter", QMServerPaths::kChapterBuy, {{"chapter_id", "7"}}, 5, {{"chapter_info", {{"chapter_id", "7"}}}}, true},
        {"a whole book", QMServerPaths::kBookBuy, {{"book_id", "1"}}, 5, {{"book_info", json::object()}}, true},
        {"a follow", QMServerPaths::kFollow, {{"reader_id", "5"}}, 5, json::object(), true},
        {"a book shelved", QMServerPaths::kFavor, {{"book_id", "1"}}, 5, {{"reader_book_info", json::object()}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        app->toasts.clear();
        leftNote(c.path, c.form, ns::now() - c.notedAgo, nullptr);
        server.route(c.path, test::FakeAnswer::success(c.answer));
        // No read tells.
        for (const auto& change : QMServerPaths::stateChanges())
            if (change.readBack) server.route(change.readBack, test::FakeAnswer::success());
        Ending again;
        QMStateChange::post(c.form, c.path, nullptr, again.blocks());
        ASSERT_TRUE(runUntil([&] { return again.total() > 0; }));
        settleRequests();
        EXPECT_EQ(server.requestCount(c.path), c.sent ? 1u : 0u);
        EXPECT_EQ(again.done, c.sent ? 1 : 0);
        EXPECT_EQ(again.unknown, c.sent ? 0 : 1);
        EXPECT_EQ(app->toastMessages(), c.sent ? std::vector<std::string>{} : std::vector<std::string>{unknown});
        forgetPending();
    }
}

// The notes are a file of the app's: an entry whose path or form is not of its kind (no
// text, a form that is no JSON object) is no note and goes; a send time that is no finite
// number reads as long past, and what was held as nothing when it is no object. A sound
// note reads as it was written, and none stops the start's read-back.
TEST_F(QMStateChangeTest, ADamagedNoteIsNoNoteAndASoundOneReadsAsWritten)
{
    const json form = {{"book_id", "1"}, {"qmb", "100"}};
    const json held = {{"reader_id", "7"}, {"listed_newest", "2023-11-14 22:13:20"}};
    const json sound = {{"path", kChangePath}, {"form", form.dump()}, {"sent", 1'700'000'000.5}, {"held", held}};
    const auto with = [&](const char* key, std::optional<json> value) {
        json entry = sound;
        if (value)
            entry[key] = std::move(*value);
        else
            entry.erase(key);
        return entry;
    };
    struct Case {
        const char* name;
        json entry;
        bool kept;
        double sentAt;
        json held;
    };
    const Case cases[] = {
        {"sound", sound, true, 1'700'000'000.5, held},
        {"a path as a number", with("path", 5), false, 0, nullptr},
        {"no path", with("path", std::nullopt), false, 0, nullptr},
        {"a null path", with("path", nullptr), false, 0, nullptr},
        {"a form as an object", with("form", form), false, 0, nullptr},
        {"a form that is no JSON", with("form", "not json"), false, 0, nullptr},
        {"a form that is a list", with("form", "[1]"), false, 0, nullptr},
        {"a send time as a text", with("sent", "1700000000"), true, 0, held},
        {"no send time", with("sent", std::nullopt), true, 0, held},
        {"a send time that is no number", with("sent", std::nan("")), true, 0, held},
        {"held as a text", with("held", "1000"), true, 1'700'000'000.5, nullptr},
        {"an entry that is no object", json("book/reward"), false, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        leftByAnEarlierVersion(json::array({c.entry}));
        const auto notes = QMChangeJournal::all();
        ASSERT_EQ(notes.size(), c.kept ? 1u : 0u);
        if (c.kept) {
            EXPECT_EQ(notes[0].path, kChangePath);
            EXPECT_EQ(notes[0].form, form);
            EXPECT_EQ(notes[0].sentAt, c.sentAt);
            EXPECT_EQ(notes[0].held, c.held);
        }
        server.route(QMServerPaths::kBookOperateList, test::FakeAnswer::success({{"consume_list", json::array()}}));
        server.route(QMStateChange::kMyInfoPath, test::FakeAnswer::success(balance("1000")));
        QMChangeEnds::readBackAll();
        passTime(QMChangeJournal::kLateArrivalSeconds + 1);
        settleRequests();
        EXPECT_TRUE(QMChangeJournal::all().empty()) << "a note outlives the read that tells";
        forgetPending();
    }
}

// A note an earlier run left of a change another reader made (the app holds a new reader
// now) is neither read nor told while that reader holds the app: it waits for its maker.
// Once he holds the app again it is read back with his login and what it finds is stored
// for him; the note goes. A note of the reader's own, or of an earlier version that kept
// no login, is read and stored at the start as ever.
TEST_F(QMStateChangeTest, ANoteOfAnotherReadersChangeWaitsForItsMakerAndIsReadWithHisLogin)
{
    const json form = {{"book_id", "88"}, {"chapter_id", "881"}};
    struct Case {
        const char* name;
        std::optional<std::pair<std::string, std::string>> login;
        bool stored;
    };
    const Case cases[] = {
        {"another reader's", std::pair{std::string("readerA"), std::string("tokenA")}, false},
        {"the reader's own", std::pair{std::string("reader1"), std::string("token1")}, true},
        {"an earlier version's", std::nullopt, true},
    };
    const auto reader = QMUserBase::shareInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        app->toasts.clear();
        forgetPending();
        reader->rest_qmb = "1000";
        json entry = {{"path", QMServerPaths::kChapterBuy}, {"form", form.dump()}, {"sent", ns::now() - 3600}};
        if (c.login) {
            entry["account"] = c.login->first;
            entry["login_token"] = c.login->second;
        }
        leftByAnEarlierVersion(json::array({entry}));
        server.route(QMServerPaths::kChapterInfo, test::FakeAnswer::success({{"chapter_info", {{"auth_access", "1"}}}}));
        // The record of the reader whose login asks it.
        server.route(QMStateChange::kMyInfoPath, [](const test::FakeRequest& request) {
            json record = balance("900");
            record["reader_info"]["account"] = request.field("account");
            return test::FakeAnswer::success(record);
        });
        QMChangeEnds::readBackAll();
        if (!c.stored) {
            passTime(5);
            settleRequests();
            EXPECT_EQ(server.requests().size(), 0u) << "read while another reader holds the app";
            EXPECT_EQ(QMSafeString(reader->rest_qmb), "1000");
            EXPECT_EQ(app->toastMessages(), std::vector<std::string>{});
            ASSERT_EQ(QMChangeJournal::all().size(), 1u) << "the note did not wait for its maker";
            // Its maker holds the app again, with a token handed to him since.
            reader->account = "readerA";
            reader->login_token = "tokenA2";
            QMChangeEnds::readBackAll();
        }
        ASSERT_TRUE(passTimeUntil([&] { return server.requestCount(QMStateChange::kMyInfoPath) == 1; }, 5));
        settleRequests();
        const auto [account, token] = c.stored ? c.login.value_or(std::pair{std::string("reader1"), std::string("token1")})
                                               : std::pair{std::string("readerA"), std::string("tokenA2")};
        for (const auto& request : server.requests())
            EXPECT_EQ(std::pair(request.field("account"), request.field("login_token")), std::pair(account, token))
                << request.path << " asked with another login";
        EXPECT_EQ(QMSafeString(reader->rest_qmb), "900");
        EXPECT_TRUE(QMChangeJournal::all().empty());
        reader->account = "reader1";
        reader->login_token = "token1";
    }
}

// Only a listed change is sent as one: any other path stops the program, naming it, before
// anything is sent.
TEST_F(QMStateChangeTest, AChangeNotListedStops)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(QMStateChange::post(json::object(), QMServerPaths::kBookInfo, nullptr, {}),
                 "QMStateChange: book/get_info_by_id is no listed change");
}

// Anything but a readable envelope (a cut or garbled body, no code, another status, a
// body over the cap, a type not taken) tells nothing of what the server did: the state
// is asked before anything is told, and it decides; so does code "100000" without the
// data a reward's answer carries, each member of its kind (the reader's holdings as an
// object). From the other side, a refusal without a tip is told as the network's, never
// as an empty toast.
TEST_F(QMStateChangeTest, AnAnswerWithoutAReadableEnvelopeIsReadBack)
{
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

    // Without a check, the list's: a page of support records without its own cannot tell,
    // so the lost answer is not known.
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
    static const json holdings = {{"rest_qmb", "1000"}, {"rest_yp", "5"}, {"rest_recommend", "4"}, {"reader_id", "7"}};
    // The reader's record of that kind and amount, made after any send of the test.
    const auto supports = [](const char* type, const char* num) {
        return json{{"consume_list", json::array({{{"reader_info", {{"reader_id", "7"}}},
                                                   {"operate_type", type},
                                                   {"num", num},
                                                   {"operate_time", "2099-01-01 00:00:00"}}})}};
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
        // Found by its own record in the book's support records (the reader "7" sends it);
        // a page without it cannot tell it was not made.
        {QMServerPaths::kReward, {{"book_id", "1"}, {"qmb", "100"}}, holdings, supports("2", "100"), nullptr},
        {QMServerPaths::kGiveMonthlyTicket, {{"book_id", "1"}, {"count", "2"}}, holdings, supports("1", "2"), nullptr},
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

    // What the check of `row` needs of the app's state as it is sent, with what the server
    // lists before the send: the state of the change not made (null: a page of support
    // records without its record).
    json heldBefore(const ListedReadBack& row)
    {
        const std::string readBack = QMServerPaths::stateChange(row.path)->readBack;
        server.route(readBack, test::FakeAnswer::success(row.notDone.is_null() ? json{{"consume_list", json::array()}}
                                                                               : row.notDone));
        std::optional<json> held;
        QMStateChange::listHeldBefore(row.path, row.form, QMRequestLogin::ofHolder(), [&held](json h) { held = std::move(h); },
                                      [&held](const QMRequestFailure&) { held = json(); });
        EXPECT_TRUE(runUntil([&] { return held.has_value(); }));
        return held.value_or(nullptr);
    }
};

TEST_F(ListedReadBackTest, EveryListedChangeWithAReadBackIsReadBackByEitherPlainClient)
{
    const std::string failed(QMWebInstance::kNetworkFailureText);
    const std::string unknown(QMStateChange::kUnknownOutcomeText);
    const char* const table = "listedReadBacks() in tests/core/net/QMStateChangeTest.cpp";
    for (const auto& row : listedReadBacks()) {
        const auto* change = QMServerPaths::stateChange(row.path);
        EXPECT_TRUE(change && change->readBack) << row.path << " has a row in " << table
                                                << " but is no listed change with a read-back";
    }
    for (const auto& change : QMServerPaths::stateChanges()) {
        if (!change.readBack) continue;
        const auto row = std::find_if(listedReadBacks().begin(), listedReadBacks().end(),
                                      [&](const ListedReadBack& r) { return std::string_view(r.path) == change.path; });
        ASSERT_NE(row, listedReadBacks().end())
            << change.path << " is read back by " << change.readBack << " but has no row in " << table
            << ": the form it is sent with, what the reader holds at its send, and the read-back's answer when it "
               "was made and when it was not";
        for (const Client client : {Client::Callback, Client::Signal})
            for (const auto& [lossName, loss] :
                 {std::pair{"502", test::FakeAnswer::success().withStatus(502)},
                  std::pair{"cut", test::FakeAnswer::raw("QUJD")}}) {
                // A gateway's answer leaves the change on its way: a read made at once
                // that finds it not made is not final.
                const bool gateway = std::string_view(lossName) == "502";
                const std::string name =
                    std::string(change.path) + (client == Client::Callback ? " callback " : " signal ") + lossName;
                SCOPED_TRACE(name);
                struct Verdict {
                    const char* name;
                    std::optional<json> state; // nothing: the read-back is lost too
                    int successes;
                    std::vector<std::string> toasts;
                    bool kept; // its entry waits for a later read
                };
                // A support is told apart only from the records listed before its send,
                // which only QMStateChange::post reads: sent plainly, even made it stays
                // not known, and ends so (no later read can tell) once it cannot arrive.
                const bool listedBefore = change.finds == QMServerPaths::Finds::SupportRecord;
                std::vector<Verdict> verdicts = {
                    {"made", row->done, listedBefore ? 0 : 1, listedBefore ? std::vector<std::string>{unknown}
                                                                             : std::vector<std::string>{},
                     listedBefore && gateway},
                    {"read lost", std::nullopt, 0, {unknown}, true}};
                if (!row->notDone.is_null())
                    verdicts.push_back({"not made", row->notDone, 0, {gateway ? unknown : failed}, gateway});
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
                    // A read that tells ends the entry; one lost too leaves it for a later
                    // read, and so does one that cannot tell while the change may still
                    // arrive (a read once it cannot is its end).
                    EXPECT_EQ(bool(QMChangeJournal::find(change.path, row->form)), verdict.kept);
                    forgetPending();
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
}

// A gateway's 502, 503 or 504 to a listed change, answered at once while the gateway
// passes the request on to the server later: the change may still arrive, so a read made
// at once that finds it not made is not final. Its sender is told the outcome is not
// known, never that it failed; once a late request would have arrived the change is read
// again and told as made. Walks every listed change with a read-back, sent by the change
// road and by the plain callback client.
TEST_F(ListedReadBackTest, AGatewaysAnswerToAChangeLeavesItUnknownUntilItIsFound)
{
    const std::string unknown(QMStateChange::kUnknownOutcomeText);
    for (const auto& change : QMServerPaths::stateChanges()) {
        if (!change.readBack) continue;
        const auto row = std::find_if(listedReadBacks().begin(), listedReadBacks().end(),
                                      [&](const ListedReadBack& r) { return std::string_view(r.path) == change.path; });
        ASSERT_NE(row, listedReadBacks().end()) << change.path << " has no row in listedReadBacks()";
        const std::string readBack = change.readBack;
        const json notMade = row->notDone.is_null() ? json{{"consume_list", json::array()}} : row->notDone;
        for (const int status : {502, 503, 504})
            for (const bool plain : {false, true}) {
                // Sent plainly, a support is never told apart from the records listed
                // before it (only the change road reads them): it stays not known.
                if (plain && change.finds == QMServerPaths::Finds::SupportRecord) continue;
                SCOPED_TRACE(std::string(change.path) + " " + std::to_string(status) + (plain ? " callback" : " post"));
                QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
                QMUserBase::shareInstance()->account = "reader1";
                QMUserBase::shareInstance()->login_token = "token1";
                hold(row->held);
                forgetPending();
                server.clearRequests();
                app->toasts.clear();
                const auto routeState = [&](const json& state) {
                    server.route(readBack, test::FakeAnswer::success(state));
                    if (readBack != QMStateChange::kMyInfoPath)
                        server.route(QMStateChange::kMyInfoPath,
                                     test::FakeAnswer::success(json{{"prop_info", {{"rest_qmb", "1000"}}}}));
                };
                routeState(notMade);
                server.route(change.path, test::FakeAnswer::success().withStatus(status));
                int successes = 0, failures = 0, known = 0;
                const auto observer = ns::NotificationCenter::defaultCenter().addObserver(
                    std::string(kStateChangeKnownNotification), [&](const ns::Notification& note) {
                        if (note.userInfo.value("path", "") == change.path && note.userInfo.value("outcome", "") == "made") ++known;
                    });
                std::optional<QMRequestFailure> failure;
                if (plain) {
                    QMWebInstance::shareInstance()->asynPostWithDict(
                        row->form, change.path, [&](const json&) { ++successes; },
                        [&](const QMRequestFailure& f) { ++failures, failure = f; });
                } else {
                    QMStateChange::post(row->form, change.path, nullptr,
                                        {[&](const json&) { ++successes; },
                                         [&](const QMRequestFailure& f) { ++failures, failure = f; }});
                }
                ASSERT_TRUE(runUntil([&] { return successes + failures > 0; }));
                settleRequests();
                EXPECT_EQ(successes, 0);
                ASSERT_EQ(failures, 1);
                EXPECT_EQ(failure->outcome(), QMChangeOutcome::NotKnown) << "told failed from a read made at once";
                EXPECT_EQ(app->toastMessages(), std::vector<std::string>{unknown});
                ASSERT_TRUE(QMChangeJournal::find(change.path, row->form)) << "the change's note went";
                // The gateway passes it on; the server makes it.
                routeState(row->done);
                const size_t readsAtOnce = server.requestCount(readBack);
                ASSERT_TRUE(passTimeUntil([&] { return server.requestCount(readBack) > readsAtOnce; },
                                          QMChangeJournal::kLateArrivalSeconds + 5))
                    << "never read again once a late request would have arrived";
                settleRequests();
                // Found made, it is told to its maker (the sender has had its end) and its
                // entry goes.
                EXPECT_FALSE(QMChangeJournal::find(change.path, row->form));
                EXPECT_EQ(server.requestCount(change.path), 1u);
                std::vector<std::string> told = {unknown};
                if (change.doneText) told.emplace_back(change.doneText);
                EXPECT_EQ(app->toastMessages(), told);
                EXPECT_EQ(known, 1) << "the change found made was not told";
                EXPECT_EQ(successes, 0);
                EXPECT_EQ(failures, 1);
            }
    }
    forgetPending();
}

// Every listed read-back of a change noted as it was sent reads what it needs of the
// app's state at the send, however the app's copy moved on since (the run ended, or a
// record read later was stored): made, Done; not made, NotDone.
TEST_F(ListedReadBackTest, EveryNotedChangeIsJudgedAgainstWhatWasHeldAtItsSend)
{
    const json movedOn = {{"rest_qmb", "1"},
                          {"rest_yp", "1"},
                          {"rest_recommend", "1"},
                          {"phone_num", "13700000000"},
                          {"reader_id", "8"}};
    for (const auto& row : listedReadBacks()) {
        SCOPED_TRACE(row.path);
        QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
        QMUserBase::shareInstance()->account = "reader1";
        QMUserBase::shareInstance()->login_token = "token1";
        hold(row.held);
        forgetPending();
        sentNow(row.path, row.form, heldBefore(row));
        leftByAnEarlierRun();
        const auto noted = QMChangeJournal::find(row.path, row.form);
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
            QMStateChange::listCheck(noted->path, noted->form, noted->held, noted->id)(
                QMRequestLogin::ofHolder(), [&told](Verdict verdict, const json&) { told = verdict; });
            ASSERT_TRUE(runUntil([&] { return told.has_value(); }));
            EXPECT_EQ(*told, expected) << state.dump();
        }
    }
    forgetPending();
}

// Every value of `data` (each leaf, at any depth) replaced by `value`.
json everyValueAs(const json& data, const json& value)
{
    if (!data.is_object() && !data.is_array()) return value;
    json damaged = data;
    for (auto& item : damaged) item = everyValueAs(item, value);
    return damaged;
}

// A read-back's answer whose members are of other types, or whose values are of no kind
// its judge reads, tells nothing it does not show: the state of a change made never
// reads as not made, that of a change not made never as made. (An answer without a
// readable envelope fails the read itself, whatever the change.)
TEST_F(ListedReadBackTest, ABadReadBackAnswerNeverTellsTheOtherOutcome)
{
    // Each member of another type; a text as a number that is not whole, since a whole one
    // (7) is a set flag where the flag is read as an integer.
    const auto wrongTypes = [](const json& data) {
        json wrong = test::withWrongTypes(data);
        if (wrong.is_object())
            for (auto& [key, value] : wrong.items())
                if (value == 7) value = 7.5;
        return wrong;
    };
    std::vector<std::pair<std::string, std::function<test::FakeAnswer(const json&)>>> kinds = {
        {"wrong types", [wrongTypes](const json& data) { return test::FakeAnswer::success(wrongTypes(data)); }}};
    // A negative number no kind takes (-1 is a flag set where its record reads the flag
    // as an integer), a number past every kind, a list.
    for (const json& value : {json(-1.5), json("1e308"), json::array()})
        kinds.emplace_back("every value " + value.dump(),
                           [value](const json& data) { return test::FakeAnswer::success(everyValueAs(data, value)); });
    for (const auto& row : listedReadBacks()) {
        QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
        QMUserBase::shareInstance()->account = "reader1";
        QMUserBase::shareInstance()->login_token = "token1";
        hold(row.held);
        const json held = heldBefore(row);
        const std::string readBack = QMServerPaths::stateChange(row.path)->readBack;
        std::vector<std::pair<json, Verdict>> states = {{row.done, Verdict::NotDone}};
        if (!row.notDone.is_null()) states.emplace_back(row.notDone, Verdict::Done);
        for (const auto& [state, never] : states)
            for (const auto& [name, make] : kinds) {
                SCOPED_TRACE(std::string(row.path) + " " + name);
                server.route(readBack, make(state));
                if (readBack != QMStateChange::kMyInfoPath)
                    server.route(QMStateChange::kMyInfoPath, test::FakeAnswer::success(json{{"prop_info", json::object()}}));
                std::optional<Verdict> told;
                QMStateChange::listCheck(row.path, row.form, held, std::nullopt)(
                    QMRequestLogin::ofHolder(), [&told](Verdict verdict, const json&) { told = verdict; });
                ASSERT_TRUE(runUntil([&] { return told.has_value(); }));
                EXPECT_NE(*told, never) << state.dump();
            }
    }
}

// What a change found made late tells a reader of the book "1": the chapter bought, the
// whole book (""), or nothing for another book's purchase, another change, or a purchase
// found not made.
TEST(QMChangeEndsTest, AChangeFoundMadeNamesThePurchaseOfItsBook)
{
    const auto named = [](const char* path, json form, bool made = true) {
        return json{{"path", path}, {"form", std::move(form)}, {"outcome", made ? "made" : "ended"}};
    };
    const std::vector<std::pair<json, std::optional<std::string>>> cases = {
        {named("chapter/buy", {{"chapter_id", "7"}}), "7"},
        {named("chapter/buy", {{"chapter_id", "7"}, {"book_id", "1"}}), "7"},
        {named("chapter/buy", {{"chapter_id", "7"}, {"book_id", "2"}}), std::nullopt},
        {named("chapter/buy", json::object()), std::nullopt},
        {named("book/buy", {{"book_id", "1"}}), ""},
        {named("book/buy", {{"book_id", "2"}}), std::nullopt},
        {named("book/buy", json::object()), std::nullopt},
        {named("book/buy", {{"book_id", "1"}}, false), std::nullopt},
        {named("chapter/buy", {{"chapter_id", "7"}}, false), std::nullopt},
        {named("book/reward", {{"book_id", "1"}, {"qmb", "100"}}), std::nullopt},
        {json(), std::nullopt},
        {json::array({1}), std::nullopt},
        {json{{"path", 5}, {"form", "x"}}, std::nullopt},
    };
    for (const auto& [userInfo, purchase] : cases) EXPECT_EQ(QMChangeEnds::namesPurchaseOf(userInfo, "1"), purchase) << userInfo.dump();
}

// Every change of the list names what its own answer carries: members its sender reads,
// a text, or, said so, the envelope alone (kEnvelopeOnly). A new change that names
// nothing fails here.
TEST(QMServerPathsAnswerTest, EveryChangeNamesWhatItsAnswerCarries)
{
    for (const auto& change : QMServerPaths::stateChanges()) {
        SCOPED_TRACE(change.path);
        ASSERT_NE(change.answer, nullptr) << "names nothing its answer carries";
        ASSERT_NE(change.mayCarry, nullptr);
        // A read-back finds the change, or there is none; what a change found made stores
        // is read with it.
        EXPECT_EQ(change.readBack != nullptr, change.finds != QMServerPaths::Finds::Nothing);
        if (change.stores != QMServerPaths::Stores::Nothing) {
            EXPECT_NE(change.readBack, nullptr);
        }
        if (change.tapless) {
            EXPECT_EQ(change.doneText, nullptr);
        }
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
    for (const auto& change : QMServerPaths::stateChanges()) {
        const std::string_view carried = change.answer;
        json own = json::object();
        if (carried == QMServerPaths::kAnswerText) own = "partner=\"1\"";
        for (size_t at = 0; carried != QMServerPaths::kAnswerText && at < carried.size();) {
            const size_t end = std::min(carried.find(' ', at), carried.size());
            // Of members one or the other ("a|b"), the first.
            const std::string_view entry = carried.substr(at, end - at);
            const std::string name(entry.substr(0, entry.find('|')));
            own[name] = QMServerPaths::namesAnObject(name) ? json{{"id", "1"}} : json("1");
            at = end + 1;
        }
        // A reader's record is the own answer of a change that answers with one, or whose
        // answer may carry it whole.
        const auto mayCarry = [&](const std::string& name) {
            const std::string list = std::string(" ") + change.mayCarry + " ";
            return list.find(" " + name + " ") != std::string::npos;
        };
        const bool recordIsOwn =
            carried.empty() ? std::all_of(record.items().begin(), record.items().end(),
                                          [&](const auto& item) { return mayCarry(item.key()); })
                            : carried != QMServerPaths::kAnswerText &&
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
                    // A change sent without a tap is told to no one.
                    EXPECT_EQ(app->toastMessages(),
                              change.tapless ? std::vector<std::string>{} : std::vector<std::string>{unknown});
                }
            }
        }
    }
}

// A change's own answer is the server's word: a spend answered with the holding just as
// the app held it (a daily grant, another device or another cast moved it back) was made,
// never read back nor told failed. What marks the answer its own is each member its
// sender reads, of its kind: a reader's record that is no object is no spend's answer.
TEST_F(ListedReadBackTest, AChangesOwnAnswerIsNeverJudgedByWhatTheAppHeld)
{
    const std::string unknown(QMStateChange::kUnknownOutcomeText);
    struct Case {
        const char* path;
        json form;
        const char* key;
        const char* held;
        json answer;
        bool isOwn;
    };
    const auto prop = [](const char* key, json value) { return json{{"prop_info", {{key, std::move(value)}}}}; };
    const json reward = {{"book_id", "1"}, {"qmb", "100"}};
    const json ticket = {{"book_id", "1"}, {"count", "1"}};
    for (const Case& c : {Case{QMServerPaths::kReward, reward, "rest_qmb", "3417", prop("rest_qmb", "3417"), true},
                          Case{QMServerPaths::kReward, reward, "rest_qmb", "3417", prop("rest_qmb", "3317"), true},
                          Case{QMServerPaths::kGiveMonthlyTicket, ticket, "rest_yp", "5", prop("rest_yp", "5"), true},
                          Case{QMServerPaths::kGiveRecommendTicket, ticket, "rest_recommend", "3",
                               prop("rest_recommend", "3"), true},
                          Case{QMServerPaths::kGiveRecommendTicket, ticket, "rest_recommend", "3",
                               prop("rest_recommend", "9"), true},
                          Case{QMServerPaths::kGiveRecommendTicket, ticket, "rest_recommend", "3",
                               json{{"prop_info", "3"}}, false},
                          Case{QMServerPaths::kGiveRecommendTicket, ticket, "rest_recommend", "3",
                               json{{"prop_info", json::array({3})}}, false},
                          Case{QMServerPaths::kAddShelf, {{"shelf_name", "新书架"}}, "rest_qmb", "1",
                               json{{"shelf_info", "9"}}, false}}) {
        for (const Client client : {Client::Callback, Client::Signal}) {
            SCOPED_TRACE(std::string(c.path) + " " + c.answer.dump() + (client == Client::Callback ? " callback" : " signal"));
            QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
            QMUserBase::shareInstance()->account = "reader1";
            QMUserBase::shareInstance()->login_token = "token1";
            hold({{c.key, c.held}});
            forgetPending();
            server.clearRequests();
            app->toasts.clear();
            server.route(c.path, test::FakeAnswer::success(c.answer));
            server.route(QMStateChange::kMyInfoPath, test::FakeAnswer::success(prop(c.key, c.held)));
            server.route(QMServerPaths::kBookOperateList, test::FakeAnswer::success({{"consume_list", json::array()}}));
            server.route(QMServerPaths::kShelfList, test::FakeAnswer::success());
            const PlainEnding ending = sendPlain(client, {c.path, c.form, {}, {}, {}});
            EXPECT_EQ(ending.successes, c.isOwn ? 1 : 0);
            const size_t readBacks = !c.isOwn && QMServerPaths::stateChange(c.path)->readBack ? 1 : 0;
            EXPECT_EQ(server.requestCount(), 1 + readBacks) << "read back only when not its own";
            EXPECT_EQ(app->toastMessages(), c.isOwn ? std::vector<std::string>{} : std::vector<std::string>{unknown});
        }
    }

    // Cast through the sender as the reader taps it: told done with the server's record.
    hold({{"rest_recommend", "3"}});
    server.clearRequests();
    app->toasts.clear();
    server.route(QMServerPaths::kGiveRecommendTicket, test::FakeAnswer::success(prop("rest_recommend", "3")));
    Ending cast;
    QMStateChange::post(ticket, QMServerPaths::kGiveRecommendTicket, nullptr, cast.blocks());
    ASSERT_TRUE(runUntil([&] { return cast.total() > 0; }));
    settleRequests();
    EXPECT_EQ(cast.done, 1);
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_TRUE(app->toastMessages().empty());
}

// A change sent without a tap of the reader's (the reading place uploaded as a book is
// left) tells nothing: an answer without the time its sender may read is its answer, and
// a lost one is told to no one. The nickname's answer, of which its sender reads nothing,
// is its answer with or without the reader's record.
TEST_F(ListedReadBackTest, AChangeSentWithoutATapTellsNothing)
{
    const json place = {{"book_id", "1"}, {"last_read_chapter_id", "7"}};
    struct Case {
        const char* name;
        const char* path;
        json form;
        test::FakeAnswer answer;
        int successes;
    };
    const Case cases[] = {
        {"the place, with its time", QMServerPaths::kSetLastReadChapter, place,
         test::FakeAnswer::success({{"is_success", "1"}, {"last_read_chapter_update_time", "1700000000"}}), 1},
        {"the place, without its time", QMServerPaths::kSetLastReadChapter, place,
         test::FakeAnswer::success({{"is_success", "1"}}), 1},
        {"the place, nothing", QMServerPaths::kSetLastReadChapter, place, test::FakeAnswer::success(), 1},
        {"the place, lost", QMServerPaths::kSetLastReadChapter, place, test::FakeAnswer::success().withStatus(502), 0},
        {"the place, cut", QMServerPaths::kSetLastReadChapter, place, test::FakeAnswer::raw("QUJD"), 0},
        {"a nickname, nothing", QMServerPaths::kModMyInfo, {{"reader_name", "新名"}}, test::FakeAnswer::success(), 1},
        {"a nickname, its record", QMServerPaths::kModMyInfo, {{"reader_name", "新名"}},
         test::FakeAnswer::success({{"reader_info", {{"reader_name", "新名"}}}}), 1},
        // The reader's whole record, holdings with it, as a server answers a change of it.
        {"a nickname, the whole record", QMServerPaths::kModMyInfo, {{"reader_name", "新名"}},
         test::FakeAnswer::success({{"reader_info", {{"reader_name", "新名"}}}, {"prop_info", {{"rest_qmb", "5"}}}, {"login_token", "token1"}}),
         1},
    };
    for (const auto& c : cases)
        for (const Client client : {Client::Callback, Client::Signal}) {
            SCOPED_TRACE(std::string(c.name) + (client == Client::Callback ? " callback" : " signal"));
            server.clearRequests();
            app->toasts.clear();
            server.route(c.path, c.answer);
            const PlainEnding ending = sendPlain(client, {c.path, c.form, {}, {}, {}});
            EXPECT_EQ(ending.successes, c.successes);
            EXPECT_EQ(ending.total(), 1);
            EXPECT_EQ(server.requestCount(), 1u);
            EXPECT_TRUE(app->toastMessages().empty()) << ::testing::PrintToString(app->toastMessages());
        }
}

} // namespace

namespace {

// A sound answer of `change`: each member its sender reads, of its kind (the first of
// either-or members).
json soundAnswerOf(const QMServerPaths::StateChange& change)
{
    const std::string_view members = change.answer;
    if (members == QMServerPaths::kAnswerText) return "order-1";
    json data = json::object();
    std::string_view rest = members.substr(0, members.find('|'));
    while (!rest.empty()) {
        const auto space = rest.find(' ');
        const std::string member(rest.substr(0, space));
        if (!member.empty()) data[member] = QMServerPaths::namesAnObject(member) ? json::object() : json("1");
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    }
    return data;
}

// A check that loses the verdict it was asked for leaves the change's ends unheard: the
// drop is reported at the place the blocks were made, and nothing else is told.
TEST_F(QMStateChangeTest, BlocksDroppedUnheardAreReportedWhereTheyWereMade)
{
    test::CaughtOnceFaults faults;
    Ending ending;
    const auto failure = QMRequestFailure::withError(net::HTTPError{net::HTTPErrorCode::TimedOut, "lost", 0, {}});
    QMStateChange::settle([](const QMRequestLogin&, const QMStateChange::Tell&) {}, failure, ending.blocks());
    EXPECT_EQ(ending.total(), 0);
    ASSERT_EQ(faults.caught.size(), 1u);
    EXPECT_EQ(faults.caught[0].fault, QMOnceFaults::Fault::Dropped);
    EXPECT_NE(faults.caught[0].file.find("QMStateChangeTest.cpp"), std::string::npos);
}

} // namespace

// Every listed change without a read that can find it, sent by the plain client: its
// own sound answer is told done; its answer lost is never told failed (it may have been
// made) nor done (it may not), only not known yet, and to no one for a change sent
// without a tap.
TEST_F(ListedReadBackTest, AChangeNoReadCanFindIsNeverToldFailedNorDoneWhenItsAnswerIsLost)
{
    const std::string failed(QMWebInstance::kNetworkFailureText);
    const std::string unknown(QMStateChange::kUnknownOutcomeText);
    for (const auto& change : QMServerPaths::stateChanges()) {
        if (change.readBack) continue;
        const ListedReadBack row{change.path, {{"book_id", "1"}, {"code", "ABC"}}, json::object(), nullptr, nullptr};
        for (const auto& [lossName, answer] :
             {std::pair{"sound", test::FakeAnswer::success(soundAnswerOf(change))},
              std::pair{"502", test::FakeAnswer::success().withStatus(502)},
              std::pair{"cut", test::FakeAnswer::raw("QUJD")}}) {
            const bool sound = std::string_view(lossName) == "sound";
            SCOPED_TRACE(std::string(change.path) + " " + lossName);
            QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
            QMUserBase::shareInstance()->account = "reader1";
            QMUserBase::shareInstance()->login_token = "token1";
            forgetPending();
            server.clearRequests();
            app->toasts.clear();
            server.route(change.path, answer);
            server.route(QMStateChange::kMyInfoPath, test::FakeAnswer::success(json{{"prop_info", json::object()}}));
            const PlainEnding ending = sendPlain(Client::Callback, row);
            EXPECT_EQ(server.requestCount(change.path), 1u);
            EXPECT_EQ(ending.total(), 1);
            EXPECT_EQ(ending.successes, sound ? 1 : 0);
            const auto toasts = app->toastMessages();
            EXPECT_EQ(std::count(toasts.begin(), toasts.end(), failed), 0);
            if (change.tapless) {
                EXPECT_TRUE(toasts.empty());
            } else if (!sound) {
                EXPECT_EQ(toasts, std::vector<std::string>{unknown});
            }
        }
    }
    forgetPending();
}
