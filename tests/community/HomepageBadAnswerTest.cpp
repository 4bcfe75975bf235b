// The homepage's and the footmarks' rows of the bad-answer table: each kind of bad
// answer to the homepage record and to the three lists of a reader's paragraph
// comments, reviews and posts, through the real screens. A bad homepage answer builds
// nothing; a bad page keeps the rows shown and the page counter where it was; nothing
// stored changes.
#include "community/QMPersonalIndexViewController.h"
#include "community/TJFootmarkViewController.h"
#include "community/TJPersonalIndexController.h"
#include "community/TJSubFootMarkViewController.h"
#include "community/TJSubPersonalIndexController.h"
#include "platform/foundation/Sandbox.h"
#include "tests/community/CommunityServerFixture.h"
#include "tests/support/BadAnswers.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using Page = TJSubPersonalIndexController;
using Homepage = QMPersonalIndexViewController;

// The id 909 is the one both homepage tests pass to `setReader_id`, and the lists below name the
// same reader as writer of each item.
json readerInfo() { return {{"reader_id", "909"}, {"reader_name", "读者九"}, {"gender", "1"}, {"is_following", "0"}}; }

// Serves twice: the constructor routes it as the sound homepage answer, and
// `ABadHomepageAnswerBuildsNothing` hands it to `make` as the data its bad answer starts from.
json homepageData()
{
    return {{"reader_info", readerInfo()}, {"track_amount", "3"}, {"following_amount", "1"},
            {"followed_amount", "2"}, {"upload_amount", "0"}};
}

// A sound page of three items of each list.
json listData(size_t type)
{
    json list = json::array();
    // Ids start at a different thousand per list, so no two items share one: the last paragraph
    // comment is 5002, the last review 6002, the last post 8002.
    for (int i = 0; i < 3; ++i) {
        const std::string id = std::to_string(i);
        if (type == Page::kTsukkomiType)
            list.push_back({{"tsukkomi_id", std::to_string(5000 + i)}, {"tsukkomi_content", "好句" + id}, {"reader_info", readerInfo()}});
        else if (type == Page::kReviewType)
            list.push_back({{"review_id", std::to_string(6000 + i)}, {"review_content", "书评" + id}, {"reader_info", readerInfo()}});
        else
            list.push_back({{"bbs_id", std::to_string(8000 + i)}, {"bbs_title", "标题" + id}, {"bbs_content", "帖子" + id},
                            {"reader_info", readerInfo()}});
    }
    // The answer key must follow the same choice as the item fields above. A type that is neither
    // paragraph comment nor review counts as a post in both places.
    const char* key = type == Page::kTsukkomiType ? "tsukkomi_list" : type == Page::kReviewType ? "review_list" : "bbs_list";
    return {{key, list}};
}

// One index serves `kPaths`, `kTabTitles`, the tab's place in `dataArray()` and the `type` given
// to `listData`. Reordering any of them alone would route one list's items to another list's path.
const char* const kPaths[] = {Page::kTsukkomiListPath, Page::kReviewListPath, Page::kBBSListPath};
const char* const kTabTitles[] = {"间贴", "书评", "帖子"};

// `GetParam()` is the kind of bad answer under test. `spoilListsAfterTheirFirstPage` reads it, so
// tests on this fixture have to be `TEST_P`.
class HomepageBadAnswerTest : public test::CommunityServerFixture,
                              public ::testing::WithParamInterface<test::BadAnswer> {
protected:
    HomepageBadAnswerTest()
    {
        // A small answer limit, so that the huge body need not be megabytes.
        EXPECT_TRUE(ns::writeFileAtomically(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName,
                                            "max_answer_bytes = 65536\n"));
        // The load comes after the write so that it finds the limit in the file; the base URL
        // handed over is the fake server's.
        EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(server.baseURL())));
        server.route(Homepage::kHomepagePath, test::FakeAnswer::success(homepageData()));
    }

    // Each list answers its first page soundly and every later request badly.
    void spoilListsAfterTheirFirstPage()
    {
        for (size_t type = 0; type < 3; ++type) {
            // The bad answer is made from the sound one of the same list. Request 1 gets `sound`;
            // requests 2 (pull-down) and 3 (load-more) get the spoiled one.
            const test::FakeAnswer sound = test::FakeAnswer::success(listData(type));
            server.routeSequence(kPaths[type], {sound, test::spoiled(sound, GetParam())});
        }
    }

    // Shows tab `index` of a tab container and waits for its first page.
    template <class Tabs>
    std::shared_ptr<Page> showTab(const Tabs& tabs, size_t index)
    {
        EXPECT_TRUE(driver->tap(kTabTitles[index]));
        advance(0.5);
        auto page = std::dynamic_pointer_cast<Page>(tabs.dataArray()[index]);
        // The first pull must be over before the caller counts rows and requests, or its sound
        // answer could arrive in the middle of the bad ones.
        EXPECT_TRUE(runUntil([&] { return !page->header()->isRefreshing(); }));
        EXPECT_TRUE(settleRequests());
        return page;
    }

    // A pull-down and a load-more, both answered badly: the three rows and the page
    // counter stay, and neither control keeps spinning.
    void expectRowsKeptThroughBadPages(const std::shared_ptr<Page>& page, size_t type)
    {
        SCOPED_TRACE(kPaths[type]);
        // Starting point for the counts below: one sound page, three rows, counter at 1. A failed
        // ASSERT leaves only this helper, so the calling loop still goes on to the next tab.
        ASSERT_EQ(page->rows().size(), 3u);
        ASSERT_EQ(page->page(), 1);
        page->header()->beginRefreshing();
        // Waiting for the count first makes sure the pull has reached the server; settling alone
        // could return before the request was sent. Count 2 is the first page plus this pull-down.
        ASSERT_TRUE(runUntil([&] { return server.requestCount(kPaths[type]) == 2; }));
        ASSERT_TRUE(settleRequests());
        // The load-more starts only once the header has stopped, so the two requests never overlap
        // and the third one is surely the footer's.
        ASSERT_TRUE(runUntil([&] { return !page->header()->isRefreshing(); }));
        page->footer()->beginRefreshing();
        ASSERT_TRUE(runUntil([&] { return server.requestCount(kPaths[type]) == 3; }));
        ASSERT_TRUE(settleRequests());
        ASSERT_TRUE(runUntil([&] { return !page->footer()->isRefreshing(); }));
        // Read after request 3, so this is the load-more's own field. It still matches the counter
        // of 1 checked before the bad pull-down.
        EXPECT_EQ(server.lastRequestTo(kPaths[type])->field("page"), "1");
        EXPECT_EQ(page->rows().size(), 3u);
        EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 3);
        EXPECT_EQ(page->page(), 1) << "a bad page is asked for again";
        window->layoutIfNeeded();
    }
};

