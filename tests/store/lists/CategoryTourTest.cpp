// The demo tour's walk from a book's tag to the tag's books, run by the script runner
// against the demo server itself: the fan-fiction page's banner opens a book, whose tag
// opens the four-tab list; each tab loads when shown, a pull-up at the end of the short
// list finds no more, and the walk returns to the tab frame. (In the tour itself, on
// the demo's own books, "免费" has none.)
#include "app/QMTabBarController.h"
#include "platform/render/ScriptRunner.h"
#include "store/lists/TJMoreCategoryViewController.h"
#include "store/lists/TJSubCategoryViewController.h"
#include "tests/frame/kit/DemoServerScreenFixture.h"

#include <gtest/gtest.h>

namespace {

// The demo fixture's three books all carry the tag "诗"; each is one free chapter.
constexpr const char* kCategoryTourSteps = R"(tap 推荐
wait 2
tap 同人
wait 2
tap-name recommend_carousel
wait 2
expect 作品详情
expect 铁杆粉丝榜
swipe up
wait 2
swipe up
wait 2
swipe up
wait 2
expect 作品标签
tap 诗
wait 3
expect 诗集1
shot 80-tag-list
tap 最新
wait 2
expect 诗集3
shot 81-tag-list-newest
tap 完本
wait 2
shot 82-tag-list-finished
tap 免费
wait 2
expect 诗集2
shot 83-tag-list-free
tap 好评
wait 1
swipe up
wait 2
shot 84-tag-list-end
)";

using CategoryTourTest = test::DemoServerScreenFixture;

TEST_F(CategoryTourTest, FromABooksTagToItsFourTabs)
{
    registerDevice();
    show(QMTabBarController::create());
    driver->setFindTimeout(2);
    ASSERT_TRUE(driver->expectText("书架", 5));

    render::ScriptRunner runner(*driver, ns::Sandbox::dataRoot() / "shots");
    const auto result = runner.run(kCategoryTourSteps, "category-tour");
    ASSERT_TRUE(result.succeeded) << result.message;
    EXPECT_EQ(result.shots.size(), 5u);

    // The list the tag opened, and what each tab holds after the walk.
    auto list = std::dynamic_pointer_cast<TJMoreCategoryViewController>(navigation->topViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->categoryType(), TJMoreCategoryViewController::kTagType);
    EXPECT_EQ(list->category_key(), "诗");
    const size_t held[] = {3, 3, 3, 3};
    for (size_t i = 0; i < 4; ++i) {
        auto page = std::dynamic_pointer_cast<TJSubCategoryViewController>(list->dataArray().at(i));
        ASSERT_TRUE(page);
        EXPECT_EQ(page->books().size(), held[i]) << i;
    }
    auto first = std::dynamic_pointer_cast<TJSubCategoryViewController>(list->dataArray().front());
    EXPECT_EQ(first->footer()->state(), ui::RefreshState::NoMoreData) << "three books are the whole list";

    // Back to the detail page and the tab frame.
    const auto back = runner.run("tap-name back\nwait 1\nexpect 作品详情\ntap-name back\nwait 1\ntap 书架\nwait 2\nexpect 我的\n",
                                 "category-tour-back");
    ASSERT_TRUE(back.succeeded) << back.message;
}

} // namespace
