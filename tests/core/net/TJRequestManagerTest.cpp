/*
 * Runs the signal-based request client against a local fake server and checks what the subscriber,
 * the server, the reader's login tokens and the on-screen messages see of each answer. A test
 * routes an answer, then calls post or run, which subscribe, turn the run loop until the signal
 * has ended and return the recorded events. These are compared with the requests the server
 * received and the toasts and indicator changes that app recorded. Routes, login state and
 * recorded toasts carry over between the steps of one test, so an answer has to be routed, and app
 * cleared where toasts are counted, before the request concerned. Tests that act while a request
 * is under way use subscribe and turn the loop themselves.
 */
#include "core/net/TJRequestManager.h"

#include "core/app/QMUUIDCenter.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMChangeEnds.h"
#include "core/net/QMChangeJournal.h"
#include "core/net/QMServerPaths.h"
#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/signal/ScopedDisposable.h"
#include "platform/ui/base/Image.h"
#include "tests/core/net/NetClientTest.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

using nlohmann::json;
using test::FakeAnswer;

namespace {

// Everything one subscription saw.
template <class T>
struct Events {
    // Kept in order of arrival, so comparing the whole list also catches a value delivered twice.
    std::vector<T> values;
    std::optional<sig::Error> error;
    int completions = 0;
    // Starts true and is only ever narrowed: one event off the main thread leaves it false,
    // whatever thread the later events come on.
    bool onMainThread = true;

    // A value alone does not count as the end, so a signal that delivers but neither completes nor
    // fails keeps run waiting.
    bool ended() const { return error.has_value() || completions > 0; }
};

// Adds the client under test, and the helpers that turn a signal into recorded events, to the
// fixture that supplies server, app, http and reachability.
class TJRequestManagerTest : public nettest::NetClientTest {
protected:
    // Each handler holds its own reference to the events, so recording stays valid even if an
    // event comes after the caller has returned. The disposable is for callers that want to end
    // the subscription early.
    template <class T>
    sig::Disposable subscribe(const sig::Signal<T>& signal, const std::shared_ptr<Events<T>>& events)
    {
        return signal.subscribeNext(
            [events](const T& value) {
                events->onMainThread = events->onMainThread && ns::RunLoop::isMainThread();
                events->values.push_back(value);
            },
            [events](const sig::Error& error) {
                events->onMainThread = events->onMainThread && ns::RunLoop::isMainThread();
                events->error = error;
            },
            [events] {
                events->onMainThread = events->onMainThread && ns::RunLoop::isMainThread();
                ++events->completions;
            });
    }

    // Subscribes once and runs the loop until the signal has ended.
    template <class T>
    Events<T> run(const sig::Signal<T>& signal)
    {
        // Shared rather than local, because the handlers given to the signal may outlive this
        // call.
        auto events = std::make_shared<Events<T>>();
        // The disposable is dropped here and the events still arrive: a subscription ends by
        // dispose, not by letting go of the handle.
        subscribe(signal, events);
        runUntil([&] { return events->ended(); });
        // Turns the loop once more after the end, so that work queued behind the last event, such
        // as a second completion or the indicator going off, has happened before the events are
        // copied out.
        runUntilIdle();
        return *events;
    }

    // The default is an explicit empty object, since a default-constructed json would be null.
    Events<json> post(const std::string& path, const json& parameters = json::object())
    {
        return run(client->signalPOSTWithMatchString(path, parameters));
    }

