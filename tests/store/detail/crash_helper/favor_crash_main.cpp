// Helper program of the shelving crash test: puts a book on the shelf from its detail
// page through the book server at SERVER_URL and, with "stop", stops dead with _exit
// as a killed process would, at the first statement that starts after a change to the
// book table has committed: the earliest moment a kill can see that change on disk
// without the writes that follow it.
//
//   screen_crash_helpers favor_crash DATA_ROOT SERVER_URL BOOK_ID [stop]
//
// Stopping gives the status 42; without "stop" (or when nothing runs after the book
// table's last commit) the status is 0 once the book is shelved, 1 when it was not.
#include "core/db/QMDataBase.h"
#include "core/db/QMDatabaseConnection.h"
#include "core/db/QMDatabaseQueue.h"
#include "platform/foundation/RunLoop.h"
#include "store/detail/TJBookDetailManager.h"
#include "tests/CrashHelperStart.h"
#include "tests/support/HangGuard.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

// What the connection's hooks have seen (they may run on the database queue's thread).
struct FavorCrashWatch {
    std::atomic<bool> bookTableChanged{false}; // in the transaction under way
    std::atomic<bool> committed{false};        // a change to the book table is on disk
};

void stopAfterTheFirstCommittedBookWrite(FavorCrashWatch& watch)
{
    QMDataBase::shareInstance()->dataBaseQueue()->inDatabase([&](QMDatabaseConnection& connection) {
        sqlite3* db = connection.database().getHandle();
        sqlite3_update_hook(
            db,
            [](void* data, int, const char*, const char* table, sqlite3_int64) {
                if (std::strcmp(table, "book_list") == 0) static_cast<FavorCrashWatch*>(data)->bookTableChanged = true;
            },
            &watch);
        sqlite3_commit_hook(
            db,
            [](void* data) {
                auto* w = static_cast<FavorCrashWatch*>(data);
                if (w->bookTableChanged) w->committed = true;
                return 0;
            },
            &watch);
        sqlite3_rollback_hook(
            db, [](void* data) { static_cast<FavorCrashWatch*>(data)->bookTableChanged = false; }, &watch);
        sqlite3_trace_v2(
            db, SQLITE_TRACE_STMT,
            [](unsigned, void* data, void*, void*) {
                if (static_cast<FavorCrashWatch*>(data)->committed) _exit(42);
                return 0;
            },
            &watch);
    });
}

} // namespace

int favorCrashMain(int argc, char** argv)
{
    if (argc != 4 && !(argc == 5 && std::strcmp(argv[4], "stop") == 0)) {
        std::fprintf(stderr, "usage: %s DATA_ROOT SERVER_URL BOOK_ID [stop]\n", argv[0]);
        return 2;
    }
    if (!startCrashHelperAsReader(argv[1], argv[2], "fv1", "r1")) return 2;

    static FavorCrashWatch watch;
    if (argc == 5) stopAfterTheFirstCommittedBookWrite(watch);
    std::optional<bool> shelved;
    TJBookDetailManager::putBookIntoTheBookShelf(
        argv[3], [&](auto, auto) { shelved = true; }, [&](const QMRequestFailure&) { shelved = false; });
    ns::RunLoop::main()->runUntil([&] { return shelved.has_value(); }, test::kHangGuardSeconds);
    return shelved.value_or(false) ? 0 : 1;
}

const CrashHelper kFavorCrashHelper("favor_crash", favorCrashMain);
