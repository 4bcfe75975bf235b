/*
 * Drives controls with simulated touches sent through a window and checks the events they emit,
 * their state and their layout. watch() appends the name of each arriving event to a shared list,
 * so a whole interaction can be compared in order; tests that check several interactions clear the
 * list in between. Tests of frames set up a button, call layoutIfNeeded() and only then read the
 * frames of its image and title. Others call measuring or placing functions directly and need no
 * touches.
 */
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "tests/platform/ui/UITest.h"

#include <cmath>

using namespace ui;

namespace {

class Controls : public test::UITest {
protected:
    // Records which control events arrive, by name.
    void watch(Control& control)
    {
        const std::pair<unsigned, const char*> names[] = {
            {ControlEventTouchDown, "down"},       {ControlEventTouchDragInside, "dragInside"},
            {ControlEventTouchDragOutside, "dragOutside"}, {ControlEventTouchDragExit, "exit"},
            {ControlEventTouchDragEnter, "enter"}, {ControlEventTouchUpInside, "upInside"},
            {ControlEventTouchUpOutside, "upOutside"}, {ControlEventTouchCancel, "cancel"},
            {ControlEventValueChanged, "value"},
        };
        // One action is added for each event bit, so every call can be traced to a single name;
        // one action for a combined mask could not tell which event arrived.
        for (auto [event, name] : names) {
            // The action writes through `this`, so the fixture has to outlive any event a watched
            // control sends. The name goes through an initializer because a C++17 lambda cannot
            // capture a structured binding directly.
            control.addAction(event, [this, name = std::string(name)](Control&) { events.push_back(name); });
        }
    }
    // Names in order of arrival, from all watched controls together. Nothing empties it within a
    // test except an explicit clear().
    std::vector<std::string> events;
};

} // namespace

TEST_F(Controls, ButtonFiresTouchUpInsideOnlyWhenReleasedInside)
{
    auto button = Button::create({100, 100, 80, 40});
    window->addSubview(button);
    watch(*button);

    window->sendTouchBegan({120, 120});
    EXPECT_TRUE(button->isHighlighted()) << "highlighted on touch down";
    window->sendTouchEnded({121, 121});
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(events, (std::vector<std::string>{"down", "upInside"}));

    events.clear();
    window->sendTouchBegan({120, 120});
    window->sendTouchMoved({300, 400});
    EXPECT_FALSE(button->isHighlighted()) << "dragged out";
    window->sendTouchEnded({300, 400});
    // A single move out of the button reports the drag first and the exit second, and the release
    // then counts as outside, so no tap is sent.
    EXPECT_EQ(events, (std::vector<std::string>{"down", "dragOutside", "exit", "upOutside"}));

    events.clear();
    window->sendTouchBegan({120, 120});
    window->sendTouchMoved({300, 400});
    window->sendTouchMoved({130, 130});
    EXPECT_TRUE(button->isHighlighted()) << "back inside";
    window->sendTouchEnded({130, 130});
    // Only the last event is compared here, because dragging out and back adds its own events in
    // between.
    EXPECT_EQ(events.back(), "upInside");

    events.clear();
    window->sendTouchBegan({120, 120});
    window->sendTouchCancelled({120, 120});
    EXPECT_FALSE(button->isHighlighted());
    // A cancelled touch ends with neither of the two release events, so handlers of a tap do not
    // run.
    EXPECT_EQ(events, (std::vector<std::string>{"down", "cancel"}));
}

TEST_F(Controls, DisabledButtonPassesTouchesOn)
{
    auto backdrop = std::make_shared<test::RecordingView>(Rect{0, 0, 375, 667});
    backdrop->passOn = false;
    window->addSubview(backdrop);
    auto button = Button::create({100, 100, 80, 40});
    backdrop->addSubview(button);
    watch(*button);
    button->setEnabled(false);
    window->tap({120, 120});
    EXPECT_TRUE(events.empty());
    // The disabled button takes no part in the touch, which lands on the view behind it at the
    // same point.
    EXPECT_EQ(backdrop->events, (std::vector<std::string>{"began", "ended"}));
    EXPECT_EQ(button->state(), ControlStateDisabled);
}

