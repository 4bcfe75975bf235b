/*
 * Drives the HTTP client against a real server on the loopback interface and compares what both
 * ends saw. A test starts a request with an Outcome's completion and then turns the main loop
 * until that Outcome is done, because completions and progress calls are expected on that loop.
 * Server handlers run on other threads and hand over what they received through a map guarded by a
 * mutex. A gate holds back the answers of one route, so that tests can time out, cancel or destroy
 * the client while a request is open. The last two tests count how often a POST reaches the
 * server.
 */
#include "platform/foundation/RunLoop.h"
#include "platform/net/FormEncoding.h"
#include "platform/net/HTTPClient.h"
#include "tests/platform/net/LoopbackServer.h"
#include "tests/support/DroppingProxy.h"
#include "tests/support/HangGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

using namespace net;
using nettest::Gate;
using nettest::LoopbackServer;

namespace {

// Byte i is (i * 31 + 7) mod 256, so the content starts 7, 38, 69. As 31 is odd, each run of 256
// bytes holds every byte value once, zero included (first at i = 231), which exposes code that
// treats a body as text. A longer pattern begins with the shorter one, so two bodies of different
// size differ only in length.
std::string patternBytes(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = char((i * 31 + 7) & 0xFF);
    return bytes;
}

// What the server saw of the last request on a route.
struct Seen {
    std::string contentType;
    std::string body;
    // Query parameters and, for a url-encoded form, the body's fields as the server decoded them.
    // A name sent twice stays visible as two entries, but the order of different names is lost;
    // only the raw body shows it.
    std::multimap<std::string, std::string> params;
    std::vector<httplib::MultipartFormData> parts;
};

// One completion, with where and how often it ran.
struct Outcome {
    int calls = 0;
    // Stays false once a single call came from another thread, however many later ones ran on the
    // main one.
    bool onMainThread = true;
    HTTPResult result;

    // The callback keeps a pointer to this Outcome, not a copy. The Outcome must stay at its
    // address until the request has completed, which is why the tests with many requests size
    // their vectors before taking a completion.
    HTTPClient::Completion completion()
    {
        return [this](HTTPResult r) {
            ++calls;
            onMainThread = onMainThread && ns::RunLoop::isMainThread();
            result = std::move(r);
        };
    }
    bool done() const { return calls > 0; }
    // Success reads as Unknown here, so an expectation of a specific error also fails when the
    // request succeeded.
    HTTPErrorCode code() const { return result.error ? result.error->code : HTTPErrorCode::Unknown; }
};

class HTTPClientTest : public ::testing::Test {
protected:
    HTTPClientTest()
        : server([this](httplib::Server& s) { installRoutes(s); })
    {
    }

    void SetUp() override { ns::RunLoop::resetMain(); }
    // The gate opens first so that a handler still held by it returns and the server can stop. The
    // client goes next, which joins its worker, and the loop is reset last, when the worker can no
    // longer hand it anything.
    void TearDown() override
    {
        gate.open();
        client.reset();
        ns::RunLoop::resetMain();
    }

    // Completions run from the main loop, so waiting has to turn that loop. The limit makes a lost
    // completion a failed assertion instead of a hang.
    bool waitFor(const std::function<bool()>& done) { return ns::RunLoop::main()->runUntil(done, test::kHangGuardSeconds); }

    // Runs the loop until every request started before it has been answered: the worker
    // takes requests in order, so once a later request is back, the earlier ones have
    // had their say.
    void drain()
    {
        Outcome probe;
        client->get(server.url("/hello"), {}, probe.completion());
        ASSERT_TRUE(waitFor([&] { return probe.done(); }));
        // Runs whatever is still queued behind the probe's completion, so a wrong second
        // completion of an earlier request is counted before the test looks at its calls.
        ns::RunLoop::main()->runUntilIdle();
    }

    // Returns a copy, so the test reads it without holding the lock. A path with no recorded
    // request gives an empty Seen.
    Seen seen(const std::string& path)
    {
        std::lock_guard lock(mutex);
        return seenByPath[path];
    }

