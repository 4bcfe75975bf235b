// The demo tour's steps through the rankings, run by the script runner against the demo
// server itself: the rankings tab, "更多" of "点击榜" with its week, month and total pages
// and a pull-up, a book from it, and on its detail page the fans strip to "铁杆粉丝榜";
// then back to the tab frame.
#include "app/QMTabBarController.h"
#include "platform/render/ScriptRunner.h"
#include "tests/frame/kit/DemoServerScreenFixture.h"

#include <gtest/gtest.h>

namespace {

// The tour's stanza, with the demo fixture's book that has fans.
constexpr const char* kRankingTourSteps = R"(tap 排行
wait 3
expect 点击榜
expect 收藏榜
shot 60-rankings-tab
tap-name charts_more_click
wait 2
expect 周榜
expect 2.0万点击
shot 61-ranking-week
tap 月榜
wait 2
expect 9.6万点击
shot 62-ranking-month
tap 总榜
wait 2
expect 134.8万点击
swipe up
wait 2
swipe up
wait 2
swipe up
wait 2
expect 32.2万点击
shot 63-ranking-total-more
tap 诗集2
wait 3
expect 作品详情
expect 铁杆粉丝榜
shot 64-ranking-book-detail
tap-name book_detail_fans
wait 2
expect 第3名：12310
shot 65-fans-ranking
tap-name back
wait 1
tap-name back
wait 1
tap-name back
wait 2
expect 点击榜
expect 我的
shot 66-rankings-tab-again
)";

using RankingTourTest = test::DemoServerScreenFixture;

TEST_F(RankingTourTest, FromTheRankingsTabToABooksFans)
{
    registerDevice();
    show(QMTabBarController::create());
    driver->setFindTimeout(2);
    ASSERT_TRUE(driver->expectText("书架", 5));

    render::ScriptRunner runner(*driver, ns::Sandbox::dataRoot() / "shots");
    const auto result = runner.run(kRankingTourSteps, "ranking-tour");
    ASSERT_TRUE(result.succeeded) << result.message;
    EXPECT_EQ(result.shots.size(), 7u);
}

} // namespace
