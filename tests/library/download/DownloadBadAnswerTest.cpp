// The whole-book download's rows of the bad-answer table: each kind of bad answer to
// the volume list, a volume's chapter list and the chapter texts, and chapter texts
// that do not come within the time-out, through the download screen. The download ends stopped (its button there to start it again),
// the book is not counted downloaded, and nothing stored changes.
#include "core/QMConfig.h"
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMBookShelfDAL.h"
#include "core/model/BookShelf.h"
#include "core/store/QMCommonManager.h"
#include "core/store/TJChapterFile.h"
#include "library/TJCatalogueManager.h"
#include "library/TJDownloadManager.h"
#include "library/TJDownloadOperation.h"
#include "library/download/QMDownloadTableViewCell.h"
#include "library/download/TJDownloadController.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/LibraryScreenFixture.h"
#include "tests/support/BadAnswers.h"

#include <gtest/gtest.h>

using test::FakeCatalogue;

namespace {

struct DownloadRow {
    const char* path;
    test::BadAnswer kind;
};

class DownloadBadAnswerTest : public test::LibraryScreenFixture {
protected:
    DownloadBadAnswerTest()
    {
        // A small answer limit, so that the huge body need not be megabytes, and short
        // time-outs for the time-out row.
        EXPECT_TRUE(ns::writeFileAtomically(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName,
                                            std::string("max_answer_bytes = 65536\n") + test::kShortTimeOutSettings));
        EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(server.baseURL())));
        catalogue.install(server);
        BookShelf shelf("书架", "s1");
        shelf.reader_id = "77";
        QMBookShelfDAL::updateTableWith(shelf);
        auto book = makeBook("1", "一号书", true);
        book->is_inshelf_id = "s1";
        QMBookDAL::updateCoreModel(*book);
        // The catalogue is stored already: the download's refresh finds it current.
        bool done = false;
        auto subscription = TJCatalogueManager::refreshCatalogueWithBookId("1").subscribeNext(
            [](const TJCatalogueManager::RefreshEvent&) {}, [&](const sig::Error&) { done = true; }, [&] { done = true; });
        EXPECT_TRUE(runUntil([&] { return done; }));
        server.clearRequests();
    }

    std::shared_ptr<QMDownloadTableViewCell> rowCell()
    {
        return std::dynamic_pointer_cast<QMDownloadTableViewCell>(
            screen->tableView()->cellForRowAtIndexPath({0, 0}));
    }

    // Opens the download screen, starts the book's download from its row and waits
    // until it ended, having asked `path`; the stored state from before.
    test::StoredState downloadAsking(const std::string& path)
    {
        showRoot();
        screen = std::make_shared<TJDownloadController>();
        navigation->pushViewController(screen, ui::Animated::No);
        EXPECT_TRUE(settleRequests());
        const test::StoredState before = test::storedState();
        EXPECT_TRUE(driver->tapName("download_button"));
        auto manager = TJDownloadManager::shareInstance();
        EXPECT_TRUE(runUntil([&] { return server.requestCount(path) > 0 && !manager->dowmloadStateForBooK("1"); }));
        EXPECT_TRUE(settleRequests());
        TJDownloadOperation::waitForStoresUnderWay();
        runUntilIdle();
        window->layoutIfNeeded();
        return before;
    }

    // What a bad answer must leave alone: the refresh before the texts writes the
    // volume rows again from the sound volume list; of those only what the next
    // refresh asks from must stay.
    static test::StoredState comparable(test::StoredState state)
    {
        state.tables.erase("sqlite_sequence");
        for (auto& row : state.tables["division_table"]) {
            const nlohmann::json volume = nlohmann::json::parse(row);
            row = volume.value("division_id", "") + " " + volume.value("max_update_time", "");
        }
        return state;
    }

    FakeCatalogue catalogue{"1", 2, 2};
    std::shared_ptr<TJDownloadController> screen;
};

// The control row: sound answers store every chapter and the book counts downloaded.
TEST_F(DownloadBadAnswerTest, SoundAnswersStoreTheWholeBook)
{
    const test::StoredState before = downloadAsking("chapter/get_chapter_info");
    EXPECT_TRUE(QMCommonManager::bookIsCached("1"));
    EXPECT_TRUE(TJChapterFile::exists("1", FakeCatalogue::chapterIdOf("1", 4)));
    ASSERT_TRUE(rowCell());
    EXPECT_TRUE(rowCell()->downloadBtn()->isHidden());
    EXPECT_FALSE(comparable(before) == comparable(test::storedState()));
}

class DownloadBadAnswerRowTest : public DownloadBadAnswerTest, public ::testing::WithParamInterface<DownloadRow> {};

TEST_P(DownloadBadAnswerRowTest, EndsStoppedWithNothingStored)
{
    const DownloadRow& row = GetParam();
    const std::string path = row.path;
    server.route(path, [this, path, kind = row.kind](const test::FakeRequest& request) {
        return test::spoiled(catalogue.answer(path, request), kind);
    });
    const test::StoredState before = downloadAsking(path);
    EXPECT_FALSE(QMCommonManager::bookIsCached("1"));
    EXPECT_FALSE(failedPanelShown());
    auto cell = rowCell();
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->isAnimating()) << "the row shows the download stopped";
    EXPECT_FALSE(cell->downloadBtn()->isHidden()) << "so that it can be started again";
    const test::StoredState after = comparable(test::storedState());
    EXPECT_TRUE(comparable(before) == after) << "changed: " << test::describeDifference(comparable(before), after);
}

std::vector<DownloadRow> downloadRows()
{
    std::vector<DownloadRow> all;
    for (const char* path :
         {"book/get_division_list", "chapter/get_updated_chapter_by_division_id", "chapter/get_chapter_info"})
        for (const auto& kind : test::badAnswers()) all.push_back({path, kind});
    all.push_back({"chapter/get_chapter_info", test::timeOutAnswer()});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Kinds, DownloadBadAnswerRowTest, ::testing::ValuesIn(downloadRows()), [](const auto& info) {
    const std::string path = info.param.path;
    const char* name = path == "book/get_division_list"                         ? "volumeList_"
                       : path == "chapter/get_updated_chapter_by_division_id" ? "chapterList_"
                                                                                : "chapterText_";
    return name + std::string(info.param.kind.name);
});

} // namespace
