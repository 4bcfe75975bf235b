#include "core/net/QMLoginTokenTrial.h"

#include "core/dal/QMUserBaseDAL.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMServerPathLists.h"
#include "core/net/QMServerPaths.h"
#include "core/net/QMStateChange.h"
#include "core/net/QMWebInstance.h"
#include "core/net/TJRequestManager.h"
#include "core/util/QMSafeString.h"
#include "tests/core/net/NetClientTest.h"
#include "tests/support/BadAnswers.h"
#include "tests/support/CaughtOnceFaults.h"
#include "tests/support/DroppingProxy.h"
#include "platform/foundation/Sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>

using nlohmann::json;
using test::FakeAnswer;

namespace {

// The two clients, and the read a change whose answer was lost asks to learn its outcome.
enum class Client { Callback, Signal, ReadBack };

const char* clientName(Client client)
{
    switch (client) {
    case Client::Callback: return "QMWebInstance";
    case Client::Signal: return "TJRequestManager";
    case Client::ReadBack: return "a lost change's read-back";
    }
    return "";
}

// What one request brought, through either client.
struct Answer {
    bool ended = false;
    // How many times it ended: a request ends exactly once.
    int ends = 0;
    bool succeeded = false;
    json data;
};

class QMLoginTokenTrialTest : public nettest::NetClientTest {
protected:
    // A row of its own: nothing told or asked yet, and reader1 logged in with `token`. A
    // fresh start: the token the last row's server refused is not this one's.
    void startRowAsReader1(const std::string& token)
    {
        app->clear();
        server.clearRequests();
        QMLoginTokenTrial::forget();
        logIn("reader1", token, "13800000000");
    }

    // Sends a read through `client`; the answer lands in the returned record.
    // `takesReader`: its success is a reader's record, taken as the profile's readers do.
    std::shared_ptr<Answer> send(Client client, const std::string& path, const json& form = json::object(),
                                 bool takesReader = false)
    {
        auto answer = std::make_shared<Answer>();
        const auto took = [answer, takesReader](const json& data) {
            answer->succeeded = true;
            answer->data = data;
            if (takesReader) QMUserBase::shareInstance()->setModelValueWithDict(data);
        };
        if (client == Client::Callback) {
            callback->asynPostWithDict(
                form, path,
                [answer, took](const json& data) {
                    took(data);
                    answer->ended = true, ++answer->ends;
                },
                [answer](const QMRequestFailure&) { answer->ended = true, ++answer->ends; });
        } else if (client == Client::ReadBack) {
            QMStateChange::readCheck(path, form, [took](const json& data) {
                took(data);
                return QMStateChange::Verdict::Unknown;
            })(QMRequestLogin::ofHolder(), [answer](QMStateChange::Verdict, const json&) { answer->ended = true, ++answer->ends; });
        } else {
            subscriptions.push_back(signal->signalPOSTWithMatchString(path, form).subscribeNext(
                took,
                [answer](const sig::Error&) { answer->ended = true, ++answer->ends; },
                [answer] { answer->ended = true, ++answer->ends; }));
        }
        return answer;
    }

