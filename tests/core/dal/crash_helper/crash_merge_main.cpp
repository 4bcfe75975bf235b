// Helper program of the crash test: merges the new catalogue of CrashMergeCatalogue.h
// into the database under a data root, volume by volume, and stops dead with
// _exit at the point it is told, as a killed process would.
//
//   crash_helpers crash_merge DATA_ROOT [VOLUME POINT ROW]
//
// POINT is one of began, row, written, committed; ROW counts the listed chapters
// of the volume (for "row"). Without a point every volume is merged and the exit
// status is 0; stopping gives crashmerge::kStoppedStatus.
#include "core/dal/QMChapterDAL.h"
#include "platform/foundation/Sandbox.h"
#include "tests/CrashHelperStart.h"
#include "tests/core/dal/CrashMergeCatalogue.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

int crashMergeMain(int argc, char** argv)
{
    if (argc != 2 && argc != 5) {
        std::fprintf(stderr, "usage: %s DATA_ROOT [VOLUME POINT ROW]\n", argv[0]);
        return 2;
    }
    ns::Sandbox::setDataRoot(argv[1]);
    if (argc == 5) {
        const std::string stopVolume = crashmerge::volumeId(std::atoi(argv[2]));
        const std::string point = argv[3];
        const size_t stopRow = static_cast<size_t>(std::atol(argv[4]));
        QMChapterDAL::setMergeHook([=](QMChapterDAL::MergePoint at, std::string_view division, size_t row) {
            using P = QMChapterDAL::MergePoint;
            const bool here = (point == "began" && at == P::Began) || (point == "written" && at == P::Written) ||
                (point == "committed" && at == P::Committed) ||
                (point == "row" && at == P::RowWritten && row == stopRow);
            if (here && division == stopVolume) _exit(crashmerge::kStoppedStatus);
        });
    }
    for (int volume = 0; volume < crashmerge::kVolumes; ++volume)
        QMChapterDAL::updateShortChapterArray(crashmerge::newVolume(volume), crashmerge::kBookId,
                                              crashmerge::volumeId(volume));
    return 0;
}

const CrashHelper kCrashMergeHelper("crash_merge", crashMergeMain);
