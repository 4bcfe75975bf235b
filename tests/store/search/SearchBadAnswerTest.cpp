// The bad-answer table's rows of the search results, the book lists, the suggested keys
// and the preference save: each kind of bad answer through the real screens. Rows already shown stay, the
// refresh ends, and a bad answer to the save stores nothing and leaves the picker open.
#include "app/QMTabBarController.h"
#include "core/QMConfig.h"
#include "core/dal/QMCategoryDAL.h"
#include "core/util/QMValueKinds.h"
#include "platform/foundation/Sandbox.h"
#include "store/lists/QMCategoryBookViewController.h"
#include "store/lists/TJCategoryFilterViewController.h"
#include "store/lists/TJMoreCategoryViewController.h"
#include "store/lists/TJSubCategoryViewController.h"
#include "store/search/SelectReaderLovedViewController.h"
#include "store/search/TJSearchResultViewController.h"
#include "tests/support/LibraryScreenFixture.h"
#include "tests/support/BadAnswers.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using nlohmann::json;

// Runs screens for book lists, search results, suggested keys and the preference save against a
// local fake server, once for each kind of bad answer. The constructor loads the settings and
// shows the root, so a test registers its route before pushing its screen. Four list tests and the
// suggestion test get one sound answer and spoiled ones afterwards, which gives them rows that a
// bad answer could damage. The save test spoils its answer from the start and compares the stored
// state before and after. The function below builds the sound rows, so books(10) has ids 100 to
// 109.
json books(int count)
{
    // Starting from an explicit array makes books(0) an empty list; a default json value would
    // stay null.
    json list = json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"book_id", std::to_string(100 + i)}, {"book_name", "书" + std::to_string(i)},
                        {"last_chapter_info", {{"chapter_title", "第一章"}}}});
    return list;
}

class SearchBadAnswerTest : public test::LibraryScreenFixture,
                            public ::testing::WithParamInterface<test::BadAnswer> {
protected:
    // EXPECT is used here because the fatal ASSERT macros return from the function, which a
    // constructor does not allow.
    SearchBadAnswerTest()
    {
        // A small answer limit, so that the huge body need not be megabytes, and short
        // time-outs for the time-out row.
        EXPECT_TRUE(ns::writeFileAtomically(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName,
                                            std::string("max_answer_bytes = 65536\n") + test::kShortTimeOutSettings));
        // Must follow the write above, since the answer limit and time-outs are read from that
        // file, and come before the root is shown, so that the screens start with these settings.
        EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(server.baseURL())));
        showRoot();
    }
    // The first answer of `path` is sound, every later one spoiled.
    void soundThenSpoiled(const std::string& path, const json& data)
    {
        // The count is shared by pointer because the handler captures by value: copies of it go on
        // with the same count, and a non-mutable lambda can still raise it.
        auto calls = std::make_shared<std::atomic<int>>(0);
        server.route(path, [calls, data, kind = GetParam()](const test::FakeRequest&) {
            const auto sound = test::FakeAnswer::success(data);
            // The old value decides: 0 gives the sound answer, 1 and above the spoiled one. The
            // step is atomic, so two requests at the same time cannot both take 0.
            return (*calls)++ == 0 ? sound : test::spoiled(sound, kind);
        });
    }
};

TEST_P(SearchBadAnswerTest, ABookListKeepsItsRows)
{
    soundThenSpoiled("bookcity/get_filter_book_list", {{"book_list", books(10)}});
    auto list = std::make_shared<QMCategoryBookViewController>();
    list->setVcType(2);
    navigation->pushViewController(list, ui::Animated::No);
    ASSERT_TRUE(driver->waitUntil([&] { return list->books().size() == 10; }, 5));
    list->header()->beginRefreshing();
    ASSERT_TRUE(driver->waitUntil([&] { return !list->header()->isRefreshing(); }, 5));
    list->footer()->beginRefreshing();
    ASSERT_TRUE(driver->waitUntil([&] { return !list->footer()->isRefreshing(); }, 5));
    // Checked after both pulls: a refresh that cleared the list first would leave 0 rows, and a
    // pull-up that added rows from a spoiled answer would leave more than 10.
    EXPECT_EQ(list->books().size(), 10u);
    EXPECT_TRUE(settleRequests());
}

TEST_P(SearchBadAnswerTest, ASearchTabKeepsItsRows)
{
    // Ten books and no guesses keep the list open for a further page; fewer books or any guess
    // would end it, and the pull-up below would have nothing to ask for.
    soundThenSpoiled("bookcity/get_search_book_list", {{"search_book_list", books(10)}, {"your_book_list", json::array()}});
    auto results = std::make_shared<TJSearchResultViewController>();
    results->setSearch_key("书");
    navigation->pushViewController(results, ui::Animated::No);
    auto page = results->pageAt(0);
    ASSERT_TRUE(page);
    ASSERT_TRUE(driver->waitUntil([&] { return page->books().size() == 10; }, 5));
    page->footer()->beginRefreshing();
    ASSERT_TRUE(driver->waitUntil([&] { return !page->footer()->isRefreshing(); }, 5));
    EXPECT_EQ(page->books().size(), 10u);
    // Page 0 was answered soundly, so the next page is 1. A failed pull-up must not move it on, or
    // the following pull would skip a page.
    EXPECT_EQ(page->page(), 1);
    EXPECT_TRUE(settleRequests());
}

