/*
 * Feeds titles to a 320 pt wide title bar and checks its buttons, the selected one and the
 * indicator under it. The fixture puts the bar on the window with a recording delegate, and
 * transferArray must run before buttons can be looked up by tag. A tap on another title changes
 * the selection, tells the delegate and slides the indicator, while updates made in code change
 * the bar without telling the delegate.
 */
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMSameCategoryHeaderView.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/text/TextMeasurer.h"
#include "tests/frame/kit/KitScreenFixture.h"

#include <memory>
#include <vector>

namespace {

class RecordingSelection : public SelectBtnDelegate {
public:
    // Button tags start at 1000, so a tag of 1001 is recorded as page 1.
    void selectBtn(const std::shared_ptr<ui::Button>& button) override { pages.push_back(button->tag() - 1000); }
    std::vector<int> pages;
};

class TitleBar : public test::KitScreenFixture {
protected:
    TitleBar()
    {
        ns::Device::current().setScreen(320, 568, 2);
        bar = std::make_shared<QMSameCategoryHeaderView>(ui::Rect{0, 20, 320, 38});
        bar->sdelegate = recorder;
        window->addSubview(bar);
    }
    // Width of a title in the 13 pt font, from which the expected indicator width is worked out.
    static double textWidth(const std::string& text)
    {
        return text::TextMeasurer::measure(text, UIFontCategory::defaultFontWithSize(13), 0).size.width;
    }
    std::shared_ptr<ui::Button> button(int index)
    {
        // Null when no view has the tag or when that view is not a button, so null can stand for a
        // title that was not built.
        return std::dynamic_pointer_cast<ui::Button>(bar->viewWithTag(1000 + index));
    }

    std::shared_ptr<QMSameCategoryHeaderView> bar;
    std::shared_ptr<RecordingSelection> recorder = std::make_shared<RecordingSelection>();
};

} // namespace

TEST_F(TitleBar, TwoTitlesShareTheWidthAndTheIndicatorSlides)
{
    bar->transferArray({"目录", "书签"});
    // Time passes here first, so that the animation check after the tap concerns the tap and not
    // the setup.
    advance(0.3);
    EXPECT_EQ(bar->backgroundColor(), DefaultColor::defaultBackgroundColor());
    EXPECT_EQ(bar->lineView()->frame(), (ui::Rect{0, 37.5, 320, 0.5}));
    EXPECT_EQ(bar->lineView()->backgroundColor(), DefaultColor::defaultLineColor());
    ASSERT_TRUE(button(0) && button(1));
    EXPECT_EQ(button(0)->frame(), (ui::Rect{0, 0, 160, 38}));
    EXPECT_EQ(button(1)->frame(), (ui::Rect{160, 0, 160, 38}));
    EXPECT_EQ(button(1)->titleColorForState(ui::ControlStateNormal), DefaultColor::defaultTextColor());
    EXPECT_EQ(button(1)->titleColorForState(ui::ControlStateSelected), ui::Color::black());
    EXPECT_EQ(bar->selectedBtn, button(0));
    EXPECT_TRUE(button(0)->isSelected());
    // The first title is 160 wide, so its middle is 80. With a height of 3 the indicator spans
    // 34.5 to 37.5 and ends where the line begins.
    EXPECT_EQ(bar->moveView->center(), (ui::Point{80, 36}));
    EXPECT_NEAR(bar->moveView->frame().width(), textWidth("目录") + 6, 1e-6);
    EXPECT_EQ(bar->moveView->frame().height(), 3);
    EXPECT_EQ(bar->moveView->backgroundColor(), DefaultColor::defaultGreenColor());

    ASSERT_TRUE(driver->tap("书签"));
    EXPECT_EQ(recorder->pages, std::vector<int>{1});
    EXPECT_EQ(bar->selectedBtn, button(1));
    EXPECT_FALSE(button(0)->isSelected());
    EXPECT_TRUE(bar->moveView->hasAnimations()) << "the indicator slides";
    advance(0.25);
    // The middle of the second title is 160 + 160 / 2 = 240. The presentation frame is the drawn
    // position, so the slide must be over within 0.25.
    EXPECT_EQ(bar->moveView->presentationFrame().midX(), 240);
    expectScreenshot("title-bar", {"目录", "书签"});
}

TEST_F(TitleBar, ATapOnTheSelectedTitleDoesNothing)
{
    bar->transferArray({"推荐", "男生", "女生"});
    advance(0.3);
    // transferArray has already selected index 0, so this tap brings no change to report or
    // animate.
    ASSERT_TRUE(driver->tap("推荐"));
    EXPECT_TRUE(recorder->pages.empty());
    EXPECT_FALSE(bar->moveView->hasAnimations());
    EXPECT_EQ(bar->selectedBtn, button(0));
}

TEST_F(TitleBar, UpdatingToTheCurrentIndexMovesNothing)
{
    bar->transferArray({"推荐", "男生", "女生"});
    advance(0.3);
    // With a second argument the call also changes the selection, here from 0 to 2; the
    // one-argument form used further down moves the indicator alone.
    bar->updateMoveViewFrameWithIndex(2, false);
    EXPECT_EQ(bar->selectedBtn, button(2));
    const ui::Rect before = bar->moveView->frame();
    bar->updateMoveViewFrameWithIndex(2, true);
    EXPECT_EQ(bar->selectedBtn, button(2));
    EXPECT_TRUE(button(2)->isSelected());
    EXPECT_EQ(bar->moveView->frame(), before);
    EXPECT_TRUE(recorder->pages.empty()) << "updates in code tell no delegate";

    // Placing the indicator leaves the selection; an index without a title moves nothing.
    bar->updateMoveViewFrameWithIndex(0);
    EXPECT_EQ(bar->selectedBtn, button(2));
    const ui::Rect placed = bar->moveView->frame();
    // Three titles give the indices 0 to 2, so 7 and -1 test both sides of the range.
    bar->updateMoveViewFrameWithIndex(7);
    bar->updateMoveViewFrameWithIndex(-1);
    EXPECT_EQ(bar->moveView->frame(), placed);
}

TEST_F(TitleBar, AnEmptyTitleListBuildsNothing)
{
    bar->transferArray({});
    EXPECT_EQ(bar->selectedBtn, nullptr);
    EXPECT_EQ(button(0), nullptr);
    // With no titles even index 0 is out of range, and the indicator keeps its zero width.
    bar->updateMoveViewFrameWithIndex(0, true);
    EXPECT_EQ(bar->moveView->frame().width(), 0);
}