    // Built after the base's constructor and before SetUp, so it takes http and reachability as
    // that constructor leaves them. Tests change the network through the same reachability object
    // the client holds.
    std::shared_ptr<TJRequestManager> client = std::make_shared<TJRequestManager>(http, reachability);
};

// The signal client carries the token as the callback client does: an "expired" to a
// token on trial brings the held one back and the request goes once more with it; a
// success to a token on trial keeps it. (A read that tells the reader what he holds
// waits for the trial instead: QMLoginTokenTrialTest.)
TEST_F(TJRequestManagerTest, ARefusedTokenOnTrialGoesBackToTheHeldOneAndTheRequestOnceMore)
{
    // This token becomes the held one as soon as another is tried; the route below accepts it and
    // refuses the rest with 200100.
    logIn("reader1", "tok123456");
    server.route("book/get_share_info", [](const test::FakeRequest& request) {
        return request.field("login_token") == "tok123456" ? FakeAnswer::success({{"ok", 1}})
                                                           : FakeAnswer::failure("200100", "登录已过期");
    });
    const auto reader = QMUserBase::shareInstance();
    // Puts "undefined" on trial: it is sent with the next request while tok123456 is held in
    // reserve.
    reader->tryLoginToken("undefined");
    const Events<json> refused = post("book/get_share_info");
    EXPECT_EQ(refused.values, (std::vector<json>{json{{"ok", 1}}}));
    EXPECT_FALSE(refused.error);
    const auto sent = server.requestsTo("book/get_share_info");
    // An assertion, not an expectation, because the lines below index both entries.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].field("login_token"), "undefined");
    EXPECT_EQ(sent[1].field("login_token"), "tok123456");
    EXPECT_EQ(reader->login_token, "tok123456");
    // The first refusal was made good by the second request, so the reader is not told of it.
    EXPECT_TRUE(app->toastMessages().empty());

    // A new token is the reader's for good once a read of his own succeeds with it; a
    // read any visitor gets succeeds whatever the token, and proves nothing.
    serveReadsAsAPublicServer("eyJhbGciOiJIUzI1NiJ9.e30.c2ln");
    reader->tryLoginToken("eyJhbGciOiJIUzI1NiJ9.e30.c2ln");
    EXPECT_EQ(post("book/get_share_info").values.size(), 1u);
    // Had the public read settled the trial, nothing would be held any more.
    EXPECT_EQ(QMSafeString(reader->held_login_token), "tok123456");
    EXPECT_EQ(post("bookshelf/get_shelf_list").values.size(), 1u);
    EXPECT_EQ(reader->login_token, "eyJhbGciOiJIUzI1NiJ9.e30.c2ln");
    // An empty held token is the sign that the trial is over; from here there is no older token to
    // go back to.
    EXPECT_EQ(QMSafeString(reader->held_login_token), "");
}

// A damaged token on trial that a public read succeeds with stays on trial: the next
// read of the reader's own that the server refuses it goes once more with the held one.
TEST_F(TJRequestManagerTest, APublicReadsSuccessLeavesATokenOnTrial)
{
    logIn("reader1", "tok123456", "13800000000");
    serveReadsAsAPublicServer("tok123456");
    const auto reader = QMUserBase::shareInstance();
    // A login token that arrives in a dictionary of reader values goes on trial just as one given
    // to tryLoginToken does: "-1" is sent next and tok123456 is held.
    reader->setModelValueWithDict({{"login_token", "-1"}});
    EXPECT_EQ(post("bookshelf/get_bookself_reommend_list").values.size(), 1u);
    EXPECT_EQ(server.lastRequestTo("bookshelf/get_bookself_reommend_list")->field("login_token"), "-1");
    // The success above was sent with "-1", yet the trial is still open, which is what makes the
    // recovery below possible.
    EXPECT_EQ(QMSafeString(reader->held_login_token), "tok123456");

    const Events<json> own = post("bookshelf/get_shelf_book_list");
    EXPECT_EQ(own.values.size(), 1u);
    EXPECT_FALSE(own.error);
    const auto sent = server.requestsTo("bookshelf/get_shelf_book_list");
    // One request refused with the damaged token, then one with the held token; the subscriber
    // sees a single value and no error.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].field("login_token"), "tok123456");
    EXPECT_EQ(reader->login_token, "tok123456");
    EXPECT_EQ(QMSafeString(reader->held_login_token), "");
    EXPECT_TRUE(app->toastMessages().empty());
}

// Checks how the common fields and the caller's own are merged. The whole form is compared in the
// first two requests, so an unexpected extra field fails the test as surely as a missing one.
TEST_F(TJRequestManagerTest, CommonParametersComeFromTheReaderAndTheCallerWins)
{
    server.route("chapter/get_chapter_info", FakeAnswer::success());
    const std::string version = ns::Bundle::main().version();

    // The number 9 is sent as the form text "9".
    post("chapter/get_chapter_info", {{"chapter_id", 9}});
    EXPECT_EQ(server.lastRequestTo("chapter/get_chapter_info")->form,
              (std::map<std::string, std::string>{{"chapter_id", "9"}, {"app_version", version}}))
        << "no reader: neither account nor login_token is sent";
    // The common fields can be read without sending anything; with no reader logged in, the
    // version is all there is.
    EXPECT_EQ(client->parameters(), (json{{"app_version", version}}));

    logIn("reader1", "token1");
    // The caller's "0.0.1" replaces the bundle's version, while account and login_token are still
    // filled in from the reader.
    post("chapter/get_chapter_info", {{"app_version", "0.0.1"}});
    EXPECT_EQ(server.lastRequestTo("chapter/get_chapter_info")->form,
              (std::map<std::string, std::string>{{"account", "reader1"}, {"login_token", "token1"},
                                                  {"app_version", "0.0.1"}}))
        << "the caller's app_version is kept";

    // The device field appears on a tablet only; the phone forms above, compared whole, have none.
    useTablet();
    EXPECT_EQ(client->parameters(),
              (json{{"account", "reader1"}, {"login_token", "token1"}, {"app_version", version}, {"device", "iPad"}}));
    // The caller's value wins for account too, even though reader1 is logged in.
    post("chapter/get_chapter_info", {{"account", "other"}});
    const auto request = server.lastRequestTo("chapter/get_chapter_info");
    EXPECT_EQ(fieldOf(*request, "account"), "other");
    EXPECT_EQ(fieldOf(*request, "device"), "iPad");
    EXPECT_EQ(request->method, "POST");
}

// A successful answer is normally reduced to its data. The receipt path is the exception: its
// subscriber gets code, tip and data together.
TEST_F(TJRequestManagerTest, DeliversDataOrTheWholeEnvelopeOfReceiptVerification)
{
    const json data = {{"chapter_info", {{"chapter_id", "9"}}}};
    server.route("chapter/get_chapter_info", FakeAnswer::success(data));
    server.route("recharge/verify_recharge",
                 FakeAnswer::envelope("100000", "充值成功", {{"prop_info", {{"rest_qmb", "100"}}}}));
    // Shares its beginning with the receipt path, to show that a match by prefix would be wrong.
    server.route("recharge/verify_recharge_x", FakeAnswer::success(data));

    const Events<json> plain = post("chapter/get_chapter_info");
    EXPECT_EQ(plain.values, (std::vector<json>{data}));
    EXPECT_EQ(plain.completions, 1);
    EXPECT_FALSE(plain.error);
    EXPECT_TRUE(plain.onMainThread);

    const Events<json> receipt = post("recharge/verify_recharge", {{"receipt_data", "abc"}});
    ASSERT_EQ(receipt.values.size(), 1u);
    EXPECT_EQ(receipt.values[0],
              (json{{"code", "100000"}, {"tip", "充值成功"}, {"data", {{"prop_info", {{"rest_qmb", "100"}}}}}}));

    EXPECT_EQ(post("recharge/verify_recharge_x").values, (std::vector<json>{data})) << "the path must match exactly";
    EXPECT_TRUE(app->toasts.empty());
    // Three posts ran one after another, and each switched the indicator on and off again before
    // the next began.
    EXPECT_EQ(app->activityIndicatorChanges, (std::vector<bool>{true, false, true, false, true, false}));
}

// The codes 330008 and 330003 are left to the caller: a plain post delivers their data as an
// ordinary value and completes, with neither an error nor a toast. An upload treats the same codes
// as failures, as a later test shows.
TEST_F(TJRequestManagerTest, CallerFailuresAreDeliveredWithoutAToast)
{
    server.route("chapter/buy", FakeAnswer::encipheredJSON({{"code", "330008"}, {"tip", "余额不足"}}));
    const Events<json> noData = post("chapter/buy");
    EXPECT_EQ(noData.values, (std::vector<json>{nullptr})) << "an absent data is delivered as null";
    EXPECT_EQ(noData.completions, 1);

    server.route("chapter/buy", FakeAnswer::envelope("330003", "已购买", {{"is_buy", "1"}}));
    EXPECT_EQ(post("chapter/buy").values, (std::vector<json>{{{"is_buy", "1"}}}));

    // The receipt path keeps its envelope for a failure code as well, so the caller can read the
    // code and tip even though data is null.
    server.route("recharge/verify_recharge", FakeAnswer::envelope("330008", "验证失败", nullptr));
    EXPECT_EQ(post("recharge/verify_recharge").values,
              (std::vector<json>{{{"code", "330008"}, {"tip", "验证失败"}, {"data", nullptr}}}));
    EXPECT_TRUE(app->toasts.empty());
}

// Refused codes show the tip and end with an error that carries the envelope (not a
// bare completion, so that a subscriber's spinner always stops); the app-wide
// reactions belong to the callback client only.
TEST_F(TJRequestManagerTest, RefusedCodesToastAndEndWithAnError)
{
    // This token is the reader's own and not on trial, so the expired-token answer below has no
    // held token to fall back on and ends in an error.
    logIn("dev", "stale");
    const std::string identifier = QMUUIDCenter::getUUID();
    // Answers an automatic login successfully, so that if the client asked for one, the request
    // would be counted and the login state checked below could change.
    server.route("signup/auto_login", FakeAnswer::success());
    struct Case {
        std::string name;
        FakeAnswer answer;
        std::int64_t code;
        std::string tip;
        bool hasEnvelope;
    };
    // A code sent as text and one sent as a number both end up as the same integer type in the
    // error. The last two answers hold no envelope object, so they give code 0, an empty tip and a
    // payload that is not an object.
    const std::vector<Case> cases = {
        {"expired token", FakeAnswer::failure("200100", "登录已过期"), 200100, "登录已过期", true},
        {"refused identifier", FakeAnswer::failure("310001", "设备号无效"), 310001, "设备号无效", true},
        {"other code", FakeAnswer::failure("320001", "书籍不存在"), 320001, "书籍不存在", true},
        {"numeric code", FakeAnswer::encipheredJSON({{"code", 320002}, {"tip", "下架"}}), 320002, "下架", true},
        {"not cipher text", FakeAnswer::raw("oops"), 0, "", false},
        {"array", FakeAnswer::encipheredJSON(json::array()), 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the toasts of the case before, since exactly one is expected per case.
        app->clear();
        server.route("book/x", c.answer);
        const Events<json> events = post("book/x");
        EXPECT_TRUE(events.values.empty());
        EXPECT_EQ(events.completions, 0);
        ASSERT_TRUE(events.error);
        EXPECT_EQ(events.error->domain, TJRequestManager::kResultErrorDomain);
        EXPECT_EQ(events.error->code, c.code);
        EXPECT_EQ(events.error->message, c.tip);
        EXPECT_EQ(events.error->payload.is_object(), c.hasEnvelope);
        ASSERT_EQ(app->toasts.size(), 1u);
        // A refusal without words is told as the network's failure, never as an empty toast.
        EXPECT_EQ(app->toasts[0].message, c.tip.empty() ? std::string(QMWebInstance::kNetworkFailureText) : c.tip);
        EXPECT_EQ(app->toasts[0].location, kToastLocationUpperQuarter);
    }
    // None of the refusals, the expired token and the refused identifier included, logged in
    // again, changed the device identifier, swapped the root screen or dropped the token.
    EXPECT_EQ(server.requestCount("signup/auto_login"), 0u);
    EXPECT_EQ(QMUUIDCenter::getUUID(), identifier);
    EXPECT_TRUE(app->rootSwaps.empty());
    EXPECT_EQ(QMUserBase::shareInstance()->login_token, "stale");
}

// Failures below the envelope carry their own error domain, and the caller decides what to tell
// the reader. The HTTP status travels in the payload, so 500 can be told from other bad answers.
TEST_F(TJRequestManagerTest, TransportFailuresAreErrorsWithoutAToast)
{
    server.route("book/x", FakeAnswer::success().withStatus(500));
    const Events<json> events = post("book/x");
    ASSERT_TRUE(events.error);
    EXPECT_EQ(events.error->domain, TJRequestManager::kTransportErrorDomain);
    EXPECT_EQ(events.error->code, std::int64_t(net::HTTPErrorCode::BadServerResponse));
    EXPECT_EQ(events.error->payload["statusCode"], 500);
    EXPECT_TRUE(events.values.empty());

    // The fake server still answers while the monitor says the network is gone, so this request
    // fails on its content type and not on the status.
    reachability->setStatus(net::NetworkStatus::NotReachable);
    server.route("book/x", FakeAnswer::success().withContentType("application/xml"));
    EXPECT_EQ(post("book/x").error->code, std::int64_t(net::HTTPErrorCode::UnacceptableContentType));
    EXPECT_TRUE(app->toasts.empty()) << "no offline message either";
    EXPECT_FALSE(app->activityIndicatorVisible);
}

// An answer can be too large in two ways: over the limit set for the client's requests, or over
// the one passed with a single GET.
TEST_F(TJRequestManagerTest, AnswersOverTheLimitEndWithATransportError)
{
    limitAnswersTo(64 * 1024);
    // The text alone is 512 KiB, eight times the 64 KiB limit, so the answer is over it whatever
    // the envelope adds.
    server.route("book/x", FakeAnswer::success({{"text", std::string(512 * 1024, 'x')}}));
    const Events<json> events = post("book/x");
    ASSERT_TRUE(events.error);
    EXPECT_EQ(events.error->domain, TJRequestManager::kTransportErrorDomain);
    EXPECT_EQ(events.error->code, std::int64_t(net::HTTPErrorCode::ResponseTooLarge));
    EXPECT_TRUE(events.values.empty());

    server.route("files/big.bin", FakeAnswer::raw(std::string(8 * 1024, 'z')));
    // The file is 8 KiB, well under the 64 KiB set above, so it is the 4 KiB given here that
    // refuses it. The same file passes below with 16 KiB.
    const auto refused = run(client->signalGETURL(server.baseURL() + "/files/big.bin", {}, 4 * 1024));
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code, std::int64_t(net::HTTPErrorCode::ResponseTooLarge));
    const auto fetched = run(client->signalGETURL(server.baseURL() + "/files/big.bin", {}, 16 * 1024));
    ASSERT_EQ(fetched.values.size(), 1u);
    EXPECT_EQ(fetched.values[0].first.size(), 8u * 1024);
}

// A signal is a description of a request, not a running one: two subscriptions to the same signal
// make two requests, and each subscriber gets its own answer.
TEST_F(TJRequestManagerTest, EachSubscriptionSendsItsOwnRequest)
{
    server.route("book/x", FakeAnswer::success({{"n", 1}}));
    const auto signal = client->signalPOSTWithMatchString("book/x", {{"book_id", "1"}});
    EXPECT_EQ(server.requestCount(), 0u) << "nothing is sent before a subscription";
    auto first = std::make_shared<Events<json>>();
    auto second = std::make_shared<Events<json>>();
    subscribe(signal, first);
    subscribe(signal, second);
    // Waits for both, because the order in which the two answers arrive is not fixed.
    runUntil([&] { return first->ended() && second->ended(); });
    EXPECT_EQ(server.requestCount("book/x"), 2u);
    EXPECT_EQ(first->values.size(), 1u);
    EXPECT_EQ(second->values.size(), 1u);
    auto third = std::make_shared<Events<json>>();
    subscribe(client->signalGETWithMatchString("book/x", {}), third);
    runUntil([&] { return third->ended(); });
    EXPECT_EQ(server.requestCount("book/x"), 3u);
    EXPECT_EQ(third->values.size(), 1u);
    EXPECT_EQ(server.lastRequestTo("book/x")->method, "POST") << "the GET by path is a POST";
    // The wait above stops at the signal's end, which can come before the indicator goes off.
    runUntil([&] { return !app->activityIndicatorVisible; });
}

// Disposing of a read stops it at once and silently: no value, error, completion or toast follows.
TEST_F(TJRequestManagerTest, DisposingBeforeTheAnswerCancelsTheRequest)
{
    // The answer would take a minute: only a cancelled task ends before it.
    server.route("book/slow", FakeAnswer::success({{"late", true}}).withDelay(std::chrono::seconds(60)));
    auto events = std::make_shared<Events<json>>();
    sig::Disposable subscription = subscribe(client->signalPOSTWithMatchString("book/slow", {}), events);
    // Makes sure the request has reached the server, so that the dispose below cancels a task
    // under way and not one still waiting to be sent.
    ASSERT_TRUE(server.waitForRequests(1));
    runUntilIdle();
    EXPECT_TRUE(app->activityIndicatorVisible);

    subscription.dispose();
    // With the subscriber gone, the indicator is the visible sign that the task has ended.
    runUntil([&] { return !app->activityIndicatorVisible; });
    runUntilIdle();
    EXPECT_TRUE(events->values.empty());
    EXPECT_FALSE(events->error);
    EXPECT_EQ(events->completions, 0);
    EXPECT_TRUE(app->toasts.empty());
}

// A change goes on when its subscriber goes while it is under way: its answer is
// recorded (the note that it is pending goes, the server's word known) and told to
// nobody; a read is cancelled (above).
TEST_F(TJRequestManagerTest, AChangesAnswerIsRecordedWhenItsSubscriberHasGone)
{
    const json form = {{"reader_id", "5"}};
    // The two seconds leave room to check the pending note and dispose before the answer comes.
    server.route(QMServerPaths::kFollow, FakeAnswer::success().withDelay(std::chrono::seconds(2)));
    auto events = std::make_shared<Events<json>>();
    sig::Disposable subscription = subscribe(client->signalPOSTWithMatchString(QMServerPaths::kFollow, form), events);
    ASSERT_TRUE(server.waitForRequests(1));
    runUntilIdle();
    ASSERT_TRUE(QMChangeJournal::find(QMServerPaths::kFollow, form)) << "a follow is noted pending as it is sent";

    subscription.dispose();
    // The note can go only once the answer has been handled, so its absence shows that the request
    // outlived its subscriber.
    EXPECT_TRUE(passTimeUntil([&] { return !QMChangeJournal::find(QMServerPaths::kFollow, form); }));
    EXPECT_TRUE(settleRequests());
    EXPECT_FALSE(QMChangeJournal::find(QMServerPaths::kFollow, form)) << "the answer was not recorded";
    EXPECT_TRUE(events->values.empty());
    EXPECT_FALSE(events->error);
    // The change went out once: losing the subscriber did not cause it to be sent again.
    EXPECT_EQ(server.requestCount(QMServerPaths::kFollow), 1u);
}

// An upload carries the common fields and the image as one JPEG file part, and delivers a value
// for success alone. Any image will do, so a plain 4 by 4 square is used.
TEST_F(TJRequestManagerTest, UploadSendsTheImageAsJPEGAndPassesOnlySuccess)
{
    logIn("reader1", "token1");
    const auto image = ui::Image::solidColor(ui::Color{0.2, 0.4, 0.6, 1}, ui::Size{4, 4});
    ASSERT_TRUE(image);
    server.route("reader/upload_avatar", FakeAnswer::success({{"avatar_url", "http://x/a.jpg"}}));
    const Events<json> done = run(client->signalPOSTWithMatchString("reader/upload_avatar", image, {{"x", 1}}));
    EXPECT_EQ(done.values, (std::vector<json>{{{"avatar_url", "http://x/a.jpg"}}}));

    const auto request = server.lastRequestTo("reader/upload_avatar");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->form, (std::map<std::string, std::string>{{"account", "reader1"},
                                                                 {"login_token", "token1"},
                                                                 {"app_version", ns::Bundle::main().version()},
                                                                 {"x", "1"}}));
    ASSERT_EQ(request->files.size(), 1u);
    EXPECT_EQ(request->files[0].name, "avatar");
    EXPECT_EQ(request->files[0].filename, "photo.jpg");
    EXPECT_EQ(request->files[0].contentType, "image/jpeg");
    // Compared with a fresh encoding of the same image, which relies on the encoder giving the
    // same bytes for the same input.
    EXPECT_EQ(request->files[0].bytes, *image->jpegData(1.0));

