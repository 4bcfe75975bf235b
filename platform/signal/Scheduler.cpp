#include "platform/signal/Scheduler.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Immortal.h"

#include <atomic>
#include <mutex>

namespace sig {

namespace {

// One scheduled block. Disposing lets go of the block at once (and of what it
// captured), so a cancelled delay holds nothing until its time comes.
struct Pending {
    std::mutex mutex;
    Scheduler::Block block;

    void run()
    {
        Scheduler::Block taken;
        {
            std::lock_guard lock(mutex);
            taken.swap(block);
        }
        if (taken) taken();
    }
    void cancel()
    {
        Scheduler::Block dropped;
        std::lock_guard lock(mutex);
        dropped.swap(block);
    }
};

// Whether the background scheduler (and its queue's thread) was ever made.
std::atomic<bool> g_backgroundMade{false};

} // namespace

// The two process-wide schedulers are never destroyed: work still running as the
// process ends (a merge step, a manager's own end) may reach them after every
// function-local static has gone. The process's end waits for the background
// scheduler's work (drainBackground) before the stores it writes to go away.
std::shared_ptr<Scheduler> Scheduler::mainThread()
{
    static ns::Immortal<std::shared_ptr<Scheduler>> scheduler(std::make_shared<Scheduler>(ns::DispatchQueue::main()));
    return scheduler.get();
}

std::shared_ptr<Scheduler> Scheduler::background()
{
    static ns::Immortal<std::shared_ptr<Scheduler>> scheduler([] {
        auto made = std::make_shared<Scheduler>(ns::DispatchQueue::serial("folvane.signal.background"));
        g_backgroundMade = true;
        return made;
    }());
    return scheduler.get();
}

void Scheduler::drainBackground()
{
    // A scheduler never made holds nothing: making it now would start its thread only to
    // wait for an empty queue, a thread that then outlives the process's end.
    if (!g_backgroundMade) return;
    const auto scheduler = background();
    if (!scheduler->isCurrent()) scheduler->queue()->sync([] {});
}

Scheduler::Scheduler(std::shared_ptr<ns::DispatchQueue> queue) : m_queue(std::move(queue)) {}

Disposable Scheduler::schedule(Block block)
{
    auto pending = std::make_shared<Pending>();
    pending->block = std::move(block);
    m_queue->async([pending] { pending->run(); });
    return Disposable::create([pending] { pending->cancel(); });
}

Disposable Scheduler::afterDelay(ns::TimeInterval delay, Block block)
{
    auto pending = std::make_shared<Pending>();
    pending->block = std::move(block);
    m_queue->after(delay, [pending] { pending->run(); });
    return Disposable::create([pending] { pending->cancel(); });
}

bool Scheduler::isCurrent() const
{
    return m_queue->isCurrent();
}

} // namespace sig