TEST_F(Controls, ButtonInsideATappableBackdropKeepsItsTap)
{
    int backdropTaps = 0;
    auto backdrop = View::create({0, 0, 375, 667});
    window->addSubview(backdrop);
    // The recogniser sits on an ancestor of the button and could claim the same touch. The button
    // has to win inside its own frame, and the tap at {10, 10}, outside it, shows that the
    // recogniser does work.
    backdrop->addGestureRecognizer(TapGestureRecognizer::create([&](GestureRecognizer&) { ++backdropTaps; }));
    auto button = Button::create({100, 100, 80, 40});
    backdrop->addSubview(button);
    watch(*button);
    window->tap({120, 120});
    EXPECT_EQ(events, (std::vector<std::string>{"down", "upInside"}));
    EXPECT_EQ(backdropTaps, 0);
    window->tap({10, 10});
    EXPECT_EQ(backdropTaps, 1);
}

TEST_F(Controls, TargetsEndWithTheirOwner)
{
    auto button = Button::create({0, 0, 50, 50});
    window->addSubview(button);
    int hits = 0;
    // Only the lifetime of this object matters, its value is not used.
    auto owner = std::make_shared<int>(0);
    button->addTarget(owner, ControlEventTouchUpInside, [&](Control&) { ++hits; });
    window->tap({10, 10});
    EXPECT_EQ(hits, 1);
    // This drops the last strong reference. The button must not keep the owner alive itself, or
    // the next tap would still raise hits to 2.
    owner.reset();
    window->tap({10, 10});
    EXPECT_EQ(hits, 1);

    auto other = std::make_shared<int>(0);
    button->addTarget(other, ControlEventTouchUpInside | ControlEventTouchDown, [&](Control&) { ++hits; });
    // Removing one bit of the mask leaves the other in force: the next tap adds one hit for the
    // release, giving 2, where both bits would have given 3.
    button->removeTarget(other.get(), ControlEventTouchDown);
    window->tap({10, 10});
    EXPECT_EQ(hits, 2);
    button->removeTarget(other.get());
    // Zero covers both registrations, the one removed just above and the one whose owner ended
    // earlier.
    EXPECT_EQ(button->actionCount(), 0u);
}

TEST_F(Controls, ButtonValuesFollowTheState)
{
    auto button = Button::create({0, 0, 120, 40});
    button->setTitle("放入书架");
    button->setTitle("已放书架", ControlStateDisabled);
    button->setTitleColor(Color::hex(0xff0000));
    button->setTitleColor(Color::hex(0x999999), ControlStateDisabled);
    EXPECT_EQ(button->currentTitle(), "放入书架");
    EXPECT_EQ(button->displayedText(), "放入书架");
    button->setEnabled(false);
    EXPECT_EQ(button->currentTitle(), "已放书架");
    EXPECT_EQ(button->titleLabel()->text(), "已放书架");
    // The label must already carry the disabled values, without a layout pass between the state
    // change and this check.
    EXPECT_EQ(button->titleLabel()->textColor(), Color::hex(0x999999));
    button->setEnabled(true);
    button->setSelected(true); // no selected title: the normal one
    EXPECT_EQ(button->currentTitle(), "放入书架");
    button->setTitle("选中", ControlStateSelected);
    button->setHighlighted(true); // highlighted and selected falls back to selected
    EXPECT_EQ(button->currentTitle(), "选中");
    EXPECT_EQ(button->titleLabel()->superview(), button);
}