    // These are the two codes a plain post delivers as values; for an upload they toast the tip
    // and end with a result error.
    for (const std::string code : {"330008", "330003"}) {
        app->clear();
        server.route("reader/upload_avatar", FakeAnswer::failure(code, "图片不合格"));
        const Events<json> refused = run(client->signalPOSTWithMatchString("reader/upload_avatar", image, {}));
        EXPECT_TRUE(refused.values.empty());
        ASSERT_TRUE(refused.error);
        EXPECT_EQ(refused.error->domain, TJRequestManager::kResultErrorDomain);
        EXPECT_EQ(app->toastMessages(), (std::vector<std::string>{"图片不合格"}));
    }

    // A missing image sends nothing.
    const size_t before = server.requestCount();
    // An empty image pointer is reported through the signal as an error of its own domain, so the
    // caller needs no separate check.
    const Events<json> noImage = run(client->signalPOSTWithMatchString("reader/upload_avatar", ui::Image::Ptr(), {}));
    ASSERT_TRUE(noImage.error);
    EXPECT_EQ(noImage.error->domain, TJRequestManager::kImageErrorDomain);
    EXPECT_EQ(server.requestCount(), before);
}

// A GET of a full address bypasses the envelope and the common fields: the subscriber gets the
// body as it came, paired with the response.
TEST_F(TJRequestManagerTest, GetOfAFullAddressDeliversTheRawAnswer)
{
    // An outside endpoint of its own, to see the query.
    httplib::Server outside;
    // One request per connection, so that stopping does not wait for an idle one.
    outside.set_keep_alive_max_count(1);
    // Written on the listener's thread before the answer is sent, and read by the test after that
    // answer has arrived.
    std::string query;
    outside.Get("/sns/oauth2/access_token", [&](const httplib::Request& request, httplib::Response& response) {
        query = request.get_param_value("code") + "|" + request.get_param_value("appid") + "|"
                + (request.has_param("app_version") ? "app_version" : "");
        response.set_content(R"({"access_token":"T","openid":"O"})", "text/plain");
    });
    outside.Get("/broken", [](const httplib::Request&, httplib::Response& response) {
        response.status = 502;
        response.set_content("bad gateway", "text/plain");
    });
    // Binding first gives the port the system chose, which the addresses below need, before the
    // thread starts to serve it.
    const int port = outside.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread listener([&] { outside.listen_after_bind(); });
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    // With a reader logged in, the client has common fields it could add by mistake.
    logIn("reader1", "token1");
    const Events<TJURLResult> events =
        run(client->signalGETURL(base + "/sns/oauth2/access_token", {{"code", "C1"}, {"appid", "wx1"}}));
    ASSERT_EQ(events.values.size(), 1u);
    EXPECT_EQ(events.values[0].first, R"({"access_token":"T","openid":"O"})");
    EXPECT_EQ(events.values[0].second.statusCode, 200);
    EXPECT_EQ(events.values[0].second.mimeType(), "text/plain");
    EXPECT_EQ(events.completions, 1);
    // The handler joined code, appid and a mark for app_version with bars; the empty last part
    // means that app_version was not sent.
    EXPECT_EQ(query, "C1|wx1|") << "the query holds the caller's parameters only";

    const Events<TJURLResult> failed = run(client->signalGETURL(base + "/broken", {}));
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->payload["statusCode"], 502);
    EXPECT_TRUE(app->toasts.empty());

    // Stopping comes first because listen_after_bind returns only then; joining before it would
    // wait forever.
    outside.stop();
    listener.join();
}

