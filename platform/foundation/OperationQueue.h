#pragma once
// An operation queue that runs one operation at a time on a thread of its own. It can
// be suspended (queued operations wait; the running one goes on), resumed and
// cancelled (queued operations are dropped unrun, the running one sees isCancelled()).
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace ns {

class Operation {
public:
    virtual ~Operation() = default;
    virtual void main() = 0;

    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }
    bool isFinished() const { return m_finished; }

private:
    friend class OperationQueue;
    std::atomic<bool> m_cancelled = false;
    std::atomic<bool> m_finished = false;
};

class BlockOperation final : public Operation {
public:
    explicit BlockOperation(std::function<void(Operation&)> block) : m_block(std::move(block)) {}
    void main() override { m_block(*this); }

private:
    std::function<void(Operation&)> m_block;
};

class OperationQueue {
public:
    explicit OperationQueue(std::string name = {});
    ~OperationQueue(); // cancels what is left and waits for the running operation
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void addOperation(std::shared_ptr<Operation> operation);
    void addOperationWithBlock(std::function<void(Operation&)> block);

    void setSuspended(bool suspended);
    bool isSuspended() const;
    void cancelAllOperations();
    // Queued plus running.
    size_t operationCount() const;
    // Operations of every queue of the process that run now or will without being told
    // (queued in a queue not suspended): a test waits for them as for requests under way.
    static size_t operationsUnderWay();
    void waitUntilAllOperationsAreFinished();

private:
    void work();

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::shared_ptr<Operation>> m_queue;
    std::shared_ptr<Operation> m_running;
    bool m_suspended = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace ns
