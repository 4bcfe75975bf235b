#pragma once
// Shared pieces of the signal tests: a fixture with a fresh main loop and a manual
// clock, a recorder of the events a subscription receives (from any thread), and a
// hand-driven signal that stands for work in flight (a request not answered yet).
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/signal/Signal.h"
#include "tests/support/HangGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace sigtest {

class SignalFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::RunLoop::resetMain();
        ns::setClock(clock);
    }
    void TearDown() override
    {
        ns::RunLoop::resetMain();
        ns::setClock(nullptr);
    }
    static bool runUntil(const std::function<bool()>& done) { return ns::RunLoop::main()->runUntil(done, test::kHangGuardSeconds); }
    static size_t runUntilIdle() { return ns::RunLoop::main()->runUntilIdle(); }

    std::shared_ptr<ns::ManualClock> clock = std::make_shared<ns::ManualClock>();
};

// Everything one subscription received, and on which thread.
template <class T>
class Recorder {
public:
    sig::Disposable subscribe(const sig::Signal<T>& signal)
    {
        return signal.subscribeNext(
            [this](const T& value) {
                std::lock_guard lock(m_mutex);
                m_values.push_back(value);
                m_allOnMain = m_allOnMain && ns::RunLoop::isMainThread();
            },
            [this](const sig::Error& error) {
                std::lock_guard lock(m_mutex);
                m_errors.push_back(error);
                m_allOnMain = m_allOnMain && ns::RunLoop::isMainThread();
            },
            [this] {
                std::lock_guard lock(m_mutex);
                ++m_completions;
                m_allOnMain = m_allOnMain && ns::RunLoop::isMainThread();
            });
    }

    std::vector<T> values() const
    {
        std::lock_guard lock(m_mutex);
        return m_values;
    }
    std::vector<sig::Error> errors() const
    {
        std::lock_guard lock(m_mutex);
        return m_errors;
    }
    int completions() const
    {
        std::lock_guard lock(m_mutex);
        return m_completions;
    }
    bool ended() const
    {
        std::lock_guard lock(m_mutex);
        return m_completions + int(m_errors.size()) > 0;
    }
    bool allOnMain() const
    {
        std::lock_guard lock(m_mutex);
        return m_allOnMain;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<T> m_values;
    std::vector<sig::Error> m_errors;
    int m_completions = 0;
    bool m_allOnMain = true;
};

// A signal whose subscribers wait until the test answers for them, like requests in
// flight. Each subscription is one entry; disposing it marks the entry cancelled.
template <class T>
class Pending {
public:
    struct Entry {
        std::shared_ptr<sig::Subscriber<T>> subscriber;
        std::atomic<int> cancelled{0};
    };

    sig::Signal<T> signal()
    {
        return sig::Signal<T>::create([this](const std::shared_ptr<sig::Subscriber<T>>& subscriber) {
            auto entry = std::make_shared<Entry>();
            entry->subscriber = subscriber;
            {
                std::lock_guard lock(m_mutex);
                m_entries.push_back(entry);
            }
            return sig::Disposable::create([weak = std::weak_ptr<Entry>(entry)] {
                if (auto live = weak.lock()) ++live->cancelled;
            });
        });
    }

    size_t count() const
    {
        std::lock_guard lock(m_mutex);
        return m_entries.size();
    }
    Entry& operator[](size_t index)
    {
        std::lock_guard lock(m_mutex);
        return *m_entries.at(index);
    }
    sig::Subscriber<T>& subscriber(size_t index) { return *(*this)[index].subscriber; }
    int cancelled(size_t index) { return (*this)[index].cancelled.load(); }

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Entry>> m_entries;
};

inline sig::Error transportError(std::string message = "timed out")
{
    return sig::Error{"net.transport", -1001, std::move(message), nlohmann::json{{"url", "book/get_division_list"}}};
}

} // namespace sigtest