    void record(const httplib::Request& req)
    {
        Seen item;
        item.contentType = req.get_header_value("Content-Type");
        item.body = req.body;
        for (const auto& [key, value] : req.params) item.params.emplace(key, value);
        for (const auto& [key, part] : req.files) item.parts.push_back(part);
        std::lock_guard lock(mutex);
        seenByPath[req.path] = std::move(item);
    }

    // The routes that record do so before they answer, so once a test has a successful completion,
    // seen() already holds the request. The handlers run on server threads and may touch only what
    // is guarded or fixed.
    void installRoutes(httplib::Server& s)
    {
        s.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
        s.Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content("{}", "application/json");
        });
        s.Post("/upload", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content("{}", "application/json");
        });
        s.Get("/download", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            const size_t size = std::stoul(req.get_param_value("size"));
            if (req.get_param_value("chunked") == "1") {
                // No Content-Length: the size is not announced.
                res.set_chunked_content_provider("application/octet-stream", [size](size_t offset, httplib::DataSink& sink) {
                    // The provider is called again with a growing offset until it reports done.
                    // For 300 KiB that makes 18 chunks of 16384 bytes and a last one of 12288,
                    // which substr cuts off at the end of the pattern.
                    if (offset >= size) {
                        sink.done();
                        return true;
                    }
                    const std::string chunk = patternBytes(size).substr(offset, 16 * 1024);
                    return sink.write(chunk.data(), chunk.size());
                });
            } else {
                res.set_content(patternBytes(size), "application/octet-stream");
            }
        });
        s.Get("/status", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.get_param_value("code"));
            res.set_content("server trouble", "text/plain");
        });
        s.Get("/typed", [](const httplib::Request& req, httplib::Response& res) {
            const std::string type = req.get_param_value("type");
            res.set_content("typed", type.c_str());
        });
        s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // Held until the test opens the gate (every test does, at its end at the latest).
            gate.wait(test::kHangGuard);
            res.set_content("late", "text/plain");
        });
        s.Get("/redirect", [](const httplib::Request& req, httplib::Response& res) {
            res.set_redirect(req.get_param_value("to"));
        });
    }

    // Members are destroyed in reverse order. The handlers use the gate, the mutex and the map, so
    // these three are declared before the server and outlive it; the client comes last and goes
    // first.
    Gate gate;
    std::mutex mutex;
    std::map<std::string, Seen> seenByPath;
    LoopbackServer server;
    std::unique_ptr<HTTPClient> client = std::make_unique<HTTPClient>();
};

// A space becomes %20 and not +, and a character outside ASCII is encoded byte by byte from its
// UTF-8 form, here three bytes. encode keeps the given order, duplicate names and empty values.
TEST(FormEncodingTest, EncodesEveryByteButTheUnreservedOnes)
{
    EXPECT_EQ(FormEncoding::percentEncode("aZ09-._~"), "aZ09-._~");
    EXPECT_EQ(FormEncoding::percentEncode("a b&c=d+e/f?"), "a%20b%26c%3Dd%2Be%2Ff%3F");
    EXPECT_EQ(FormEncoding::percentEncode("书"), "%E4%B9%A6");
    EXPECT_EQ(FormEncoding::encode({ { "b", "2" }, { "a", "" }, { "b", "1" } }), "b=2&a=&b=1");
    EXPECT_EQ(FormEncoding::encode({}), "");
}

// The separator depends on the address: ? when it has no query, & after an existing one, nothing
// when it already ends in ? or &. The query goes in front of a fragment, since what follows # is
// not sent to the server. An empty field list leaves the address as it was.
TEST(FormEncodingTest, AddsTheQueryWhereTheAddressAllows)
{
    const FormFields query = { { "q", "a b" }, { "n", "1" } };
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "http://h/p", "http://h/p?q=a%20b&n=1" },
        { "http://h/p?x=1", "http://h/p?x=1&q=a%20b&n=1" },
        { "http://h/p?", "http://h/p?q=a%20b&n=1" },
        { "http://h/p?x=1&", "http://h/p?x=1&q=a%20b&n=1" },
        { "http://h/p#top", "http://h/p?q=a%20b&n=1#top" },
    };
    for (const auto& [url, expected] : cases) EXPECT_EQ(FormEncoding::urlWithQuery(url, query), expected) << url;
    EXPECT_EQ(FormEncoding::urlWithQuery("http://h/p?x=1", {}), "http://h/p?x=1");
}

