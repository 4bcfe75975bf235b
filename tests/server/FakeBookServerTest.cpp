/*
 * Checks the fake book server from both ends: a test sets answers by path, sends requests through
 * a loopback HTTP client, then looks at what came back and at what the fake recorded. Enveloped
 * answers travel enciphered, so envelopeOf turns a body back into JSON with the pass phrase the
 * fake was built with. The fake answers on threads of its own, so the tests of delays and holds
 * first wait until a request is recorded, and only then move the clock, let go or end the fake.
 * Routes and records belong to one fake, while the installed clock and the count of held answers
 * are shared beyond it.
 */
#include "core/QMCipher.h"
#include "core/QMConfig.h"
#include "core/QMEnvelope.h"
#include "platform/foundation/Clock.h"
#include "tests/server/LoopbackClient.h"
#include "tests/support/FakeBookServer.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <thread>

using nlohmann::json;
using test::FakeAnswer;
using test::FakeBookServer;

namespace {

// Used to build the fakes, to decipher their answers and to encipher the bodies the tests expect,
// so the three have to agree on it.
constexpr const char* kFakeServerPassPhrase = "FakeServerTestPassPhrase89abcdef";

// The deciphered body as JSON; null when it does not decipher or parse.
json envelopeOf(const std::string& body)
{
    const auto text = QMDecipherText(body, kFakeServerPassPhrase);
    // The last argument turns exceptions off: text that is not JSON gives a discarded value
    // instead of throwing out of the test.
    return text ? json::parse(*text, nullptr, false) : json();
}

} // namespace

TEST(FakeBookServer, AnswersEnvelopesEncipheredWithItsPassPhrase)
{
    FakeBookServer fake(kFakeServerPassPhrase);
    // One route is set without a leading slash and the next with one; the client posts to both
    // with a slash, so the fake must treat the two spellings alike.
    fake.route("reader/get_my_info", FakeAnswer::success({{"reader_info", {{"account", "a1"}}}}));
    fake.route("/bookshelf/get_shelf_list", FakeAnswer::failure(kResultCodeLoginTokenOutTime, "请重新登录"));

    auto client = test::loopbackClient(fake.baseURL());
    const auto ok = client.Post("/reader/get_my_info", httplib::Params{{"account", "a1"}});
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(ok->get_header_value("Content-Type"), "text/html");
    // Compares the whole envelope, so an extra or missing member fails as well as a wrong value.
    EXPECT_EQ(envelopeOf(ok->body), (json{{"code", "100000"}, {"tip", ""}, {"data", {{"reader_info", {{"account", "a1"}}}}}}));

    const auto refused = client.Post("/bookshelf/get_shelf_list", httplib::Params{});
    ASSERT_TRUE(refused);
    const json envelope = envelopeOf(refused->body);
    // The code is spelled out instead of using the constant, which pins the value that goes over
    // the wire.
    EXPECT_EQ(envelope.value("code", ""), "200100");
    EXPECT_EQ(envelope.value("tip", ""), "请重新登录");
    // A failure still carries data, as an empty object and not as null, so a reader of the
    // envelope can look into it the same way.
    EXPECT_EQ(envelope.at("data"), json::object());

    // Paths without an answer get 404, and are still recorded.
    const auto unknown = client.Post("/book/get_info_by_id", httplib::Params{});
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
    // Two answered requests and the one that got 404 make three.
    EXPECT_EQ(fake.requestCount(), 3u);
    EXPECT_EQ(fake.requestCount("book/get_info_by_id"), 1u);
}

TEST(FakeBookServer, UsesTheAppsPassPhraseByDefault)
{
    test::TempSandbox sandbox;
    FakeBookServer fake;
    EXPECT_EQ(fake.passPhrase(), kAESPassPhrase());
    // The base URL ends without a slash, so the paths given to the client start with one.
    EXPECT_EQ(fake.baseURL(), "http://127.0.0.1:" + std::to_string(fake.port()));
}

