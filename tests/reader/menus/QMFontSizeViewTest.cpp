// The display settings panel: font size, line spacing, themes and brightness, each
// stored in the reader settings and handed to the reading screen, which updates its
// settings holder; and the brightness slider itself.
#include "tests/reader/menus/MenuFixture.h"

#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "platform/foundation/UserDefaults.h"

namespace menutest {
namespace {

using Names = std::vector<std::string>;

// Fixture for the display panel: it reaches the panel through the tap menu, taps its controls, and
// checks that the look, the stored setting and the calls received by the reading screen agree.
// Stored settings, device idiom and screen brightness have to be set before openDisplayPanel,
// because the panel takes its first state from them. The slider tests at the end need no menu and
// build a QMSlider directly.
class DisplayPanelTest : public MenuTest {
protected:
    // The bars must have slid in before the font button is tapped, and the panel before its own
    // controls are. Clearing the calls at the end lets tests compare whole call lists.
    void openDisplayPanel()
    {
        openReader();
        tapPage();
        finishSlide();
        tapName(QMBottomView::kFontImage);
        finishSlide();
        panel = manager().fontView();
        host->calls.clear();
    }

    void tap(const std::string& text)
    {
        auto result = driver->tap(text);
        ASSERT_TRUE(result.ok) << result.message;
    }

    // Keeps the order of the calls, so a test can check the sequence of values sent and not only
    // the last one.
    std::vector<std::int64_t> numbersOf(const std::string& name) const
    {
        std::vector<std::int64_t> numbers;
        for (const auto& call : host->calls)
            if (call.name == name) numbers.push_back(call.number);
        return numbers;
    }

    bool hasStored(std::string_view key) const { return ns::UserDefaults::standard().objectForKey(key).has_value(); }

