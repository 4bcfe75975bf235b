// Helper program of the download crash test: downloads one book from the book server
// at SERVER_URL into the data root and stops dead with _exit at the point it is
// told, as a killed process would.
//
//   screen_crash_helpers download_crash DATA_ROOT SERVER_URL BOOK_ID [CHAPTERS POINT]
//
// POINT "row": stop once CHAPTERS chapters are stored (file and row); "file": stop
// when the next chapter's file is written but its row is not. POINT "end": once
// CHAPTERS chapters are stored, end the way the app ends, with the download under
// way (exit status 42); "end-merge" (CHAPTERS ignored): the same as soon as the
// catalogue's volumes are known, while their chapter lists are fetched and merged.
// Without a point the whole book is downloaded; the exit status is 0 when it was
// marked downloaded.
#include "core/store/QMCommonManager.h"
#include "library/TJDownloadManager.h"
#include "library/TJDownloadOperation.h"
#include "platform/foundation/RunLoop.h"
#include "tests/CrashHelperStart.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {
constexpr int kDownloadStoppedStatus = 42;
}

int downloadCrashMain(int argc, char** argv)
{
    if (argc != 4 && argc != 6) {
        std::fprintf(stderr, "usage: %s DATA_ROOT SERVER_URL BOOK_ID [CHAPTERS POINT]\n", argv[0]);
        return 2;
    }
    if (!startCrashHelperAsReader(argv[1], argv[2], "reader1")) return 2;
    const std::string bookId = argv[3];

    const std::string point = argc == 6 ? argv[5] : "";
    if (point == "end" || point == "end-merge") {
        const long stopAfter = std::atol(argv[4]);
        static std::atomic<long> stored{0};
        TJDownloadOperation::setStoreHook([](const QMEveryChapter&, bool rowWritten) {
            if (rowWritten) ++stored;
        });
        auto manager = TJDownloadManager::shareInstance();
        manager->addBookToDownloadQueue(bookId);
        if (point == "end")
            ns::RunLoop::main()->runUntil([&] { return stored >= stopAfter; }, 60);
        else
            ns::RunLoop::main()->runUntil([&] { return manager->divisionDict().count(bookId) > 0; }, 60);
        // As the app ends: no waiting for the download, then the process-wide end.
        TJDownloadManager::stopForExit();
        return kDownloadStoppedStatus;
    }
    if (argc == 6) {
        const long stopAfter = std::atol(argv[4]);
        const bool atFile = point == "file";
        static std::atomic<long> stored{0};
        TJDownloadOperation::setStoreHook([=](const QMEveryChapter&, bool rowWritten) {
            if (!rowWritten && atFile && stored == stopAfter) _exit(kDownloadStoppedStatus);
            if (rowWritten && ++stored == stopAfter && !atFile) _exit(kDownloadStoppedStatus);
        });
    }
    auto manager = TJDownloadManager::shareInstance();
    manager->addBookToDownloadQueue(bookId);
    ns::RunLoop::main()->runUntil([&] { return QMCommonManager::bookIsCached(bookId); }, 60);
    const bool done = QMCommonManager::bookIsCached(bookId);
    TJDownloadManager::resetShareInstance();
    return done ? 0 : 1;
}

const CrashHelper kDownloadCrashHelper("download_crash", downloadCrashMain);
