#pragma once
// A hot signal sent on by hand: each sendNext/sendError/sendCompleted goes to the
// subscribers of that moment and is not kept for later ones (no replay). The subject
// itself never ends: an error or a completion ends the current subscriptions, and a
// subscriber that comes later receives the later events. The owner holds it by
// shared_ptr (a chooser's result channel, a control's event stream, a command's
// listeners); signal() gives the side others subscribe to.
//
// Threads: sends may come from any thread; each reaches the subscribers on the
// sending thread. A subscription ends, and leaves the subject, when it terminates or is
// disposed. The subject keeps its subscribers (and their blocks) alive: a block that
// holds the subject strongly keeps both alive until the subscription ends.
#include "platform/signal/Signal.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace sig {

template <class T>
class Subject final : public std::enable_shared_from_this<Subject<T>> {
    struct Passkey {};

public:
    static std::shared_ptr<Subject> create() { return std::make_shared<Subject>(Passkey{}); }
    explicit Subject(Passkey) {}

    Signal<T> signal()
    {
        return Signal<T>::create([self = this->shared_from_this()](const std::shared_ptr<Subscriber<T>>& subscriber) {
            std::uint64_t id = 0;
            {
                std::lock_guard lock(self->m_mutex);
                id = self->m_nextId++;
                self->m_subscribers.emplace_back(id, subscriber);
            }
            return Disposable::create([weak = std::weak_ptr<Subject>(self), id] {
                if (auto live = weak.lock()) live->remove(id);
            });
        });
    }

    template <class... Blocks>
    Disposable subscribeNext(Blocks&&... blocks)
    {
        return signal().subscribeNext(std::forward<Blocks>(blocks)...);
    }

    void sendNext(const T& value)
    {
        for (auto& subscriber : snapshot()) subscriber->sendNext(value);
    }
    void sendError(const Error& error)
    {
        for (auto& subscriber : snapshot()) subscriber->sendError(error);
    }
    void sendCompleted()
    {
        for (auto& subscriber : snapshot()) subscriber->sendCompleted();
    }

    size_t subscriberCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_subscribers.size();
    }

private:
    std::vector<std::shared_ptr<Subscriber<T>>> snapshot() const
    {
        std::vector<std::shared_ptr<Subscriber<T>>> subscribers;
        std::lock_guard lock(m_mutex);
        subscribers.reserve(m_subscribers.size());
        for (auto& [id, subscriber] : m_subscribers) subscribers.push_back(subscriber);
        return subscribers;
    }

    void remove(std::uint64_t id)
    {
        std::shared_ptr<Subscriber<T>> removed; // released outside the lock
        std::lock_guard lock(m_mutex);
        for (auto it = m_subscribers.begin(); it != m_subscribers.end(); ++it) {
            if (it->first == id) {
                removed = std::move(it->second);
                m_subscribers.erase(it);
                return;
            }
        }
    }

    mutable std::mutex m_mutex;
    std::vector<std::pair<std::uint64_t, std::shared_ptr<Subscriber<T>>>> m_subscribers;
    std::uint64_t m_nextId = 1;
};

} // namespace sig
