// The catalogue's rows of the bad-answer table: each kind of bad answer to the volume
// list and to a volume's chapter list while the catalogue screen refreshes a stored
// catalogue, and no volume list within the time-out. The stored catalogue stays in
// view without a failed panel, and nothing stored changes (but what the sound answers
// before the bad one bring).
#include "core/QMConfig.h"
#include "frame/kit/NaviState.h"
#include "library/TJCatalogueManager.h"
#include "library/catalogue/QMCatalogueViewController.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/LibraryScreenFixture.h"
#include "tests/support/BadAnswers.h"

#include <gtest/gtest.h>

using test::FakeCatalogue;

namespace {

struct CatalogueRow {
    const char* path;
    test::BadAnswer kind;
};

class CatalogueBadAnswerTest : public test::LibraryScreenFixture {
protected:
    CatalogueBadAnswerTest()
    {
        // A small answer limit, so that the huge body need not be megabytes, and short
        // time-outs for the time-out row.
        EXPECT_TRUE(ns::writeFileAtomically(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName,
                                            std::string("max_answer_bytes = 65536\n") + test::kShortTimeOutSettings));
        EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(server.baseURL())));
        catalogue.install(server);
        bool done = false;
        auto subscription = TJCatalogueManager::refreshCatalogueWithBookId("1").subscribeNext(
            [](const TJCatalogueManager::RefreshEvent&) {}, [&](const sig::Error&) { done = true; }, [&] { done = true; });
        EXPECT_TRUE(runUntil([&] { return done; }));
        // The server has a chapter the store lacks: a sound answer would bring it.
        catalogue.addChapter(1);
    }

    // Opens the catalogue screen on the stored book and waits until its refresh asked
    // `path` and ended; the stored state from before.
    test::StoredState refreshAsking(const std::string& path)
    {
        if (!root) showRoot();
        const test::StoredState before = test::storedState();
        auto screen = std::make_shared<QMCatalogueViewController>();
        screen->setBook(makeBook("1", "测试之书", false));
        screen->setDelegate(root);
        qmPushViewController(*navigation, screen);
        EXPECT_TRUE(runUntil([&] { return server.requestCount(path) > 0 && !screen->isRefreshing(); }));
        EXPECT_TRUE(settleRequests());
        driver->wait(1);
        opened = screen;
        return before;
    }

    FakeCatalogue catalogue{"1", 2, 2};
    std::shared_ptr<QMCatalogueViewController> opened;
};

TEST_F(CatalogueBadAnswerTest, SoundAnswersBringTheNewChapter)
{
    const test::StoredState before = refreshAsking("chapter/get_updated_chapter_by_division_id");
    EXPECT_EQ(opened->catalogueTableView()->numberOfRowsInSection(2), 3);
    EXPECT_FALSE(before == test::storedState());
}

class CatalogueBadAnswerRowTest : public CatalogueBadAnswerTest, public ::testing::WithParamInterface<CatalogueRow> {
protected:
    // What a bad answer must leave alone. A bad chapter list comes after a sound volume
    // list, which is stored (its volume rows written again): of those rows only the
    // update time must stay, the mark from which the next refresh asks for chapters.
    static test::StoredState comparable(test::StoredState state, const std::string& path)
    {
        state.tables.erase("sqlite_sequence");
        if (path == "chapter/get_updated_chapter_by_division_id") {
            for (auto& row : state.tables["division_table"]) {
                const nlohmann::json volume = nlohmann::json::parse(row);
                row = volume.value("division_id", "") + " " + volume.value("max_update_time", "");
            }
        }
        return state;
    }
};

TEST_P(CatalogueBadAnswerRowTest, KeepsTheStoredCatalogueInViewAndUnchanged)
{
    const CatalogueRow& row = GetParam();
    const std::string path = row.path;
    server.route(path, [this, path, kind = row.kind](const test::FakeRequest& request) {
        return test::spoiled(catalogue.answer(path, request), kind);
    });
    const test::StoredState before = refreshAsking(path);
    EXPECT_FALSE(failedPanelShown());
    EXPECT_EQ(opened->catalogueTableView()->numberOfSections(), 3) << "both stored volumes stay";
    EXPECT_EQ(opened->catalogueTableView()->numberOfRowsInSection(2), 2) << "with their stored chapters";
    const test::StoredState after = comparable(test::storedState(), path);
    EXPECT_TRUE(comparable(before, path) == after)
        << "changed: " << test::describeDifference(comparable(before, path), after);
}

std::vector<CatalogueRow> rows()
{
    std::vector<CatalogueRow> all;
    for (const char* path : {"book/get_division_list", "chapter/get_updated_chapter_by_division_id"})
        for (const auto& kind : test::badAnswers()) all.push_back({path, kind});
    all.push_back({"book/get_division_list", test::timeOutAnswer()});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Kinds, CatalogueBadAnswerRowTest, ::testing::ValuesIn(rows()), [](const auto& info) {
    const std::string path = info.param.path;
    return std::string(path.starts_with("book/") ? "volumeList_" : "chapterList_") + info.param.kind.name;
});

} // namespace