// The client reads the current status from its monitor whenever asked, while its signal reports
// changes made after subscribing.
TEST_F(TJRequestManagerTest, WiFiAndNetworkStatus)
{
    EXPECT_TRUE(client->isWiFi());
    reachability->setStatus(net::NetworkStatus::ReachableViaWWAN);
    EXPECT_FALSE(client->isWiFi());
    reachability->setStatus(net::NetworkStatus::NotReachable);
    EXPECT_FALSE(client->isWiFi());

    std::vector<int> statuses;
    sig::Disposable subscription = client->networkStatueSignal().subscribeNext([&](const int& status) {
        statuses.push_back(status);
    });
    // The status was NotReachable on subscribing and is not replayed: the list starts with this
    // change, 2, followed by 1 for the mobile network.
    reachability->setStatus(net::NetworkStatus::ReachableViaWiFi);
    reachability->setStatus(net::NetworkStatus::ReachableViaWWAN);
    // Another monitor's changes are not this client's.
    std::make_shared<net::Reachability>(net::NetworkStatus::ReachableViaWiFi)->setStatus(net::NetworkStatus::NotReachable);
    // After this the last change to NotReachable must leave the list as it is.
    subscription.dispose();
    reachability->setStatus(net::NetworkStatus::NotReachable);
    EXPECT_EQ(statuses, (std::vector<int>{2, 1}));
}

} // namespace