    std::shared_ptr<QMWebInstance> callback = std::make_shared<QMWebInstance>(http, reachability);
    std::shared_ptr<TJRequestManager> signal = std::make_shared<TJRequestManager>(http, reachability);
    std::vector<sig::Disposable> subscriptions;
};

// A server that knows a set of live tokens: the reader's own reads succeed only with one
// of them ("200100" else), and a chapter's text and access go only to a live token; any
// other is answered as a visitor is (no text, no access).
class LiveTokens {
public:
    LiveTokens(test::FakeBookServer& server, std::set<std::string> live)
        : m_state(std::make_shared<State>())
    {
        m_state->live = std::move(live);
        for (const auto& read : QMServerPaths::reads()) {
            const std::string path = read.path;
            const bool own = read.to == QMServerPaths::Answered::OnlyToTheReader;
            server.route(path, [state = m_state, path, own](const test::FakeRequest& request) {
                std::lock_guard lock(state->mutex);
                const bool live = state->live.count(request.field("login_token")) > 0;
                if (own && !live) return FakeAnswer::failure("200100", "登录已过期");
                if (path != QMServerPaths::kChapterInfo) return FakeAnswer::success({{"ok", path}});
                return FakeAnswer::success({{"chapter_info",
                                             {{"chapter_id", request.field("chapter_id")},
                                              {"auth_access", live ? "1" : "0"},
                                              {"txt_content", live ? "第一段。" : ""}}}});
            });
        }
    }

private:
    struct State {
        std::mutex mutex;
        std::set<std::string> live;
    };
    std::shared_ptr<State> m_state;
};

// A purchase's answer hands out a token; the bought chapter's text is asked with it at
// once. A damaged one ("undefined", "-1") the server takes for no reader, and answers the
// chapter as to a visitor; a sound new one it takes, the old one retired. Either way the
// chapter the reader paid for comes with its text, and he stays logged in with the token
// the server takes.
TEST_F(QMLoginTokenTrialTest, AChapterReadAfterANewTokenComesWithTheReadersAccessWhateverTheToken)
{
    struct Row {
        const char* handedOut;
        bool sound;
    };
    const std::string held = "tok123456";
    for (const Client client : {Client::Callback, Client::Signal, Client::ReadBack}) {
        for (const Row& row : {Row{"undefined", false}, Row{"-1", false}, Row{"c2ln.eyJhbGciOiJIUzI1NiJ9.e30", true}}) {
            SCOPED_TRACE(std::string(clientName(client)) + " " + row.handedOut);
            app->clear();
            server.clearRequests();
            logIn("reader1", held, "13800000000");
            LiveTokens tokens(server, {row.sound ? row.handedOut : held});
            server.route("signup/auto_login", FakeAnswer::failure("200100", "登录已过期"));
            QMUserBase::shareInstance()->setModelValueWithDict({{"login_token", row.handedOut}});

            const auto answer = send(client, QMServerPaths::kChapterInfo, {{"chapter_id", "1201"}});
            ASSERT_TRUE(runUntil([&] { return answer->ended; }));
            ASSERT_TRUE(settleRequests());
            ASSERT_TRUE(answer->succeeded);
            EXPECT_EQ(answer->data["chapter_info"]["auth_access"], "1") << "answered as to a visitor";
            EXPECT_EQ(answer->data["chapter_info"]["txt_content"], "第一段。");
            const std::string kept = row.sound ? row.handedOut : held;
            EXPECT_EQ(QMUserBase::shareInstance()->login_token, kept);
            EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->held_login_token), "");
            EXPECT_EQ(server.requestCount("signup/auto_login"), 0u);
            EXPECT_TRUE(app->toastMessages().empty()) << app->toastMessages().front();
        }
    }
}

// Every read of the list, with a token on trial, through both clients: one that tells
// each reader what he holds goes only once the server has said whether it takes the
// token, and carries the one it takes; any other goes at once with the token on trial
// (a public read works with it, and proves nothing). With a token the server has taken,
// every read goes at once.
TEST_F(QMLoginTokenTrialTest, OnlyTheReadsThatAnswerEachReaderHisOwnWaitForTheTokensTrial)
{
    const std::string trialRead = QMServerPaths::tokenTrialRead();
    for (const Client client : {Client::Callback, Client::Signal, Client::ReadBack}) {
        for (const bool onTrial : {true, false}) {
            for (const auto& read : QMServerPaths::reads()) {
                const std::string path = read.path;
                if (path == trialRead || read.to == QMServerPaths::Answered::OnlyToTheReader) continue;
                SCOPED_TRACE(std::string(clientName(client)) + " " + path + (onTrial ? " on trial" : " taken"));
                server.clearRequests();
                logIn("reader1", "tok123456");
                LiveTokens tokens(server, {"tok123456"});
                if (onTrial) QMUserBase::shareInstance()->setModelValueWithDict({{"login_token", "undefined"}});
                const bool waits = onTrial && read.to == QMServerPaths::Answered::EachReaderHisOwn;

                const auto answer = send(client, path);
                ASSERT_TRUE(runUntil([&] { return answer->ended; }));
                ASSERT_TRUE(settleRequests());
                EXPECT_TRUE(answer->succeeded);
                // The trial's read refused "undefined", and went once more with the held one.
                EXPECT_EQ(server.requestCount(trialRead), waits ? 2u : 0u);
                const auto sent = server.requestsTo(path);
                ASSERT_EQ(sent.size(), 1u);
                // The logins name who logs in themselves, and carry no token.
                const auto& unlogged = QMWebInstance::kPathsWithoutLogin;
                if (client != Client::Signal && std::find(std::begin(unlogged), std::end(unlogged), path) !=
                                                      std::end(unlogged))
                    continue;
                EXPECT_EQ(sent[0].field("login_token"), waits || !onTrial ? "tok123456" : "undefined");
            }
        }
    }
}

// Two chapters asked together while a token is on trial wait for one answer of the
// server's.
TEST_F(QMLoginTokenTrialTest, ReadsThatComeWhileTheTrialIsAskedWaitForTheSameAnswer)
{
    logIn("reader1", "tok123456");
    LiveTokens tokens(server, {"tok123456"});
    QMUserBase::shareInstance()->setModelValueWithDict({{"login_token", "-1"}});
    const auto first = send(Client::Callback, QMServerPaths::kChapterInfo, {{"chapter_id", "1201"}});
    const auto second = send(Client::Signal, QMServerPaths::kChapterInfo, {{"chapter_id", "1202"}});
    ASSERT_TRUE(runUntil([&] { return first->ended && second->ended; }));
    ASSERT_TRUE(settleRequests());
    // Refused "-1", then once more with the held token: one trial for both.
    EXPECT_EQ(server.requestCount(QMServerPaths::tokenTrialRead()), 2u);
    for (const auto& answer : {first, second}) EXPECT_EQ(answer->data["chapter_info"]["auth_access"], "1");
}

