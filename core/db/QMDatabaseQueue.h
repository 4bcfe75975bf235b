#pragma once
// The database queue: one connection to one file, used by one block at a time.
// Callers on any thread hand it a block and wait until the block has run; blocks
// from different threads never interleave. A block must not start another block
// on the same queue (it would wait for itself): that is refused with a
// std::logic_error instead of a silent deadlock.
//
// Opening makes the file owner-only (0600) in an owner-only folder. A file that is
// not a database (or whose schema is unreadable) is moved aside as
// "<name>.corrupt-<seconds since 1970>" (kept, never deleted) and a new one made.
#include "core/db/QMDatabaseConnection.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class QMDatabaseQueue {
public:
    // The queue on `path`, created when missing; nullptr when it cannot be opened.
    static std::shared_ptr<QMDatabaseQueue> databaseQueueWithPath(const std::filesystem::path& path);

    explicit QMDatabaseQueue(std::filesystem::path path, std::unique_ptr<QMDatabaseConnection> connection);

    const std::filesystem::path& path() const { return m_path; }
    // Where a database file that could not be read was moved, if that happened
    // when this queue opened.
    const std::optional<std::filesystem::path>& movedAsidePath() const { return m_movedAside; }
    void setMovedAsidePath(std::filesystem::path path) { m_movedAside = std::move(path); }

    void inDatabase(const std::function<void(QMDatabaseConnection&)>& block);
    // Runs `block` inside one exclusive transaction: committed unless the block
    // sets `rollback`. True when the transaction committed. When the transaction
    // cannot begin the block does not run.
    bool inTransaction(const std::function<void(QMDatabaseConnection&, bool& rollback)>& block);
    // Whether the calling thread is running a block of this queue (it may not start one).
    bool inBlockOnThisThread() const { return m_owner.load() == std::this_thread::get_id(); }

private:
    class Enter;

    std::filesystem::path m_path;
    std::unique_ptr<QMDatabaseConnection> m_connection;
    std::optional<std::filesystem::path> m_movedAside;
    std::mutex m_mutex;
    std::atomic<std::thread::id> m_owner;
};
