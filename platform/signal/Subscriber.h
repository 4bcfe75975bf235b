#pragma once
// The receiving end of one subscription: what a signal's creation block sends on.
// It takes any number of values and then at most one completion or error; after that,
// or once the subscription is disposed, every send is ignored and the subscriber lets
// go of its blocks and of the subscription's resources (the disposable the creation
// block returned, disposed when the subscription terminates or is disposed).
//
// Threads: a creation block may send from any thread. Sends to one subscriber are
// delivered one at a time (a recursive lock, so a block may send again on its own
// thread); dispose() never waits for a delivery under way on another thread, and a
// delivery that starts after dispose() returned does not reach the blocks.
//
// Lifetime: whoever sends (a request in flight, a scheduled block, a subject) keeps the
// subscriber alive; the Disposable handed to the caller only refers to it weakly.
#include "platform/signal/Disposable.h"
#include "platform/signal/Error.h"

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace sig {

template <class T>
class Subscriber final : public std::enable_shared_from_this<Subscriber<T>> {
    struct Passkey {};

public:
    using NextBlock = std::function<void(const T&)>;
    using ErrorBlock = std::function<void(const Error&)>;
    using CompletedBlock = std::function<void()>;

    static std::shared_ptr<Subscriber> create(NextBlock next, ErrorBlock error, CompletedBlock completed)
    {
        return std::make_shared<Subscriber>(Passkey{}, std::move(next), std::move(error), std::move(completed));
    }

    // A subscriber that passes every event on to `target` (for re-subscribing a
    // signal on behalf of another subscription).
    static std::shared_ptr<Subscriber> forwardingTo(const std::shared_ptr<Subscriber>& target)
    {
        return create([target](const T& value) { target->sendNext(value); },
                      [target](const Error& error) { target->sendError(error); },
                      [target] { target->sendCompleted(); });
    }

    Subscriber(Passkey, NextBlock next, ErrorBlock error, CompletedBlock completed)
        : m_blocks(std::make_shared<const Blocks>(Blocks{std::move(next), std::move(error), std::move(completed)}))
    {
    }

    void sendNext(const T& value)
    {
        // A block may drop the last other reference to this subscriber.
        auto keepAlive = this->shared_from_this();
        std::lock_guard delivery(m_deliveryMutex);
        std::shared_ptr<const Blocks> blocks;
        {
            std::lock_guard lock(m_mutex);
            blocks = m_blocks;
        }
        if (blocks && blocks->next) blocks->next(value);
    }

    void sendError(const Error& error)
    {
        terminate([&](const Blocks& blocks) {
            if (blocks.error) blocks.error(error);
        });
    }

    void sendCompleted()
    {
        terminate([](const Blocks& blocks) {
            if (blocks.completed) blocks.completed();
        });
    }

    // True once the subscription terminated or was disposed: long work may stop.
    bool isDisposed() const
    {
        std::lock_guard lock(m_mutex);
        return m_over;
    }

    // Ends the subscription without an event: the resources are disposed, the blocks
    // released, and nothing more is delivered.
    void dispose()
    {
        std::shared_ptr<const Blocks> blocks;
        Disposable resources;
        {
            std::lock_guard lock(m_mutex);
            if (m_over) return;
            m_over = true;
            blocks = std::move(m_blocks);
            resources = std::move(m_resources);
        }
        resources.dispose();
        // `blocks` is released here, outside the lock (a delivery under way on another
        // thread keeps its own reference until it returns).
    }

    // Gives the subscriber the resources of its subscription; disposed at once when the
    // subscription is already over (the creation block sent its last event itself).
    void attach(Disposable resources)
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_over) {
                m_resources = std::move(resources);
                return;
            }
        }
        resources.dispose();
    }

    // The caller's handle: disposing it disposes this subscription; it does not keep
    // the subscriber alive.
    Disposable disposable()
    {
        return Disposable::create([weak = this->weak_from_this()] {
            if (auto self = weak.lock()) self->dispose();
        });
    }

private:
    struct Blocks {
        NextBlock next;
        ErrorBlock error;
        CompletedBlock completed;
    };

    template <class Deliver>
    void terminate(Deliver&& deliver)
    {
        // Disposing the resources or calling the block may drop the last other
        // reference to this subscriber (a subject lets go of it, for one).
        auto keepAlive = this->shared_from_this();
        std::lock_guard delivery(m_deliveryMutex);
        std::shared_ptr<const Blocks> blocks;
        Disposable resources;
        {
            std::lock_guard lock(m_mutex);
            if (m_over) return;
            m_over = true;
            blocks = std::move(m_blocks);
            resources = std::move(m_resources);
        }
        // The work is over: its resources go first, then the subscriber hears why.
        resources.dispose();
        if (blocks) deliver(*blocks);
    }

    mutable std::mutex m_mutex;            // guards the fields below
    std::recursive_mutex m_deliveryMutex;  // one delivery at a time
    std::shared_ptr<const Blocks> m_blocks; // null once over
    Disposable m_resources;
    bool m_over = false;
};

} // namespace sig
