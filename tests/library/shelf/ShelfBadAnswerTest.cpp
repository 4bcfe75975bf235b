// The shelf's rows of the bad-answer table: each kind of bad answer to the shelf's
// requests (the time-out among them), through the real shelf tab. A bad first shelf list shows the failed panel
// and stores nothing; a bad book list on a pull-down refresh keeps the shelf as it
// was. Nothing stored changes either way, and the app goes on.
#include "core/QMConfig.h"
#include "core/TJCacheFlag.h"
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMBookShelfDAL.h"
#include "core/net/QMChangeEnds.h"
#include "core/net/QMChangeJournal.h"
#include "core/net/QMStateChange.h"
#include "frame/kit/LoadingFailedView.h"
#include "frame/kit/QMInputView.h"
#include "library/shelf/ManageBookShelfNameViewController.h"
#include "library/shelf/TJShelfModelManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/library/shelf/ShelfScreenFixture.h"
#include "tests/support/BadAnswers.h"
#include "tests/support/DroppingProxy.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace shelftest;

namespace {

class ShelfBadAnswerTest : public ShelfScreenFixture, public ::testing::WithParamInterface<test::BadAnswer> {
protected:
    ShelfBadAnswerTest()
    {
        // A small answer limit, so that the huge body need not be megabytes, and short
        // time-outs for the time-out row.
        EXPECT_TRUE(ns::writeFileAtomically(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName,
                                            std::string("max_answer_bytes = 65536\n") + test::kShortTimeOutSettings));
        EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(server.baseURL())));
    }

    // A book list that differs from the stored one, so that any part of it taken shows.
    static json changedBookList() { return {{"book_list", {bookItem("202", "将进酒"), bookItem("209", "新书")}}}; }

    // Shows the stored shelf, sets the book list's answer and refreshes; the stored
    // state from before the refresh.
    test::StoredState refreshWith(const test::FakeAnswer& answer)
    {
        showShelf();
        EXPECT_TRUE(showsText("春江花月夜"));
        EXPECT_TRUE(settleRequests());
        server.route("bookshelf/get_shelf_book_list", answer);
        // Past the time within which a refresh asks nothing.
        advance(TJShelfModelManager::kBookListRefetchInterval + 1);
        EXPECT_TRUE(settleRequests());
        const size_t lists = server.requestCount("bookshelf/get_shelf_book_list");
        test::StoredState before = test::storedState();
        shelf->shelfUIManagerTableViewHeaderRefreshing();
        EXPECT_TRUE(runUntil([&] { return server.requestCount("bookshelf/get_shelf_book_list") == lists + 1; }));
        EXPECT_TRUE(settleRequests());
        window->layoutIfNeeded();
        return before;
    }
};

// The control row: a sound answer of the same request is taken, so the rows below
// show what a bad one leaves undone.
TEST_F(ShelfBadAnswerTest, ASoundBookListOnARefreshIsStored)
{
    const test::StoredState before = refreshWith(test::FakeAnswer::success(changedBookList()));
    EXPECT_TRUE(showsText("新书"));
    EXPECT_FALSE(before == test::storedState());
}

TEST_P(ShelfBadAnswerTest, AFirstShelfListShowsTheFailedPanelAndStoresNothing)
{
    json sound;
    {
        std::lock_guard lock(mutex);
        sound = {{"shelf_list", state.shelves}};
    }
    server.route("bookshelf/get_shelf_list", GetParam().make(sound));
    showShelf();
    // What the frame stores as it is made, before the answer is in, is no part of it.
    ASSERT_FALSE(driver->findByText(LoadingFailedView::kFailureText));
    const test::StoredState before = test::storedState();
    ASSERT_TRUE(showsText(LoadingFailedView::kFailureText)) << ::testing::PrintToString(driver->visibleTexts());
    ASSERT_TRUE(settleRequests());
    const test::StoredState after = test::storedState();
    EXPECT_TRUE(before == after) << "changed: " << test::describeDifference(before, after);

    // A sound answer afterwards loads the shelf: nothing was left broken.
    serveState();
    ASSERT_TRUE(driver->tap(LoadingFailedView::kRetryText));
    ASSERT_TRUE(showsText("春江花月夜"));
}

TEST_P(ShelfBadAnswerTest, ABookListOnARefreshKeepsTheShelfAsItWas)
{
    const test::StoredState before = refreshWith(GetParam().make(changedBookList()));
    EXPECT_TRUE(driver->findByText("春江花月夜"));
    EXPECT_TRUE(driver->findByText("将进酒"));
    EXPECT_FALSE(driver->findByText("新书"));
    EXPECT_FALSE(driver->findByText(LoadingFailedView::kFailureText)) << "the stored shelf stays in view";
    const test::StoredState after = test::storedState();
    EXPECT_TRUE(before == after) << "changed: " << test::describeDifference(before, after);
}

