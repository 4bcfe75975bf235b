// Helper program of the shelf crash test: loads the shelf stored under a data root,
// fetches its books again from the book server at SERVER_URL (a forced refetch, so the
// shelf is rewritten) and stops dead with _exit at the point of the rewrite it is
// told, as a killed process would.
//
//   screen_crash_helpers shelf_crash DATA_ROOT SERVER_URL [POINT ROW]
//
// POINT is one of began, deleted, row, written, committed; ROW is the book's position
// in the answer (for "row"). Stopping gives the status 42; without a point the
// rewrite runs to its end and the status is 0.
#include "core/dal/QMBookDAL.h"
#include "library/TJDownloadManager.h"
#include "library/shelf/TJShelfModelManager.h"
#include "platform/foundation/RunLoop.h"
#include "tests/CrashHelperStart.h"
#include "tests/support/HangGuard.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>

int shelfCrashMain(int argc, char** argv)
{
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: %s DATA_ROOT SERVER_URL [POINT ROW]\n", argv[0]);
        return 2;
    }
    if (!startCrashHelperAsReader(argv[1], argv[2], "fv1", "301")) return 2;

    if (argc == 5) {
        const std::string point = argv[3];
        const size_t stopRow = static_cast<size_t>(std::atol(argv[4]));
        QMBookDAL::setRewriteHook([=](QMBookDAL::RewritePoint at, size_t row) {
            using P = QMBookDAL::RewritePoint;
            const bool here = (point == "began" && at == P::Began) || (point == "deleted" && at == P::Deleted) ||
                              (point == "written" && at == P::Written) || (point == "committed" && at == P::Committed) ||
                              (point == "row" && at == P::RowWritten && row == stopRow);
            if (here) _exit(42);
        });
    }
    auto manager = TJShelfModelManager::create();
    std::optional<bool> loaded, fetched;
    manager->receiveShelfAndBookFromLocalCompleted([&] { loaded = true; }, [&](const QMRequestFailure&) { loaded = false; });
    ns::RunLoop::main()->runUntil([&] { return loaded.has_value(); }, test::kHangGuardSeconds);
    if (!loaded.value_or(false)) return 1;
    manager->checkBookInSheflUpdated(true, [&] { fetched = true; }, [&](const QMRequestFailure&) { fetched = false; });
    ns::RunLoop::main()->runUntil([&] { return fetched.has_value(); }, test::kHangGuardSeconds);
    manager.reset();
    TJDownloadManager::resetShareInstance();
    return fetched.value_or(false) ? 0 : 1;
}

const CrashHelper kShelfCrashHelper("shelf_crash", shelfCrashMain);