TEST_F(HTTPClientTest, FormPostFieldsArriveDecoded)
{
    // These values break if encoding skips a character: a bare & would split the tip field, a bare
    // + would be read as a space, and %41 would arrive as A unless its percent sign is sent as
    // %25.
    const FormFields fields = {
        { "account", "读者 一号" },
        { "tip", "a&b=c+d e" },
        { "empty", "" },
        { "路径", "%41 stays %41" },
        { "app_version", "1.3.0" },
    };
    Outcome outcome;
    client->postForm(server.url("/form"), fields, outcome.completion());
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }));

    ASSERT_TRUE(outcome.result.succeeded()) << outcome.result.error->message;
    EXPECT_EQ(outcome.result.response.statusCode, 200);
    EXPECT_EQ(outcome.result.response.body, "{}");
    const Seen got = seen("/form");
    EXPECT_EQ(got.contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(got.body, FormEncoding::encode(fields)); // in the caller's order
    ASSERT_EQ(got.params.size(), fields.size());
    for (const auto& [name, value] : fields) {
        ASSERT_EQ(got.params.count(name), 1u) << name;
        EXPECT_EQ(got.params.find(name)->second, value) << name;
    }
}

TEST_F(HTTPClientTest, MultipartPostCarriesTheFieldsAndTheFile)
{
    // The length 15 is given so that the string keeps its first and last byte, both zero; without
    // it the constructor would stop at the first one. The line break and dashes imitate a
    // multipart delimiter inside the file, which must not end the part early.
    const std::string jpeg = "\xFF\xD8\xFF\xE0" + std::string("\0\r\n--boundary?\0", 15) + patternBytes(5000) + "\xFF\xD9";
    Outcome outcome;
    client->postMultipart(server.url("/upload"), { { "account", "读者&1" }, { "login_token", "t=1+2" } },
                          FilePart { "avatar", "photo.jpg", "image/jpeg", jpeg }, outcome.completion());
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
    ASSERT_TRUE(outcome.result.succeeded()) << outcome.result.error->message;

    const Seen got = seen("/upload");
    EXPECT_TRUE(got.contentType.starts_with("multipart/form-data; boundary=")) << got.contentType;
    std::map<std::string, httplib::MultipartFormData> parts;
    for (const auto& part : got.parts) parts[part.name] = part;
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts["account"].content, "读者&1");
    EXPECT_EQ(parts["login_token"].content, "t=1+2");
    EXPECT_EQ(parts["avatar"].filename, "photo.jpg");
    EXPECT_EQ(parts["avatar"].content_type, "image/jpeg");
    EXPECT_EQ(parts["avatar"].content, jpeg);
}

// Runs the same download twice, with and without an announced length. In the second run the total
// is unknown until the end, and the progress calls have to report -1 for it.
TEST_F(HTTPClientTest, GetSendsTheQueryAndReportsProgressOnTheMainThread)
{
    for (const bool announced : { true, false }) {
        SCOPED_TRACE(announced ? "Content-Length announced" : "chunked, no length");
        const size_t size = 300 * 1024;
        std::vector<std::pair<long long, long long>> progress;
        bool progressOnMain = true;
        bool progressAfterCompletion = false;
        Outcome outcome;
        client->get(server.url("/download"), { { "size", std::to_string(size) }, { "chunked", announced ? "0" : "1" }, { "名", "值 &" } },
                    outcome.completion(), [&](long long received, long long expected) {
                        progressOnMain = progressOnMain && ns::RunLoop::isMainThread();
                        progressAfterCompletion = progressAfterCompletion || outcome.done();
                        progress.emplace_back(received, expected);
                    });
        ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
        ASSERT_TRUE(outcome.result.succeeded()) << outcome.result.error->message;
        EXPECT_EQ(outcome.result.response.body, patternBytes(size));
        const auto params = seen("/download").params;
        ASSERT_EQ(params.count("名"), 1u);
        EXPECT_EQ(params.find("名")->second, "值 &");

        ASSERT_FALSE(progress.empty());
        EXPECT_TRUE(progressOnMain);
        EXPECT_FALSE(progressAfterCompletion);
        // Strictly growing, so a repeated count fails too. The last count must equal the size, so
        // the final bytes have to be reported as well.
        for (size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i].first, progress[i - 1].first);
        EXPECT_EQ(progress.back().first, static_cast<long long>(size));
        for (const auto& [received, expected] : progress) EXPECT_EQ(expected, announced ? static_cast<long long>(size) : -1);
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_TRUE(outcome.onMainThread);
    }
}

