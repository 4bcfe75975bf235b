// A whole-book download stopped dead at a chosen point (in a helper process that
// calls _exit there), then started again in this process: the database must be
// intact, every chapter file whole, and the download must complete.
#include "core/QMCipher.h"
#include "core/store/QMCommonManager.h"
#include "core/store/TJChapterFile.h"
#include "library/TJDownloadManager.h"
#include "platform/foundation/Sandbox.h"
#include "tests/library/LibraryDataTest.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <filesystem>


namespace {

using namespace librarytest;

constexpr int kDownloadStoppedStatus = 42;

struct StopCase {
    const char* name;
    std::vector<std::string> args; // CHAPTERS POINT, or none to run to the end
    int status;
    long cachedRows; // rows marked cached when the helper stopped
    long moreRows = 0; // at most this many more: a store under way at the end finishes
};

class DownloadCrashTest : public LibraryDataTest, public ::testing::WithParamInterface<StopCase> {
protected:
    int runHelper(const std::vector<std::string>& args)
    {
        std::vector<std::string> all = {test::builtProgram("tests/screen_crash_helpers"), "download_crash", ns::Sandbox::dataRoot().string(),
                                        server.baseURL(), book.bookId()};
        all.insert(all.end(), args.begin(), args.end());
        return test::runProgram(all);
    }
    static std::vector<std::string> column(const std::string& sql)
    {
        std::vector<std::string> values;
        QMDataBase::shareInstance()->queryWithSQL(QMSQLStatement(sql), [&](QMResultSet& rs) {
            while (rs.next()) values.push_back(rs.stringForColumn(rs.columnName(0)).value_or("NULL"));
        });
        return values;
    }

    FakeCatalogue book{"404", 3, 4};
};

TEST_P(DownloadCrashTest, AStoppedDownloadLeavesWholeFilesAndCompletesWhenStartedAgain)
{
    const StopCase& stop = GetParam();
    book.install(server);
    QMDataBase::resetShareInstance(); // the helper is the only one with the file open
    ASSERT_EQ(runHelper(stop.args), stop.status);

    QMDataBase::resetShareInstance();
    EXPECT_EQ(column("PRAGMA integrity_check"), (std::vector<std::string>{"ok"}));
    const auto cached =
        column("select count(*) from " + QMChapterDAL::table() + " where book_id = '404' and isCached = '1'");
    ASSERT_EQ(cached.size(), 1u);
    EXPECT_GE(std::stol(cached[0]), stop.cachedRows);
    EXPECT_LE(std::stol(cached[0]), stop.cachedRows + stop.moreRows);

    // Every file in the book's folder is a whole chapter text: no half-written or
    // temporary file stays.
    std::map<std::string, std::string> texts;
    for (const auto& volume : book.volumes())
        for (const auto& chapter : volume.chapters) texts[chapter.id] = chapter.text;
    const auto folder = TJChapterFile::bookDirectory("404");
    ASSERT_TRUE(folder);
    size_t files = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(*folder, error)) {
        const auto name = entry.path().filename();
        ASSERT_EQ(name.extension(), ".txt") << name;
        ASSERT_TRUE(texts.count(name.stem().string())) << name;
        auto cipher = TJChapterFile::read("404", name.stem().string());
        ASSERT_TRUE(cipher);
        EXPECT_EQ(QMDecipherText(*cipher, kAESPassPhrase()), texts[name.stem().string()]) << name;
        ++files;
    }
    EXPECT_GE(files, size_t(stop.cachedRows));

    // Started again, the download fetches what is missing and completes.
    auto manager = TJDownloadManager::shareInstance();
    manager->addBookToDownloadQueue("404");
    runUntil([] { return QMCommonManager::bookIsCached("404"); });
    for (const auto& [id, text] : texts) {
        auto cipher = TJChapterFile::read("404", id);
        ASSERT_TRUE(cipher) << id;
        EXPECT_EQ(QMDecipherText(*cipher, kAESPassPhrase()), text) << id;
        auto row = QMChapterDAL::getChapterWithBookId("404", id);
        ASSERT_TRUE(row) << id;
        EXPECT_EQ(row->isCached, "1") << id;
    }
    EXPECT_EQ(column("PRAGMA integrity_check"), (std::vector<std::string>{"ok"}));
}

INSTANTIATE_TEST_SUITE_P(StopPoints, DownloadCrashTest,
                         ::testing::Values(StopCase{"AfterTheFirstChapter", {"1", "row"}, kDownloadStoppedStatus, 1},
                                           StopCase{"AfterFiveChapters", {"5", "row"}, kDownloadStoppedStatus, 5},
                                           StopCase{"SixthFileWrittenRowNot", {"5", "file"}, kDownloadStoppedStatus, 5},
                                           StopCase{"RunToTheEnd", {}, 0, 12},
                                           // The process ends the app's way (sanitizers watching).
                                           StopCase{"EndedMidDownload", {"2", "end"}, kDownloadStoppedStatus, 2, 1},
                                           StopCase{"EndedMidMerge", {"0", "end-merge"}, kDownloadStoppedStatus, 0}),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

} // namespace
