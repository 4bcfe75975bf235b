/*
 * Checks small image, string and view helpers, two rounded widgets and two base classes for
 * screens. Drawing is judged by pixels: an image is made or a view is drawn into one, and the
 * alpha at chosen points tells painted areas from clear ones. Only the last test needs the
 * fixture's window and navigation; the others build what they use themselves.
 */
#include "tests/frame/kit/KitScreenFixture.h"

#include "frame/kit/BaseViewController.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/NSStringContainString.h"
#include "frame/kit/TJCollectionViewController.h"
#include "frame/kit/TJRoundButton.h"
#include "frame/kit/TJRoundLable.h"
#include "frame/kit/UIImageCategory.h"
#include "frame/kit/UIViewBorderColor.h"
#include "frame/kit/UIViewExtension.h"
#include "platform/ui/base/GraphicsContext.h"

#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace test {

namespace {

// Calls the view's draw directly, so no window is needed. At scale 1 a pixel is a point, so (30,
// 10) is the middle of a 60 by 20 view.
ui::Image::Ptr render(ui::View& view)
{
    ui::ImageRenderer renderer(view.frame().size, 1);
    view.draw(renderer.context(), view.bounds());
    return renderer.image();
}

} // namespace

TEST(UIImageCategoryTest, ScaleToSizeFitsAndCentres)
{
    auto source = UIImageCategory::imageWithColor(DefaultColor::defaultRedColor(), {200, 100});
    ASSERT_TRUE(source);
    EXPECT_EQ(source->size(), (ui::Size{200, 100}));

    // Fitting 200x100 into 100x100 halves it to 100x50, which leaves 25 clear rows above and
    // below.
    auto square = UIImageCategory::scaleToSize(source, {100, 100});
    ASSERT_TRUE(square);
    EXPECT_EQ(square->pixelWidth(), 100);
    EXPECT_EQ(square->pixelHeight(), 100);
    EXPECT_LT(square->pixelAt(50, 10).alpha, 0.01);   // above the drawn band (y < 25)
    EXPECT_GT(square->pixelAt(50, 50).alpha, 0.99);   // inside 25..75
    EXPECT_LT(square->pixelAt(50, 90).alpha, 0.01);

    // The target has the same 2:1 shape, so the source is enlarged three times and reaches the
    // corners with no clear margin.
    auto filled = UIImageCategory::scaleToSize(source, {600, 300});
    ASSERT_TRUE(filled);
    EXPECT_GT(filled->pixelAt(1, 1).alpha, 0.99);
    EXPECT_GT(filled->pixelAt(598, 298).alpha, 0.99);
    EXPECT_FALSE(UIImageCategory::scaleToSize(nullptr, {10, 10}));
}

TEST(NSStringContainStringTest, Cases)
{
    EXPECT_TRUE(NSStringContainString::containsString("abc", "b"));
    EXPECT_FALSE(NSStringContainString::containsString("abc", "d"));
    // An empty search string counts as not contained, unlike std::string::find, which finds it at
    // position 0.
    EXPECT_FALSE(NSStringContainString::containsString("abc", ""));
}

TEST(UIViewHelpersTest, FrameComponentsAndBorders)
{
    auto view = ui::View::create({{10, 20}, {100, 50}});
    // Each setter changes one component and keeps the rest: y stays 20 and the width stays 100.
    UIViewExtension::setX(*view, 5);
    UIViewExtension::setHeight(*view, 60);
    EXPECT_EQ(view->frame(), (ui::Rect{{5, 20}, {100, 60}}));
    UIViewExtension::setCenterX(*view, 100);
    // Centring a width of 100 on x 100 puts the left edge at 50; the vertical centre is still 20 +
    // 60 / 2 = 50.
    EXPECT_DOUBLE_EQ(UIViewExtension::x(*view), 50);
    EXPECT_DOUBLE_EQ(UIViewExtension::centerY(*view), 50);

    UIViewBorderColor::setBorderColor(view, DefaultColor::defaultBoarderColor(), 4, 1);
    EXPECT_EQ(view->borderColor(), DefaultColor::defaultBoarderColor());
    EXPECT_DOUBLE_EQ(view->cornerRadius(), 4);
    UIViewBorderColor::cutIntoCircular(view);
    // The radius becomes half the width of 100, replacing the 4 set above; half the height would
    // be 30.
    EXPECT_DOUBLE_EQ(view->cornerRadius(), 50);
    EXPECT_TRUE(view->clipsToBounds());
}

TEST(RoundWidgetsTest, LabelDrawsOnlyWithAFillColour)
{
    auto label = std::make_shared<TJRoundLable>(ui::Rect{{0, 0}, {60, 20}});
    // The text is set before the first drawing, so the clear middle comes from the missing fill
    // colour and not from an empty label.
    label->setText("完结");
    auto blank = render(*label);
    ASSERT_TRUE(blank);
    EXPECT_LT(blank->pixelAt(30, 10).alpha, 0.01);

    // Shown in a window's frame, then given a colour: asks to be drawn again.
    const auto window = ui::Window::create();
    window->addSubview(label);
    (void)window->takeDamage();
    // The pending redraw has been taken, so the flag seen after setFillColor can only come from
    // that call.
    EXPECT_FALSE(label->needsDisplay());
    label->setFillColor(DefaultColor::defaultGreenColor());
    EXPECT_TRUE(label->needsDisplay());
    auto drawn = render(*label);
    EXPECT_GT(drawn->pixelAt(30, 10).alpha, 0.1);

    auto dot = TJRoundButton::buttonWithFrame({{0, 0}, {30, 30}}, 10, DefaultColor::defaultRedColor());
    auto picture = render(*dot);
    EXPECT_GT(picture->pixelAt(15, 15).alpha, 0.99);
    // The clear pixel near the corner shows that the button paints a rounded shape, not its whole
    // square frame.
    EXPECT_LT(picture->pixelAt(2, 2).alpha, 0.01);
}

using OtherScreenBasesTest = KitScreenFixture;

TEST_F(OtherScreenBasesTest, CollectionScreenAndOwnBarScreen)
{
    auto pickers = std::make_shared<TJCollectionViewController>();
    show(pickers);
    const auto& collection = pickers->collectionView();
    EXPECT_EQ(collection->superview(), pickers->view());
    EXPECT_TRUE(collection->allowsMultipleSelection());
    EXPECT_EQ(collection->backgroundColor(), ui::Color::white());

    auto older = std::make_shared<BaseViewController>();
    // Pushed without animation, so the screen can be checked at once.
    navigation->pushViewController(older, ui::Animated::No);
    ASSERT_TRUE(older->customView());
    EXPECT_EQ(older->customView()->superview(), older->view());
    EXPECT_EQ(older->customView()->frame().size, (ui::Size{older->view()->frame().size.width, 64}));
    EXPECT_EQ(older->customView()->viewController(), older);
    // The failure view already exists but is not placed on the screen.
    EXPECT_FALSE(older->failedView()->superview());
}

} // namespace test
