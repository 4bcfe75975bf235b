#pragma once
// A stand-in for the book server in tests: cpp-httplib on 127.0.0.1 at a free port,
// listening on a thread of its own. Each test sets the answer of each path
// ("module/action"); an envelope answer is enciphered with the pass phrase, a raw answer
// is sent as it is, and either can carry another status, a delay or another content
// type. Paths without an answer get 404. Every request is recorded (method, path,
// form fields, file parts, headers, body) and can be read back from any thread.
// Responders run on the server's worker threads, never on the test's main loop.
#include "platform/foundation/Clock.h"
#include "server/RequestForm.h"
#include "tests/support/HangGuard.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
} // namespace httplib

namespace test {

// What the fake sends back for one request.
struct FakeAnswer {
    int status = 200;
    // NOTE: httplib sends "text/plain" when this is empty, so an answer always has a type.
    std::string contentType = "text/html";
    std::string body;                      // plain text when `encipher`, else the body itself
    bool encipher = false;                 // encipher `body` with the server's pass phrase
    // Wait this long before answering, on the installed clock: with a test's manual clock
    // the answer comes once the test has moved the clock that far on from the request's
    // arrival. Cut short when the server stops.
    std::chrono::milliseconds delay{0};
    // Say nothing for this long on the real clock, then answer (cut short when the server
    // stops): a client whose time-out is shorter gives up first, so the answer stands for
    // one that never comes, while the fake's thread is held no longer than this. The
    // clients' time-outs run on the real clock.
    std::chrono::milliseconds silence{0};

    // The envelope {code, tip, data}, enciphered.
    static FakeAnswer envelope(std::string_view code, std::string_view tip,
                               nlohmann::json data = nlohmann::json::object());
    // Code "100000" with `data`.
    static FakeAnswer success(nlohmann::json data = nlohmann::json::object());
    // A failure code with its tip and an empty data object.
    static FakeAnswer failure(std::string_view code, std::string_view tip = "");
    // Any JSON value (null, an array, an object without code ...) as the enciphered body.
    static FakeAnswer encipheredJSON(const nlohmann::json& value);
    // Any text, JSON or not, as the enciphered body.
    static FakeAnswer enciphered(std::string text);
    // A body sent as it is, e.g. text that is no cipher text.
    static FakeAnswer raw(std::string body);

    FakeAnswer withStatus(int code) const;
    FakeAnswer withDelay(std::chrono::milliseconds wait) const;
    FakeAnswer withSilence(std::chrono::milliseconds wait) const;
    FakeAnswer withContentType(std::string type) const;
};

// One request as the fake received it.
struct FakeRequest {
    std::string method; // "POST", "GET"
    std::string path;   // without the leading "/": "reader/get_my_info"
    std::map<std::string, std::string> form; // form-encoded fields, the text parts of a multipart body, or a GET's query
    std::vector<server::FilePart> files;     // the file parts of a multipart body
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body; // the raw body (empty for multipart bodies)

    // A form field, or the empty text when it was not sent.
    std::string field(const std::string& name) const;
    bool hasField(const std::string& name) const { return form.count(name) != 0; }
    // A header by case-insensitive name, or the empty text.
    std::string header(std::string_view name) const;
};

// The last request to a path, when one came. Read through `->` or `*` when none came,
// it fails the test naming the path and reads as a request without fields: a test
// that looks before the request has arrived gets that said, not undefined behaviour.
class SeenRequest : public std::optional<FakeRequest> {
public:
    SeenRequest(std::optional<FakeRequest> seen, std::string_view path)
        : std::optional<FakeRequest>(std::move(seen)), m_path(path)
    {
    }
    const FakeRequest* operator->() const { return &**this; }
    const FakeRequest& operator*() const;

private:
    std::string m_path;
};

class FakeBookServer {
public:
    using Responder = std::function<FakeAnswer(const FakeRequest&)>;

    // Starts listening at once; the pass phrase is kAESPassPhrase(). Throws
    // std::runtime_error when no port can be bound.
    FakeBookServer();
    explicit FakeBookServer(std::string passPhrase);
    // Stops listening, ends pending delays and waits for the requests under way.
    ~FakeBookServer();
    FakeBookServer(const FakeBookServer&) = delete;
    FakeBookServer& operator=(const FakeBookServer&) = delete;

    // "http://127.0.0.1:PORT", without a trailing "/".
    std::string baseURL() const;
    int port() const { return m_port; }
    const std::string& passPhrase() const { return m_passPhrase; }