    std::shared_ptr<QMFontSizeView> panel;
};

TEST_F(DisplayPanelTest, FontSizeStepsBetweenTheSmallestAndTheLargest)
{
    openDisplayPanel();
    auto small = panel->smallSizeBtn.lock();
    auto large = panel->largeSizeBtn.lock();
    // From the default 16 on a phone: 15, 14 and the smaller button is disabled.
    tap("A-");
    tap("A-");
    EXPECT_EQ(QMCommonManager::fontSize(), 14u);
    EXPECT_FALSE(small->isEnabled());
    EXPECT_TRUE(large->isEnabled());
    // A disabled button sends nothing.
    tap("A-");
    EXPECT_EQ(QMCommonManager::fontSize(), 14u);
    tap("A+");
    EXPECT_EQ(QMCommonManager::fontSize(), 15u);
    EXPECT_TRUE(small->isEnabled());
    EXPECT_TRUE(large->isEnabled());
    // Four taps but three entries: the third tap on the smaller button met a disabled button at
    // 14.
    EXPECT_EQ(numbersOf("fontSize"), (std::vector<std::int64_t>{15, 14, 15}));
    EXPECT_EQ(host->readerSetter->font, 15u);
}

struct LargestCase {
    bool pad;
    std::uint64_t stored;
    bool largeEnabledAtStart;
    // Equals the stored size when the button is disabled from the start.
    std::uint64_t afterLarger; // the stored size after one press of the larger button
    bool largeEnabledAfter;
};

// DisplayPanelTest is already a test fixture, so only the parameter interface is added; deriving
// from TestWithParam would bring in a second Test base.
class LargestSizeTest : public DisplayPanelTest, public ::testing::WithParamInterface<LargestCase> {};

TEST_P(LargestSizeTest, LargerButtonStopsAtTheDevicesLargestSize)
{
    const auto& c = GetParam();
    // Idiom and stored size come before opening, since together they decide whether the larger
    // button starts enabled.
    ns::Device::current().setIdiom(c.pad ? ns::UserInterfaceIdiom::Pad : ns::UserInterfaceIdiom::Phone);
    QMCommonManager::saveFontSize(c.stored);
    openDisplayPanel();
    auto large = panel->largeSizeBtn.lock();
    EXPECT_EQ(large->isEnabled(), c.largeEnabledAtStart);
    tap("A+");
    EXPECT_EQ(QMCommonManager::fontSize(), c.afterLarger);
    EXPECT_EQ(large->isEnabled(), c.largeEnabledAfter);
}

// The limit is 26 on a phone and 37 on a tablet. The rows sit at the limit and one step below it;
// the tablet row at 26 shows that the phone's limit does not apply there.
INSTANTIATE_TEST_SUITE_P(Devices, LargestSizeTest,
                         ::testing::Values(LargestCase{false, 26, false, 26, false}, // disabled: the tap sends nothing
                                           LargestCase{false, 25, true, 26, false},
                                           LargestCase{true, 26, true, 27, true},
                                           LargestCase{true, 36, true, 37, false}));

TEST_F(DisplayPanelTest, SliderSitsBetweenTheLightIconsOnEachDevice)
{
    for (bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "tablet" : "phone");
        ns::Device::current().setIdiom(pad ? ns::UserInterfaceIdiom::Pad : ns::UserInterfaceIdiom::Phone);
        auto view = QMFontSizeView::loadFromNib();
        const double width = ns::Device::current().screenWidth();
        // The slider has this much room on both sides: on a phone 375 wide it starts at 43 and is
        // 375 - 86 = 289 wide.
        const double side = pad ? 53 : 43;
        // Half of the height 17 is 8.5, so a top of 21.5 centres the slider on y = 30.
        EXPECT_EQ(view->slider->frame(), (ui::Rect{side, 30 - 8.5, width - 2 * side, 17}));
        EXPECT_DOUBLE_EQ(view->slider->circleRadius, 6.5);
        // A freshly loaded panel lies just below the screen edge, from where it slides up.
        EXPECT_EQ(view->frame(), (ui::Rect{0, ns::Device::current().screenHeight(), width, 265}));
        // The outer controls keep the side margin.
        const double margin = pad ? 25 : 15;
        auto large = view->largeSizeBtn.lock();
        EXPECT_DOUBLE_EQ(large->frame().origin.x + large->frame().size.width, width - margin);
        EXPECT_DOUBLE_EQ(view->smallSpaceBtn.lock()->frame().origin.x, margin);
        EXPECT_DOUBLE_EQ(view->whiteColorBtn.lock()->frame().origin.x, margin);
        auto night = view->blackColorBtn.lock();
        EXPECT_DOUBLE_EQ(night->frame().origin.x + night->frame().size.width, width - margin);
    }
}

TEST_F(DisplayPanelTest, LineSpacingStoresOnlyANewSpacing)
{
    openDisplayPanel();
    auto small = panel->smallSpaceBtn.lock();
    auto large = panel->largeSpaceBtn.lock();
    // Nothing stored reads as 10: the small spacing is the selected one.
    EXPECT_TRUE(small->isSelected());
    tap("行距小");
    EXPECT_TRUE(host->calls.empty());
    // The 10 that was read is only a default, and tapping the matching button does not turn it
    // into a stored value.
    EXPECT_FALSE(hasStored(QMCommonManager::kReadRowHeight));

    tap("行距大");
    EXPECT_EQ(QMCommonManager::readRowHeight(), 20);
    EXPECT_EQ(host->readerSetter->rowHeight, 20);
    EXPECT_TRUE(large->isSelected());
    EXPECT_FALSE(small->isSelected());
    // The selected spacing is also marked by a thicker border, so both the old and the new button
    // must be updated.
    EXPECT_DOUBLE_EQ(large->borderWidth(), 1.0);
    EXPECT_DOUBLE_EQ(small->borderWidth(), 0.5);
    tap("行距中");
    // Three spacing taps led to two calls, because the first one chose the spacing already in use.
    EXPECT_EQ(numbersOf("rowHeight"), (std::vector<std::int64_t>{20, 15}));
    EXPECT_EQ(QMCommonManager::readRowHeight(), 15);
}

TEST_F(DisplayPanelTest, AStoredSpacingOutsideTheThreeSelectsNone)
{
    // The spacings are 10, 15 and 20. A stored 12 is not rounded to the nearest one.
    QMCommonManager::setReadRowHeight(12);
    openDisplayPanel();
    for (const auto& button : {panel->smallSpaceBtn.lock(), panel->middleSpaceBtn.lock(), panel->largeSpaceBtn.lock()})
        EXPECT_FALSE(button->isSelected());
}

TEST_F(DisplayPanelTest, EveryThemeTapStoresAndSendsItsThemeTheCurrentOneToo)
{
    openDisplayPanel();
    // The day theme comes twice at the end: the second tap finds it already current and must still
    // be stored and sent.
    const std::vector<std::pair<std::string, std::int64_t>> themes = {
        {"护眼", 1}, {"夜间", 2}, {"绿色", 3}, {"粉色", 4}, {"白天", 0}, {"白天", 0}};
    // Both lists must stay in the order of the theme numbers 0 to 4, because the loop below
    // compares the list index with the theme.
    const auto labels = std::vector<std::shared_ptr<ui::Label>>{panel->whiteLabel.lock(), panel->protectLabel.lock(),
                                                                panel->blackLabel.lock(), panel->greenLabel.lock(),
                                                                panel->pinkLabel.lock()};
    const auto buttons = std::vector<std::shared_ptr<ui::Button>>{
        panel->whiteColorBtn.lock(), panel->protectColorBtn.lock(), panel->blackColorBtn.lock(),
        panel->greenColorBtn.lock(), panel->pinkColorBtn.lock()};
    for (const auto& [name, theme] : themes) {
        SCOPED_TRACE(name);
        tapName(name);
        EXPECT_EQ(QMCommonManager::getReadBackgroundTheme(), theme);
        ASSERT_FALSE(host->calls.empty());
        EXPECT_EQ(host->calls.back().name, "theme");
        EXPECT_EQ(host->calls.back().number, theme);
        for (size_t i = 0; i < labels.size(); ++i) {
            const bool current = static_cast<std::int64_t>(i) == theme;
            EXPECT_EQ(labels[i]->textColor(), current ? DefaultColor::defaultGreenColor() : ui::Color::white()) << i;
            EXPECT_DOUBLE_EQ(buttons[i]->borderWidth(), current ? 1.5 : 0) << i;
            // Themes show their choice by border and label colour alone; the button's selected
            // state stays unused.
            EXPECT_FALSE(buttons[i]->isSelected());
        }
    }
    EXPECT_EQ(numbersOf("theme"), (std::vector<std::int64_t>{1, 2, 3, 4, 0, 0}));
}

TEST_F(DisplayPanelTest, NightThemeDimsTheKnobAndTheScreenAndTheDayThemeBringsThemBack)
{
    // Set before opening, because the knob takes its starting value from the screen.
    ui::Application::shared().setScreenBrightness(0.8);
    openDisplayPanel();
    EXPECT_DOUBLE_EQ(panel->slider->value(), 0.8);
    EXPECT_DOUBLE_EQ(ui::Application::shared().screenBrightness(), 0.8) << "set-up changed the screen";

    tapName("夜间");
    // Entering the night theme multiplies the brightness by 0.4: 0.8 * 0.4 = 0.32.
    EXPECT_NEAR(panel->slider->value(), 0.32, 1e-9);
    EXPECT_NEAR(ui::Application::shared().screenBrightness(), 0.32, 1e-9);
    // Between two other themes nothing moves.
    tapName("绿色");
    // Leaving night for any other theme divides by 0.4 again, 0.32 / 0.4 = 0.8, hence the day
    // theme is not needed to restore it.
    EXPECT_NEAR(ui::Application::shared().screenBrightness(), 0.8, 1e-9);
    tapName("护眼");
    EXPECT_NEAR(panel->slider->value(), 0.8, 1e-9);
    EXPECT_NEAR(ui::Application::shared().screenBrightness(), 0.8, 1e-9);
}

TEST_F(DisplayPanelTest, LeavingNightAtFullBrightnessKeepsTheScreenInRange)
{
    ui::Application::shared().setScreenBrightness(0.6);
    // With night already stored, opening the panel does not dim the screen once more; it stays at
    // 0.6 until the theme changes.
    QMCommonManager::saveCurrentThemeID(2);
    openDisplayPanel();
    // 0.6 / 0.4 is past the end of the slider: the value stays where it was.
    tapName("白天");
    EXPECT_DOUBLE_EQ(panel->slider->value(), 0.6);
    EXPECT_DOUBLE_EQ(ui::Application::shared().screenBrightness(), 0.6);
    // The theme change goes through even though the brightness that belongs to it was refused.
    EXPECT_EQ(QMCommonManager::getReadBackgroundTheme(), 0);
}

TEST_F(DisplayPanelTest, DraggingTheSliderSetsTheBrightnessAndReportsOnceOnLift)
{
    ui::Application::shared().setScreenBrightness(0.5);
    openDisplayPanel();
    // Opening the panel records a page_menu_reader event as well, so it is dropped before the
    // drag's own event is counted.
    kits::Analytics::reset();
    const ui::Rect track = driver->visibleRect(panel->slider);
    // Turns a share of the track into a window point; 8 down is about the middle of the 17 high
    // slider.
    auto at = [&](double share) { return ui::Point{track.origin.x + share * track.size.width, track.origin.y + 8}; };

    std::vector<double> seen;
    // The slider holds a single block, and setting a new one replaces it. The wrapper therefore
    // calls the former block, without which the screen brightness would no longer follow.
    auto previous = panel->slider->stateChanged();
    panel->slider->sliderChangeBlock([&seen, previous](double value) {
        seen.push_back(value);
        previous(value);
    });
    ASSERT_TRUE(driver->drag(at(0.2), at(0.7), 0.3, 5).ok);
    EXPECT_GT(seen.size(), 2u) << "the screen follows the finger";
    EXPECT_NEAR(panel->slider->value(), 0.7, 1e-6);
    EXPECT_NEAR(ui::Application::shared().screenBrightness(), 0.7, 1e-6);
    EXPECT_FALSE(panel->slider->isSliding);
    auto events = kits::Analytics::recordedEvents();
    // Many value changes during the drag, but one event, sent when the finger lifts and carrying
    // the final value.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "page_menu_reader");
    EXPECT_EQ(events[0].attributes, (kits::Analytics::Attributes{{"brightness", QMDoubleString(panel->slider->value())}}));

    // Past the right end the value keeps the last one within the range.
    ASSERT_TRUE(driver->drag(at(0.9), at(1.3), 0.3, 2).ok);
    const double last = panel->slider->value();
    EXPECT_LE(last, 1.0);
    EXPECT_GT(panel->slider->rationNum(), 1.0);
    EXPECT_DOUBLE_EQ(ui::Application::shared().screenBrightness(), last);
    events = kits::Analytics::recordedEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].attributes.at("brightness"), QMDoubleString(last));
}

