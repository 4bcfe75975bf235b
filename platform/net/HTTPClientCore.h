#pragma once
// The engine behind an HTTPClient (internal to platform/net): one worker thread that
// runs every transfer of the client through one libcurl multi handle. Requests are
// handed over through a locked list and the worker is woken (curl_multi_wakeup) when
// one arrives or a task is cancelled. Easy handles and everything they point to belong
// to the worker thread alone. shutdown() stops and joins the worker; every request not
// yet finished then ends as Cancelled.
#include "platform/net/HTTPRequest.h"
#include "platform/net/HTTPTask.h"

#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace net::detail {

struct Transfer;

class HTTPClientCore : public std::enable_shared_from_this<HTTPClientCore> {
public:
    HTTPClientCore();
    ~HTTPClientCore();
    HTTPClientCore(const HTTPClientCore&) = delete;
    HTTPClientCore& operator=(const HTTPClientCore&) = delete;

    // `request` has its time-out and content types resolved by the client.
    std::shared_ptr<HTTPTask> submit(HTTPRequest request, HTTPTask::Completion completion,
                                     HTTPTask::Progress progress,
                                     HTTPTask::DeliveryMode delivery = HTTPTask::DeliveryMode::MainLoop);
    void wake();
    void shutdown();

private:
    struct Pending {
        std::shared_ptr<HTTPTask> task;
        HTTPRequest request;
    };

    void run();
    void startTransfer(Pending pending);
    void dropCancelledTransfers();
    void collectFinishedTransfers();
    void cancelEverything();

    CURLM* m_multi = nullptr;
    std::atomic<std::uint64_t> m_nextIdentifier { 1 };

    std::mutex m_mutex;
    std::vector<Pending> m_pending;
    bool m_stopping = false;
    bool m_joined = false;

    // Worker thread only.
    std::vector<std::unique_ptr<Transfer>> m_active;

    std::thread m_worker;
};

} // namespace net::detail