// A server that hands out a new token in each profile answer and retires the one it was
// asked with. The reader holds a token on trial (the last profile answer's, the one
// before it retired); a profile read carries it and the server hands out the next; a
// read of his own that carried it too is answered "200100" before that profile answer
// arrives. It waits for that answer, whichever client sent either, and goes once more
// with the newest token: no toast, no login, the reader keeps the newest token.
TEST_F(QMLoginTokenTrialTest, AnExpiryOfATokenOnTrialWaitsForTheAnswerThatHandsOutItsSuccessor)
{
    const std::string retired = "20261215093012", onTrial = "3f2504e0-4f89-41d3-9a0c-0305e82c3301",
                      newest = "0a9d2c7b1e4f5f2b9c0e7a1d4c3b8e6f";
    for (const Client profileClient : {Client::Callback, Client::Signal}) {
        for (const Client ownClient : {Client::Callback, Client::Signal}) {
            SCOPED_TRACE(std::string("profile by ") + clientName(profileClient) + ", shelf by " + clientName(ownClient));
            startRowAsReader1(retired);
            QMUserBase::shareInstance()->setModelValueWithDict({{"login_token", onTrial}});
            LiveTokens tokens(server, {newest});
            server.route("signup/auto_login", FakeAnswer::failure("200100", "登录已过期"));
            server.route(QMServerPaths::kMyInfo, FakeAnswer::success({{"login_token", newest}})
                                                     .withDelay(std::chrono::milliseconds(500)));
            const auto profile = send(profileClient, QMServerPaths::kMyInfo, json::object(), true);
            const auto own = send(ownClient, QMServerPaths::kShelfBookList);
            ASSERT_TRUE(settleRequests());
            EXPECT_FALSE(own->ended) << "told before the profile's answer";
            ASSERT_TRUE(passTimeUntil([&] { return profile->ended && own->ended; }));
            ASSERT_TRUE(settleRequests());
            EXPECT_TRUE(own->succeeded);
            const auto sent = server.requestsTo(QMServerPaths::kShelfBookList);
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent.back().field("login_token"), newest);
            EXPECT_EQ(server.requestCount("signup/auto_login"), 0u);
            EXPECT_TRUE(app->toastMessages().empty()) << app->toastMessages().front();
        }
    }
}

// How the read that is to settle a token's trial ends without settling it.
enum class TrialEnd { Closed, TimedOut, Code300000, Code500000, Unreadable };

const char* trialEndName(TrialEnd end)
{
    switch (end) {
    case TrialEnd::Closed: return "connection closed";
    case TrialEnd::TimedOut: return "timed out";
    case TrialEnd::Code300000: return "300000";
    case TrialEnd::Code500000: return "500000";
    case TrialEnd::Unreadable: return "unreadable";
    }
    return "";
}

// The trial's read ended so through the proxy in front of the fake, every request going
// through it; short time-outs, so that a time-out takes about a second.
class UnsettledTrialTest : public QMLoginTokenTrialTest {
protected:
    UnsettledTrialTest()
    {
        EXPECT_TRUE(ns::writeFileAtomically(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName,
                                            test::kShortTimeOutSettings));
    }

    // Every request goes through a proxy in front of the fake for a closed connection,
    // else to the fake itself.
    void endTrialReads(TrialEnd end)
    {
        const std::string trialRead = QMServerPaths::tokenTrialRead();
        proxy.reset();
        if (end == TrialEnd::Closed) proxy.emplace(server.port());
        EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(proxy ? proxy->baseURL() : server.baseURL())));
        switch (end) {
        case TrialEnd::Closed:
            // A dead gateway: every answer of it lost.
            server.route(trialRead, FakeAnswer::success({{"shelf_list", json::array()}}));
            proxy->loseAnswers(trialRead, test::DroppingProxy::Loss::Closed, 1000);
            break;
        case TrialEnd::TimedOut: server.route(trialRead, test::timeOutAnswer().make(json::object())); break;
        case TrialEnd::Code300000: server.route(trialRead, FakeAnswer::failure("300000", "参数错误")); break;
        case TrialEnd::Code500000: server.route(trialRead, FakeAnswer::failure("500000", "服务器繁忙")); break;
        case TrialEnd::Unreadable: server.route(trialRead, FakeAnswer::raw("<html>Bad Gateway</html>")); break;
        }
    }

    // Runs until `answer` ended, or the trial's read was asked a few times (a loop).
    bool endsOrLoops(const std::shared_ptr<Answer>& answer)
    {
        const std::string trialRead = QMServerPaths::tokenTrialRead();
        return runUntil([&] { return answer->ended || server.requestCount(trialRead) > 3; }, 60);
    }

    std::optional<test::DroppingProxy> proxy;
};

