#include "platform/net/HTTPTask.h"

#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPClientCore.h"

#include <functional>

namespace net {

namespace {
std::atomic<std::size_t> g_openTasks { 0 };
} // namespace

std::size_t HTTPTask::openCount()
{
    return g_openTasks.load();
}

HTTPTask::HTTPTask(Key, std::uint64_t identifier, Completion completion, Progress progress,
                   std::weak_ptr<detail::HTTPClientCore> core, DeliveryMode delivery)
    : m_identifier(identifier)
    , m_wantsProgress(static_cast<bool>(progress))
    , m_delivery(delivery)
    , m_core(std::move(core))
    , m_completion(std::move(completion))
    , m_progress(std::move(progress))
{
    ++g_openTasks;
}

HTTPTask::~HTTPTask()
{
    if (!m_delivered) --g_openTasks;
}

void HTTPTask::cancel()
{
    if (m_finished.exchange(true)) return;
    m_cancelled = true;
    HTTPResult result;
    result.error = HTTPError { HTTPErrorCode::Cancelled, "cancelled", 0, {} };
    deliver(std::move(result));
    // The worker drops the transfer when it next looks; wake it so that is now.
    if (auto core = m_core.lock()) core->wake();
}

void HTTPTask::finish(HTTPResult result)
{
    if (m_finished.exchange(true)) return;
    deliver(std::move(result));
}

namespace {

// The task while its completion is on its way to the main loop. A delivery that never
// runs (the loop ends first, as at the end of the process) still lets go of the
// completion, which may hold what holds the task.
struct Delivery {
    std::shared_ptr<HTTPTask> task;
    std::function<void()> release;
    ~Delivery()
    {
        if (release) release();
    }
};

} // namespace

void HTTPTask::deliver(HTTPResult result)
{
    if (m_delivery == DeliveryMode::InPlace) {
        // Reached once only (finish and cancel decide the outcome once); the caller
        // blocks on this completion, so it must not wait for the main loop.
        m_delivered = true;
        m_progress = nullptr;
        auto completion = std::move(m_completion);
        m_completion = nullptr;
        if (completion) completion(std::move(result));
        // Open until the caller has its answer: a wait for what is under way sees either
        // the task or the caller it unblocked.
        --g_openTasks;
        return;
    }
    auto delivery = std::make_shared<Delivery>();
    delivery->task = shared_from_this();
    delivery->release = [weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->m_progress = nullptr;
            self->m_completion = nullptr;
        }
    };
    ns::RunLoop::main()->post([delivery, result = std::move(result)]() mutable {
        auto self = delivery->task;
        delivery->release = nullptr;
        if (self->m_delivered) return;
        self->m_delivered = true;
        --g_openTasks;
        self->m_progress = nullptr;
        auto completion = std::move(self->m_completion);
        self->m_completion = nullptr;
        if (completion) completion(std::move(result));
    });
}

void HTTPTask::postProgress(long long received, long long expected)
{
    if (m_delivery == DeliveryMode::InPlace) return; // no progress for a blocking request
    ns::RunLoop::main()->post([self = shared_from_this(), received, expected] {
        if (self->m_delivered || self->m_cancelled.load() || !self->m_progress) return;
        self->m_progress(received, expected);
    });
}

} // namespace net