TEST_F(Controls, ImageOnlyButtonIsNamedByItsImage)
{
    auto image = Image::solidColor(Color::white(), {10, 10})->withName("bookshelf_download");
    auto button = Button::create({0, 0, 40, 40});
    button->setImage(image);
    EXPECT_EQ(button->accessibilityName(), "bookshelf_download");
    // A title takes precedence over the image's name, which serves only while there is no title.
    button->setTitle("下载");
    EXPECT_EQ(button->accessibilityName(), "下载");

    auto imageView = ImageView::create(image);
    EXPECT_EQ(imageView->accessibilityName(), "bookshelf_download");
    // No frame was given, so the view takes the size of its image.
    EXPECT_EQ(imageView->frame().size, (Size{10, 10}));
    EXPECT_FALSE(imageView->isUserInteractionEnabled());
    // An identifier set explicitly outranks the name of the image.
    imageView->setAccessibilityIdentifier("cover");
    EXPECT_EQ(imageView->accessibilityName(), "cover");
}

TEST_F(Controls, ButtonLaysOutImageThenTitleInTheMiddle)
{
    auto button = Button::create({0, 0, 200, 44});
    button->setImage(Image::solidColor(Color::black(), {20, 20}));
    button->setTitle("书架");
    button->layoutIfNeeded();
    Rect image = button->imageView()->frame();
    Rect title = button->titleLabel()->frame();
    EXPECT_EQ(image.size, (Size{20, 20}));
    // Image and title touch without a gap, and together they form one block whose middle is at 200
    // / 2 = 100.
    EXPECT_DOUBLE_EQ(image.maxX(), title.minX());
    EXPECT_NEAR((image.minX() + title.maxX()) / 2, 100, 1e-9);
    EXPECT_NEAR(image.midY(), 22, 1e-9);
    // Asked with an empty size, the button still reports room for the image and the title side by
    // side.
    Size fit = button->sizeThatFits({});
    EXPECT_GE(fit.width, 20 + title.width());
}

TEST_F(Controls, ButtonContentAlignmentAndInsetsMoveTheContentWithoutShrinkingIt)
{
    // A 22-point image in a 59 x 44 button with a 15-point inset on one side: the
    // inset moves it, the image keeps its size.
    const struct {
        ContentHorizontalAlignment horizontal;
        ContentVerticalAlignment vertical;
        // The order is top, left, bottom, right. Right aligned with 15 on the right, x is 59 - 15
        // - 22 = 22. Centred with 15 on the left, 44 points remain and the image leaves 22 of
        // them, 11 on each side, so x is 15 + 11 = 26.
        EdgeInsets insets;
        // Vertically the same sums hold: centred without insets y is (44 - 22) / 2 = 11, and
        // bottom aligned with 6 below it is 44 - 6 - 22 = 16.
        Rect expected;
    } cases[] = {
        {ContentHorizontalAlignment::Right, ContentVerticalAlignment::Center, {0, 0, 0, 15}, {22, 11, 22, 22}},
        {ContentHorizontalAlignment::Left, ContentVerticalAlignment::Center, {0, 15, 0, 0}, {15, 11, 22, 22}},
        {ContentHorizontalAlignment::Center, ContentVerticalAlignment::Center, {0, 15, 0, 0}, {26, 11, 22, 22}},
        {ContentHorizontalAlignment::Center, ContentVerticalAlignment::Top, {4, 0, 0, 0}, {18.5, 4, 22, 22}},
        {ContentHorizontalAlignment::Center, ContentVerticalAlignment::Bottom, {0, 0, 6, 0}, {18.5, 16, 22, 22}},
        {ContentHorizontalAlignment::Right, ContentVerticalAlignment::Top, {0, 13, 13, 0}, {37, 0, 22, 22}},
    };
    for (const auto& c : cases) {
        // A new button for each case keeps the insets and alignment of one case out of the next.
        auto button = Button::create({0, 0, 59, 44});
        button->setImage(Image::solidColor(Color::black(), {22, 22}));
        button->imageEdgeInsets = c.insets;
        button->setContentHorizontalAlignment(c.horizontal);
        button->setContentVerticalAlignment(c.vertical);
        button->layoutIfNeeded();
        EXPECT_EQ(button->imageView()->frame(), c.expected) << int(c.horizontal) << "/" << int(c.vertical);
    }
    // Only what no longer fits shrinks, in proportion: 40 points of room for 60.
    auto tight = Button::create({0, 0, 50, 44});
    tight->setImage(Image::solidColor(Color::black(), {60, 30}));
    tight->imageEdgeInsets = {0, 5, 0, 5};
    tight->layoutIfNeeded();
    // The factor 40 / 60 applies to both sides, so the height goes from 30 to 20 although 30 would
    // have fitted into 44.
    EXPECT_EQ(tight->imageView()->frame().size, (Size{40, 20}));
}