    // The answer for every request to `path` (a leading "/" is ignored); replaces any
    // earlier answer of the path.
    void route(std::string path, FakeAnswer answer);
    // An answer made from each request, e.g. by its form fields.
    void route(std::string path, Responder responder);
    // One answer per request in turn; the last one repeats.
    void routeSequence(std::string path, std::vector<FakeAnswer> answers);
    void removeRoute(std::string path);
    // The answer for every path that has none of its own (instead of 404).
    void routeEverything(FakeAnswer answer);
    // Every answer carries the server's time (its Date header), as a sound server's
    // does: the installed clock's, or `seconds` ahead of it (a server's clock is not the
    // device's).
    void setClockAhead(double seconds) { m_clockAhead = seconds; }

    std::vector<FakeRequest> requests() const;
    std::vector<FakeRequest> requestsTo(std::string_view path) const;
    SeenRequest lastRequestTo(std::string_view path) const;
    size_t requestCount() const;
    size_t requestCount(std::string_view path) const;
    void clearRequests();

    // Answers of every fake of the process that wait for a manual clock to move on (and
    // whose time has not come yet). An answer to a request the client has given up is
    // still held (the fake cannot see the client go), so it still excuses one open
    // request from the driver's settling: a test that cancels a held request waits for
    // what comes next by its condition, not by moving the clock.
    static size_t answersHeldByClock();
    // Holds the calling thread (another server's answering one) until the manual clock
    // reaches `due`, counted among the answers held by the clock meanwhile, so that the
    // driver's waits move the clock on past it; woken by each move of the clock (another
    // clock installed among them), never polling. Returns at once on a clock that is not
    // manual or once `stop` is asked.
    static void holdUntilTheClockReaches(ns::TimeInterval due, std::stop_token stop = {});

    // Holds back the answer to every request `which` picks while the returned handle
    // holds (until its `release`, its end or the server's stop): the request waits on
    // its thread and its answer is made once it is let go. A test so chooses the order
    // in which two answers the client has in flight come, instead of meeting one order
    // by chance. A held request is excused from the driver's settling, as one held by
    // the clock. The handle ends before the server does.
    using RequestFilter = std::function<bool(const FakeRequest&)>;
    class Hold {
    public:
        Hold(FakeBookServer& server, int id) : m_server(&server), m_id(id) {}
        Hold(Hold&& other) noexcept : m_server(std::exchange(other.m_server, nullptr)), m_id(other.m_id) {}
        Hold& operator=(Hold&&) = delete;
        ~Hold() { release(); }
        // Lets the held answers go; later requests it would have picked pass.
        void release();
        // How many requests it holds back now.
        size_t held() const;

    private:
        FakeBookServer* m_server;
        int m_id;
    };
    [[nodiscard]] Hold hold(RequestFilter which);
    // Every request to `path`.
    [[nodiscard]] Hold hold(std::string_view path);
    // Answers of every fake of the process held back by a test's `hold`.
    static size_t answersHeldByTest();

    // Waits (real time, at most `timeout`: by default only a hang ends it) until `count`
    // requests in all have arrived; for loopback traffic only. True when they did.
    bool waitForRequests(size_t count, std::chrono::milliseconds timeout = kHangGuard) const;

private:
    static std::string normalizedPath(std::string_view path);
    // Records the request and makes its answer: enciphered, its delay waited out.
    FakeAnswer reply(const FakeRequest& request);
    // A real time each answer waits before it goes (server::answerJitter, as the demo
    // server's answers do): run so, the suite meets other orders of the answers a client
    // has in flight at once.
    static std::chrono::milliseconds answerJitter();
    // The hold that picks `request` (0 for none), which counts it held; under m_mutex.
    int startHolding(const FakeRequest& request);
    // Returns once `holder`'s hold has let go (or the server stops).
    void waitWhileHeld(int holder);

    std::string m_passPhrase;
    std::atomic<double> m_clockAhead{0};
    std::unique_ptr<httplib::Server> m_http;
    std::thread m_thread;
    int m_port = 0;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::map<std::string, Responder> m_routes;
    Responder m_fallback;
    std::vector<FakeRequest> m_requests;
    struct HeldRequests {
        RequestFilter which;
        size_t waiting = 0;
    };
    std::map<int, HeldRequests> m_holds;
    int m_nextHold = 0;
    bool m_stopping = false;
};

} // namespace test