// When the answer to a change is lost, the server may or may not have carried it out, so the
// reader is told it is still in progress and not that it failed. The subscriber gets an error in
// either case.
TEST_F(TJRequestManagerTest, ALostAnswerToAListedChangeIsToldAsNotKnownYetAndAReadsAsBefore)
{
    struct Case {
        std::string name;
        std::string path;
        FakeAnswer answer;
        std::vector<std::string> told;
    };
    // The same two faults, a 502 and a body that is no envelope, are tried on changes and on a
    // read, so the difference in toasts comes from the path.
    const std::vector<Case> cases = {
        {"a reply answered 502", "book/add_review_comment", FakeAnswer::success().withStatus(502), {"正在处理中"}},
        {"a like answered with no envelope", "bbs/like_bbs", FakeAnswer::raw("oops"), {"正在处理中"}},
        {"a report answered with a cut cipher", "reader/inform", FakeAnswer::raw("QUJD"), {"正在处理中"}},
        // A read: a transport error is the caller's to tell, an answer without an
        // envelope is the network's failure.
        {"a read answered 502", "book/x", FakeAnswer::success().withStatus(502), {}},
        {"a read answered with no envelope", "book/x", FakeAnswer::raw("oops"), {"网络连接失败"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->clear();
        server.route(c.path, c.answer);
        // The route just set replaces the one from the case before, which matters for book/x, used
        // twice.
        const Events<json> events = post(c.path);
        ASSERT_TRUE(events.error);
        EXPECT_TRUE(events.values.empty());
        std::vector<std::string> told;
        for (const auto& toast : app->toasts) told.push_back(toast.message);
        EXPECT_EQ(told, c.told);
    }

    app->clear();
    // The same path that was answered badly above now gets a proper envelope: the value is
    // delivered and nothing is shown, so the notice depends on the answer and not on the path
    // alone.
    server.route("bbs/like_bbs", FakeAnswer::success({{"bbs_info", {{"bbs_id", "1"}, {"like_amount", "1"}}}}));
    const Events<json> sound = post("bbs/like_bbs");
    EXPECT_FALSE(sound.error);
    EXPECT_EQ(sound.values.size(), 1u);
    EXPECT_TRUE(app->toasts.empty());
}