TEST(FakeBookServer, RecordsFormsFilesAndHeaders)
{
    FakeBookServer fake(kFakeServerPassPhrase);
    fake.route("reader/mod_my_info", FakeAnswer::success());
    auto client = test::loopbackClient(fake.baseURL());

    const httplib::Headers headers = {{"X-Folvane-Test", "yes"}};
    // The name holds a space and the characters that part and join form fields. Without proper
    // encoding and decoding, the value would be cut at the ampersand and its plus sign would turn
    // into a space.
    ASSERT_TRUE(client.Post("/reader/mod_my_info", headers,
                            httplib::Params{{"reader_name", "书友 a&b=c+d"}, {"account", "a1"}, {"empty", ""}}));
    // The length is given because the fourth byte is followed by a zero: built from the pointer
    // alone, the string would end after 4 bytes instead of holding all 7, and the test would miss
    // a file cut at a zero byte.
    const std::string imageBytes("\x89PNG\0\x01\x02", 7);
    ASSERT_TRUE(client.Post("/reader/mod_my_info", httplib::MultipartFormDataItems{
                                                       {"account", "a2", "", ""},
                                                       {"avatar", imageBytes, "avatar.png", "image/png"},
                                                   }));
    // No route is set for this path. The result is still true, since any HTTP response counts, a
    // 404 too; it is false only when the exchange itself fails.
    ASSERT_TRUE(client.Get("/files/chapter.txt"));

    ASSERT_EQ(fake.requestCount(), 3u);
    const auto all = fake.requests();
    EXPECT_EQ(all[0].method, "POST");
    EXPECT_EQ(all[0].path, "reader/mod_my_info");
    EXPECT_EQ(all[0].field("reader_name"), "书友 a&b=c+d");
    EXPECT_EQ(all[0].field("account"), "a1");
    EXPECT_TRUE(all[0].hasField("empty"));
    // Asking for a field that was not sent does not fail, so hasField is what tells a missing
    // field from a blank one.
    EXPECT_FALSE(all[0].hasField("login_token"));
    EXPECT_EQ(all[0].field("login_token"), "");
    // Sent as X-Folvane-Test and looked up in lower case: header names do not depend on case in
    // HTTP.
    EXPECT_EQ(all[0].header("x-folvane-test"), "yes");
    EXPECT_EQ(all[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_NE(all[0].body.find("account=a1"), std::string::npos);

    EXPECT_EQ(all[1].field("account"), "a2");
    ASSERT_EQ(all[1].files.size(), 1u);
    EXPECT_EQ(all[1].files[0].name, "avatar");
    EXPECT_EQ(all[1].files[0].filename, "avatar.png");
    EXPECT_EQ(all[1].files[0].contentType, "image/png");
    EXPECT_EQ(all[1].files[0].bytes, imageBytes);
    // A part with a file name is kept under files only and does not show up among the form's
    // fields.
    EXPECT_FALSE(all[1].hasField("avatar"));

    EXPECT_EQ(all[2].method, "GET");
    EXPECT_EQ(all[2].path, "files/chapter.txt");

    EXPECT_EQ(fake.requestsTo("/reader/mod_my_info").size(), 2u);
    ASSERT_TRUE(fake.lastRequestTo("reader/mod_my_info"));
    EXPECT_EQ(fake.lastRequestTo("reader/mod_my_info")->field("account"), "a2");
    EXPECT_FALSE(fake.lastRequestTo("reader/get_my_info"));
    // Read before it came, a request fails the test by name and has no fields.
    std::string read = "?";
    // The macro catches the expected failure, so this test itself passes, and it matches the text
    // as a part of the message. The variable starts as a question mark, so the check below also
    // shows that the assignment ran.
    EXPECT_NONFATAL_FAILURE(read = fake.lastRequestTo("reader/get_my_info")->field("account"),
                            "no request to reader/get_my_info has arrived");
    EXPECT_EQ(read, "");
    fake.clearRequests();
    EXPECT_EQ(fake.requestCount(), 0u);
}

TEST(FakeBookServer, SendsBrokenAnswersAsTold)
{
    FakeBookServer fake(kFakeServerPassPhrase);
    // A JSON object is dumped with its keys sorted, so the order they are written in here does not
    // matter. The comparison of bodies needs the cipher to give the same bytes for the same text
    // and pass phrase.
    const std::string validBody =
        QMEncipherText(json{{"code", "100000"}, {"tip", ""}, {"data", json::object()}}.dump(), kFakeServerPassPhrase);
    // The broken bodies fail at different depths: the plain HTML does not decipher, "not json"
    // deciphers but does not parse, and null and [1] parse but are no objects. The other cases
    // keep a valid body and change only the status or the content type.
    const struct {
        const char* name;
        FakeAnswer answer;
        int status;
        std::string contentType;
        std::string body;        // the exact body expected
    } cases[] = {
        {"status 500 with a valid body", FakeAnswer::success().withStatus(500), 500, "text/html", validBody},
        {"no cipher text", FakeAnswer::raw("<html>busy</html>"), 200, "text/html", "<html>busy</html>"},
        {"cipher text of no JSON", FakeAnswer::enciphered("not json"), 200, "text/html", QMEncipherText("not json", kFakeServerPassPhrase)},
        {"cipher text of null", FakeAnswer::encipheredJSON(nullptr), 200, "text/html", QMEncipherText("null", kFakeServerPassPhrase)},
        {"cipher text of an array", FakeAnswer::encipheredJSON(json::array({1})), 200, "text/html",
         QMEncipherText("[1]", kFakeServerPassPhrase)},
        {"another content type", FakeAnswer::success().withContentType("image/png"), 200, "image/png", validBody},
        {"a content type with a parameter", FakeAnswer::success().withContentType("text/html; charset=utf-8"), 200,
         "text/html; charset=utf-8", validBody},
    };
    auto client = test::loopbackClient(fake.baseURL());
    for (const auto& c : cases) {
        // Setting the same path again replaces its answer, so the cases can share one fake and one
        // client.
        fake.route("chapter/get_chapter_info", c.answer);
        const auto result = client.Post("/chapter/get_chapter_info", httplib::Params{});
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->status, c.status) << c.name;
        EXPECT_EQ(result->get_header_value("Content-Type"), c.contentType) << c.name;
        EXPECT_EQ(result->body, c.body) << c.name;
    }
}

TEST(FakeBookServer, AnswersByRequestAndInSequence)
{
    FakeBookServer fake(kFakeServerPassPhrase);
    // This route is a function called with the recorded request, so the answer can echo a field.
    // Ids 11 and 12 each come back in their own answer, which a fixed answer could not do.
    fake.route("chapter/get_chapter_info", [](const test::FakeRequest& request) {
        return FakeAnswer::success({{"chapter_info", {{"chapter_id", request.field("chapter_id")}}}});
    });
    fake.routeSequence("reader/get_my_info", {FakeAnswer::failure("200100", "过期"), FakeAnswer::success({{"n", 2}})});

    auto client = test::loopbackClient(fake.baseURL());
    for (const char* id : {"11", "12"}) {
        const auto result = client.Post("/chapter/get_chapter_info", httplib::Params{{"chapter_id", id}});
        ASSERT_TRUE(result);
        EXPECT_EQ(envelopeOf(result->body)["data"]["chapter_info"]["chapter_id"], id);
    }
    std::vector<std::string> codes;
    // Three requests for two answers: the first gets 200100, the second 100000, and the third
    // 100000 again, because the last answer of a sequence goes on being given.
    for (int i = 0; i < 3; ++i) {
        const auto result = client.Post("/reader/get_my_info", httplib::Params{});
        ASSERT_TRUE(result);
        codes.push_back(envelopeOf(result->body).value("code", ""));
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"200100", "100000", "100000"}));

    fake.removeRoute("reader/get_my_info");
    const auto removed = client.Post("/reader/get_my_info", httplib::Params{});
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->status, 404);
}