// The held reads of each kind, as the screens ask them.
struct HeldRead {
    const char* path;
    json form;
};

std::vector<HeldRead> heldReads()
{
    return {{QMServerPaths::kChapterInfo, {{"chapter_id", "1201"}}},
            {QMServerPaths::kChapterList, {{"book_id", "100"}}},
            {QMServerPaths::kBookInfo, {{"book_id", "100"}}}};
}

// A damaged token handed out; the read that is to settle its trial ends without settling
// it (lost, timed out, refused with another code, unreadable). A read that tells each
// reader what he holds, held for the trial, goes once, with the token the server last
// took (the held one), and ends once: the trial's read was asked once, and never again
// by itself, and nothing is told of a read the reader never asked.
TEST_F(UnsettledTrialTest, AReadHeldForATrialThatDoesNotSettleGoesOnceWithTheHeldToken)
{
    const std::string held = "tok123456", trialRead = QMServerPaths::tokenTrialRead();
    for (const TrialEnd end :
         {TrialEnd::Closed, TrialEnd::TimedOut, TrialEnd::Code300000, TrialEnd::Code500000, TrialEnd::Unreadable}) {
        for (const Client client : {Client::Callback, Client::Signal, Client::ReadBack}) {
            for (const HeldRead& read : heldReads()) {
                // A time-out takes a real second: one read of it is enough.
                if (end == TrialEnd::TimedOut && read.path != std::string(QMServerPaths::kChapterInfo)) continue;
                SCOPED_TRACE(std::string(trialEndName(end)) + ", " + clientName(client) + ", " + read.path);
                app->clear();
                server.clearRequests();
                logIn("reader1", held, "13800000000");
                LiveTokens tokens(server, {held});
                server.route("signup/auto_login", FakeAnswer::failure("200100", "登录已过期"));
                endTrialReads(end);
                QMUserBase::shareInstance()->setModelValueWithDict({{"login_token", "undefined"}});

                const auto answer = send(client, read.path, read.form);
                ASSERT_TRUE(endsOrLoops(answer));
                ASSERT_EQ(server.requestCount(trialRead), 1u) << "the trial's read asked again by itself";
                ASSERT_TRUE(settleRequests());
                EXPECT_EQ(answer->ends, 1);
                EXPECT_TRUE(answer->succeeded);
                const auto sent = server.requestsTo(read.path);
                ASSERT_EQ(sent.size(), 1u);
                EXPECT_EQ(sent[0].field("login_token"), held);
                if (read.path == std::string(QMServerPaths::kChapterInfo)) {
                    EXPECT_EQ(answer->data["chapter_info"]["auth_access"], "1") << "answered as to a visitor";
                }
                EXPECT_EQ(server.requestCount("signup/auto_login"), 0u);
                EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->account), "reader1");
                EXPECT_TRUE(app->toastMessages().empty()) << app->toastMessages().front();
            }
        }
    }
}

// The trial left unsettled, the reader asks more: each read goes at once with the held
// token, and the trial's read is not asked again until a new token is handed out.
TEST_F(UnsettledTrialTest, AnUnsettledTrialIsAskedAgainOnlyForANewToken)
{
    const std::string held = "tok123456", trialRead = QMServerPaths::tokenTrialRead();
    logIn("reader1", held, "13800000000");
    LiveTokens tokens(server, {held});
    endTrialReads(TrialEnd::Code500000);
    QMUserBase::shareInstance()->setModelValueWithDict({{"login_token", "undefined"}});
    // Two reads that wait for the same trial's read, then two more after it.
    const auto first = send(Client::Callback, QMServerPaths::kChapterInfo, {{"chapter_id", "1201"}});
    const auto second = send(Client::Signal, QMServerPaths::kChapterInfo, {{"chapter_id", "1202"}});
    ASSERT_TRUE(runUntil([&] { return (first->ended && second->ended) || server.requestCount(trialRead) > 3; }, 60));
    ASSERT_EQ(server.requestCount(trialRead), 1u) << "the trial's read asked again by itself";
    ASSERT_TRUE(settleRequests());
    for (const Client client : {Client::Signal, Client::ReadBack}) {
        const auto answer = send(client, QMServerPaths::kChapterInfo, {{"chapter_id", "1203"}});
        ASSERT_TRUE(endsOrLoops(answer));
        ASSERT_TRUE(settleRequests());
        EXPECT_EQ(answer->ends, 1);
    }
    EXPECT_EQ(first->ends, 1);
    EXPECT_EQ(second->ends, 1);
    EXPECT_EQ(server.requestCount(trialRead), 1u);
    EXPECT_EQ(server.requestCount(QMServerPaths::kChapterInfo), 4u);
    for (const auto& sent : server.requestsTo(QMServerPaths::kChapterInfo)) EXPECT_EQ(sent.field("login_token"), held);

    // A new token handed out is a trial of its own, asked once; answered, it settles.
    LiveTokens answered(server, {held});
    QMUserBase::shareInstance()->setModelValueWithDict({{"login_token", "-1"}});
    const auto answer = send(Client::Signal, QMServerPaths::kChapterInfo, {{"chapter_id", "1202"}});
    ASSERT_TRUE(endsOrLoops(answer));
    ASSERT_TRUE(settleRequests());
    // Refused "-1", then once more with the held token.
    EXPECT_EQ(server.requestCount(trialRead), 3u);
    EXPECT_EQ(server.lastRequestTo(QMServerPaths::kChapterInfo)->field("login_token"), held);
    EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->login_token), held);
    EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->held_login_token), "");
}