TEST_F(HTTPClientTest, AnErrorStatusIsATransportErrorThatKeepsStatusAndBody)
{
    // The 302 is an error here because the route sends no Location header: there is nowhere to go,
    // so the redirect itself is the final answer.
    for (const int status : { 500, 404, 302 }) {
        Outcome outcome;
        client->get(server.url("/status"), { { "code", std::to_string(status) } }, outcome.completion());
        ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
        ASSERT_FALSE(outcome.result.succeeded()) << status;
        EXPECT_EQ(outcome.code(), HTTPErrorCode::BadServerResponse) << status;
        EXPECT_EQ(outcome.result.error->statusCode, status);
        EXPECT_EQ(outcome.result.error->body, "server trouble");
        EXPECT_EQ(outcome.result.response.statusCode, status);
    }
}

TEST_F(HTTPClientTest, OnlyAcceptableContentTypesSucceed)
{
    client->setAcceptableContentTypes({ "application/json", "text/json", "text/javascript", "text/plain", "text/html" });
    struct Case {
        std::string type;
        bool accepted;
    };
    // The type is compared whole and without regard to case, and its parameters do not count:
    // text/htmlx does not pass for text/html, and an image does not pass because text/html appears
    // in its name parameter.
    const std::vector<Case> cases = {
        { "text/html; charset=utf-8", true },
        { "Application/JSON", true },
        { "text/plain;charset=UTF-8", true },
        { "application/octet-stream", false },
        { "text/htmlx", false },
        { "image/jpeg; name=text/html", false },
    };
    for (const auto& c : cases) {
        Outcome outcome;
        client->get(server.url("/typed"), { { "type", c.type } }, outcome.completion());
        ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
        EXPECT_EQ(outcome.result.succeeded(), c.accepted) << c.type;
        if (!c.accepted) {
            EXPECT_EQ(outcome.code(), HTTPErrorCode::UnacceptableContentType) << c.type;
            EXPECT_EQ(outcome.result.error->statusCode, 200);
            EXPECT_FALSE(outcome.result.error->body.empty());
        }
    }

    // A request's own list replaces the client's; an empty list accepts anything.
    HTTPRequest request;
    request.url = server.url("/typed?type=application/octet-stream");
    request.acceptableContentTypes = std::vector<std::string>();
    Outcome any;
    client->start(request, any.completion());
    // The request object is changed after its first start, and the first outcome is still expected
    // to follow the empty list.
    request.acceptableContentTypes = std::vector<std::string> { "image/png" };
    request.url = server.url("/typed?type=text/plain");
    Outcome onlyPng;
    client->start(request, onlyPng.completion());
    ASSERT_TRUE(waitFor([&] { return any.done() && onlyPng.done(); }));
    EXPECT_TRUE(any.result.succeeded());
    EXPECT_EQ(onlyPng.code(), HTTPErrorCode::UnacceptableContentType);
}

TEST_F(HTTPClientTest, ASlowAnswerTimesOut)
{
    HTTPRequest request;
    // The gate stays shut until the test is torn down, so the answer cannot arrive before the 0.3
    // seconds are over.
    request.url = server.url("/slow");
    request.timeoutInterval = 0.3;
    Outcome outcome;
    client->start(request, outcome.completion());
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
    EXPECT_EQ(outcome.code(), HTTPErrorCode::TimedOut);
    EXPECT_EQ(outcome.result.error->message.find("slow"), std::string::npos);

    // The client's own time-out serves requests without one.
    client->setTimeoutInterval(0.3);
    Outcome second;
    client->get(server.url("/slow"), {}, second.completion());
    ASSERT_TRUE(waitFor([&] { return second.done(); }));
    EXPECT_EQ(second.code(), HTTPErrorCode::TimedOut);
}