TEST(FakeBookServer, DelaysAnswersByTheClockAndCutsDelaysShortWhenItStops)
{
    // The delay passes on the installed clock: a manual one holds the answer back until
    // it has moved that far on.
    auto clock = std::make_shared<ns::ManualClock>();
    ns::setClock(clock);
    // Runs on every way out of the test, also when an ASSERT returns early, so the manual clock
    // does not stay installed for the tests that follow.
    struct RestoreClock {
        ~RestoreClock() { ns::setClock(nullptr); }
    } restore;
    auto fake = std::make_unique<FakeBookServer>(kFakeServerPassPhrase);
    fake->route("meta/get_meta_data", FakeAnswer::success().withDelay(std::chrono::milliseconds(150)));
    {
        // Atomic because the test reads it while the request's thread may still be running. The
        // body is a plain string, as it is read only after the join.
        std::atomic<bool> answered = false;
        std::string body;
        std::thread request([&, url = fake->baseURL()] {
            auto client = test::loopbackClient(url);
            if (auto result = client.Post("/meta/get_meta_data", httplib::Params{})) body = result->body;
            answered = true;
        });
        // The clock may move only once the request has arrived; time that passed before it came
        // would not count towards its delay.
        ASSERT_TRUE(fake->waitForRequests(1));
        // 0.1 of the 0.15 seconds have passed, so the answer must still be held back; the further
        // 0.05 complete the delay.
        clock->advance(0.1);
        EXPECT_FALSE(answered);
        clock->advance(0.05);
        request.join();
        EXPECT_EQ(envelopeOf(body).value("code", ""), "100000");
    }

    // A request still waiting when the fake ends is answered at once, so the destructor
    // never waits out a long delay.
    fake->route("meta/get_meta_data", FakeAnswer::success().withDelay(std::chrono::minutes(5)));
    // Copied out first, because the thread uses the address while the fake is being destroyed.
    const std::string url = fake->baseURL();
    bool answered = false;
    std::thread request([&] {
        auto client = test::loopbackClient(url);
        // Longer than the delay: only the fake's ending may cut this answer short.
        client.set_read_timeout(std::chrono::minutes(6));
        answered = static_cast<bool>(client.Post("/meta/get_meta_data", httplib::Params{}));
    });
    // The request of the first half is still in the record, so the waiting one is the second.
    ASSERT_TRUE(fake->waitForRequests(2));
    const auto start = std::chrono::steady_clock::now();
    // Ends the fake while the request is held and the manual clock stands still, so the delay
    // cannot run out by itself.
    fake.reset();
    request.join();
    EXPECT_TRUE(answered);
    // (Far below the delay, however busy the machine.)
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::minutes(2));
}