// A sound new token handed out, the old one retired at once; the trial's read fails.
// The held read goes with the held token and is refused "200100": that refusal is news,
// and the trial's read is asked once more. Settled then, the read goes again with the new
// token; left unsettled, there is no token the server takes to carry and the untried one
// never goes: the read ends once, as a network failure (the callback client's toast; the
// signal client shows nothing), no login is set off. The reader's next read asks the
// trial once more (never the read's own second sending, never by itself): still down, it
// ends once as a network failure and nothing carries the refused token.
TEST_F(UnsettledTrialTest, AHeldReadRefusedWithTheHeldTokenAsksTheTrialOnceMore)
{
    const std::string retired = "tok123456", handedOut = "c2ln.eyJhbGciOiJIUzI1NiJ9.e30";
    const std::string trialRead = QMServerPaths::tokenTrialRead();
    for (const bool secondTrialSettles : {false, true}) {
        for (const Client client : {Client::Callback, Client::Signal, Client::ReadBack}) {
            SCOPED_TRACE(std::string(clientName(client)) + (secondTrialSettles ? ", the second trial settles" : ""));
            startRowAsReader1(retired);
            LiveTokens tokens(server, {handedOut});
            server.route(QMServerPaths::kChapterInfo, [](const test::FakeRequest& request) {
                return request.field("login_token") == "c2ln.eyJhbGciOiJIUzI1NiJ9.e30"
                           ? FakeAnswer::success({{"chapter_info", {{"auth_access", "1"}, {"txt_content", "第一段。"}}}})
                           : FakeAnswer::failure("200100", "登录已过期");
            });
            server.route("signup/auto_login", FakeAnswer::failure("200100", "登录已过期"));
            endTrialReads(TrialEnd::Code500000);
            if (secondTrialSettles) {
                auto asked = std::make_shared<int>(0);
                server.route(trialRead, [asked](const test::FakeRequest&) {
                    return ++*asked == 1 ? FakeAnswer::failure("500000", "服务器繁忙")
                                         : FakeAnswer::success({{"shelf_list", json::array()}});
                });
            }
            QMUserBase::shareInstance()->setModelValueWithDict({{"login_token", handedOut}});

            const auto answer = send(client, QMServerPaths::kChapterInfo, {{"chapter_id", "1201"}});
            ASSERT_TRUE(endsOrLoops(answer));
            ASSERT_EQ(server.requestCount(trialRead), 2u) << "the trial's read asked once for the new token, once for "
                                                             "the held one's refusal, never by itself";
            ASSERT_TRUE(settleRequests());
            EXPECT_EQ(answer->ends, 1);
            EXPECT_EQ(answer->succeeded, secondTrialSettles);
            const auto sent = server.requestsTo(QMServerPaths::kChapterInfo);
            ASSERT_EQ(sent.size(), secondTrialSettles ? 2u : 1u);
            EXPECT_EQ(sent[0].field("login_token"), retired);
            if (secondTrialSettles) {
                EXPECT_EQ(sent[1].field("login_token"), handedOut);
                EXPECT_EQ(answer->data["chapter_info"]["auth_access"], "1") << "answered as to a visitor";
            }
            EXPECT_EQ(server.requestCount("signup/auto_login"), 0u);
            const auto expected = client == Client::Signal || secondTrialSettles
                                      ? std::vector<std::string>{}
                                      : std::vector<std::string>{std::string(QMWebInstance::kNetworkFailureText)};
            if (client != Client::ReadBack) {
                EXPECT_EQ(app->toastMessages(), expected);
            }
            if (secondTrialSettles) continue;

            // The reader asks again: the trial is asked once more, and nothing carries the
            // refused token.
            const auto later = send(client, QMServerPaths::kChapterInfo, {{"chapter_id", "1202"}});
            ASSERT_TRUE(endsOrLoops(later));
            ASSERT_TRUE(settleRequests());
            EXPECT_EQ(later->ends, 1);
            EXPECT_FALSE(later->succeeded);
            EXPECT_EQ(server.requestCount(trialRead), 3u);
            EXPECT_EQ(server.requestsTo(QMServerPaths::kChapterInfo).size(), 1u);
        }
    }
}