TEST_F(DisplayPanelTest, ACancelledTouchEndsLikeALift)
{
    openDisplayPanel();
    kits::Analytics::reset();
    const ui::Rect track = driver->visibleRect(panel->slider);
    auto at = [&](double share) { return ui::Point{track.origin.x + share * track.size.width, track.origin.y + 8}; };
    // Touches are sent straight to the window because this one has to end with a cancel instead of
    // a lift.
    window->sendTouchBegan(at(0.3));
    EXPECT_TRUE(panel->slider->isSliding);
    window->sendTouchCancelled(at(0.4));
    runUntilIdle();
    EXPECT_FALSE(panel->slider->isSliding);
    // The point of the cancel still counts: the value is 0.4 from there, not 0.3 from where the
    // touch began.
    EXPECT_NEAR(ui::Application::shared().screenBrightness(), 0.4, 1e-6);
    const auto events = kits::Analytics::recordedEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].attributes.at("brightness"), QMDoubleString(panel->slider->value()));
}

TEST_F(DisplayPanelTest, EntryButtonsNameTheStoredChoicesAndAskForTheirChoosers)
{
    QMCommonManager::setReadTurnPageStyle(1);
    QMCommonManager::setReaderFontStyle(2);
    openDisplayPanel();
    EXPECT_TRUE(driver->findByText("上下滑动"));
    EXPECT_TRUE(driver->findByText("宋体"));

    // Titles are refreshed every time the panel shows; an unknown mode keeps the title.
    tapPage();
    finishSlide();
    // Changed while the panel is closed, so the new titles can only come from the refresh when it
    // is shown again.
    QMCommonManager::setReadTurnPageStyle(2);
    QMCommonManager::setReaderFontStyle(1);
    tapName(QMBottomView::kFontImage);
    finishSlide();
    EXPECT_TRUE(driver->findByText("上下点击"));
    EXPECT_TRUE(driver->findByText("系统字体"));
    tapPage();
    finishSlide();
    QMCommonManager::setReadTurnPageStyle(7);
    QMCommonManager::setReaderFontStyle(9);
    tapName(QMBottomView::kFontImage);
    finishSlide();
    // The two unknown values are treated differently: page mode 7 leaves the title from the last
    // showing, while font 9 replaces the system font title with 宋体.
    EXPECT_TRUE(driver->findByText("上下点击"));
    EXPECT_TRUE(driver->findByText("宋体"));
    EXPECT_EQ(panel->turnPageStyleBtn.lock()->currentImage()->name(), "General_Go");

    host->calls.clear();
    // The entry button carries the current mode as its title, so it is found here by the title it
    // kept.
    tap("上下点击");
    runUntilIdle();
    EXPECT_EQ(host->callNames(), Names{"showTurnPage"});
}