TEST(FakeBookServer, WaitingForRequestsIsBounded)
{
    FakeBookServer fake(kFakeServerPassPhrase);
    // No request is sent, so the wait gives up after 20 milliseconds and reports false instead of
    // blocking.
    EXPECT_FALSE(fake.waitForRequests(1, std::chrono::milliseconds(20)));
    // Zero requests are there from the start, so this succeeds even with no time to wait.
    EXPECT_TRUE(fake.waitForRequests(0, std::chrono::milliseconds(0)));
}

TEST(FakeBookServer, HoldsTheChosenAnswersUntilLetGo)
{
    FakeBookServer fake(kFakeServerPassPhrase);
    fake.route("book/get_division_list", FakeAnswer::success());
    fake.route("chapter/get_chapter_info", FakeAnswer::success());
    std::atomic<bool> heldAnswered = false;
    // Posts from a thread of its own and hands the thread back. The flag is taken by reference and
    // has to outlive the thread; the address is copied, so the thread does not touch the fake
    // object.
    auto post = [url = fake.baseURL()](const char* path, std::atomic<bool>& answered) {
        return std::jthread([url, path, &answered] {
            auto client = test::loopbackClient(url);
            answered = static_cast<bool>(client.Post(path, httplib::Params{{"chapter_id", "1"}}));
        });
    };
    for (const bool byItsEnd : {false, true}) {
        SCOPED_TRACE(byItsEnd ? "let go by the handle's end" : "let go by release");
        // The first round leaves the flag set, which would make the check that the answer is still
        // held fail in the second.
        heldAnswered = false;
        // Declared outside the block, so the hold ends before this thread is joined, also when an
        // ASSERT leaves early. A jthread joins when destroyed, and joining while the answer is
        // held would wait for an answer that cannot come.
        std::jthread held;
        {
            // The record grows over both rounds, so the wait is for one more than there were
            // before and not for a fixed number.
            const size_t before = fake.requestCount();
            auto hold = fake.hold([](const test::FakeRequest& request) {
                return request.path == "chapter/get_chapter_info" && request.field("chapter_id") == "1";
            });
            held = post("/chapter/get_chapter_info", heldAnswered);
            ASSERT_TRUE(fake.waitForRequests(before + 1));
            // A request the hold does not pick is answered meanwhile.
            std::atomic<bool> otherAnswered = false;
            // Joined on the spot, so the unheld request has completed before the held one is
            // checked.
            post("/book/get_division_list", otherAnswered).join();
            EXPECT_TRUE(otherAnswered);
            EXPECT_FALSE(heldAnswered);
            EXPECT_EQ(hold.held(), 1u);
            EXPECT_EQ(FakeBookServer::answersHeldByTest(), 1u);
            // Only the first round releases by hand; in the second the handle goes out of scope at
            // the closing brace, and that must let the answer go too.
            if (!byItsEnd) hold.release();
        }
        held.join();
        EXPECT_TRUE(heldAnswered);
        EXPECT_EQ(FakeBookServer::answersHeldByTest(), 0u);
    }
}
