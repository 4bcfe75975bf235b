#pragma once
// Dispatch queues: the main queue (work posted to the main run loop), serial queues
// (each with a thread of its own) and the global concurrent queue (a small pool of
// threads). Delays run through a one-shot timer on the main run loop, so they follow
// the clock a test installs.
#include "platform/foundation/Clock.h"

#include <functional>
#include <memory>
#include <string>

namespace ns {

class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
public:
    using Task = std::function<void()>;
    virtual ~DispatchQueue() = default;

    static std::shared_ptr<DispatchQueue> main();
    static std::shared_ptr<DispatchQueue> global();
    static std::shared_ptr<DispatchQueue> serial(std::string label);

    virtual void async(Task task) = 0;
    // Runs `task` on the queue and waits for it. The main queue asked from the main
    // thread runs it at once.
    void sync(Task task);
    // Runs `task` on the queue after `delay` seconds of the clock.
    void after(TimeInterval delay, Task task);

    const std::string& label() const { return m_label; }
    virtual bool isCurrent() const = 0;

    // Tasks given to the serial and global queues and not yet finished, process-wide:
    // a scripted run or a test waits for the work of other threads as it waits for
    // requests under way.
    static size_t backgroundTaskCount();

protected:
    explicit DispatchQueue(std::string label) : m_label(std::move(label)) {}

private:
    std::string m_label;
};

// Shorthands for the two hand-offs the app makes most.
void dispatchAsyncMain(DispatchQueue::Task task);
void dispatchSyncMain(DispatchQueue::Task task);

} // namespace ns
