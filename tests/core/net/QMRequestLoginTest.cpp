// A change of the server's state is the reader's who made it: both clients send it with
// his login or not at all, and tell nobody else of its answer; a read goes with the login
// of the reader who holds the app as it goes.
#include "core/TJCacheFlag.h"
#include "core/net/QMFailureShapes.h"
#include "core/net/QMChangeEnds.h"
#include "core/net/QMChangeJournal.h"

#include "core/net/QMServerPathLists.h"
#include "core/net/QMServerPaths.h"
#include "core/net/QMWebInstance.h"
#include "core/net/TJRequestManager.h"
#include "tests/core/net/NetClientTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <tuple>

using nlohmann::json;
using test::FakeAnswer;

namespace {

// Who holds the app once the request goes, or its answer lands.
struct Holder {
    const char* name;
    std::string account, token;
};
const Holder kMaker{"the reader who made it", "reader1", "token1"};
const Holder kOthers[] = {{"another reader", "reader2", "token2"}, {"nobody (logged out)", "", ""}};

// Opens `gate` at the end of its scope, so that an answer the test holds never outlives it.
struct Gate {
    std::shared_ptr<std::atomic<bool>> open = std::make_shared<std::atomic<bool>>(false);
    void release() const
    {
        open->store(true);
        open->notify_all();
    }
    ~Gate() { release(); }
};

class QMRequestLoginTest : public nettest::NetClientTest {
protected:
    std::shared_ptr<QMWebInstance> web = std::make_shared<QMWebInstance>(http, reachability);
    std::shared_ptr<TJRequestManager> signals = std::make_shared<TJRequestManager>(http, reachability);
};

// A signal made by one reader and subscribed once another holds the app (or nobody does):
// its change is not sent and its subscriber hears its quiet end alone, while a read goes
// with the login of who holds the app. The reader who stays sends his change with his own
// login.
TEST_F(QMRequestLoginTest, TheSignalClientSendsAChangeWithItsMakersLoginOrNotAtAll)
{
    const std::string read = QMServerPaths::kChapterInfo;
    server.route(QMServerPaths::kFollow, FakeAnswer::success());
    server.route(read, FakeAnswer::success());
    std::vector<Holder> holders = {kMaker};
    holders.insert(holders.end(), std::begin(kOthers), std::end(kOthers));
    for (const auto& holder : holders) {
        SCOPED_TRACE(holder.name);
        server.clearRequests();
        app->toasts.clear();
        logIn(kMaker.account, kMaker.token);
        const auto change = signals->signalPOSTWithMatchString(QMServerPaths::kFollow, {{"reader_id", "42"}});
        const auto reading = signals->signalPOSTWithMatchString(read, {{"chapter_id", "9"}});
        logIn(holder.account, holder.token);
        int changeEvents = 0, readEnded = 0, quiet = 0;
        const auto changed = change.subscribeNext(
            [&](const json&) { ++changeEvents; },
            [&](const sig::Error& error) { ++((QMFailureShapes::failure(error).outcome() == QMChangeOutcome::MakerLeft) ? quiet : changeEvents); },
            [&] { ++changeEvents; });
        const auto readDone = reading.subscribeNext([](const json&) {}, [&](const sig::Error&) { ++readEnded; },
                                                    [&] { ++readEnded; });
        ASSERT_TRUE(runUntil([&] { return readEnded > 0 && (holder.account != kMaker.account ? quiet > 0 : changeEvents > 1); }));
        ASSERT_TRUE(settleRequests());
        EXPECT_EQ(std::pair(fieldOf(*server.lastRequestTo(read), "account"),
                            fieldOf(*server.lastRequestTo(read), "login_token")),
                  std::pair(holder.account.empty() ? std::string("(not sent)") : holder.account,
                            holder.token.empty() ? std::string("(not sent)") : holder.token));
        if (holder.account == kMaker.account) {
            const auto sent = server.lastRequestTo(QMServerPaths::kFollow);
            EXPECT_EQ(std::pair(fieldOf(*sent, "account"), fieldOf(*sent, "login_token")),
                      std::pair(kMaker.account, kMaker.token));
            continue;
        }
        EXPECT_EQ(server.requestCount(QMServerPaths::kFollow), 0u)
            << "sent with " << fieldOf(*server.lastRequestTo(QMServerPaths::kFollow), "account");
        EXPECT_EQ(changeEvents, 0) << "the subscriber of the change was told something";
        EXPECT_EQ(quiet, 1) << "the subscriber of the change never heard its end";
        EXPECT_EQ(app->toastMessages(), std::vector<std::string>{});
        // Never sent, it waits in the journal for its maker: not made.
        const auto entries = QMChangeJournal::all();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(std::tuple(entries[0].account, entries[0].state, entries[0].told),
                  std::tuple(kMaker.account, QMChangeJournal::State::NotMade, false));
        test::eraseChangeJournal();
    }
}

// A change whose answer lands once another reader holds the app (or nobody does) ends its
// sender's waiting quietly (its failure block, once, with QMChangeOutcome::MakerLeft) and
// shows nothing, whatever the answer: an "expired" sets off no login for the reader who
// holds the app, a refusal shows no tip. Its entry keeps the answer for its maker, who is
// told it once when he holds the app again. The reader who stays hears it as ever.
TEST_F(QMRequestLoginTest, TheCallbackClientTellsAnAnswerToAChangeToItsMakerAlone)
{
    struct Case {
        const char* name;
        FakeAnswer answer;
    };
    const Case cases[] = {
        {"made", FakeAnswer::success()},
        {"refused", FakeAnswer::failure("400001", "关注失败")},
        {"expired", FakeAnswer::failure("200100", "登录已过期")},
    };
    std::vector<Holder> holders(std::begin(kOthers), std::end(kOthers));
    holders.push_back(kMaker);
    for (const auto& c : cases)
        for (const auto& holder : holders) {
            // The maker's own "expired" sets off his login, tested with the client's reactions.
            if (holder.account == kMaker.account && std::string_view(c.name) == "expired") continue;
            SCOPED_TRACE(std::string(c.name) + ", held by " + holder.name);
            server.clearRequests();
            app->toasts.clear();
            const Gate gate;
            server.route(QMServerPaths::kFollow, [answer = c.answer, open = gate.open](const test::FakeRequest&) {
                open->wait(false);
                return answer;
            });
            logIn(kMaker.account, kMaker.token);
            int done = 0, failed = 0, quiet = 0;
            web->asynPostWithDict({{"reader_id", "42"}}, QMServerPaths::kFollow, [&](const json&) { ++done; },
                                  [&](const QMRequestFailure& f) { ++((f.outcome() == QMChangeOutcome::MakerLeft) ? quiet : failed); });
            ASSERT_TRUE(runUntil([&] { return server.requestCount(QMServerPaths::kFollow) == 1; }));
            logIn(holder.account, holder.token);
            gate.release();
            ASSERT_TRUE(settleRequests());
            passTime(1);
            if (holder.account == kMaker.account) {
                EXPECT_EQ(std::pair(done, failed), std::string_view(c.name) == "made" ? std::pair(1, 0) : std::pair(0, 1));
                continue;
            }
            EXPECT_EQ(std::tuple(done, failed, quiet), std::tuple(0, 0, 1));
            EXPECT_EQ(app->toastMessages(), std::vector<std::string>{});
            EXPECT_EQ(server.requestCount(QMWebInstance::kAutoLoginPath), 0u);
            ASSERT_EQ(QMChangeJournal::all().size(), 1u) << "the answer did not wait for its maker";
            // Its maker back, he is told what the server said, once.
            logIn(kMaker.account, kMaker.token);
            QMChangeEnds::readBackAll();
            QMChangeEnds::readBackAll();
            const std::string word = std::string_view(c.name) == "made" ? "关注成功"
                                     : std::string_view(c.name) == "refused" ? "关注失败"
                                                                              : "登录已过期";
            EXPECT_EQ(app->toastMessages(), std::vector<std::string>{word});
            EXPECT_TRUE(QMChangeJournal::all().empty());
        }
}

// Every listed change sent by either plain client, answered (made, lost, refused) once
// another reader holds the app, or not yet sent when he does: its caller hears exactly
// one end, the quiet one, and nothing is shown to the reader who holds the app.
TEST_F(QMRequestLoginTest, EveryChangeWhoseReaderLeftEndsItsCallerQuietlyOnce)
{
    const auto& noLogin = QMWebInstance::kPathsWithoutLogin;
    struct Case {
        const char* name;
        FakeAnswer answer;
    };
    const Case cases[] = {{"made", FakeAnswer::success()},
                          {"refused", FakeAnswer::failure("400001", "失败")},
                          {"lost", FakeAnswer::raw("QUJD")}};
    for (const auto& change : QMServerPaths::stateChanges()) {
        // A login names who logs in itself: it is nobody's change but its own.
        if (std::find(std::begin(noLogin), std::end(noLogin), std::string_view(change.path)) != std::end(noLogin))
            continue;
        for (const bool signal : {false, true})
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(change.path) + (signal ? " signal " : " callback ") + c.name);
                server.clearRequests();
                app->toasts.clear();
                const Gate gate;
                server.route(change.path, [answer = c.answer, open = gate.open](const test::FakeRequest&) {
                    open->wait(false);
                    return answer;
                });
                logIn(kMaker.account, kMaker.token);
                int heard = 0, quiet = 0;
                const auto ended = [&](const QMRequestFailure& f) { ++((f.outcome() == QMChangeOutcome::MakerLeft) ? quiet : heard); };
                if (signal) {
                    (void)signals->signalPOSTWithMatchString(change.path, json::object())
                                     .subscribeNext([&](const json&) { ++heard; },
                                                    [&](const sig::Error& e) { ended(QMFailureShapes::failure(e)); },
                                                    [] {});
                } else {
                    web->asynPostWithDict(json::object(), change.path, [&](const json&) { ++heard; }, ended);
                }
                ASSERT_TRUE(runUntil([&] { return server.requestCount(change.path) == 1; }));
                logIn(kOthers[0].account, kOthers[0].token);
                gate.release();
                ASSERT_TRUE(runUntil([&] { return heard + quiet > 0; }));
                ASSERT_TRUE(settleRequests());
                passTime(1);
                EXPECT_EQ(std::pair(heard, quiet), std::pair(0, 1));
                EXPECT_EQ(app->toastMessages(), std::vector<std::string>{});
                test::eraseChangeJournal();
            }
    }
}

} // namespace
