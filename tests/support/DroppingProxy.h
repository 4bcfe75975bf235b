#pragma once
// An HTTP/1.1 proxy on 127.0.0.1 in front of a test's server, for answers lost on the
// way back: each request of a client connection goes to the server on a connection of
// its own, the server answers (and saves whatever the request changed), and the proxy
// either hands the answer back on the client's connection, kept alive, or loses it
// (closed without a byte, cut, held back, a 502 or a redirect in its place, another
// path's answer, or a bare body in its place; a 502 with a Date of a gateway's own), or
// answers a gateway's 504 at once and passes the request on later, or holds the request itself until the
// client gives up and only then passes it on, or loses the request on the way; or holds
// the answer back until the test lets it go, whole; or answers 503 to every request for a
// stretch of the test's clock, none reaching the server (maintenance). Which
// requests lose their answer is set by path ("book/reward" or "/book/reward") and
// count, and how many pass whole first. Every request it sees is counted by path,
// dropped or not. Plain loopback traffic only: a body announced by
// Content-Length (no chunked requests), an answer with Content-Length or ending at
// close. Threads of its own; stops and joins them in its destructor.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace test {

class DroppingProxy {
public:
    // In front of 127.0.0.1:`upstreamPort`. Throws std::runtime_error when no port binds.
    explicit DroppingProxy(int upstreamPort);
    ~DroppingProxy();
    DroppingProxy(const DroppingProxy&) = delete;
    DroppingProxy& operator=(const DroppingProxy&) = delete;

    int port() const { return m_port; }
    // "http://127.0.0.1:PORT", without a trailing "/".
    std::string baseURL() const;

    // How an answer the server gave is lost on the way back.
    enum class Loss {
        Closed,     // the connection closes without a byte of it
        Cut,        // half its body, with a length that says so, on a connection kept
        Late,       // held until the client gives up and closes the connection
        BadGateway, // a 502 without a body in its place
        Redirect,   // a 307 to the same address in its place
        Foreign,    // the answer of the foreign path (setForeignPath) to the same request
        ForeignUnsent, // the same, and the request never reaches the server
        Bare,       // its body replaced by the bare one (setBareBody), headers kept
        Held,       // the request itself held until the client gives up, and only then
                    // passed on to the server (its answer goes nowhere)
        HeldOver,   // the same, the answered hook told as it is held, and passed on only
                    // once the proxy receives another request after the client gave up
                    // (a client killed on the way and started anew)
        Unsent,     // the request lost on the way: the connection closes without a byte
                    // and the server never hears of it
        GatewayLate, // a gateway's 504 answered at once, the connection closed, while the
                     // request waits at the gateway (its upstream slow): it is passed on
                     // to the server once the proxy has received the next request and
                     // one more, the first of them answered without it (a read made at
                     // once finds it not made) and the second only after it
        Withheld,   // held back until releaseWithheld(), then handed back whole (on its
                    // connection, kept alive): an answer that comes late, not lost
        Unavailable, // a 503 in its place, the request never reaching the server; and so
                     // every request after it until the stretch setUnavailableStretch
                     // gives has passed on its clock (a server down for maintenance)
    };
    // The next `times` answers to `path` are lost after the server gave them.
    void loseAnswers(std::string_view path, Loss loss, int times = 1);
    // Every loss not yet taken is forgotten: each answer from now on goes back whole (a
    // test that saw the client loop on its losses ends the loop).
    void forgetLosses();
    // The next `times` requests to `path` pass whole before its losses are taken (a loss
    // of a later send of the same change).
    void spareAnswers(std::string_view path, int times);
    // loseAnswers with Loss::Closed.
    void dropAnswers(std::string_view path, int times = 1);
    // The path whose answer, asked with the lost request's head and body, stands in for
    // a Foreign or ForeignUnsent loss's.
    void setForeignPath(std::string_view path);
    // The body that stands in for a Bare loss's answer.
    void setBareBody(std::string body);
    // A 502 in place of an answer carries the Date `date` gives as it is sent: a gateway's
    // own clock, apart from the server's (none: no Date, as before).
    void setGatewayDate(std::function<std::string()> date);
    // Once a loss of `afterPath` is taken, the next answer to `path` is lost by `loss`
    // too (a change's read-back lost with it).
    void loseNextAnswerAfter(std::string_view afterPath, std::string_view path, Loss loss);
    // The answers held back (Loss::Withheld) go back now, and any held later goes at once;
    // how many were held back so far.
    void releaseWithheld();
    std::size_t answersWithheld() const;
    // The answers every proxy of the process holds back now: each excuses one open
    // request from the driver's settling, as an answer a fake holds by the clock does,
    // so that the tour's clock moves on while it waits to be let go.
    static std::size_t answersHeldBack();
    // How long an Unavailable stretch lasts from the request that starts it, on `clock`
    // (seconds; the test's clock).
    void setUnavailableStretch(double seconds, std::function<double()> clock);
    // Called on the proxy's thread with the path of each request whose answer is to be
    // lost, once the server has answered it and before any byte of the loss goes back
    // (a HeldOver request: as it is held, before the server heard of it):
    // the moment a test stops the client dead with the change made and its answer
    // undelivered. Set before the client sends.
    void setAnsweredHook(std::function<void(const std::string& path)> hook);
    // Requests to `path` the proxy received (ForeignUnsent and Held ones included).
    std::size_t requestCount(std::string_view path) const;
    // Whether a loss was taken, and the bodies of the answers handed back whole since the
    // last one taken: those the server gave after it had answered the lost request (a
    // Held one: after it heard it at last), in the order they came from the server.
    bool lossTaken() const;
    std::vector<std::string> answersSinceLastLoss() const;
    // Client connections accepted so far.
    std::size_t connectionCount() const { return m_connections.load(); }

private:
    void acceptLoop();
    void serve(int client);
    // Takes one loss of `path` when one is left; Unavailable for every request while a
    // stretch of maintenance lasts.
    std::optional<Loss> takeLoss(const std::string& path);

