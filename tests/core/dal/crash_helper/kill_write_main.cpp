// Helper program of the kill tests of the writes that go to plist and archive files:
// under a data root it makes the old state of a write, then makes the write again
// with new values and stops dead with _exit at the N-th time an atomic file write
// reaches STEP, as a killed process would.
//
//   crash_helpers kill_write DATA_ROOT settings|reading-record [created|written|synced|renamed N]
//
// settings: the reader's screen settings (font size, theme) in the user defaults and
// the rating counter in the app's own plist store. reading-record: the chapter and page
// being read (user defaults) and the archive of the chapter being read.
// Stopping gives the status 42; the write run to its end gives 0.
#include "core/TJUserDefaults.h"
#include "core/model/QMEveryChapter.h"
#include "core/store/ArchiveManager.h"
#include "core/store/QMCommonManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/CrashHelperStart.h"
#include "tests/core/dal/KillWrite.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using namespace killwrite;

void settings(const Values& v)
{
    QMCommonManager::saveFontSize(static_cast<std::uint64_t>(v.fontSize));
    QMCommonManager::saveCurrentThemeID(v.theme);
    TJUserDefaults::shareInstance().tj_setInteger(v.gradeNumber, TJUserDefaults::kGradeNumber);
}

void readingRecord(const Values& v)
{
    QMCommonManager::saveCurrentChapter(v.readIndex, kBookId);
    QMCommonManager::saveCurrentPage(std::string(v.pageRange), kBookId);
    auto chapter = std::make_shared<QMEveryChapter>();
    chapter->book_id = std::string(kBookId);
    chapter->chapter_id = "C" + std::to_string(v.readIndex);
    chapter->read_index = v.readIndex;
    ArchiveManager::archiveSaveReadChapterWith(chapter, kBookId);
}

} // namespace

int killWriteMain(int argc, char** argv)
{
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: %s DATA_ROOT WRITE [STEP N]\n", argv[0]);
        return 2;
    }
    ns::Sandbox::setDataRoot(argv[1]);
    ns::UserDefaults::resetStandard();
    TJUserDefaults::resetShareInstance();
    const std::string write = argv[2];
    auto run = write == "settings" ? &settings : write == "reading-record" ? &readingRecord : nullptr;
    if (!run) return 2;
    run(kOld);

    if (argc == 5) {
        const std::string stop = argv[3];
        const long stopAt = std::atol(argv[4]);
        ns::setAtomicWriteHook([stop, stopAt, seen = 0L](ns::AtomicWriteStep step, const std::filesystem::path&) mutable {
            using S = ns::AtomicWriteStep;
            const bool named = (stop == "created" && step == S::Created) || (stop == "written" && step == S::Written) ||
                               (stop == "synced" && step == S::Synced) || (stop == "renamed" && step == S::Renamed);
            if (named && ++seen == stopAt) _exit(kStoppedStatus);
        });
    }
    run(kNew);
    return 0;
}

const CrashHelper kKillWriteHelper("kill_write", killWriteMain);
