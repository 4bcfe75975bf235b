/*
 * Checks a navigation bar that holds a left item, a title and a right item below a 20 point top
 * margin. Setting an item again replaces the one in that slot, and its frame depends on its image,
 * title width or own size. A search cover hides the items for a while and gives them back, and the
 * whole bar can fold to zero height. The constructor places a 375 by 64 bar in the window; the
 * outcome of an animation is read after its duration has been advanced past.
 */
#include "tests/frame/kit/KitScreenFixture.h"

#include "frame/kit/CustomNavigationBarView.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/text/TextMeasurer.h"

#include <gtest/gtest.h>

namespace test {

class CustomNavigationBarViewTest : public KitScreenFixture {
protected:
    CustomNavigationBarViewTest()
    {
        bar = std::make_shared<CustomNavigationBarView>(ui::Rect{{0, 0}, {375, 64}});
        auto root = ui::View::create(window->bounds());
        root->addSubview(bar);
        window->setRootView(root);
        window->layoutIfNeeded();
    }
    static double titleWidth(const std::string& title)
    {
        return text::TextMeasurer::measure(title, UIFontCategory::defaultFontWithSize(15), 100).size.width;
    }
    // Counts direct children with the tag; a replaced item that stayed in the bar would make this
    // 2.
    int countTag(int tag) const
    {
        int n = 0;
        for (const auto& v : bar->subviews()) n += v->tag() == tag;
        return n;
    }

    std::shared_ptr<CustomNavigationBarView> bar;
};

TEST_F(CustomNavigationBarViewTest, ColourSlotsAndActions)
{
    EXPECT_EQ(bar->backgroundColor(), DefaultColor::defaultNavigationBarColor());
    // Items start at y = 20, so without clipping they would still be drawn when the bar's height
    // is set to 0.
    EXPECT_TRUE(bar->clipsToBounds());
    EXPECT_FALSE(bar->leftCustomView());

    int backs = 0;
    bar->setNavigationBarLeftItemWithImage("Left_Back", [&] { ++backs; });
    // The second call must replace the first view and its action: one tagged child remains, and
    // one tap counts 1, not 2.
    bar->setNavigationBarLeftItemWithImage("Left_Back", [&] { ++backs; });
    EXPECT_EQ(countTag(CustomNavigationBarView::kLeftTag), 1);
    EXPECT_EQ(bar->leftCustomView()->frame(), (ui::Rect{{0, 20}, {59, 44}}));
    bar->setNavigationBarRightItemWithImage("Left_Back", {});
    EXPECT_EQ(bar->rightCustomView()->frame(), (ui::Rect{{375 - 59, 20}, {59, 44}}));

    bar->setNavigationBarTitle("书架");
    ASSERT_TRUE(bar->titleView());
    EXPECT_EQ(bar->titleView()->frame(), (ui::Rect{{375 * 0.5 - 75, 20}, {150, 44}}));
    EXPECT_TRUE(driver->expectText("书架"));

    window->layoutIfNeeded();
    EXPECT_TRUE(driver->tapView(bar->leftCustomView()));
    EXPECT_EQ(backs, 1);
}

TEST_F(CustomNavigationBarViewTest, TitleItemWidths)
{
    const std::string shortTitle = "完成";
    ASSERT_LT(titleWidth(shortTitle), 59);
    bar->setNavigationBarLeftItemWithTitle(shortTitle, {});
    EXPECT_EQ(bar->leftCustomView()->frame().size.width, 59);

    const std::string wideTitle = "编辑书架内容";
    ASSERT_GT(titleWidth(wideTitle), 60);
    bar->setNavigationBarLeftItemWithTitle(wideTitle, {});
    // A short title gets a width of 59 and this one stops at 75; the right slot lets the same
    // title have 95.
    EXPECT_EQ(bar->leftCustomView()->frame().size.width, 75);
    EXPECT_EQ(countTag(CustomNavigationBarView::kLeftTag), 1);

    ASSERT_GT(titleWidth(wideTitle), 80);
    bar->setNavigationBarRightItemWithTitle(wideTitle, {});
    EXPECT_EQ(bar->rightCustomView()->frame(), (ui::Rect{{375 - 95, 20}, {95, 44}}));
    bar->setNavigationBarRightItemWithTitle(shortTitle, {});
    EXPECT_EQ(bar->rightCustomView()->frame(), (ui::Rect{{375 - 59, 20}, {59, 44}}));

    auto custom = ui::View::create({{0, 0}, {30, 30}});
    bar->setRightCustomView(custom);
    // A custom view keeps its own size and is moved 15 in from the right edge: 375 - 30 - 15 =
    // 330.
    EXPECT_EQ(custom->frame(), (ui::Rect{{375 - 30 - 15, 20}, {30, 30}}));
    EXPECT_EQ(bar->rightCustomView(), custom);
}

TEST_F(CustomNavigationBarViewTest, SearchCoverHidesAndRestoresItems)
{
    bar->setNavigationBarLeftItemWithImage("Left_Back", {});
    bar->setNavigationBarRightItemWithTitle("完成", {});
    bar->setNavigationBarTitle("书城");
    auto cover = ui::View::create({{0, 20}, {375, 44}});
    bar->showNaviSearchCoverView(cover);
    EXPECT_EQ(cover->superview(), bar);
    EXPECT_DOUBLE_EQ(cover->alpha(), 1.0);
    advance(CustomNavigationBarView::kAnimationDuration + 0.05);
    EXPECT_TRUE(bar->leftCustomView()->isHidden());
    EXPECT_TRUE(bar->rightCustomView()->isHidden());
    EXPECT_TRUE(bar->titleView()->isHidden());
    EXPECT_FALSE(cover->isHidden());

    bar->hideNaviSearchCoverView(cover);
    advance(CustomNavigationBarView::kAnimationDuration + 0.05);
    // The cover is taken out of the bar, whereas the items were just hidden and need no
    // rebuilding.
    EXPECT_FALSE(cover->superview());
    EXPECT_FALSE(bar->leftCustomView()->isHidden());
    EXPECT_FALSE(bar->rightCustomView()->isHidden());
    EXPECT_FALSE(bar->titleView()->isHidden());
}

TEST_F(CustomNavigationBarViewTest, HidingAndShowingAgain)
{
    bar->setNavigationBarHidden(true, false);
    // Without animation the frame is final at once. The width stays, and the height of 64 must
    // come back on the next show.
    EXPECT_EQ(bar->frame(), (ui::Rect{{0, 0}, {375, 0}}));
    bar->setNavigationBarHidden(false, true);
    advance(CustomNavigationBarView::kAnimationDuration + 0.05);
    EXPECT_EQ(bar->frame(), (ui::Rect{{0, 0}, {375, 64}}));
}

} // namespace test
