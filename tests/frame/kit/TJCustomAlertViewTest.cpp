/*
 * Checks static helpers that put up a system alert and run a block for the tapped button. The
 * arguments decide the buttons: a bare notice gets only confirm, one or two blocks give cancel and
 * confirm, and a list of titles gives a button for each. Alerts are looked up through the shared
 * AlertController, so the tests tap one away before showing the next.
 */
#include "frame/kit/TJCustomAlertView.h"
#include "tests/frame/kit/OverlayFixture.h"

#include "platform/ui/AlertController.h"

#include <gtest/gtest.h>

namespace {

class TJCustomAlertViewTest : public test::OverlayFixture {
protected:
    // Returns the titles in button order, or an empty list when no alert is up, so a missing alert
    // fails the comparison instead of crashing.
    std::vector<std::string> buttonTitles() const
    {
        std::vector<std::string> titles;
        if (auto alert = ui::AlertController::topAlert())
            for (const auto& action : alert->actions()) titles.push_back(action.title);
        return titles;
    }
    // Blocks add their name here, which shows a block run twice as well as the wrong one.
    std::vector<std::string> calls;
};

TEST_F(TJCustomAlertViewTest, ConfirmAndCancelRunTheirBlocks)
{
    struct Case {
        const char* tapped;
        std::vector<std::string> expected;
    };
    for (const Case& c : {Case{"取消", {"cancel"}}, Case{"确定", {"confirm"}}}) {
        // Without this the second round would still hold "cancel" from the first.
        calls.clear();
        // The message comes before the title, and the cancel block before the confirm block.
        TJCustomAlertView::showMessage("确定删除这本书吗？", "删除", [this] { calls.push_back("cancel"); },
                                       [this] { calls.push_back("confirm"); });
        auto alert = ui::AlertController::topAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->alertTitle(), "删除");
        EXPECT_EQ(alert->message(), "确定删除这本书吗？");
        EXPECT_EQ(buttonTitles(), (std::vector<std::string>{"取消", "确定"}));
        // Showing the alert must not run a block by itself.
        EXPECT_TRUE(calls.empty());
        EXPECT_TRUE(driver->tap(c.tapped)) << c.tapped;
        EXPECT_EQ(calls, c.expected) << c.tapped;
        EXPECT_TRUE(ui::AlertController::visibleAlerts().empty());
    }
}

TEST_F(TJCustomAlertViewTest, WithOnlyAConfirmBlockCancelJustCloses)
{
    // A single block belongs to confirm, although the first block is the cancel one when two are
    // given.
    TJCustomAlertView::showMessage("退出登录？", "提示", [this] { calls.push_back("confirm"); });
    EXPECT_EQ(buttonTitles(), (std::vector<std::string>{"取消", "确定"}));
    expectScreenshot("system-alert", {"退出登录？", "确定"});
    EXPECT_TRUE(driver->tap("取消"));
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(ui::AlertController::visibleAlerts().empty());

    TJCustomAlertView::showMessage("退出登录？", "提示", [this] { calls.push_back("confirm"); });
    // Cancel is at index 0, so index 1 is confirm.
    EXPECT_TRUE(ui::AlertController::topAlert()->tapButtonAtIndex(1));
    EXPECT_EQ(calls, (std::vector<std::string>{"confirm"}));
}

TEST_F(TJCustomAlertViewTest, ANoticeHasOneConfirmButtonThatRunsNothing)
{
    TJCustomAlertView::showMessage("已是最新版本", "提示");
    EXPECT_EQ(buttonTitles(), (std::vector<std::string>{"确定"}));
    EXPECT_TRUE(driver->tap("确定"));
    EXPECT_TRUE(ui::AlertController::visibleAlerts().empty());
}

TEST_F(TJCustomAlertViewTest, AChoiceReportsTheTappedIndex)
{
    const std::vector<std::string> titles{"拍照", "从相册选择", "取消"};
    for (size_t i = 0; i < titles.size(); ++i) {
        std::vector<size_t> reported;
        // The block refers to a local of this round, which works because the alert is tapped away
        // before the round ends.
        TJCustomAlertView::showTitle("更换头像", "", titles, [&reported](size_t index) { reported.push_back(index); });
        EXPECT_EQ(buttonTitles(), titles);
        EXPECT_TRUE(driver->tap(titles[i]));
        EXPECT_EQ(reported, (std::vector<size_t>{i}));
        EXPECT_TRUE(ui::AlertController::visibleAlerts().empty());
    }
}

TEST_F(TJCustomAlertViewTest, MissingBlocksAreNotRun)
{
    // Empty blocks still give an alert with buttons, and a tap has to skip the call, since calling
    // an empty std::function throws.
    TJCustomAlertView::showMessage("m", "t", {}, {});
    EXPECT_TRUE(driver->tap("确定"));
    TJCustomAlertView::showTitle("t", "m", {"一"}, {});
    EXPECT_TRUE(driver->tap("一"));
    EXPECT_TRUE(ui::AlertController::visibleAlerts().empty());
}

TEST_F(TJCustomAlertViewTest, TheBlocksLiveUntilAButtonIsTapped)
{
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> weak = token;
    TJCustomAlertView::showMessage("m", "t", [token] { ++*token; });
    // From here on only the copy captured by the block keeps the token alive, so the weak pointer
    // tells whether the block still exists.
    token.reset();
    EXPECT_FALSE(weak.expired());
    EXPECT_TRUE(driver->tap("确定"));
    // The alert may let go of its block only after the tap has returned, so pending work is run
    // first.
    runUntilIdle();
    EXPECT_TRUE(weak.expired());
}

} // namespace