TEST_P(HomepageBadAnswerTest, ABadHomepageAnswerBuildsNothing)
{
    // Replaces the sound homepage route set in the constructor, before the push that sends the
    // request.
    server.route(Homepage::kHomepagePath, GetParam().make(homepageData()));
    // Taken before the screen exists, so anything that opening it stores would show up as a
    // difference.
    const test::StoredState before = test::storedState();
    auto homepage = Homepage::create();
    homepage->setReader_id("909");
    navigation->pushViewController(homepage, ui::Animated::No);
    window->layoutIfNeeded();
    ASSERT_TRUE(runUntil([&] { return server.requestCount(Homepage::kHomepagePath) == 1; }));
    ASSERT_TRUE(settleRequests());
    runUntilIdle();
    window->layoutIfNeeded();
    // Neither the tabs nor the reader's header view may exist after a bad record, while the
    // screen's title is still shown.
    EXPECT_FALSE(homepage->tabs());
    EXPECT_FALSE(homepage->personalView());
    EXPECT_TRUE(driver->expectText("个人主页"));
    const test::StoredState after = test::storedState();
    EXPECT_TRUE(before == after) << "changed: " << test::describeDifference(before, after);
}

TEST_P(HomepageBadAnswerTest, TheTabListsKeepTheirRows)
{
    // Routed before the push, since opening the homepage may already pull the first tab's list.
    // The homepage record itself stays sound here, otherwise there would be no tabs to test.
    spoilListsAfterTheirFirstPage();
    auto homepage = Homepage::create();
    homepage->setReader_id("909");
    navigation->pushViewController(homepage, ui::Animated::No);
    window->layoutIfNeeded();
    ASSERT_TRUE(runUntil([&] { return homepage->tabs() != nullptr; }));
    ASSERT_TRUE(settleRequests());
    advance(0.5);
    window->layoutIfNeeded();
    // Taken after the homepage has opened, so what a sound opening stores is not counted. The
    // first pages of tabs shown later do fall between the two states.
    const test::StoredState before = test::storedState();
    for (size_t type = 0; type < 3; ++type) {
        auto page = showTab(*homepage->tabs(), type);
        expectRowsKeptThroughBadPages(page, type);
    }
    const test::StoredState after = test::storedState();
    EXPECT_TRUE(before == after) << "changed: " << test::describeDifference(before, after);
}

TEST_P(HomepageBadAnswerTest, TheFootmarkListsKeepTheirRows)
{
    spoilListsAfterTheirFirstPage();
    auto footmarks = std::make_shared<TJFootmarkViewController>();
    navigation->pushViewController(footmarks, ui::Animated::No);
    window->layoutIfNeeded();
    ASSERT_TRUE(settleRequests());
    advance(0.5);
    window->layoutIfNeeded();
    const test::StoredState before = test::storedState();
    for (size_t type = 0; type < 3; ++type) {
        auto page = showTab(*footmarks, type);
        // `showTab` returns the base type; the cast proves that the footmarks are tested through
        // their own page class and not through the homepage's.
        ASSERT_TRUE(std::dynamic_pointer_cast<TJSubFootMarkViewController>(page));
        expectRowsKeptThroughBadPages(page, type);
    }
    const test::StoredState after = test::storedState();
    EXPECT_TRUE(before == after) << "changed: " << test::describeDifference(before, after);
}

// Each kind of bad answer runs through all three tests. The kind's name becomes part of the test
// name, so names must be unique and made of characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Kinds, HomepageBadAnswerTest, ::testing::ValuesIn(test::badAnswers()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