// A pull-down and a pull-up of a list whose answers are spoiled: each ends, and the
// first page's rows stay with the paging where it was.
template <class List, class Rows>
void expectRowsKeptThroughBothPulls(render::UIDriver& driver, List& list, Rows rows)
{
    // The rows are read through a callable, so each poll sees the current count. A failing ASSERT
    // leaves only this helper, and the calling test goes on to its own remaining checks.
    ASSERT_TRUE(driver.waitUntil([&] { return rows() == 10; }, 5));
    list.header()->beginRefreshing();
    ASSERT_TRUE(driver.waitUntil([&] { return !list.header()->isRefreshing(); }, 5));
    list.footer()->beginRefreshing();
    ASSERT_TRUE(driver.waitUntil([&] { return !list.footer()->isRefreshing(); }, 5));
    EXPECT_EQ(rows(), 10u);
    EXPECT_EQ(list.page(), 1);
}

TEST_P(SearchBadAnswerTest, ATagTabKeepsItsRows)
{
    soundThenSpoiled(TJSubCategoryViewController::kTagBookListPath, {{"book_list", books(10)}});
    auto list = std::make_shared<TJMoreCategoryViewController>();
    list->setCategory_key("武侠");
    navigation->pushViewController(list, ui::Animated::No);
    // The tabs exist only once the controller has been pushed, so the first one is taken after
    // that and not before.
    auto tab = std::dynamic_pointer_cast<TJSubCategoryViewController>(list->dataArray().at(0));
    ASSERT_TRUE(tab);
    expectRowsKeptThroughBothPulls(*driver, *tab, [&] { return tab->books().size(); });
    EXPECT_TRUE(settleRequests());
}

TEST_P(SearchBadAnswerTest, ACategoryFilterPageKeepsItsRowsAndTags)
{
    // The extra braces around the tag matter: they make tag_list an array holding one object,
    // where one pair fewer would make it a plain object.
    soundThenSpoiled(TJCategoryFilterViewController::kFilterSearchPath,
                     {{"book_list", books(10)}, {"tag_list", {{{"tag_name", "热血"}}}}});
    auto category = std::make_shared<QMCategory>();
    category->category_index = "3";
    category->category_name = "玄幻奇幻";
    auto page = std::make_shared<TJCategoryFilterViewController>();
    page->setCategory(category);
    navigation->pushViewController(page, ui::Animated::No);
    expectRowsKeptThroughBothPulls(*driver, *page, [&] { return page->bookArray().size(); });
    // The tags come in the same answer as the books, so they too must outlive both spoiled pulls.
    EXPECT_EQ(page->tagsArray(), std::vector<std::string>{"热血"});
    EXPECT_TRUE(settleRequests());
}

TEST_P(SearchBadAnswerTest, APreferenceSaveStoresNothing)
{
    const json sound = {{"reader_info", {{"category_prefer", {"1"}}}}};
    // There is no sound first answer here, because the save sends a single request and that one
    // has to fail.
    server.route("reader/mod_my_info",
                 [sound, kind = GetParam()](const test::FakeRequest&) { return test::spoiled(test::FakeAnswer::success(sound), kind); });
    // Differs from the "1" in the answer, so a value taken over from the answer would show up in
    // the check below.
    QMUserBase::shareInstance()->category_prefer = "2";
    auto picker = std::make_shared<SelectReaderLovedViewController>();
    picker->setIsFavour(true);
    navigation->pushViewController(picker, ui::Animated::No);
    driver->wait(0.5);
    // Taken after the picker has had time to open, so that anything stored by opening it is not
    // counted as a change made by the save.
    const test::StoredState before = test::storedState();
    picker->rightBtnClicked();
    ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount("reader/mod_my_info") == 1; }, 5));
    EXPECT_TRUE(settleRequests());
    // Gives a late close of the picker or a late write time to happen before the checks that
    // neither did.
    driver->wait(1);
    EXPECT_EQ(navigation->topViewController(), picker);
    EXPECT_EQ(QMUserBase::shareInstance()->category_prefer, "2");
    const test::StoredState after = test::storedState();
    EXPECT_TRUE(before == after) << "changed: " << test::describeDifference(before, after);
}

// The keys suggested for a typed text: a bad answer shows no key that is not a name.
TEST_P(SearchBadAnswerTest, SuggestionsShowOnlyNames)
{
    soundThenSpoiled("bookcity/get_search_keys", {{"key_list", {"雪一", "雪二"}}});
    auto frame = QMTabBarController::create();
    show(frame);
    driver->wait(1);
    ASSERT_TRUE(driver->tapName("search"));
    driver->wait(0.5);
    auto overlay = frame->searchController();
    ASSERT_TRUE(overlay);
    // The first key meets the sound answer and the second a spoiled one. Deleting after each round
    // makes the second search "山" and not "雪山".
    for (const char* typed : {"雪", "山"}) {
        ASSERT_TRUE(driver->type(typed));
        ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount("bookcity/get_search_keys") >= 1; }, 5));
        EXPECT_TRUE(settleRequests());
        driver->runUntilIdle();
        // No result list at all counts as no keys shown, which is allowed. A key that is shown
        // must be non-empty and come through QMShortName unchanged.
        for (const auto& key : overlay->resultArray().value_or(std::vector<std::string>{}))
            EXPECT_TRUE(!key.empty() && QMShortName(json(key)) == key) << key.substr(0, 40);
        ASSERT_TRUE(driver->deleteBackward());
        driver->runUntilIdle();
    }
    // One request for each typed key and none for the emptied field; it also proves that the
    // second round did reach the spoiled answer.
    EXPECT_EQ(server.requestCount("bookcity/get_search_keys"), 2u);
}

// Each test runs once per kind, with the kind's name as the suffix of the test name. GoogleTest
// needs these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, SearchBadAnswerTest, ::testing::ValuesIn(test::badAnswersAndTimeOut()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