TEST_F(HTTPClientTest, CancelBeforeTheAnswerGivesOneCancelledCompletion)
{
    Outcome outcome;
    auto task = client->get(server.url("/slow"), {}, outcome.completion());
    ASSERT_TRUE(waitFor([&] { return gate.waiting() == 1; })); // the server holds the request
    task->cancel();
    task->cancel();
    EXPECT_TRUE(task->isCancelled());
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
    // Lets the held answer go out after the cancel and then gives it time to arrive, so the single
    // call expected below also covers a late answer.
    gate.open();
    drain();

    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.onMainThread);
    EXPECT_TRUE(outcome.result.wasCancelled());
    EXPECT_EQ(outcome.result.response.body, "");
}

TEST_F(HTTPClientTest, CancelAtOnceAndCancelAfterTheAnswer)
{
    Outcome early;
    // The loop has not turned between start and cancel, so the completion cannot have run on it
    // yet, however fast the worker was.
    client->get(server.url("/hello"), {}, early.completion())->cancel();
    Outcome late;
    auto lateTask = client->get(server.url("/hello"), {}, late.completion());
    ASSERT_TRUE(waitFor([&] { return early.done() && late.done(); }));
    lateTask->cancel(); // the outcome is decided: nothing changes
    drain();

    EXPECT_EQ(early.calls, 1);
    EXPECT_TRUE(early.result.wasCancelled());
    EXPECT_EQ(late.calls, 1);
    EXPECT_TRUE(late.result.succeeded());
    EXPECT_FALSE(lateTask->isCancelled());
    EXPECT_EQ(late.result.response.body, "hello");
}

TEST_F(HTTPClientTest, ConnectionFailuresAndForbiddenSchemesAreDistinctErrors)
{
    const int closedPort = nettest::closedLoopbackPort();
    ASSERT_GT(closedPort, 0);
    struct Case {
        std::string url;
        HTTPErrorCode code;
    };
    // The ftp case names the port of the running server, so its failure has to come from the
    // scheme and not from a refused connection. The redirect case starts from an allowed scheme
    // and is refused for its target.
    const std::vector<Case> cases = {
        { "http://127.0.0.1:" + std::to_string(closedPort) + "/x", HTTPErrorCode::CannotConnectToHost },
        { "ftp://127.0.0.1:" + std::to_string(server.port()) + "/x", HTTPErrorCode::UnsupportedURL },
        { "file:///etc/passwd", HTTPErrorCode::UnsupportedURL },
        { "", HTTPErrorCode::BadURL },
        // A redirect may lead to http or https only.
        { server.url("/redirect?to=file:///etc/passwd"), HTTPErrorCode::UnsupportedURL },
    };
    for (const auto& c : cases) {
        Outcome outcome;
        client->get(c.url, {}, outcome.completion());
        ASSERT_TRUE(waitFor([&] { return outcome.done(); })) << c.url;
        EXPECT_EQ(outcome.code(), c.code) << c.url << ": " << (outcome.result.error ? outcome.result.error->message : "success");
        EXPECT_EQ(outcome.calls, 1);
    }
}

TEST_F(HTTPClientTest, RedirectsWithinHTTPAreFollowed)
{
    Outcome outcome;
    client->get(server.url("/redirect"), { { "to", server.url("/hello") } }, outcome.completion());
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
    ASSERT_TRUE(outcome.result.succeeded()) << outcome.result.error->message;
    EXPECT_EQ(outcome.result.response.body, "hello");
    EXPECT_EQ(outcome.result.response.url, server.url("/hello"));
    EXPECT_EQ(outcome.result.response.mimeType(), "text/plain");
    EXPECT_EQ(outcome.result.response.header("location"), ""); // headers of the final answer only
}

TEST_F(HTTPClientTest, ABodyOverTheCapEndsTheTransfer)
{
    HTTPRequest request;
    request.url = server.url("/download?size=100000");
    request.maxBodyBytes = 1000;
    Outcome capped;
    client->start(request, capped.completion());
    // The body is exactly as long as this cap, which shows that the limit itself is still allowed;
    // the first request's body is 100 times over its cap.
    request.maxBodyBytes = 100000;
    Outcome exact;
    client->start(request, exact.completion());
    ASSERT_TRUE(waitFor([&] { return capped.done() && exact.done(); }));
    EXPECT_EQ(capped.code(), HTTPErrorCode::ResponseTooLarge);
    EXPECT_TRUE(exact.result.succeeded());
}

