/*
 * Runs queued operations in order on one worker thread per queue. Callers change the queue and its
 * flags under m_mutex and then signal m_cv, which serves both the worker and the threads waiting
 * for completion. A global list of queues allows a process-wide count; its mutex is taken before a
 * queue's own.
 */
#include "platform/foundation/OperationQueue.h"

#include <algorithm>
#include <pthread.h>
#include <vector>

namespace ns {

namespace {
// Every queue of the process, for operationsUnderWay().
std::mutex g_queuesMutex;
std::vector<const OperationQueue*> g_queues;
} // namespace

size_t OperationQueue::operationsUnderWay()
{
    std::lock_guard queuesLock(g_queuesMutex);
    size_t count = 0;
    for (const auto* queue : g_queues) {
        std::lock_guard lock(queue->m_mutex);
        // With one operation running and two queued this adds 3, or 1 when the queue is suspended.
        count += (queue->m_running ? 1 : 0) + (queue->m_suspended ? 0 : queue->m_queue.size());
    }
    return count;
}

OperationQueue::OperationQueue(std::string name)
{
    {
        std::lock_guard lock(g_queuesMutex);
        g_queues.push_back(this);
    }
    m_thread = std::thread([this, name = std::move(name)] {
        // Linux limits a thread name to 15 characters plus the terminator, and a longer one is
        // refused rather than cut.
        if (!name.empty()) pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
        work();
    });
}

OperationQueue::~OperationQueue()
{
    {
        // Leaves the list first, so operationsUnderWay() can't reach a queue that is being torn
        // down.
        std::lock_guard lock(g_queuesMutex);
        std::erase(g_queues, this);
    }
    cancelAllOperations();
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_cv.notify_all();
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

void OperationQueue::addOperation(std::shared_ptr<Operation> operation)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(operation));
    }
    m_cv.notify_all();
}

void OperationQueue::addOperationWithBlock(std::function<void(Operation&)> block)
{
    addOperation(std::make_shared<BlockOperation>(std::move(block)));
}

void OperationQueue::setSuspended(bool suspended)
{
    {
        std::lock_guard lock(m_mutex);
        m_suspended = suspended;
    }
    m_cv.notify_all();
}

bool OperationQueue::isSuspended() const
{
    std::lock_guard lock(m_mutex);
    return m_suspended;
}

void OperationQueue::cancelAllOperations()
{
    // Dropped operations are marked and released after the lock is let go. They count as finished
    // although main() never ran.
    std::deque<std::shared_ptr<Operation>> dropped;
    {
        std::lock_guard lock(m_mutex);
        dropped.swap(m_queue);
        if (m_running) m_running->cancel();
    }
    for (auto& operation : dropped) {
        operation->cancel();
        operation->m_finished = true;
    }
    m_cv.notify_all();
}

size_t OperationQueue::operationCount() const
{
    std::lock_guard lock(m_mutex);
    return m_queue.size() + (m_running ? 1 : 0);
}

// A suspended queue counts as done once nothing runs, even with operations waiting. Must not be
// called from an operation of this queue, which would wait for itself.
void OperationQueue::waitUntilAllOperationsAreFinished()
{
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [&] { return m_stopping || (m_running == nullptr && (m_queue.empty() || m_suspended)); });
}

void OperationQueue::work()
{
    for (;;) {
        std::shared_ptr<Operation> operation;
        {
            std::unique_lock lock(m_mutex);
            m_cv.wait(lock, [&] { return m_stopping || (!m_suspended && !m_queue.empty()); });
            if (m_stopping) return;
            operation = std::move(m_queue.front());
            m_queue.pop_front();
            // Set under the same lock as the pop, so no count misses the operation in between.
            m_running = operation;
        }
        if (!operation->isCancelled()) operation->main();
        // Set before m_running is cleared, so a waiter that wakes finds isFinished() true.
        operation->m_finished = true;
        {
            std::lock_guard lock(m_mutex);
            m_running.reset();
        }
        m_cv.notify_all();
    }
}

} // namespace ns
