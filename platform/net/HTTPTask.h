#pragma once
// One request started by an HTTPClient: the handle its caller keeps to cancel it. The
// completion runs exactly once, on the main run loop (or, for a blocking request, on
// the thread that decides the outcome): with the answer, with a
// transport error, or with a Cancelled error after cancel() (never a success then).
// Progress, when asked for, also runs on the main run loop, always before the
// completion and never after a cancel. cancel() and the queries are safe from any
// thread.
#include "platform/net/HTTPResult.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace net {

namespace detail {
class HTTPClientCore;
struct Transfer;
}

class HTTPTask : public std::enable_shared_from_this<HTTPTask> {
public:
    using Completion = std::function<void(HTTPResult)>;
    // Bytes of the body received so far and the length the server announced (-1 when
    // it announced none).
    using Progress = std::function<void(long long received, long long expected)>;

    // Only the client makes tasks.
    class Key {
        friend class detail::HTTPClientCore;
        Key() = default;
    };
    // How the completion reaches its caller: posted to the main run loop, or called at
    // once on the thread that decides the outcome (for a caller that blocks on it).
    enum class DeliveryMode { MainLoop, InPlace };
    HTTPTask(Key, std::uint64_t identifier, Completion completion, Progress progress,
             std::weak_ptr<detail::HTTPClientCore> core, DeliveryMode delivery = DeliveryMode::MainLoop);
    ~HTTPTask();

    // Tasks of the process whose completion has not run yet: a test waits for none to be
    // left before the objects their completions reach go away. Any thread.
    static std::size_t openCount();

    // Unless the outcome is decided already, stops the transfer and queues the
    // completion with a Cancelled error. Later calls, and calls after the outcome is
    // decided, do nothing.
    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }
    // True once the outcome is decided; its completion may still wait on the main loop.
    bool isFinished() const { return m_finished.load(); }
    std::uint64_t taskIdentifier() const { return m_identifier; }

private:
    friend class detail::HTTPClientCore;
    friend struct detail::Transfer;

    bool wantsProgress() const { return m_wantsProgress; }
    // Decides the outcome and queues the completion; ignored once decided. Any thread.
    void finish(HTTPResult result);
    void postProgress(long long received, long long expected);
    void deliver(HTTPResult result);

    const std::uint64_t m_identifier;
    const bool m_wantsProgress;
    const DeliveryMode m_delivery;
    std::weak_ptr<detail::HTTPClientCore> m_core;
    std::atomic<bool> m_finished { false };
    std::atomic<bool> m_cancelled { false };
    // Main thread only.
    Completion m_completion;
    Progress m_progress;
    bool m_delivered = false;
};

} // namespace net