// A shelf added on the server whose answer is lost, and a bad shelf list read after it:
// the list cannot tell, so nothing is added or stored and the reader is told that the
// result is not known.
TEST_P(ShelfBadAnswerTest, AShelfListReadAfterALostAddAddsNothing)
{
    test::DroppingProxy proxy(server.port());
    ASSERT_TRUE(QMConfig::load(std::optional<std::string_view>(proxy.baseURL())));
    const json added = shelfDict("103", "小说");
    server.route(ManageBookShelfNameViewController::kAddPath, test::FakeAnswer::success({{"shelf_info", added}}));
    server.route(ManageBookShelfNameViewController::kShelfListPath,
                 GetParam().make({{"shelf_list", {shelfDict("101", "我的书架"), added}}}));
    auto root = std::make_shared<SubBaseViewController>();
    show(root);
    auto manage = std::make_shared<ManageBookShelfNameViewController>();
    manage->setBookShelfArr({std::make_shared<BookShelf>(shelfDict("101", "我的书架"))});
    navigation->pushViewController(manage, ui::Animated::No);
    window->layoutIfNeeded();
    test::StoredState before = test::storedState();
    const auto keysBefore = ns::UserDefaults::standard().allKeys();

    proxy.dropAnswers(ManageBookShelfNameViewController::kAddPath);
    ASSERT_TRUE(driver->tap(ManageBookShelfNameViewController::kAddRowTitle));
    driver->wait(0.5);
    ASSERT_TRUE(driver->findByClass<QMInputView>());
    ASSERT_TRUE(driver->type("小说"));
    ASSERT_TRUE(driver->tap("确认"));
    ASSERT_TRUE(settleRequests());
    EXPECT_EQ(proxy.requestCount(ManageBookShelfNameViewController::kAddPath), 1u);
    EXPECT_EQ(server.requestCount(ManageBookShelfNameViewController::kShelfListPath), 1u);
    EXPECT_EQ(manage->bookShelfArr().size(), 1u);
    const auto toasts = app->toastMessages();
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), QMStateChange::kUnknownOutcomeText), toasts.end())
        << ::testing::PrintToString(toasts);
    // Nothing stored changes but the marks that send the next load to the server's
    // shelves: the flag, and the add noted pending.
    EXPECT_TRUE(TJCacheFlag::tj_boolForKey(TJShelfModelManager::kShelvesUnknownKey));
    EXPECT_TRUE(QMChangeJournal::find(ManageBookShelfNameViewController::kAddPath, {{"shelf_name", "小说"}}));
    test::StoredState after = test::storedState();
    auto keys = ns::UserDefaults::standard().allKeys();
    std::erase(keys, std::string(TJShelfModelManager::kShelvesUnknownKey));
    EXPECT_EQ(keys, keysBefore);
    const std::string preferences = "Library/Preferences/org.folvane.reader.plist";
    after.files.erase(preferences);
    before.files.erase(preferences);
    EXPECT_TRUE(before == after) << "changed: " << test::describeDifference(before, after);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ShelfBadAnswerTest, ::testing::ValuesIn(test::badAnswersAndTimeOut()),
                         [](const auto& info) { return std::string(info.param.name); });

// Sound envelopes around a book list no sound server sends: an item that is no book
// object, or names no book, makes the whole list a bad one.
test::BadAnswer unsoundList(const char* name, json list)
{
    return {name, [list](const json&) { return test::FakeAnswer::success({{"book_list", list}}); }};
}

INSTANTIATE_TEST_SUITE_P(
    UnsoundLists, ShelfBadAnswerTest,
    ::testing::Values(unsoundList("noItemNamesABook", {bookItem("", "无名"), json{{"mod_time", "1"}}, 7}),
                      unsoundList("nullBookIds", {bookItem("null", "无名")}),
                      unsoundList("oneItemNested", {json::array({bookItem("201", "春江花月夜")}), bookItem("202", "将进酒")}),
                      unsoundList("oneItemNull", {nullptr, bookItem("202", "将进酒")}),
                      unsoundList("oneItemAText", {"201", bookItem("202", "将进酒")}),
                      unsoundList("oneBookTwice", {bookItem("202", "将进酒"), bookItem("202", "将进酒")})),
    [](const auto& info) { return std::string(info.param.name); });

// A sound list that names no book empties the shelf: the server's truth.
TEST_F(ShelfBadAnswerTest, AnEmptyBookListOnARefreshEmptiesTheShelf)
{
    refreshWith(test::FakeAnswer::success({{"book_list", json::array()}}));
    EXPECT_TRUE(runUntil([&] { return !driver->findByText("春江花月夜") && !driver->findByText("将进酒"); }));
    EXPECT_TRUE(QMBookDAL::getBookInShelf("101").empty());
}

} // namespace