TEST_F(HTTPClientTest, ManyConcurrentRequestsEachCompleteOnce)
{
    // Each request asks for its own size, from 1000 to 1039 bytes, so an answer delivered to the
    // wrong completion fails the body comparison.
    constexpr int kCount = 40;
    std::vector<Outcome> outcomes(kCount);
    for (int i = 0; i < kCount; ++i)
        client->get(server.url("/download"), { { "size", std::to_string(1000 + i) } }, outcomes[i].completion());
    ASSERT_TRUE(waitFor([&] { return std::all_of(outcomes.begin(), outcomes.end(), [](const Outcome& o) { return o.done(); }); }));
    drain();
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(outcomes[i].calls, 1) << i;
        EXPECT_TRUE(outcomes[i].onMainThread) << i;
        ASSERT_TRUE(outcomes[i].result.succeeded()) << i << ": " << outcomes[i].result.error->message;
        EXPECT_EQ(outcomes[i].result.response.body, patternBytes(1000 + i)) << i;
    }
}

TEST_F(HTTPClientTest, RequestsStartedFromManyThreadsAllComplete)
{
    constexpr int kThreads = 4;
    constexpr int kEach = 5;
    std::vector<Outcome> outcomes(kThreads * kEach);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread fills its own slots: thread 2 with i = 3 uses slot 13, so no two
            // requests share an Outcome.
            for (int i = 0; i < kEach; ++i) client->get(server.url("/hello"), {}, outcomes[t * kEach + i].completion());
        });
    // The main loop does not turn until the threads are joined, so the completions expected on it
    // run only after all requests were started.
    for (auto& thread : threads) thread.join();
    ASSERT_TRUE(waitFor([&] { return std::all_of(outcomes.begin(), outcomes.end(), [](const Outcome& o) { return o.done(); }); }));
    for (const auto& outcome : outcomes) {
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_TRUE(outcome.onMainThread);
        EXPECT_TRUE(outcome.result.succeeded());
    }
}

// Destroys the client with one request held by the server and another started after it. The gate
// is still shut then, so the destructor has to end the open transfer without waiting for its
// answer.
TEST_F(HTTPClientTest, DestroyingTheClientCancelsWhatIsStillOpen)
{
    Outcome held;
    Outcome queued;
    auto heldTask = client->get(server.url("/slow"), {}, held.completion());
    ASSERT_TRUE(waitFor([&] { return gate.waiting() == 1; }));
    auto queuedTask = client->get(server.url("/slow"), {}, queued.completion());
    client.reset(); // joins the worker
    EXPECT_TRUE(heldTask->isFinished());
    EXPECT_TRUE(queuedTask->isFinished());
    queuedTask->cancel(); // the client is gone: a no-op

    ASSERT_TRUE(waitFor([&] { return held.done() && queued.done(); }));
    ns::RunLoop::main()->runUntilIdle();
    EXPECT_EQ(held.calls, 1);
    EXPECT_EQ(queued.calls, 1);
    EXPECT_TRUE(held.result.wasCancelled());
    EXPECT_TRUE(queued.result.wasCancelled());
}

TEST_F(HTTPClientTest, TheSharedClientIsOneObject)
{
    EXPECT_EQ(HTTPClient::shared(), HTTPClient::shared());
    EXPECT_EQ(HTTPClient::shared()->timeoutInterval(), HTTPClient::kDefaultTimeoutInterval);
    // The shared client outlives the test and keeps its connection: a server that
    // closes after one answer does not wait for that connection at the end.
    LoopbackServer closing([](httplib::Server& s) {
        s.set_keep_alive_max_count(1);
        s.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
    });
    Outcome outcome;
    HTTPClient::shared()->get(closing.url("/hello"), {}, outcome.completion());
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }));
    EXPECT_TRUE(outcome.result.succeeded());
}

} // namespace