TEST_F(Controls, ButtonTitleFollowsTheAlignmentAndItsInsets)
{
    auto button = Button::create({0, 0, 70, 44});
    button->setTitle("完成");
    button->titleEdgeInsets = {0, 10, 0, 0};
    button->setContentHorizontalAlignment(ContentHorizontalAlignment::Right);
    button->layoutIfNeeded();
    // A copy, since the second layout below moves the label and its size is compared with this
    // one.
    const Rect right = button->titleLabel()->frame();
    // The left inset does not push a right-aligned title past the edge: it still ends at 70. Left
    // aligned, the same inset makes it start at 10.
    EXPECT_NEAR(right.maxX(), 70, 1e-9);
    EXPECT_GT(right.width(), 20);
    button->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
    button->layoutIfNeeded();
    EXPECT_NEAR(button->titleLabel()->frame().minX(), 10, 1e-9);
    EXPECT_EQ(button->titleLabel()->frame().size, right.size);
}

TEST_F(Controls, ButtonImageAboveTitle)
{
    auto button = Button::create({0, 0, 68, 100});
    button->setImage(Image::solidColor(Color::black(), {22, 22}));
    button->setTitle("书籍详情");
    // This spacing turns the row into a column: image on top, title 25 points below, both centred
    // on 68 / 2 = 34.
    button->imageAboveTitleSpacing = 25;
    button->layoutIfNeeded();
    const Rect image = button->imageView()->frame();
    const Rect title = button->titleLabel()->frame();
    EXPECT_EQ(image.size, (Size{22, 22}));
    EXPECT_NEAR(image.midX(), 34, 1e-9);
    EXPECT_NEAR(title.midX(), 34, 1e-9);
    EXPECT_NEAR(title.minY() - image.maxY(), 25, 1e-9);
    // The column is centred as a whole, from the top of the image to the bottom of the title,
    // around 100 / 2 = 50.
    EXPECT_NEAR((image.minY() + title.maxY()) / 2, 50, 1e-9);
    // The whole title: it is as wide as it measures.
    EXPECT_NEAR(title.width(), button->titleLabel()->sizeThatFits({68, 0}).width, 1e-9);
}

TEST_F(Controls, ImageViewContentModes)
{
    Rect bounds{0, 0, 100, 50};
    Size picture{20, 20};
    EXPECT_EQ(ImageView::placeImage(picture, bounds, ContentMode::ScaleToFill), bounds);
    // Fit takes the smaller of 100 / 20 = 5 and 50 / 20 = 2.5, giving 50 x 50 with (100 - 50) / 2
    // = 25 points left on each side.
    EXPECT_EQ(ImageView::placeImage(picture, bounds, ContentMode::ScaleAspectFit), (Rect{25, 0, 50, 50}));
    // Fill takes the larger factor, 5, giving 100 x 100; the extra height hangs over equally, so y
    // is (50 - 100) / 2 = -25.
    EXPECT_EQ(ImageView::placeImage(picture, bounds, ContentMode::ScaleAspectFill), (Rect{0, -25, 100, 100}));
    // Center keeps the picture's size and only places it: (100 - 20) / 2 = 40 and (50 - 20) / 2 =
    // 15.
    EXPECT_EQ(ImageView::placeImage(picture, bounds, ContentMode::Center), (Rect{40, 15, 20, 20}));
    EXPECT_EQ(ImageView::placeImage({}, bounds, ContentMode::Center), bounds) << "an empty picture never divides by zero";
}

