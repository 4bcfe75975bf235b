#pragma once

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace server {

// A task queue for an HTTP server on loopback that starts a thread only when a
// connection finds every thread it has busy, and keeps the threads that finish for the
// next ones: no connection waits for a thread while fewer than `kMostThreads` are busy
// (past that, as in any pool, a connection waits its turn, so that a flood of
// connections from another program starts no more threads). httplib's own pool starts
// eight threads (or one per core) for every server at once, where the demo server and
// the tests' servers mostly see a connection or two at a time: under the sanitizers
// each thread costs over a millisecond of the processor to start and end, and the
// tests start a server for each test.
class ThreadsOnDemand : public httplib::TaskQueue {
public:
    static constexpr size_t kMostThreads = 64;

    ~ThreadsOnDemand() override { shutdown(); }

    void enqueue(std::function<void()> task) override
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        // Each waiting thread takes one task; a task more than them gets a thread of its own.
        if (m_tasks.size() > m_waiting && m_threads.size() < kMostThreads)
            m_threads.emplace_back([this] { work(); });
        else
            m_ready.notify_one();
    }

    size_t threadsStarted()
    {
        std::lock_guard lock(m_mutex);
        return m_threads.size();
    }

    // Runs every task already queued, then ends the threads.
    void shutdown() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_shutDown = true;
        }
        m_ready.notify_all();
        for (std::thread& thread : m_threads)
            if (thread.joinable()) thread.join();
    }

private:
    void work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            ++m_waiting;
            m_ready.wait(lock, [this] { return m_shutDown || !m_tasks.empty(); });
            --m_waiting;
            if (m_tasks.empty()) return;
            std::function<void()> task = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::thread> m_threads;
    size_t m_waiting = 0;
    bool m_shutDown = false;
};

} // namespace server
