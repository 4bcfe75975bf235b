// The demo tour's steps through the recommendation tab, run by the script runner against
// the demo server itself: the featured page with its banners and rolling announcements,
// "进入男频", a swipe to the fan-fiction page and a banner to a book's detail page, whose
// introduction unfolds and folds, whose "立即阅读" opens the reader (its guide shows here,
// where the tour met it earlier) and whose catalogue row opens the catalogue.
#include "app/QMTabBarController.h"
#include "platform/render/ScriptRunner.h"
#include "store/recommend/QMRecommendViewController.h"
#include "tests/frame/kit/DemoServerScreenFixture.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kRecommendTourSteps = R"(tap 推荐
wait 2
expect 精选热门
expect 精选新书上架，快来看看
shot 24-recommend-featured
wait 3
expect 阅读活动进行中，点此了解详情
shot 25-recommend-announcement-rolled
tap 进入男频
wait 2
expect 男频热门
shot 26-recommend-male
swipe left
wait 2
expect 同人热门
shot 27-recommend-fan-fiction
tap-name recommend_carousel
wait 2
expect 作品详情
expect 立即阅读
expect 铁杆粉丝榜
shot 28-banner-book-detail
tap-name book_detail_fold
wait 1
shot 29-book-detail-introduction-open
tap-name book_detail_fold
wait 1
tap 立即阅读
wait 3
tap-name Guide_Read
wait 1
expect 第1章 第一句话
shot 30-book-detail-reading
tap-at 187 330
wait 1
tap-name Read_Back
wait 1
tap 取消
wait 1
expect 作品详情
swipe up
wait 3
expect 目录
shot 31-book-detail-rows
tap-name book_detail_catalogue
wait 3
expect 第1卷
shot 32-book-detail-catalogue
tap-name back
wait 1
expect 作品详情
tap-name back
wait 1
expect 同人热门
)";

using RecommendTourTest = test::DemoServerScreenFixture;

TEST_F(RecommendTourTest, FromTheFeaturedPageToABannersBook)
{
    registerDevice();
    show(QMTabBarController::create());
    driver->setFindTimeout(2);
    ASSERT_TRUE(driver->expectText("书架", 5));

    render::ScriptRunner runner(*driver, ns::Sandbox::dataRoot() / "shots");
    const auto result = runner.run(kRecommendTourSteps, "recommend-tour");
    ASSERT_TRUE(result.succeeded) << result.message;
    EXPECT_EQ(result.shots.size(), 9u);
}

TEST_F(RecommendTourTest, TheDemoServerServesEveryChannelWithPictures)
{
    registerDevice();
    auto tab = std::make_shared<QMRecommendViewController>();
    show(tab);
    for (int index : {1, 2}) tab->adjustCurrentVCOrderWithIndex(index);
    ASSERT_TRUE(driver->waitUntil([&] {
        for (const auto& page : tab->vcArray)
            if (page->dataArray.size() < 6) return false;
        return true;
    }, 10));
    for (const auto& page : tab->vcArray) {
        auto carousel = std::dynamic_pointer_cast<QMCarouelRecommend>(page->dataArray.front());
        ASSERT_TRUE(carousel) << page->urlTYpe;
        EXPECT_EQ(carousel->carouselArray.size(), 3u);
        EXPECT_GE(carousel->trumpetArray.size(), 2u);
    }
    // The banners' pictures arrive: the featured carousel's first page gets its image.
    auto featured = tab->vcArray.front();
    featured->tableView->layoutIfNeeded();
    auto row = std::dynamic_pointer_cast<QMCarouselTableViewCell>(featured->tableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(row && row->carouselView);
    auto firstPage = std::dynamic_pointer_cast<ui::Button>(row->carouselView->scrollView->viewWithTag(100));
    ASSERT_TRUE(firstPage);
    EXPECT_TRUE(driver->waitUntil([&] {
        auto image = firstPage->currentBackgroundImage();
        return image && image->size().width > 300;
    }, 5)) << "the drawn banner, not the placeholder";
}

} // namespace
