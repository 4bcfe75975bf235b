// The writes of settings, the app's own plist store and the reading record, stopped
// dead (in a helper process that calls _exit) at every step of every atomic file write
// they make: the next start must find each file whole, each value old or new, and the
// writes that were done in order kept in that order (a later one never without the
// earlier ones).
#include "core/TJUserDefaults.h"
#include "core/model/QMEveryChapter.h"
#include "core/store/ArchiveManager.h"
#include "core/store/QMCommonManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/core/dal/KillWrite.h"
#include "tests/support/FolvaneTest.h"
#include "tests/support/RunProgram.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace killwrite;

// Which of the write's values are the new ones, in the order the write makes them.
using ValuesRead = std::vector<bool>;

struct KillCase {
    const char* write;
    const char* step;
};

class KillWriteTest : public test::FolvaneTest, public ::testing::WithParamInterface<KillCase> {
protected:
    // Runs the helper on a fresh data root below this test's own; its exit status.
    int runHelper(const std::filesystem::path& root, long stopAt)
    {
        return test::runProgram({test::builtProgram("tests/crash_helpers"), "kill_write", root.string(), GetParam().write, GetParam().step,
                                 std::to_string(stopAt)});
    }

    // Reads what the helper left as the next start would; each value must be old or new.
    static ValuesRead readBack(const std::string& write)
    {
        ns::UserDefaults::resetStandard();
        TJUserDefaults::resetShareInstance();
        // Every plist file is whole: it reads as a dictionary, or is absent.
        for (const auto& path : {ns::UserDefaults::standard().filePath(), TJUserDefaults::shareInstance().filePath()}) {
            if (!std::filesystem::exists(path)) continue;
            const auto stored = ns::readPropertyList(path);
            EXPECT_TRUE(stored && stored->is_object()) << path;
        }
        auto oldOrNew = [](std::int64_t value, std::int64_t old, std::int64_t now, const char* what) {
            EXPECT_TRUE(value == old || value == now) << what << " is " << value;
            return value == now;
        };
        if (write == "settings") {
            return {oldOrNew(static_cast<std::int64_t>(QMCommonManager::fontSize()), kOld.fontSize, kNew.fontSize, "font size"),
                    oldOrNew(QMCommonManager::getReadBackgroundTheme(), kOld.theme, kNew.theme, "theme"),
                    oldOrNew(TJUserDefaults::shareInstance().tj_integerForKey(TJUserDefaults::kGradeNumber),
                             kOld.gradeNumber, kNew.gradeNumber, "rating counter")};
        }
        const auto page = QMCommonManager::getReadedPageBeforeWithBookID(killwrite::kBookId);
        EXPECT_TRUE(page == kOld.pageRange || page == kNew.pageRange) << page.value_or("<none>");
        const auto chapter = ArchiveManager::archiveGetReadChapterWithKey(killwrite::kBookId);
        EXPECT_TRUE(chapter) << "the archive of the chapter being read does not decode";
        return {oldOrNew(static_cast<std::int64_t>(QMCommonManager::getReadedChapterBeforeWithBookID(killwrite::kBookId)),
                         kOld.readIndex, kNew.readIndex, "chapter"),
                page == kNew.pageRange,
                oldOrNew(chapter ? chapter->read_index : 0, kOld.readIndex, kNew.readIndex, "archived chapter")};
    }
};

TEST_P(KillWriteTest, EveryStopLeavesWholeFilesWithOldOrNewValuesInOrder)
{
    const std::filesystem::path base = ns::Sandbox::dataRoot();
    long stops = 0;
    for (long stopAt = 1; stopAt <= 20; ++stopAt) {
        const std::filesystem::path root = base / ("run" + std::to_string(stopAt));
        const int status = runHelper(root, stopAt);
        ASSERT_TRUE(status == 0 || status == killwrite::kStoppedStatus) << "status " << status;
        ns::Sandbox::setDataRoot(root);
        const ValuesRead outcome = readBack(GetParam().write);
        if (status == 0) {
            EXPECT_EQ(outcome, ValuesRead(outcome.size(), true)) << "the write run to its end";
            break;
        }
        ++stops;
        // A value written later is never new while one written earlier is old.
        for (std::size_t i = 1; i < outcome.size(); ++i)
            EXPECT_FALSE(outcome[i] && !outcome[i - 1]) << "stop " << stopAt << ": value " << i << " without " << i - 1;
    }
    EXPECT_GT(stops, 0) << "the write never reached the step";
    ns::Sandbox::setDataRoot(base);
    ns::UserDefaults::resetStandard();
    TJUserDefaults::resetShareInstance();
}

INSTANTIATE_TEST_SUITE_P(
    Steps, KillWriteTest,
    ::testing::Values(KillCase{"settings", "created"}, KillCase{"settings", "written"}, KillCase{"settings", "synced"},
                      KillCase{"settings", "renamed"}, KillCase{"reading-record", "created"},
                      KillCase{"reading-record", "written"}, KillCase{"reading-record", "synced"},
                      KillCase{"reading-record", "renamed"}),
    [](const auto& info) {
        std::string name = std::string(info.param.write) + "_" + info.param.step;
        for (char& c : name)
            if (c == '-') c = '_';
        return name;
    });

} // namespace