// The held token refused (the server retired it on handing out the new one, whose
// trial's read then failed), and the app started anew from its stored record: the first
// read of the reader's own never carries the refused token. The network still down, it
// asks the trial once more and ends as a network failure; the network back, it goes with
// the new token once the trial settles.
TEST_F(UnsettledTrialTest, ARefusedHeldTokenStaysRefusedAfterARestart)
{
    const std::string retired = "tok123456", handedOut = "c2ln.eyJhbGciOiJIUzI1NiJ9.e30";
    const std::string trialRead = QMServerPaths::tokenTrialRead();
    for (const bool networkBack : {false, true}) {
        for (const Client client : {Client::Callback, Client::Signal, Client::ReadBack}) {
            SCOPED_TRACE(std::string(clientName(client)) + (networkBack ? ", the network back" : ""));
            startRowAsReader1(retired);
            LiveTokens tokens(server, {handedOut});
            server.route(QMServerPaths::kChapterInfo, [handedOut](const test::FakeRequest& request) {
                return request.field("login_token") == handedOut
                           ? FakeAnswer::success({{"chapter_info", {{"auth_access", "1"}, {"txt_content", "第一段。"}}}})
                           : FakeAnswer::failure("200100", "登录已过期");
            });
            server.route("signup/auto_login", FakeAnswer::failure("200100", "登录已过期"));
            endTrialReads(TrialEnd::Code500000);
            QMUserBase::shareInstance()->setModelValueWithDict({{"login_token", handedOut}});
            QMUserBaseDAL::updateUserBaseWithModel(*QMUserBase::shareInstance());
            const auto refused = send(client, QMServerPaths::kChapterInfo, {{"chapter_id", "1201"}});
            ASSERT_TRUE(endsOrLoops(refused));
            ASSERT_TRUE(settleRequests());
            ASSERT_FALSE(refused->succeeded);
            ASSERT_EQ(server.requestsTo(QMServerPaths::kChapterInfo).size(), 1u);

            // A restart: nothing waits, and the reader is what the stored row holds.
            QMLoginTokenTrial::forget();
            const auto stored = QMUserBaseDAL::getUserInfomationFromDB();
            ASSERT_TRUE(stored);
            QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
            QMUserBase::shareInstance()->setuserBaseWith(*stored);
            if (networkBack) {
                LiveTokens back(server, {handedOut});
            }
            const size_t trialsBefore = server.requestCount(trialRead);
            const auto later = send(client, QMServerPaths::kChapterInfo, {{"chapter_id", "1202"}});
            ASSERT_TRUE(endsOrLoops(later));
            ASSERT_TRUE(settleRequests());
            EXPECT_EQ(later->ends, 1);
            EXPECT_EQ(server.requestCount(trialRead), trialsBefore + 1) << "the trial asked once more";
            for (const auto& sent : server.requestsTo(QMServerPaths::kChapterInfo))
                if (sent.field("chapter_id") == "1202") {
                    EXPECT_NE(sent.field("login_token"), retired) << "the refused token carried after a restart";
                }
            EXPECT_EQ(later->succeeded, networkBack);
            if (networkBack) {
                EXPECT_EQ(server.lastRequestTo(QMServerPaths::kChapterInfo)->field("login_token"), handedOut);
            }
            EXPECT_EQ(server.requestCount("signup/auto_login"), 0u);
            EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->account), "reader1");
        }
    }
}

// An asker that loses the trial's answer would hold the reads waiting for it for good:
// the drop is reported where the trial asked, before anything else.
TEST_F(QMLoginTokenTrialTest, ATrialsAnswerDroppedByItsAskerIsReportedWhereItWasAsked)
{
    test::CaughtOnceFaults faults;
    logIn("reader1", "tok123456");
    QMUserBase::shareInstance()->setModelValueWithDict({{"login_token", "undefined"}});
    int ends = 0;
    QMLoginTokenTrial::send(QMServerPaths::kChapterInfo, [](QMOnce<void()>) {},
                            {[&ends](const std::optional<std::string>&) { ++ends; },
                             [&ends](const QMRequestFailure&) { ++ends; }});
    ASSERT_FALSE(faults.caught.empty());
    EXPECT_EQ(faults.caught[0].fault, QMOnceFaults::Fault::Dropped);
    EXPECT_NE(faults.caught[0].file.find("QMLoginTokenTrial.cpp"), std::string::npos);
    EXPECT_EQ(ends, 0);
    EXPECT_FALSE(QMLoginTokenTrial::idle());
    // The read left waiting goes with the waits, reported as dropped too.
    QMLoginTokenTrial::forget();
    EXPECT_EQ(faults.count(QMOnceFaults::Fault::Dropped), 3u);
}

