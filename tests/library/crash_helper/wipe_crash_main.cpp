// Helper program of the shelf wipe crash test: loads the shelf stored under a data
// root, removes one book from it through the book server at SERVER_URL and stops dead
// with _exit at the point of the book's local wipe it is told, as a killed process
// would.
//
//   screen_crash_helpers wipe_crash DATA_ROOT SERVER_URL BOOK_ID [POINT]
//
// POINT is one of began, book, chapters, marks, divisions, committed, files.
// Stopping gives the status 42; without a point the removal runs to its end and the
// status is 0.
#include "core/util/QMSafeString.h"
#include "library/TJDownloadManager.h"
#include "library/shelf/TJShelfModelManager.h"
#include "platform/foundation/RunLoop.h"
#include "tests/CrashHelperStart.h"
#include "tests/support/HangGuard.h"

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>

int wipeCrashMain(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s DATA_ROOT SERVER_URL BOOK_ID [POINT]\n", argv[0]);
        return 2;
    }
    if (!startCrashHelperAsReader(argv[1], argv[2], "fv1", "301")) return 2;
    const std::string bookId = argv[3];

    if (argc == 5) {
        using P = TJShelfModelManager::WipePoint;
        static const std::map<std::string, P> points = {
            {"began", P::Began},         {"book", P::BookDeleted},           {"chapters", P::ChaptersDeleted},
            {"marks", P::MarksDeleted},  {"divisions", P::DivisionsDeleted}, {"committed", P::Committed},
            {"files", P::FilesRemoved},
        };
        const auto found = points.find(argv[4]);
        if (found == points.end()) return 2;
        TJShelfModelManager::setWipeHook([stop = found->second](P at) {
            if (at == stop) _exit(42);
        });
    }
    auto manager = TJShelfModelManager::create();
    std::optional<bool> loaded, removed;
    manager->receiveShelfAndBookFromLocalCompleted([&] { loaded = true; }, [&](const QMRequestFailure&) { loaded = false; });
    ns::RunLoop::main()->runUntil([&] { return loaded.has_value(); }, test::kHangGuardSeconds);
    if (!loaded.value_or(false)) return 1;
    TJShelfModelManager::BookPtr book;
    for (std::size_t i = 0; i < manager->numberOfBookInCurrentShelf(); ++i)
        if (auto candidate = manager->bookInShelfAtIndex(i); candidate && QMSafeString(candidate->book_id) == bookId)
            book = candidate;
    if (!book) return 1;
    manager->deleteBook(book, [&] { removed = true; }, [&](const QMRequestFailure&) { removed = false; });
    ns::RunLoop::main()->runUntil([&] { return removed.has_value(); }, test::kHangGuardSeconds);
    manager.reset();
    TJDownloadManager::resetShareInstance();
    return removed.value_or(false) ? 0 : 1;
}

const CrashHelper kWipeCrashHelper("wipe_crash", wipeCrashMain);
