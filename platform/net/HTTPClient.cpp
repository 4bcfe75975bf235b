/*
 * Fronts the transfer core: it fills in the client's defaults, submits the request and returns the
 * task, while the core's worker thread does the network work. The form, multipart and GET helpers
 * only build a request and pass through start. The blocking GET submits to the core itself,
 * because it needs its completion run in place rather than on the main run loop, and then waits on
 * a condition variable. The client's mutex guards just the two defaults.
 */
#include "platform/net/HTTPClient.h"

#include "platform/net/HTTPClientCore.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <optional>

namespace net {

namespace {
// Shared by all clients in the process, hence atomic: each blocked call guards its own outcome
// with a separate mutex.
std::atomic<std::size_t> g_blockedCallers { 0 };
} // namespace

std::size_t HTTPClient::blockedCallerCount()
{
    return g_blockedCallers.load();
}

std::shared_ptr<HTTPClient> HTTPClient::shared()
{
    static const std::shared_ptr<HTTPClient> client = std::make_shared<HTTPClient>();
    return client;
}

// The core has to be owned by a shared_ptr, because submit gives each task a weak reference
// obtained from weak_from_this.
HTTPClient::HTTPClient()
    : m_core(std::make_shared<detail::HTTPClientCore>())
{
}

HTTPClient::~HTTPClient()
{
    m_core->shutdown();
}

void HTTPClient::setTimeoutInterval(double seconds)
{
    std::lock_guard lock(m_mutex);
    m_timeoutInterval = seconds;
}

double HTTPClient::timeoutInterval() const
{
    std::lock_guard lock(m_mutex);
    return m_timeoutInterval;
}

void HTTPClient::setAcceptableContentTypes(std::vector<std::string> types)
{
    std::lock_guard lock(m_mutex);
    m_acceptableContentTypes = std::move(types);
}

std::vector<std::string> HTTPClient::acceptableContentTypes() const
{
    std::lock_guard lock(m_mutex);
    return m_acceptableContentTypes;
}

std::shared_ptr<HTTPTask> HTTPClient::start(HTTPRequest request, Completion completion, Progress progress)
{
    {
        std::lock_guard lock(m_mutex);
        // Defaults are copied into the request here, so later changes to them do not reach a
        // request already started. The lock is released before submitting.
        if (!request.timeoutInterval) request.timeoutInterval = m_timeoutInterval;
        if (!request.acceptableContentTypes) request.acceptableContentTypes = m_acceptableContentTypes;
    }
    if (request.method == HTTPMethod::Get) request.file.reset();
    return m_core->submit(std::move(request), std::move(completion), std::move(progress));
}

std::shared_ptr<HTTPTask> HTTPClient::postForm(std::string url, FormFields fields, Completion completion)
{
    HTTPRequest request;
    request.method = HTTPMethod::Post;
    request.url = std::move(url);
    request.fields = std::move(fields);
    return start(std::move(request), std::move(completion));
}

std::shared_ptr<HTTPTask> HTTPClient::postMultipart(std::string url, FormFields fields, FilePart file,
                                                    Completion completion)
{
    HTTPRequest request;
    request.method = HTTPMethod::Post;
    request.url = std::move(url);
    request.fields = std::move(fields);
    // The presence of a file is what makes the core build a multipart body instead of a urlencoded
    // one.
    request.file = std::move(file);
    return start(std::move(request), std::move(completion));
}

std::shared_ptr<HTTPTask> HTTPClient::get(std::string url, FormFields query, Completion completion, Progress progress)
{
    HTTPRequest request;
    request.method = HTTPMethod::Get;
    request.url = std::move(url);
    request.fields = std::move(query);
    return start(std::move(request), std::move(completion), std::move(progress));
}

HTTPResult HTTPClient::getSynchronously(HTTPRequest request, std::function<bool()> cancelled)
{
    struct Outcome {
        std::mutex mutex;
        std::condition_variable ready;
        std::optional<HTTPResult> result;
        bool blocked = false;
    };
    // Shared with the completion, which still calls notify_all after releasing the mutex; by then
    // the waiting caller may have taken the result and returned, so a plain local could already be
    // gone.
    auto outcome = std::make_shared<Outcome>();
    {
        std::lock_guard lock(m_mutex);
        if (!request.timeoutInterval) request.timeoutInterval = m_timeoutInterval;
        if (!request.acceptableContentTypes) request.acceptableContentTypes = m_acceptableContentTypes;
    }
    request.method = HTTPMethod::Get;
    request.file.reset();
    auto task = m_core->submit(
        std::move(request),
        [outcome](HTTPResult result) {
            {
                std::lock_guard lock(outcome->mutex);
                // No longer blocked from here on: the caller has its answer to go on with
                // (the task counts as open until this has run).
                if (outcome->blocked) --g_blockedCallers;
                outcome->blocked = false;
                outcome->result = std::move(result);
            }
            outcome->ready.notify_all();
        },
        {}, HTTPTask::DeliveryMode::InPlace);

    // How often a running transfer asks whether its caller gave up.
    constexpr auto kCancelCheckInterval = std::chrono::milliseconds(50);
    std::unique_lock lock(outcome->mutex);
    // The result can be there already, for instance when a stopping core cancels the task inside
    // submit. Such a call never counts as blocked, and the flag keeps the completion from lowering
    // a counter that was not raised.
    if (!outcome->result) {
        outcome->blocked = true;
        ++g_blockedCallers;
    }
    while (!outcome->result) {
        if (cancelled) {
            // Wakes at once for a result, otherwise after 50 ms to ask the caller again, so giving
            // up may go unnoticed for about that long.
            outcome->ready.wait_for(lock, kCancelCheckInterval, [&] { return outcome->result.has_value(); });
            if (outcome->result) break;
            lock.unlock();
            // The completion runs on this thread when cancel decides the outcome, so the
            // lock must not be held here.
            if (cancelled()) task->cancel();
            // Cancelling does not leave the loop by itself: the loop condition, checked again
            // under the lock, ends it once a result is stored, whether that is the cancellation or
            // an answer that came first.
            lock.lock();
        } else {
            outcome->ready.wait(lock, [&] { return outcome->result.has_value(); });
        }
    }
    return std::move(*outcome->result);
}

} // namespace net