// The held token refused and the trial's read lost or refused twice (the network down):
// the reader's read ended as a network failure. Then the network is back: the next read
// of his own he asks, of each kind and through either client, asks the trial once more,
// one trial read for them all, and goes out with the new token and is answered.
TEST_F(UnsettledTrialTest, WhenTheNetworkIsBackTheReadersNextReadGoesOut)
{
    const std::string retired = "tok123456", handedOut = "c2ln.eyJhbGciOiJIUzI1NiJ9.e30";
    const std::string trialRead = QMServerPaths::tokenTrialRead();
    for (const TrialEnd end : {TrialEnd::Closed, TrialEnd::Code500000}) {
        for (const Client client : {Client::Callback, Client::Signal, Client::ReadBack}) {
            SCOPED_TRACE(std::string(trialEndName(end)) + ", " + clientName(client));
            startRowAsReader1(retired);
            LiveTokens tokens(server, {handedOut});
            server.route(QMServerPaths::kChapterInfo, FakeAnswer::failure("200100", "登录已过期"));
            server.route("signup/auto_login", FakeAnswer::failure("200100", "登录已过期"));
            endTrialReads(end);
            QMUserBase::shareInstance()->setModelValueWithDict({{"login_token", handedOut}});
            const auto refused = send(client, QMServerPaths::kChapterInfo, {{"chapter_id", "1201"}});
            ASSERT_TRUE(endsOrLoops(refused));
            ASSERT_TRUE(settleRequests());
            ASSERT_FALSE(refused->succeeded);
            ASSERT_EQ(server.requestCount(trialRead), 2u);

            // The network back: the trial's read is answered, and the server takes the new token.
            LiveTokens back(server, {handedOut});
            if (proxy) proxy->forgetLosses();
            const std::vector<HeldRead> reads = heldReads();
            std::vector<std::shared_ptr<Answer>> answers;
            for (const HeldRead& read : reads) answers.push_back(send(client, read.path, read.form));
            ASSERT_TRUE(runUntil([&] {
                return std::all_of(answers.begin(), answers.end(), [](const auto& a) { return a->ended; }) ||
                       server.requestCount(trialRead) > 5;
            }, 60));
            ASSERT_TRUE(settleRequests());
            EXPECT_EQ(server.requestCount(trialRead), 3u) << "one trial read for the reads asked together";
            for (size_t i = 0; i < answers.size(); ++i) {
                const HeldRead& read = reads[i];
                SCOPED_TRACE(read.path);
                EXPECT_EQ(answers[i]->ends, 1);
                EXPECT_TRUE(answers[i]->succeeded) << "the read never went out";
                const auto last = server.lastRequestTo(read.path);
                ASSERT_TRUE(last.has_value());
                EXPECT_EQ(last->field("login_token"), handedOut);
            }
            EXPECT_EQ(answers[0]->data["chapter_info"]["auth_access"], "1") << "answered as to a visitor";
            EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->login_token), handedOut);
            EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->held_login_token), "");
            EXPECT_EQ(server.requestCount("signup/auto_login"), 0u);
        }
    }
}