TEST_F(DisplayPanelTest, WithoutAListenerTapsChangeTheLooksButStoreNothing)
{
    openDisplayPanel();
    manager().delegate.reset();
    // The manager answers the panel but has nobody to pass it to; the panel alone:
    panel->delegate.reset();
    tap("A-");
    tap("A-");
    EXPECT_FALSE(hasStored(QMCommonManager::kFontSize));
    tap("行距大");
    EXPECT_FALSE(hasStored(QMCommonManager::kReadRowHeight));
    // The look changes before, or regardless of, any listener, so here the panel shows a spacing
    // that is not stored.
    EXPECT_TRUE(panel->largeSpaceBtn.lock()->isSelected());
    tapName("夜间");
    EXPECT_FALSE(hasStored(QMCommonManager::kSaveTheme));
    EXPECT_EQ(panel->blackLabel.lock()->textColor(), DefaultColor::defaultGreenColor());
    EXPECT_TRUE(host->calls.empty());
}

struct SliderCase {
    const char* what;
    double start;
    double set; // through setValue
    double expected;
    // Whether the change block is called for this set.
    bool reported;
};

TEST(QMSliderTest, ValueStaysWithinItsRange)
{
    const SliderCase cases[] = {
        {"a new value", 0.2, 0.6, 0.6, true},
        {"the same value", 0.4, 0.4, 0.4, false},
        {"below the range", 0.4, -0.1, 0.4, false},
        {"above the range", 0.4, 1.2, 0.4, false},
        {"the ends", 0.4, 1.0, 1.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The last argument picks the direction: 0 runs along the width, 1 along the height.
        auto slider = QMSlider::initWithFrame({0, 0, 200, 17}, 0);
        slider->setValue(c.start);
        std::vector<double> reported;
        // Attached after the starting value, so that only the second setValue can be reported.
        slider->sliderChangeBlock([&](double v) { reported.push_back(v); });
        slider->setValue(c.set);
        // Values out of range are ignored, not clamped: 1.2 on a slider at 0.4 leaves 0.4 rather
        // than 1.0, and nothing is reported. The ends themselves are accepted.
        EXPECT_DOUBLE_EQ(slider->value(), c.expected);
        EXPECT_EQ(reported.size(), c.reported ? 1u : 0u);
    }
}

TEST(QMSliderTest, ShareIsKeptUnclampedAndMapsOntoTheRange)
{
    auto slider = QMSlider::initWithFrame({0, 0, 200, 17}, 0);
    slider->minValue = 10;
    slider->maxValue = 20;
    slider->setValue(12);
    slider->setRationNum(0.5);
    // The share is mapped onto the range: 10 + 0.5 * (20 - 10) = 15.
    EXPECT_DOUBLE_EQ(slider->value(), 15);
    slider->setRationNum(1.5);
    // A share of 1.5 would mean 25, past the maximum of 20. The share is kept, but the value
    // remains 15.
    EXPECT_DOUBLE_EQ(slider->rationNum(), 1.5);
    EXPECT_DOUBLE_EQ(slider->value(), 15);
    // Knob and filled track never start before the knob's radius.
    slider->setRationNum(0);
    // At share 0 the formula gives 0 - 6.5, which is raised to the radius 6.5; the knob centre is
    // then 6.5 + 1.5 = 8.
    EXPECT_DOUBLE_EQ(slider->filledEnd(), slider->circleRadius);
    EXPECT_DOUBLE_EQ(slider->knobCenter(), slider->circleRadius + 1.5);
    slider->setRationNum(0.5);
    // Half of 200 less the radius is 93.5, and away from the start the knob centre lies 1.5 before
    // that end, at 92.
    EXPECT_DOUBLE_EQ(slider->filledEnd(), 100 - 6.5);
    EXPECT_DOUBLE_EQ(slider->knobCenter(), 100 - 6.5 - 1.5);
}

TEST(QMSliderTest, AVerticalSliderFollowsTheHeight)
{
    auto slider = QMSlider::initWithFrame({0, 0, 17, 300}, 1);
    slider->circleRadius = 6.5;
    slider->setRationNum(0.5);
    // Half of the height 300 less the radius gives 143.5; measured along the width of 17 it would
    // not get past the minimum of 6.5.
    EXPECT_DOUBLE_EQ(slider->filledEnd(), 150 - 6.5);
}

} // namespace
} // namespace menutest
