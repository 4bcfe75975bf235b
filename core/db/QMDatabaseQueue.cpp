#include "core/db/QMDatabaseQueue.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Sandbox.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Other connections (a second one on the same file) hold locks for short blocks.
constexpr int kBusyTimeoutMs = 5000;

enum class Probe { Readable, NotADatabase, Failed };

// Creates the file owner-only when it does not exist yet, so SQLite never makes it
// with the process's default mode (its journals take the file's mode).
bool createOwnerOnly(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    return errno == EEXIST;
}

std::unique_ptr<SQLite::Database> openAt(const std::filesystem::path& path, Probe& probe)
{
    probe = Probe::Failed;
    try {
        auto database = std::make_unique<SQLite::Database>(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        database->setBusyTimeout(kBusyTimeoutMs);
        // Opening reads nothing; the first read of the schema finds out what the file is.
        const int rc = database->tryExec("SELECT count(*) FROM sqlite_master");
        if (rc == SQLITE_OK) {
            probe = Probe::Readable;
            // A write-ahead log with syncs at checkpoints only: a commit appends to the
            // log instead of syncing the journal and the file each time, so a catalogue
            // merged one volume per transaction costs about what one transaction does.
            // A crash or power cut never leaves a torn database; at worst the last
            // commits before a power cut are lost (the catalogue is fetched again).
            if (database->tryExec("PRAGMA journal_mode = WAL") != SQLITE_OK
                || database->tryExec("PRAGMA synchronous = NORMAL") != SQLITE_OK)
                std::fprintf(stderr, "QMDatabaseQueue: %s: keeping the rollback journal\n", database->getErrorMsg());
            return database;
        }
        const int primary = rc & 0xff;
        std::fprintf(stderr, "QMDatabaseQueue: %s (%d) opening %s\n", database->getErrorMsg(), rc, path.c_str());
        if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) probe = Probe::NotADatabase;
        return nullptr;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "QMDatabaseQueue: cannot open %s: %s\n", path.c_str(), error.what());
        return nullptr;
    }
}

// Renames the unreadable file (and the journal files beside it) to a free
// "<name>.corrupt-<time>" name; nothing is deleted.
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& path)
{
    const auto seconds = static_cast<long long>(std::floor(ns::now()));
    const std::string base = path.string() + ".corrupt-" + std::to_string(seconds);
    std::string target = base;
    std::error_code error;
    for (int n = 1; std::filesystem::exists(target, error) && n < 1000; ++n) target = base + "-" + std::to_string(n);
    std::filesystem::rename(path, target, error);
    if (error) {
        std::fprintf(stderr, "QMDatabaseQueue: cannot move %s aside: %s\n", path.c_str(), error.message().c_str());
        return std::nullopt;
    }
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::filesystem::path side = path.string() + suffix;
        std::error_code ignored;
        if (std::filesystem::exists(side, ignored)) std::filesystem::rename(side, target + suffix, ignored);
    }
    std::fprintf(stderr, "QMDatabaseQueue: %s was no readable database; kept as %s\n", path.c_str(), target.c_str());
    return std::filesystem::path(target);
}

} // namespace

// Marks the calling thread as the one inside a block for as long as it lives.
class QMDatabaseQueue::Enter {
public:
    explicit Enter(QMDatabaseQueue& queue)
        : m_queue(queue)
    {
        if (m_queue.m_owner.load() == std::this_thread::get_id())
            throw std::logic_error("QMDatabaseQueue: a database block was started inside another block");
        m_lock = std::unique_lock(m_queue.m_mutex);
        m_queue.m_owner.store(std::this_thread::get_id());
    }
    ~Enter() { m_queue.m_owner.store(std::thread::id()); }
    Enter(const Enter&) = delete;
    Enter& operator=(const Enter&) = delete;

private:
    QMDatabaseQueue& m_queue;
    std::unique_lock<std::mutex> m_lock;
};

std::shared_ptr<QMDatabaseQueue> QMDatabaseQueue::databaseQueueWithPath(const std::filesystem::path& path)
{
    if (!ns::createPrivateDirectories(path.parent_path())) {
        std::fprintf(stderr, "QMDatabaseQueue: cannot make the folder of %s\n", path.c_str());
        return nullptr;
    }
    if (!createOwnerOnly(path)) {
        std::fprintf(stderr, "QMDatabaseQueue: cannot create %s\n", path.c_str());
        return nullptr;
    }
    Probe probe;
    auto database = openAt(path, probe);
    std::optional<std::filesystem::path> movedAside;
    if (!database && probe == Probe::NotADatabase) {
        movedAside = moveAside(path);
        if (!movedAside || !createOwnerOnly(path)) return nullptr;
        database = openAt(path, probe);
    }
    if (!database) return nullptr;
    auto queue = std::make_shared<QMDatabaseQueue>(path, std::make_unique<QMDatabaseConnection>(std::move(database)));
    if (movedAside) queue->setMovedAsidePath(*movedAside);
    return queue;
}

QMDatabaseQueue::QMDatabaseQueue(std::filesystem::path path, std::unique_ptr<QMDatabaseConnection> connection)
    : m_path(std::move(path))
    , m_connection(std::move(connection))
{
}

void QMDatabaseQueue::inDatabase(const std::function<void(QMDatabaseConnection&)>& block)
{
    Enter enter(*this);
    if (block) block(*m_connection);
}

bool QMDatabaseQueue::inTransaction(const std::function<void(QMDatabaseConnection&, bool& rollback)>& block)
{
    Enter enter(*this);
    if (!m_connection->executeUpdate("BEGIN EXCLUSIVE TRANSACTION")) return false;
    bool rollback = false;
    try {
        if (block) block(*m_connection, rollback);
    } catch (...) {
        m_connection->executeUpdate("ROLLBACK TRANSACTION");
        throw;
    }
    if (rollback) {
        m_connection->executeUpdate("ROLLBACK TRANSACTION");
        return false;
    }
    if (m_connection->executeUpdate("COMMIT TRANSACTION")) return true;
    m_connection->executeUpdate("ROLLBACK TRANSACTION");
    return false;
}
