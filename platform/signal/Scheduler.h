#pragma once
// Where signal work runs: a scheduler runs the blocks given to it one after another,
// in the order they were scheduled, on its dispatch queue. mainThread() posts to the
// main run loop through the main queue (always later, never inside the caller's
// call); background() is one serial queue of default priority shared by the process,
// so work handed to it (the per-volume catalogue merge) never overlaps or reorders.
// Both live until the process is gone. Safe from any thread.
#include "platform/foundation/Clock.h"
#include "platform/signal/Disposable.h"

#include <functional>
#include <memory>

namespace ns {
class DispatchQueue;
}

namespace sig {

class Scheduler {
public:
    using Block = std::function<void()>;

    static std::shared_ptr<Scheduler> mainThread();
    static std::shared_ptr<Scheduler> background();
    // Waits until the background scheduler has run what it holds: for the end of the
    // process, after the work's owners have stopped it. Nothing when called from it, or
    // when nothing ever asked for it (it is not made for this).
    static void drainBackground();

    // A scheduler on `queue`; it runs blocks in order only when the queue is serial.
    explicit Scheduler(std::shared_ptr<ns::DispatchQueue> queue);

    // Runs `block` on the queue; disposing before it starts keeps it from running.
    Disposable schedule(Block block);
    // Runs `block` on the queue after `delay` seconds of the clock (a manual clock in
    // tests), timed by the main run loop; disposing before then keeps it from running.
    Disposable afterDelay(ns::TimeInterval delay, Block block);

    // True on the scheduler's own thread.
    bool isCurrent() const;
    const std::shared_ptr<ns::DispatchQueue>& queue() const { return m_queue; }

private:
    std::shared_ptr<ns::DispatchQueue> m_queue;
};

} // namespace sig
