// The driver's whole-screen check on small screens built for each case: what lies
// outside the window or outside the visible part of a scrolling view around it, a
// control hidden in part, and a panel's text under a later panel; and what is fine:
// what only scrolling or a folding container hides, a control hidden whole, lines and
// badges over a control, a view on its way, a panel meant to be in front.
#include "platform/foundation/Sandbox.h"
#include "platform/render/ScriptRunner.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "tests/platform/render/DriverTest.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class WholeScreenTest : public test::DriverTest {
protected:
    ui::View::Ptr addView(ui::Rect frame, ui::View::Ptr parent, bool opaque = true)
    {
        auto view = ui::View::create(frame);
        if (opaque) view->setBackgroundColor(ui::Color::black());
        parent->addSubview(view);
        return view;
    }
    std::shared_ptr<ui::Button> addButton(const std::string& title, ui::Rect frame, ui::View::Ptr parent)
    {
        auto button = ui::Button::create(frame);
        button->setTitle(title);
        parent->addSubview(button);
        return button;
    }
    // A panel on the window holding a text.
    ui::View::Ptr addPanel(const std::string& text, ui::Rect frame)
    {
        auto panel = addView(frame, window);
        addLabel(text, {10, 10, frame.size.width - 20, 20}, panel);
        return panel;
    }
};

TEST_F(WholeScreenTest, NamesWhatIsCutOffOrCoveredAndPassesWhatIsMeant)
{
    struct Case {
        const char* what;
        std::function<void()> build;
        std::string found; // a part of the one problem named; empty: none
    };
    const std::vector<Case> cases = {
        {"a bar below the window's bottom",
         [this] { addButton("打赏", {0, 683, 375, 48}, root); },
         "Button \"打赏\" at (0, 683, 375, 48) lies outside the window (0, 0, 375, 667)"},
        {"a list taller than the window, its last row under the bottom edge",
         [this] {
             auto list = ui::ScrollView::create({0, 64, 375, 619});
             root->addSubview(list);
             addLabel("末行", {0, 580, 375, 30}, list);
         },
         "Label \"末行\" at (0, 644, 375, 30) lies outside the window"},
        {"a list cut by a clipping container",
         [this] {
             auto box = addView({0, 0, 375, 300}, root, false);
             box->setClipsToBounds(true);
             auto list = ui::ScrollView::create({0, 0, 375, 400});
             box->addSubview(list);
             addLabel("半行", {0, 290, 375, 30}, list);
         },
         "Label \"半行\" at (0, 290, 375, 30) is cut off: the ScrollView around it shows only (0, 0, 375, 300)"},
        {"a row scrolled out of its list",
         [this] {
             auto list = ui::ScrollView::create({0, 0, 375, 200});
             root->addSubview(list);
             addLabel("下面", {0, 500, 375, 30}, list);
         },
         ""},
        {"a text folded away by a clipping container",
         [this] {
             auto fold = addView({0, 0, 375, 50}, root, false);
             fold->setClipsToBounds(true);
             addLabel("简介", {0, 30, 375, 60}, fold);
         },
         ""},
        {"a control half under a bar of its screen",
         [this] {
             addButton("发送弹幕", {150, 600, 80, 30}, root);
             addView({0, 619, 375, 48}, root);
         },
         "Button \"发送弹幕\" at (150, 600, 80, 30) of the View is covered by the View at (0, 619, 375, 48)"},
        {"a control under a sheet whole, a line and a badge over others",
         [this] {
             addButton("开启弹幕", {150, 630, 80, 20}, root);
             addView({0, 600, 375, 67}, root);
             addButton("赞", {0, 300, 125, 33}, root);
             addView({0, 300, 375, 0.5}, root);
             addButton("我的", {300, 400, 75, 49}, root);
             addView({346, 408, 7, 7}, root);
         },
         ""},
        {"a view on its way in from the right edge",
         [this] {
             auto flying = addLabel("弹幕", {370, 100, 100, 20});
             ui::View::animate(5, [flying] { flying->setFrame({-100, 100, 100, 20}); });
         },
         ""},
        {"a toast under a loading box",
         [this] {
             addPanel("投推荐票成功", {140, 300, 95, 70});
             addPanel("正在加载中", {137, 283, 100, 100});
         },
         "Label \"投推荐票成功\" at (150, 310, 75, 20) of the View is covered by the View at (137, 283, 100, 100)"},
        {"a toast meant to lie in front of a loading box started after it",
         [this] {
             addPanel("投推荐票成功", {140, 300, 95, 70})->setFrontLevel(1);
             addPanel("正在加载中", {137, 283, 100, 100});
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto& view : std::vector<ui::View::Ptr>(root->subviews())) view->removeFromSuperview();
        for (auto& view : std::vector<ui::View::Ptr>(window->subviews()))
            if (view != root) view->removeFromSuperview();
        c.build();
        const auto problems = driver.wholeScreenProblems();
        if (c.found.empty()) {
            EXPECT_EQ(problems, std::vector<std::string>{});
        } else {
            ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
            EXPECT_NE(problems[0].find(c.found), std::string::npos) << problems[0];
        }
    }
}

// A script run with the check on goes to its end and then fails, naming every shot
// and view; with the check off the same run passes.
TEST_F(WholeScreenTest, AScriptRunNamesTheShotAndTheView)
{
    addButton("打赏", {0, 683, 375, 48}, root);
    const auto shots = std::filesystem::path(ns::Sandbox::dataRoot()) / "shots";
    for (bool check : {false, true}) {
        render::ScriptRunner runner(driver, shots);
        runner.setCheckScreens(check);
        auto result = runner.run("shot first\nwait 1\nshot second\n", "tour.script");
        ASSERT_EQ(result.shots.size(), 2u);
        if (!check) {
            EXPECT_TRUE(result.succeeded) << result.message;
            continue;
        }
        EXPECT_FALSE(result.succeeded);
        EXPECT_EQ(result.line, 1);
        EXPECT_NE(result.message.find("tour.script:1: 2 views are not shown whole"), std::string::npos) << result.message;
        EXPECT_NE(result.message.find("shot second: Button \"打赏\""), std::string::npos) << result.message;
    }
}

} // namespace