// A server that retires the held token when it hands out the next. The trial's read is
// refused with a server error, so the trial is unsettled; a read any visitor gets (the
// carousel), sent with the held token before the new one came, is refused "200100" by
// either client. That refusal counts for every read of either client: the read of the
// reader's own already under way with the held token, answered as to a visitor, is not
// taken as his, and no later read of his own carries the refused token.
TEST_F(UnsettledTrialTest, ARefusalOfTheHeldTokenOnAnyRequestCountsForEveryRead)
{
    const std::string retired = "tok123456", handedOut = "c2ln.eyJhbGciOiJIUzI1NiJ9.e30";
    const std::string trialRead = QMServerPaths::tokenTrialRead();
    for (const Client refuser : {Client::Callback, Client::Signal}) {
        for (const Client client : {Client::Callback, Client::Signal, Client::ReadBack}) {
            SCOPED_TRACE(std::string("refused through ") + clientName(refuser) + ", read through " +
                         clientName(client));
            startRowAsReader1(retired);
            LiveTokens tokens(server, {handedOut});
            server.route("signup/auto_login", FakeAnswer::failure("200100", "登录已过期"));
            // The carousel's answer to the held token comes after the trial, the chapter's
            // after the carousel's.
            server.route(QMServerPaths::kCarousel, [handedOut](const test::FakeRequest& request) {
                return request.field("login_token") == handedOut
                           ? FakeAnswer::success({{"carousel", json::array()}})
                           : FakeAnswer::failure("200100", "登录已过期").withDelay(std::chrono::milliseconds(500));
            });
            server.route(QMServerPaths::kChapterInfo, [handedOut](const test::FakeRequest& request) {
                const bool live = request.field("login_token") == handedOut;
                const auto answer = FakeAnswer::success({{"chapter_info",
                                                          {{"chapter_id", request.field("chapter_id")},
                                                           {"auth_access", live ? "1" : "0"},
                                                           {"txt_content", live ? "第一段。" : ""}}}});
                return live ? answer : answer.withDelay(std::chrono::milliseconds(1000));
            });
            endTrialReads(TrialEnd::Code500000);
            const auto carousel = send(refuser, QMServerPaths::kCarousel);
            ASSERT_TRUE(runUntil([&] { return server.requestCount(QMServerPaths::kCarousel) == 1; }));
            QMUserBase::shareInstance()->setModelValueWithDict({{"login_token", handedOut}});
            const auto underWay = send(client, QMServerPaths::kChapterInfo, {{"chapter_id", "1201"}});
            ASSERT_TRUE(passTimeUntil([&] { return carousel->ended && underWay->ended; }));
            ASSERT_TRUE(settleRequests());
            EXPECT_EQ(underWay->ends, 1);
            EXPECT_NE(underWay->data["chapter_info"]["auth_access"], "0") << "a visitor's answer taken as the reader's";
            EXPECT_FALSE(underWay->succeeded);

            const auto later = send(client, QMServerPaths::kChapterInfo, {{"chapter_id", "1202"}});
            ASSERT_TRUE(endsOrLoops(later));
            ASSERT_TRUE(settleRequests());
            EXPECT_EQ(later->ends, 1);
            for (const auto& sent : server.requestsTo(QMServerPaths::kChapterInfo))
                if (sent.field("chapter_id") == "1202") ADD_FAILURE() << "a read of his own went with the refused token";
            EXPECT_EQ(server.requestCount("signup/auto_login"), 0u);
            EXPECT_EQ(QMSafeString(QMUserBase::shareInstance()->account), "reader1");
        }
    }
}

// The same server, its refusal of the held token heard before the profile answer that
// handed out the new one (the two sent together, the profile's answer slower): the
// refusal waits for that answer, and then counts as one of the held token, which no
// later read of the reader's own carries.
TEST_F(UnsettledTrialTest, ARefusalHeardBeforeTheNewTokenCountsOnceItCame)
{
    const std::string retired = "tok123456", handedOut = "c2ln.eyJhbGciOiJIUzI1NiJ9.e30";
    for (const Client refuser : {Client::Callback, Client::Signal}) {
        for (const Client client : {Client::Callback, Client::Signal, Client::ReadBack}) {
            SCOPED_TRACE(std::string("refused through ") + clientName(refuser) + ", read through " +
                         clientName(client));
            startRowAsReader1(retired);
            LiveTokens tokens(server, {handedOut});
            server.route("signup/auto_login", FakeAnswer::failure("200100", "登录已过期"));
            server.route(QMServerPaths::kCarousel, [handedOut](const test::FakeRequest& request) {
                return request.field("login_token") == handedOut ? FakeAnswer::success({{"carousel", json::array()}})
                                                                 : FakeAnswer::failure("200100", "登录已过期");
            });
            server.route(QMServerPaths::kMyInfo, FakeAnswer::success({{"login_token", handedOut}})
                                                     .withDelay(std::chrono::milliseconds(500)));
            endTrialReads(TrialEnd::Code500000);
            const auto profile = send(Client::Callback, QMServerPaths::kMyInfo, json::object(), true);
            const auto carousel = send(refuser, QMServerPaths::kCarousel);
            ASSERT_TRUE(passTimeUntil([&] { return profile->ended && carousel->ended; }));
            ASSERT_TRUE(settleRequests());
            ASSERT_EQ(QMSafeString(QMUserBase::shareInstance()->login_token), handedOut);

            const auto read = send(client, QMServerPaths::kChapterInfo, {{"chapter_id", "1201"}});
            ASSERT_TRUE(endsOrLoops(read));
            ASSERT_TRUE(settleRequests());
            EXPECT_EQ(read->ends, 1);
            EXPECT_EQ(server.requestCount(QMServerPaths::kChapterInfo), 0u) << "it went with the refused token";
            EXPECT_EQ(server.requestCount("signup/auto_login"), 0u);
        }
    }
}

} // namespace