// A POST changes the server's state: once its bytes went out, the transport never sends
// it again by itself, even when the connection it went out on was a reused one that
// closes with no answer. The caller hears the lost connection instead.
TEST_F(HTTPClientTest, APostWhoseConnectionClosesUnansweredIsSentOnceAndFails)
{
    std::atomic<int> spends { 0 };
    LoopbackServer upstream([&](httplib::Server& s) {
        s.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
        s.Post("/spend", [&](const httplib::Request&, httplib::Response& res) {
            ++spends;
            res.set_content("{}", "application/json");
        });
    });
    test::DroppingProxy proxy(upstream.port());
    const std::string base = proxy.baseURL();

    // A connection the client keeps open, so that the POST goes out on a reused one.
    Outcome warm;
    client->get(base + "/hello", {}, warm.completion());
    ASSERT_TRUE(waitFor([&] { return warm.done(); }));
    ASSERT_TRUE(warm.result.succeeded()) << warm.result.error->message;
    EXPECT_FALSE(proxy.lossTaken());

    proxy.dropAnswers("/spend");
    Outcome spend;
    client->postForm(base + "/spend", { { "qmb", "100" } }, spend.completion());
    ASSERT_TRUE(waitFor([&] { return spend.done(); }));
    EXPECT_EQ(spend.code(), HTTPErrorCode::NetworkConnectionLost)
        << (spend.result.error ? spend.result.error->message : "success");
    EXPECT_EQ(spend.calls, 1);
    // The proxy tells the loss, and no answer since it: the one before it does not count.
    EXPECT_TRUE(proxy.lossTaken());
    EXPECT_TRUE(proxy.answersSinceLastLoss().empty());

    // The next request is answered on a new connection, and the spend was still seen once.
    Outcome after;
    client->get(base + "/hello", {}, after.completion());
    ASSERT_TRUE(waitFor([&] { return after.done(); }));
    EXPECT_TRUE(after.result.succeeded());
    EXPECT_EQ(proxy.requestCount("/spend"), 1u);
    // The server did act on the POST although the caller was told of a failure, so this error must
    // not be read as proof that nothing happened.
    EXPECT_EQ(spends.load(), 1);
    ASSERT_TRUE(waitFor([&] { return !proxy.answersSinceLastLoss().empty(); }));
    EXPECT_EQ(proxy.answersSinceLastLoss(), std::vector<std::string>{"hello"});

    // A GET is safe to repeat: it still finds its answer whichever connection it takes.
    Outcome again;
    client->get(base + "/hello", {}, again.completion());
    ASSERT_TRUE(waitFor([&] { return again.done(); }));
    EXPECT_TRUE(again.result.succeeded());
}

// A redirect after a POST the server acted on: following it (a 307 or 308 keeps the
// method and body) would make the change a second time. The POST is answered by the
// redirect itself, refused for its status; a GET still follows.
TEST_F(HTTPClientTest, APostAnsweredByARedirectIsNotSentAgain)
{
    std::atomic<int> spends { 0 };
    LoopbackServer upstream([&](httplib::Server& s) {
        s.Post("/spend", [&](const httplib::Request& req, httplib::Response& res) {
            ++spends;
            res.status = std::stoi(req.get_param_value("code"));
            // The target is the same route with the same code, so a client that repeats the POST
            // there adds to the counter again.
            res.set_header("Location", "/spend?code=" + req.get_param_value("code"));
        });
    });
    // A followed 307 or 308 would raise the counter. A followed 302 or 303 commonly turns into a
    // GET, which has no route here and would come back as 404, so the status check below catches
    // it.
    for (const char* code : { "307", "308", "302", "303" }) {
        spends = 0;
        Outcome spend;
        client->postForm(upstream.url("/spend?code=") + code, { { "qmb", "100" } }, spend.completion());
        ASSERT_TRUE(waitFor([&] { return spend.done(); })) << code;
        ns::RunLoop::main()->runUntilIdle();
        EXPECT_EQ(spends.load(), 1) << code << ": the POST went out again after its redirect";
        EXPECT_EQ(spend.calls, 1) << code;
        EXPECT_EQ(spend.code(), HTTPErrorCode::BadServerResponse) << code;
        ASSERT_TRUE(spend.result.error) << code;
        EXPECT_EQ(spend.result.error->statusCode, std::stol(code)) << code;
    }
}