TEST_F(Controls, LabelSizeAndLines)
{
    auto label = Label::create();
    EXPECT_EQ(label->sizeThatFits({100, 0}), (Size{0, 0}));
    label->setText("一二三四五六七八九十一二三四五六七八九十");
    label->setFont(Font::systemFontOfSize(15));
    Size one = label->sizeThatFits({100, 0});
    // Twenty full-width characters at 15 points need roughly 300 points, so the label reports more
    // width than it was offered.
    EXPECT_GT(one.width, 100) << "one line does not wrap";
    // Zero lifts the limit on lines. About 300 points of text in a width of 100 takes at least
    // three lines, hence more than twice the height of one.
    label->setNumberOfLines(0);
    Size many = label->sizeThatFits({100, 0});
    EXPECT_LE(many.width, 100);
    EXPECT_GT(many.height, one.height * 2);
    label->setNumberOfLines(2);
    Size two = label->sizeThatFits({100, 0});
    EXPECT_LT(two.height, many.height);
    // With two lines the text is cut when shown, but displayedText() still returns all of it.
    EXPECT_EQ(label->displayedText(), label->text());

    text::TextAttributes red;
    red.foregroundColor = Color::hex(0xff0000);
    // The attributes set a colour but no font, so effectiveText() has to keep the red and add the
    // label's font.
    label->setAttributedText(text::AttributedString("红字", red));
    EXPECT_EQ(label->text(), "红字");
    auto effective = label->effectiveText();
    EXPECT_EQ(effective.attributesAtIndex(0).foregroundColor, Color::hex(0xff0000));
    EXPECT_EQ(effective.attributesAtIndex(0).font, Font::systemFontOfSize(15)) << "the label's font fills the gap";
    // Plain text replaces attributed text altogether rather than inheriting its attributes.
    label->setText("plain");
    EXPECT_FALSE(label->attributedText().has_value());
}

TEST_F(Controls, SwitchFlipsOnTap)
{
    auto toggle = Switch::create({10, 10, 0, 0});
    window->addSubview(toggle);
    // The width and height passed to create() were 0; the switch uses its fixed size instead.
    EXPECT_EQ(toggle->frame().size, Switch::kSize);
    watch(*toggle);
    window->tap({20, 20});
    EXPECT_TRUE(toggle->isOn());
    // The value event comes between the touch-down and the release event, so code listening for
    // the release runs after it.
    EXPECT_EQ(events, (std::vector<std::string>{"down", "value", "upInside"}));
    events.clear();
    toggle->setOn(false);
    EXPECT_TRUE(events.empty()) << "code changes send nothing";
    window->sendTouchBegan({20, 20});
    // The flip belongs to a release inside, so a touch that starts on the switch and ends
    // elsewhere changes nothing.
    window->sendTouchEnded({300, 300});
    EXPECT_FALSE(toggle->isOn()) << "released outside";
}

