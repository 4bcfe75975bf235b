#pragma once
// The demo book server over HTTP: listens on 127.0.0.1, reads each POST's form, lets
// DemoService answer it and sends the envelope enciphered with the shared pass phrase;
// a GET of one of the service's plain pages gets that page as it is (404 otherwise).
// Owns the HTTP server and its listening thread (requests are handled on httplib's
// worker threads); start, stop and the destructor are called from one owning thread.
#include "server/DemoService.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
} // namespace httplib

namespace server {

class DemoServer {
public:
    static constexpr const char* kHost = "127.0.0.1";
    // One of the content types the app accepts; the body is Base64 text.
    static constexpr const char* kContentType = "text/html";
    // Larger bodies are refused (413) before they are read.
    static constexpr size_t kMaxBodyBytes = 8 * 1024 * 1024;

    DemoServer(std::shared_ptr<const DemoLibrary> library, std::unique_ptr<ReaderStore> readers, std::string passPhrase);
    // The same on `clock` instead of the process's.
    DemoServer(std::shared_ptr<const DemoLibrary> library, std::unique_ptr<ReaderStore> readers, std::string passPhrase,
               DemoService::Clock clock);
    ~DemoServer();
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    // Listens on 127.0.0.1:`port` (0 picks a free port) on a thread of its own and
    // returns once connections are taken. False, with a message in `error`, when the
    // port cannot be bound or the server was started before.
    [[nodiscard]] bool start(int port, std::string& error);

    // The port listened on; 0 before start.
    int port() const { return port_; }
    // "http://127.0.0.1:PORT".
    std::string baseURL() const;
    // Stops listening and waits for the requests under way. Safe to call twice.
    void stop();

    const DemoService& service() const { return service_; }
    // The service itself, for a test that changes the server's state as the app would
    // not (a grant made while a change is on its way); safe from the request threads.
    DemoService& service() { return service_; }

    // Sees each call's path, its fields and the answer the service made, and may
    // change the answer before it is enciphered: how a test puts a damaged answer
    // inside a sound envelope. Set before start; runs on the request threads.
    using AnswerHook =
        std::function<void(std::string_view path, const DemoService::Fields& fields, Envelope& answer)>;
    void setAnswerHook(AnswerHook hook) { answerHook_ = std::move(hook); }

    // Whether the ids the server hands out are raised past 2^62 (see LargeIds), as a
    // server whose ids outgrew 32 bits sends them; the answer hook sees them raised. Set
    // before start.
    void setLargeIds(bool large) { largeIds_ = large; }
    // The answers' Date stands this many seconds ahead of the clock that stamps the
    // server's records (two machines behind one address). Set before start.
    void setDateAhead(int64_t seconds) { dateAhead_ = seconds; }

private:
    std::unique_ptr<httplib::Server> http_;
    DemoService service_;
    AnswerHook answerHook_;
    std::string passPhrase_;
    std::thread thread_;
    std::atomic<bool> listenEnded_{false};
    // Wakes the answers held back by the jitter (answerJitter) when the server stops.
    std::mutex jitterMutex_;
    std::condition_variable jitterEnds_;
    bool stopping_ = false;
    bool started_ = false;
    bool largeIds_ = false;
    int64_t dateAhead_ = 0;
    int port_ = 0;
};

} // namespace server
