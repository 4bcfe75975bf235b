// The driver's whole-screen check on small screens built for each case: what lies
// outside the window or outside the visible part of a scrolling view around it, a
// line of text cut by its own box or a clipping view, a text, picture or control
// hidden in part (a flying comment in its lane too, a guide's picture on a dimming layer
// over the screen), two texts drawn over each other
// (of two panels, or of a panel and the page, whatever their alpha),
// a panel half over another, a character no font has, a mark beside its letter, the last row of a list that no
// scroll brings into view, a scroll bar over content no view fills; and what is fine: what only scrolling or a folding container
// hides, a control hidden whole, lines and a badge named so, a view on its way in, a
// panel meant to be in front hiding another whole, a list whose inset clears its bar or
// scrolls a row clear of a floating button, a pager built without a vertical bar.
#include "platform/foundation/Sandbox.h"
#include "platform/render/ScriptRunner.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/base/GraphicsContext.h"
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
    std::shared_ptr<ui::ImageView> addPicture(ui::Rect frame, ui::View::Ptr parent)
    {
        auto picture = ui::ImageView::create(ui::Image::solidColor(ui::Color::black(), frame.size));
        picture->setFrame(frame);
        parent->addSubview(picture);
        return picture;
    }
    // A list of `contentHeight` under the navigation bar, `height` high, its last row a
    // text at the bottom of the content, and a tab bar drawn over the window's bottom.
    std::shared_ptr<ui::ScrollView> addListOverBar(double contentHeight, double height = 603)
    {
        auto list = ui::ScrollView::create({0, 64, 375, height});
        list->setContentSize({375, contentHeight});
        root->addSubview(list);
        addLabel("末条书评", {15, contentHeight - 40, 345, 30}, list);
        addView({0, 618, 375, 49}, root);
        return list;
    }
    // A list filled to its height whose last row's text lies under a floating button
    // over its lower right corner; the list's bottom inset is `inset`.
    void addRowUnderFloatingButton(double inset)
    {
        auto list = ui::ScrollView::create({0, 64, 375, 555});
        list->setContentSize({375, 555});
        list->setContentInset({0, 0, inset, 0});
        root->addSubview(list);
        // In the row's own 12 pt: the read count fits its 90 points.
        addLabel("0.0万人读过", {270, 516, 90, 15}, list)->setFont(ui::Font::systemFontOfSize(12));
        addPicture({315, 559, 60, 60}, root);
    }
    // A pager of two pages `height` high under a title bar, its content still 565 high.
    std::shared_ptr<ui::ScrollView> addPager(double height)
    {
        auto pager = ui::ScrollView::create({0, 102, 375, height});
        pager->setContentSize({750, 565});
        root->addSubview(pager);
        addView({0, 0, 375, height}, pager);
        addView({375, 0, 375, height}, pager);
        return pager;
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
        std::vector<std::string> found; // a part of each problem named, in order
    };
    const std::vector<Case> cases = {
        {"a bar below the window's bottom",
         [this] { addButton("打赏", {0, 683, 375, 48}, root); },
         {"Button \"打赏\" at (0, 683, 375, 48) lies outside the window (0, 0, 375, 667)"}},
        {"a list taller than the window, its last row under the bottom edge",
         [this] {
             auto list = ui::ScrollView::create({0, 64, 375, 619});
             root->addSubview(list);
             addLabel("末行", {0, 580, 375, 30}, list);
         },
         {"Label \"末行\" at (0, 644, 375, 30) lies outside the window"}},
        {"a list cut by a clipping container",
         [this] {
             auto box = addView({0, 0, 375, 300}, root, false);
             box->setClipsToBounds(true);
             auto list = ui::ScrollView::create({0, 0, 375, 400});
             box->addSubview(list);
             addLabel("半行", {0, 290, 375, 30}, list);
         },
         {"Label \"半行\" at (0, 290, 375, 30) is cut off: the ScrollView around it shows only (0, 0, 375, 300)"}},
        {"a row scrolled out of its list",
         [this] {
             auto list = ui::ScrollView::create({0, 0, 375, 200});
             list->setContentSize({375, 600});
             root->addSubview(list);
             addLabel("下面", {0, 500, 375, 30}, list);
         },
         {}},
        {"a pager whose content stayed taller than the pages that follow its height",
         [this] { addPager(500); },
         {"a ScrollView at (0, 102, 375, 500) shows a scroll bar over 565 points of content, but its views end at 500"}},
        {"the same pager built without a vertical bar, and a form whose rows reach past its room",
         [this] {
             addPager(200)->setShowsVerticalScrollIndicator(false);
             auto form = ui::ScrollView::create({0, 320, 375, 300});
             form->setContentSize({375, 420});
             root->addSubview(form);
             addView({15, 370, 345, 44}, form);
         },
         {}},
        {"a text's second line folded away by a clipping container",
         [this] {
             auto fold = addView({0, 100, 375, 30}, root, false);
             fold->setClipsToBounds(true);
             addLabel("简介第一行\n简介第二行", {0, 0, 375, 60}, fold)->setNumberOfLines(2);
         },
         {}},
        {"a text's second line cut in half by a clipping container",
         [this] {
             auto fold = addView({0, 100, 375, 42}, root, false);
             fold->setClipsToBounds(true);
             addLabel("简介第一行\n简介第二行", {0, 0, 375, 60}, fold)->setNumberOfLines(2);
         },
         {"Label \"简介第一行\n简介第二行\" at (0, 100, 375, 60) shows its text in part: a view around it shows only (0, "
          "100, 375, 42)"}},
        {"a footer's text in a box lower than its line, clipped by it",
         [this] { addLabel("上拉加载更多", {0, 584, 375, 10})->setClipsToBounds(true); },
         {"Label \"上拉加载更多\" at (0, 584, 375, 10) draws its text past its own box"}},
        {"a character that no installed font has",
         [this] { addLabel("(\xF4\x8F\xBF\xBD)", {15, 100, 200, 30}); },
         {"Label \"(\xF4\x8F\xBF\xBD)\" at (15, 100, 200, 30) draws \"\xF4\x8F\xBF\xBD\" with no glyph"}},
        {"the kaomoji picker's characters: Thai, Kannada, Yi and marks over a bullet",
         [this] { addLabel("(๑•̀ㅂ•́)و✧ ಥ_ಥ ꐦ", {15, 100, 300, 30}); },
         {}},
        {"a mark drawn off its letter: the faces' placing off, a Chinese face leaves the bullets' accents beside them",
         [this] {
             text::TextLayout::setSeatsMarks(false);
             addLabel("(๑•̀ㅂ•́)و✧", {15, 100, 300, 30});
         },
         {"Label \"(๑•̀ㅂ•́)و✧\" at (15, 100, 300, 30) draws the marks of \"•̀•́\" off their letters"}},
        {"accents on their letters: é composed and decomposed, a grave on a middle dot",
         [this] { addLabel("café café ·̀ ō", {15, 100, 300, 30}); },
         {}},
        {"a floating button's picture over a row's text",
         [this] {
             addLabel("0.0万人读过", {270, 580, 90, 15})->setFont(ui::Font::systemFontOfSize(12));
             addPicture({315, 559, 60, 60}, root);
         },
         {"Label \"0.0万人读过\" at (270, 580, 90, 15) of the View is covered by the ImageView at (315, 559, 60, 60)"}},
        {"a floating button over a row of a list that cannot scroll the row clear of it",
         [this] { addRowUnderFloatingButton(0); },
         {"Label \"0.0万人读过\" at (270, 580, 90, 15) of the View is covered by the ImageView at (315, 559, 60, 60)"}},
        {"a floating button over a row of a list whose inset scrolls the row clear of it",
         [this] { addRowUnderFloatingButton(60); },
         {}},
        {"a badge on an avatar, named so",
         [this] {
             addPicture({15, 100, 30, 30}, root);
             addPicture({10, 95, 12, 12}, root)->setOverlap(ui::View::Overlap::Badge);
         },
         {}},
        {"a bullet comment in its lane flying over a button's words",
         [this] {
             addButton("发送弹幕", {160, 600, 52, 14}, root);
             auto flying = addLabel("作者功力深厚", {100, 597, 120, 20});
             ui::View::animate(5, [flying] { flying->setFrame({-120, 597, 120, 20}); });
             driver.wait(0.5);
         },
         {"Label \"发送弹幕\" at (160, 600, 52, 14) of the View is covered by the Label \"作者功力深厚\""}},
        {"two texts drawn over each other",
         [this] {
             addLabel("共0条书评", {15, 300, 200, 20});
             addLabel("上拉加载更多", {15, 305, 200, 20});
         },
         {"Label \"共0条书评\" at (15, 300, 200, 20) of the View is covered by the Label \"上拉加载更多\""}},
        {"the last row of a list under the tab bar, no inset clearing it",
         [this] { addListOverBar(603); },
         {"Label \"末条书评\" at (15, 627, 345, 30) is out of reach: at their last offsets the lists around it show "
          "only (0, 64, 375, 554)"}},
        {"the last row of a list whose inset clears the tab bar",
         [this] { addListOverBar(603)->setContentInset({0, 0, 49, 0}); },
         {}},
        {"the last row of a list ending above the tab bar, scrolled away",
         [this] { addListOverBar(800, 554); },
         {}},
        {"a control half under a bar of its screen",
         [this] {
             addButton("发送弹幕", {150, 600, 80, 30}, root);
             addView({0, 619, 375, 48}, root);
         },
         {"Button \"发送弹幕\" at (150, 600, 80, 30) of the View is covered by the View at (0, 619, 375, 48)"}},
        {"a control under a sheet whole, a line and a badge over others",
         [this] {
             addButton("开启弹幕", {150, 630, 80, 20}, root);
             addView({0, 600, 375, 67}, root);
             addButton("赞", {0, 300, 125, 33}, root);
             addView({0, 300, 375, 0.5}, root);
             addButton("我的", {300, 400, 75, 49}, root);
             addView({346, 408, 7, 7}, root);
         },
         {}},
        {"a view on its way in from the right edge",
         [this] {
             auto flying = addLabel("弹幕", {370, 100, 100, 20});
             ui::View::animate(5, [flying] { flying->setFrame({-100, 100, 100, 20}); });
         },
         {}},
        {"a toast under a loading box",
         [this] {
             addPanel("投推荐票成功", {140, 300, 95, 70});
             addPanel("正在加载中", {137, 283, 100, 100});
         },
         {"Label \"投推荐票成功\" at (150, 310, 75, 20) of the View is covered by the View at (137, 283, 100, 100)"}},
        {"a toast meant to lie in front of a loading box started after it, half over it",
         [this] {
             addPanel("投推荐票成功", {140, 300, 95, 70})->setFrontLevel(1);
             addPanel("正在加载中", {137, 283, 100, 100});
         },
         {"Label \"正在加载中\" at (147, 293, 80, 20) of the View is covered by the View at (140, 300, 95, 70)",
          "View at (137, 283, 100, 100) lies in part under the View at (140, 300, 95, 70)"}},
        {"a toast meant to lie in front of a smaller loading box, hiding it whole",
         [this] {
             addPanel("投推荐票成功", {100, 280, 175, 110})->setFrontLevel(1);
             addPanel("正在加载中", {137, 300, 100, 60});
         },
         {}},
        {"a see-through toast in front of a smaller loading box: its words show through",
         [this] {
             auto toast = addPanel("投推荐票成功", {100, 280, 175, 110});
             toast->setFrontLevel(1);
             toast->setAlpha(0.8);
             addPanel("正在加载中", {137, 300, 100, 60});
         },
         {"Label \"正在加载中\" at (147, 310, 80, 20) of the View is covered by the View at (100, 280, 175, 110)",
          "View at (137, 300, 100, 60) lies in part under the View at (100, 280, 175, 110)"}},
        {"a see-through toast's words over the page's words",
         [this] {
             addLabel("很抱歉，没有搜索到您需要的小说", {60, 360, 260, 20});
             auto toast = addPanel("没有更多数据", {100, 350, 175, 40});
             toast->setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.3));
             toast->setAlpha(0.8);
         },
         {"at (60, 360, 260, 20) of the View lies under the words of the Label \"没有更多数据\" at (110, 360, 155, 20) of "
          "the View"}},
        {"a clear toast's words over a loading box's words",
         [this] {
             addPanel("正在加载中", {137, 283, 100, 60})->setAlpha(0.7);
             auto toast = addPanel("投推荐票成功", {120, 283, 135, 40});
             toast->setBackgroundColor(ui::Color::clear());
             toast->setFrontLevel(1);
         },
         {"Label \"正在加载中\" at (147, 293, 80, 20) of the View lies under the words of the Label \"投推荐票成功\"",
          "View at (137, 283, 100, 60) lies in part under the View at (120, 283, 135, 40)"}},
        {"a guide's callout on a dimming layer half over a row's words",
         [this] {
             addLabel("足迹", {110, 290, 60, 20});
             auto dim = addView({0, 0, 375, 667}, window);
             dim->setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.8));
             addPicture({46, 300, 230, 45}, dim);
         },
         {"Label \"足迹\" at (110, 290, 60, 20) of the View is covered by the ImageView at (46, 300, 230, 45) of the View"}},
        {"a guide's callout drawn low in its frame, clear of the row's words, or hiding a row whole, and a screen "
         "presented over the page",
         [this] {
             addLabel("足迹", {110, 290, 60, 20});
             addLabel("任务", {60, 320, 60, 20});
             auto dim = addView({0, 0, 375, 667}, window);
             dim->setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.8));
             ui::ImageRenderer canvas({230, 45}, 2);
             canvas.context().fillRect({0, 12, 230, 33}, ui::Color::black());
             auto callout = ui::ImageView::create(canvas.image());
             callout->setFrame({46, 300, 230, 45});
             dim->addSubview(callout);
             addLabel("我的", {10, 600, 60, 20});
             auto screen = addView({0, 0, 375, 667}, window);
             addPicture({0, 590, 375, 77}, screen);
         },
         {}},
        {"a toast beside the page's words, and a sheet whose words lie where the page's are hidden",
         [this] {
             addLabel("很抱歉，没有搜索到您需要的小说", {60, 360, 260, 20});
             addPanel("没有更多数据", {100, 480, 175, 40})->setAlpha(0.8);
             addLabel("上拉加载更多", {15, 600, 200, 20});
             addPanel("确定打赏", {0, 590, 375, 77});
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto& view : std::vector<ui::View::Ptr>(root->subviews())) view->removeFromSuperview();
        for (auto& view : std::vector<ui::View::Ptr>(window->subviews()))
            if (view != root) view->removeFromSuperview();
        c.build();
        const auto problems = driver.wholeScreenProblems();
        text::TextLayout::setSeatsMarks(true);
        ASSERT_EQ(problems.size(), c.found.size()) << ::testing::PrintToString(problems);
        for (size_t i = 0; i < problems.size(); ++i) EXPECT_NE(problems[i].find(c.found[i]), std::string::npos) << problems[i];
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