    int m_upstreamPort = 0;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping { false };
    std::atomic<std::size_t> m_connections { 0 };
    std::atomic<std::size_t> m_requests { 0 };
    // A GatewayLate request waiting at the gateway: requests numbered from
    // m_lateBefore on wait until it has been passed on (guarded by m_requestsMutex).
    bool m_lateWaiting = false;
    std::size_t m_lateBefore = 0;
    // Told when a request comes in or the proxy stops (a held-over request waits on it).
    mutable std::mutex m_requestsMutex;
    std::condition_variable m_requestCame;
    std::thread m_acceptor;

    mutable std::mutex m_mutex;
    std::map<std::string, std::vector<Loss>> m_losses;
    std::map<std::string, int> m_spared;
    std::map<std::string, std::pair<std::string, Loss>> m_lossesAfter;
    std::map<std::string, std::size_t> m_seen;
    // The server's answers counted as they come in; the count when the last loss's came,
    // and each answer handed back whole with its count.
    std::size_t m_answersIn = 0;
    std::optional<std::size_t> m_lastLossAnswer;
    std::vector<std::pair<std::size_t, std::string>> m_delivered;
    std::string m_foreignPath;
    std::string m_bareBody;
    std::function<std::string()> m_gatewayDate;
    // Withheld answers: how many were held, how many wait now, and whether they are let
    // go (guarded by m_requestsMutex, told through m_requestCame).
    std::size_t m_withheld = 0;
    std::size_t m_heldNow = 0;
    bool m_withheldReleased = false;
    // The Unavailable stretch: its length, its clock, and when the one under way ends.
    double m_unavailableSeconds = 0;
    std::function<double()> m_unavailableClock;
    std::optional<double> m_unavailableUntil;
    std::function<void(const std::string&)> m_answeredHook;
    std::vector<int> m_clients; // open client sockets, shut down on stop
    std::vector<std::thread> m_workers;
};

} // namespace test