TEST_F(Controls, SliderFollowsTheFinger)
{
    auto slider = Slider::create({0, 100, 228, 30}); // a 200-pt track
    slider->minimumValue = 0;
    slider->maximumValue = 10;
    window->addSubview(slider);
    int changes = 0;
    slider->addAction(ControlEventValueChanged, [&](Control&) { ++changes; });
    // The track starts 14 points in, so x = 14 means 0, and x = 114 means (114 - 14) / 200 * 10 =
    // 5.
    window->sendTouchBegan({14, 115});
    EXPECT_DOUBLE_EQ(slider->value(), 0);
    window->sendTouchMoved({114, 115});
    EXPECT_DOUBLE_EQ(slider->value(), 5);
    window->sendTouchMoved({500, 115}); // past the end
    EXPECT_DOUBLE_EQ(slider->value(), 10);
    window->sendTouchEnded({500, 115});
    // Only real changes are sent: the touch-down left the value at 0 and the release repeated 10,
    // so the two moves are all that counts.
    EXPECT_EQ(changes, 2);
    // Values set from code are held to the range as well; -3 becomes the minimum.
    slider->setValue(-3);
    EXPECT_DOUBLE_EQ(slider->value(), 0);
}

TEST_F(Controls, PageControlStepsByTaps)
{
    auto dots = PageControl::create({0, 0, 200, 37});
    window->addSubview(dots);
    dots->setNumberOfPages(4);
    watch(*dots);
    // A tap near the right end steps one page forward and one near the left end steps back,
    // regardless of which dot is nearest.
    window->tap({190, 18});
    EXPECT_EQ(dots->currentPage(), 1);
    window->tap({5, 18});
    EXPECT_EQ(dots->currentPage(), 0);
    window->tap({5, 18}); // nothing before the first page
    EXPECT_EQ(dots->currentPage(), 0);
    // Three taps give two value events, since the last one changed nothing. Counting by name skips
    // the touch events also in the list.
    EXPECT_EQ(std::count(events.begin(), events.end(), "value"), 2);
    // The index is held to the last page, 4 - 1 = 3. Lowering the number of pages to 2 then pulls
    // the current page back to 1.
    dots->setCurrentPage(9);
    EXPECT_EQ(dots->currentPage(), 3);
    dots->setNumberOfPages(2);
    EXPECT_EQ(dots->currentPage(), 1);
    // Three dots have two gaps between them, plus 16 points that do not depend on the count.
    EXPECT_EQ(dots->sizeForNumberOfPages(3).width, 3 * PageControl::kDotSize + 2 * PageControl::kDotSpacing + 16);
}

TEST_F(Controls, ActivityIndicatorAndProgress)
{
    auto spinner = ActivityIndicatorView::create(ActivityIndicatorStyle::WhiteLarge);
    window->addSubview(spinner);
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_FALSE(spinner->isHidden());
    advance(0.25);
    AffineTransform t = spinner->presentationTransform();
    // atan2 reads the angle back from the matrix: a quarter of a second gives a quarter turn.
    EXPECT_NEAR(std::atan2(t.b, t.a), M_PI / 2, 1e-3);
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_TRUE(spinner->animationKeys().empty());
    // Switching this off shows the indicator at once, even though it is not running.
    spinner->setHidesWhenStopped(false);
    EXPECT_FALSE(spinner->isHidden());

    auto bar = ProgressView::create({0, 0, 100, 2});
    bar->setProgress(1.7);
    EXPECT_EQ(bar->progress(), 1);
    // NaN compares false with both limits of the range, so it is a case of its own, and 0 is
    // expected for it.
    bar->setProgress(std::nan(""));
    EXPECT_EQ(bar->progress(), 0);
}

TEST_F(Controls, ControlEventsAsASignal)
{
    auto button = Button::create({0, 0, 50, 50});
    window->addSubview(button);
    int taps = 0;
    auto subscription = button->signalForControlEvents(ControlEventTouchUpInside).subscribeNext([&](const std::shared_ptr<Control>& sender) {
        EXPECT_EQ(sender, button);
        ++taps;
    });
    window->tap({10, 10});
    window->tap({10, 10});
    EXPECT_EQ(taps, 2);
    subscription.dispose();
    window->tap({10, 10});
    EXPECT_EQ(taps, 2);
    // Disposing the subscription also takes its action off the control, so nothing stays
    // registered.
    EXPECT_EQ(button->actionCount(), 0u);
}
