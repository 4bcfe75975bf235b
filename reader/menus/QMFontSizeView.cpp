/*
 * Lets the reader change brightness, text size, theme and line spacing, and opens the page-turning
 * and font choices. Setup creates the controls first, then a series of set methods marks them from
 * the values in QMCommonManager. A tap on a size, theme or spacing button updates the marks,
 * stores the new value and then tells the weakly held delegate, which applies it to the page.
 * Brightness goes straight to the application through the slider's blocks. Theme buttons and
 * labels are handled as arrays indexed by theme number, whatever their place in the row.
 */
#include "reader/menus/QMFontSizeView.h"

#include "core/app/TJEventAnalytics.h"
#include "core/store/QMCommonManager.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMMenuIcons.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/kit/UIViewBorderColor.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/base/GraphicsContext.h"

namespace {

constexpr ui::Color kGreyBorder = DefaultColor::rgb255(100, 100, 100);
constexpr ui::Color kPanelColor = DefaultColor::rgb255(35, 38, 42);

// Rows of the panel's own layout (points from its top).
constexpr double kSliderCenterY = 30;
constexpr double kSizeRowY = 62;
constexpr double kThemeRowY = 112;
constexpr double kThemeSide = 36;
// The theme buttons end at 148 (112 + 36), so their labels start 4 points below and, 16 high, end
// at 168, clear of the spacing row at 180.
constexpr double kThemeLabelY = 152;
constexpr double kSpaceRowY = 180;
constexpr double kEntryRowY = 222;
constexpr double kControlHeight = 34;

// Theme button colours, in theme order 0..4.
constexpr ui::Color kThemeColors[5] = {
    DefaultColor::rgb255(255, 255, 255), DefaultColor::rgb255(232, 222, 196), DefaultColor::rgb255(20, 20, 20),
    DefaultColor::rgb255(204, 232, 207), DefaultColor::rgb255(250, 222, 228),
};
// Indexed by theme number like the colours above; each name serves as the visible label and as the
// button's accessibility label.
constexpr const char* kThemeNames[5] = {"白天", "护眼", "夜间", "绿色", "粉色"};
// Where each theme sits in the row, left to right: the night theme at the right end.
constexpr int kThemeSlots[5] = {0, 1, 4, 2, 3};

// An entry button: its title a little left of centre and the arrow image at its right
// end, 10 points in. Our button lays image and title out side by side, so the arrow is
// placed here after that layout rather than pushed there by insets.
class EntryButton : public ui::Button {
public:
    using ui::Button::Button;
    void layoutSubviews() override
    {
        // Has to run first: it places image and title itself and would undo the positions set
        // below.
        ui::Button::layoutSubviews();
        const ui::Rect box = bounds();
        if (auto arrow = imageView(); arrow && arrow->image()) {
            const ui::Size size = arrow->image()->size();
            // In a box of 160 by 34, an arrow of 8 by 14 lands at x 142, y 10.
            arrow->setFrame({box.size.width - 10 - size.width, (box.size.height - size.height) / 2, size.width, size.height});
        }
        if (auto title = titleLabel()) {
            ui::Rect frame = title->frame();
            // Centred, then moved 7.5 points left: a title 56 wide in a box of 160 starts at 44.5
            // instead of 52.
            frame.origin.x = (box.size.width - frame.size.width) / 2 - 15 / 2.0;
            title->setFrame(frame);
        }
    }
};

// Makes a button whose title is white, green while selected and half-transparent white while
// disabled, so callers only switch the state. With `entry` set it becomes an EntryButton, which
// places its arrow and title itself.
std::shared_ptr<ui::Button> textButton(const std::string& title, ui::Rect frame, bool entry = false)
{
    auto button = entry ? std::make_shared<EntryButton>(frame) : ui::Button::create(frame);
    button->setTitle(title);
    button->setTitleColor(ui::Color::white());
    button->setTitleColor(DefaultColor::defaultGreenColor(), ui::ControlStateSelected);
    button->setTitleColor(ui::Color::white(0.5), ui::ControlStateDisabled);
    button->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(14));
    return button;
}

} // namespace

std::shared_ptr<QMFontSizeView> QMFontSizeView::loadFromNib()
{
    kMainQueue.check();
    auto view = std::make_shared<QMFontSizeView>();
    view->awakeFromNib();
    return view;
}

// The upper limit depends on the device. Both the first marking of the size buttons and the tap
// handler compare with it, so they agree on when A+ is disabled.
std::int64_t QMFontSizeView::largestFontSize()
{
    kMainQueue.check();
    return ns::Device::current().isPad() ? kLargestPadFontSize : kLargestPhoneFontSize;
}

ui::Rect QMFontSizeView::hiddenFrame()
{
    kMainQueue.check();
    return belowScreenFrame(kHeight);
}

ui::Rect QMFontSizeView::shownFrame()
{
    kMainQueue.check();
    return atScreenBottomFrame(kHeight);
}

// Runs in a fixed order: the frame, because each row is measured from its width; then the controls
// and the weak fields that refer to them; last the set methods, which lock those fields and would
// find nothing to mark if called earlier.
void QMFontSizeView::awakeFromNib()
{
    setFrame(hiddenFrame());
    isHide = true;
    setBackgroundColor(kPanelColor);

    // The nib's controls, placed where steps below expect them.
    const double width = frame().size.width;
    const double margin = layout::sideMargin();

    // Two buttons with 15 points between them: at a width of 375 and a margin of 15 each is 165
    // wide, spanning 15 to 180 and 195 to 360.
    const double halfWidth = (width - 2 * margin - 15) / 2;
    auto small = textButton("A-", {margin, kSizeRowY, halfWidth, kControlHeight});
    auto large = textButton("A+", {width - margin - halfWidth, kSizeRowY, halfWidth, kControlHeight});
    // fontSizeBtnClick tells the two buttons apart by these tags, so they must differ.
    small->setTag(kSmallSizeTag);
    large->setTag(kLargeSizeTag);
    addButton(small, &QMFontSizeView::fontSizeBtnClick);
    addButton(large, &QMFontSizeView::fontSizeBtnClick);
    smallSizeBtn = small;
    largeSizeBtn = large;

    // Five buttons and four gaps fill the space between the margins: with a width of 375 and a
    // margin of 15, (375 - 30 - 180) / 4 = 41.25.
    const double gap = (width - 2 * margin - 5 * kThemeSide) / 4;
    std::shared_ptr<ui::Button> themes[5];
    std::shared_ptr<ui::Label> labels[5];
    for (int theme = 0; theme < 5; ++theme) {
        // The slot, not the theme number, sets the position. With the same numbers, theme 2 has
        // slot 4 and starts at 15 + 4 * 77.25 = 324, so it ends at 360, on the right margin.
        const double x = margin + kThemeSlots[theme] * (kThemeSide + gap);
        themes[theme] = ui::Button::create({x, kThemeRowY, kThemeSide, kThemeSide});
        themes[theme]->setBackgroundColor(kThemeColors[theme]);
        themes[theme]->setAccessibilityLabel(kThemeNames[theme]);
        addButton(themes[theme], &QMFontSizeView::readBackgroundColorChange);
        labels[theme] = std::make_shared<ui::Label>();
        // Reaches half a gap past the button on both sides, so neighbouring labels touch without
        // overlapping and the text stays centred under its button.
        labels[theme]->setFrame({x - gap / 2, kThemeLabelY, kThemeSide + gap, 16});
        labels[theme]->setText(kThemeNames[theme]);
        labels[theme]->setFont(UIFontCategory::defaultFontWithSize(12));
        labels[theme]->setTextColor(ui::Color::white());
        labels[theme]->setTextAlignment(text::TextAlignment::Center);
        addSubview(labels[theme]);
    }
    // The outer labels line up with their buttons' outer edges.
    labels[0]->setFrame({themes[0]->frame().origin.x, kThemeLabelY, kThemeSide, 16});
    labels[0]->setTextAlignment(text::TextAlignment::Left);
    labels[2]->setFrame({themes[2]->frame().origin.x, kThemeLabelY, kThemeSide, 16});
    labels[2]->setTextAlignment(text::TextAlignment::Right);
    // Assigned by theme number, the order in which themeButtons and themeLabels return them.
    // Swapping two would store and mark the wrong theme.
    whiteColorBtn = themes[0];
    protectColorBtn = themes[1];
    blackColorBtn = themes[2];
    greenColorBtn = themes[3];
    pinkColorBtn = themes[4];
    whiteLabel = labels[0];
    protectLabel = labels[1];
    blackLabel = labels[2];
    greenLabel = labels[3];
    pinkLabel = labels[4];

    // Three buttons with two gaps of 10: a width of 375 and a margin of 15 give about 108.3 each.
    const double thirdWidth = (width - 2 * margin - 20) / 3;
    const char* spaceTitles[3] = {"行距小", "行距中", "行距大"};
    std::shared_ptr<ui::Button> spaces[3];
    for (int i = 0; i < 3; ++i) {
        spaces[i] = textButton(spaceTitles[i], {margin + i * (thirdWidth + 10), kSpaceRowY, thirdWidth, kControlHeight});
        addButton(spaces[i], &QMFontSizeView::readTextRowSpaceChange);
    }
    smallSpaceBtn = spaces[0];
    middleSpaceBtn = spaces[1];
    largeSpaceBtn = spaces[2];

    // Created without a title; setTurnPageBtn below fills in both titles from the stored choices.
    auto turnPage = textButton("", {margin, kEntryRowY, halfWidth, kControlHeight}, true);
    auto fontStyle = textButton("", {width - margin - halfWidth, kEntryRowY, halfWidth, kControlHeight}, true);
    addButton(turnPage, &QMFontSizeView::turnPageBtnDidClicked);
    addButton(fontStyle, &QMFontSizeView::fontStyleBtnClicked);
    turnPageStyleBtn = turnPage;
    fontStyleBtn = fontStyle;

    setSliderView();
    setFontSizeBtn();
    setReadBackgroundColorBtn();
    setRowSpaceBtn();
    setTurnPageBtn();
}

// Centres the slider on the row at y 30 and leaves room at its ends for the icons that draw
// paints. On a phone 375 wide it is 289 wide and starts at x 43.
void QMFontSizeView::setSliderView()
{
    const double width = frame().size.width;
    const double sliderWidth = width - (ns::Device::current().isPad() ? 106 : 86);
    slider = QMSlider::initWithFrame({(width - sliderWidth) / 2, kSliderCenterY - 17.0 / 2, sliderWidth, 17}, 0);
    // Set before the blocks, so that opening the panel leaves the screen as it is.
    slider->setRationNum(ui::Application::shared().screenBrightness());
    slider->sliderChangeBlock([](double value) { ui::Application::shared().setScreenBrightness(value); });
    // Sets the final value once more and reports it. The event belongs here and not in the change
    // block, which would send one for each step of a drag.
    slider->sliderTouchEndBlock([](double value) {
        ui::Application::shared().setScreenBrightness(value);
        TJEventAnalytics::tj_event(TJEventAnalytics::kPageMenuReader, {{"brightness", QMDoubleString(value)}});
    });
    addSubview(slider);
}

// Only ever disables: it runs once on new buttons, which start out enabled. Enabling them again is
// left to fontSizeBtnClick.
void QMFontSizeView::setFontSizeBtn()
{
    auto small = smallSizeBtn.lock();
    auto large = largeSizeBtn.lock();
    UIViewBorderColor::setBorderColor(small, kGreyBorder, 6, 0.5);
    UIViewBorderColor::setBorderColor(large, kGreyBorder, 6, 0.5);
    const auto size = static_cast<std::int64_t>(QMCommonManager::fontSize());
    if (size == kSmallestFontSize && small) small->setEnabled(false);
    if (size == largestFontSize() && large) large->setEnabled(false);
}

// Rounds the theme buttons and marks the stored theme with a green border and a green label.
void QMFontSizeView::setReadBackgroundColorBtn()
{
    const auto buttons = themeButtons();
    for (const auto& button : buttons) UIViewBorderColor::cutIntoCircular(button);
    const std::int64_t theme = QMCommonManager::getReadBackgroundTheme();
    // The stored number is used as an index below, so one outside 0 to 4 leaves the row unmarked.
    if (theme >= 0 && theme < 5) {
        setThemeBtn(buttons[static_cast<size_t>(theme)], true);
        if (auto label = themeLabels()[static_cast<size_t>(theme)]) label->setTextColor(DefaultColor::defaultGreenColor());
    }
}

// Gives the three buttons their resting border, then marks the one for the stored spacing. The
// values 10, 15 and 20 must match those readTextRowSpaceChange stores; another stored value marks
// none.
void QMFontSizeView::setRowSpaceBtn()
{
    kMainQueue.check();
    const auto buttons = spaceButtons();
    for (const auto& button : buttons) UIViewBorderColor::setBorderColor(button, kGreyBorder, 6, 0.5);
    switch (QMCommonManager::readRowHeight()) {
    case 10: setRowSpaceBtn(buttons[0], true); break;
    case 15: setRowSpaceBtn(buttons[1], true); break;
    case 20: setRowSpaceBtn(buttons[2], true); break;
    default: break;
    }
}

void QMFontSizeView::setTurnPageBtn()
{
    updateFontAndTurnPageBtnTitle();
    auto go = QMMenuIcons::imageNamed(kGoImage);
    for (const auto& button : {turnPageStyleBtn.lock(), fontStyleBtn.lock()}) {
        if (!button) continue;
        UIViewBorderColor::setBorderColor(button, kGreyBorder, 6, 0.5);
        // The arrow sits at the right end, the title a little left of centre (see EntryButton).
        button->setImage(go);
        // Image and title have just changed, so the button needs another layout pass for
        // EntryButton to put them in place.
        button->setNeedsLayout();
    }
}

// The two icons are painted on the panel itself and are not views. At y 16 and 28 high they are
// centred on 30, the slider's own centre line, at the left and right margins.
void QMFontSizeView::draw(ui::GraphicsContext& context, ui::Rect)
{
    kMainQueue.check();
    const double margin = layout::sideMargin();
    const double width = bounds().size.width;
    if (auto low = QMMenuIcons::imageNamed(kLightLowImage)) context.drawImage(*low, {margin, 16, 28, 28});
    if (auto high = QMMenuIcons::imageNamed(kLightHighImage)) context.drawImage(*high, {width - margin - 28, 16, 28, 28});
}

// Moves the stored size one step, by the sender's tag, and updates the buttons before passing the
// size on. A sender with neither tag leaves the size as it was, and that same size is saved again.
void QMFontSizeView::fontSizeBtnClick(const std::shared_ptr<ui::Button>& sender)
{
    kMainQueue.check();
    if (!sender) return;
    auto small = smallSizeBtn.lock();
    auto large = largeSizeBtn.lock();
    auto size = static_cast<std::int64_t>(QMCommonManager::fontSize());
    if (small && sender->tag() == small->tag()) {
        size -= 1;
    } else if (large && sender->tag() == large->tag()) {
        size += 1;
    }
    // Tests the new size, so a button is disabled by the very tap that reaches its limit and
    // cannot go past it. One step back from a limit falls into the last branch, which enables both
    // again.
    if (size == kSmallestFontSize) {
        if (small) small->setEnabled(false);
    } else if (size == largestFontSize()) {
        if (large) large->setEnabled(false);
    } else {
        if (small) small->setEnabled(true);
        if (large) large->setEnabled(true);
    }
    setWordSize(size);
}

void QMFontSizeView::readTextRowSpaceChange(const std::shared_ptr<ui::Button>& sender)
{
    kMainQueue.check();
    if (!sender) return;
    const auto buttons = spaceButtons();
    // Stays empty when the sender is none of the three, so nothing is stored for it.
    std::optional<std::int64_t> spacing;
    if (sender == buttons[2]) spacing = 20;
    else if (sender == buttons[1]) spacing = 15;
    else if (sender == buttons[0]) spacing = 10;
    // The selected flag must be read before the loop below clears it. Tapping the spacing already
    // marked then neither stores it nor tells the delegate again.
    if (spacing && !sender->isSelected()) setWordRowHeight(*spacing);
    for (const auto& button : buttons) setRowSpaceBtn(button, false);
    setRowSpaceBtn(sender, true);
}

void QMFontSizeView::readBackgroundColorChange(const std::shared_ptr<ui::Button>& sender)
{
    kMainQueue.check();
    if (!sender) return;
    const auto labels = themeLabels();
    // White first, so the label of the theme being left loses its green.
    for (const auto& label : labels) {
        if (label) label->setTextColor(ui::Color::white());
    }
    // The position found in this array is the theme number that is stored and sent to the
    // delegate.
    const auto buttons = themeButtons();
    for (size_t theme = 0; theme < buttons.size(); ++theme) {
        if (sender != buttons[theme]) continue;
        if (!sender->isSelected()) {
            setWordColorWithColor(static_cast<std::int64_t>(theme));
            if (labels[theme]) labels[theme]->setTextColor(DefaultColor::defaultGreenColor());
        }
        break;
    }
    // Clears the whole row before marking the sender, so just one button keeps a border and the
    // previous theme need not be remembered.
    for (const auto& button : buttons) setThemeBtn(button, false);
    setThemeBtn(sender, true);
}

void QMFontSizeView::turnPageBtnDidClicked(const std::shared_ptr<ui::Button>&)
{
    kMainQueue.check();
    if (auto target = delegate.lock()) target->showTurnPageStyleController();
}

void QMFontSizeView::fontStyleBtnClicked(const std::shared_ptr<ui::Button>&)
{
    kMainQueue.check();
    if (auto target = delegate.lock()) target->showFontStyleController();
}

void QMFontSizeView::setWordSize(std::int64_t size)
{
    kMainQueue.check();
    auto target = delegate.lock();
    // Without a delegate nothing is stored either, so the saved size does not change unless there
    // is someone to apply it. The spacing and theme setters follow the same rule.
    if (!target) return;
    // The disabled buttons keep the size between the smallest and the largest.
    QMCommonManager::saveFontSize(static_cast<std::uint64_t>(size));
    // Comes after the save, so a delegate that reads the stored size while applying this one finds
    // the new value.
    target->setFontSize(size);
}

void QMFontSizeView::setWordRowHeight(std::int64_t rowHeight)
{
    kMainQueue.check();
    auto target = delegate.lock();
    if (!target) return;
    QMCommonManager::setReadRowHeight(rowHeight);
    target->setTextRowHeight(rowHeight);
}

// Stores and applies a theme, moving the brightness slider when the change enters or leaves the
// night theme. Changes among the other themes, or from night to night, leave the slider alone.
void QMFontSizeView::setWordColorWithColor(std::int64_t theme)
{
    kMainQueue.check();
    auto target = delegate.lock();
    if (!target) return;
    constexpr std::int64_t kNight = 2;
    // Must be read before the save below, since it tells which theme is being left.
    const std::int64_t stored = QMCommonManager::getReadBackgroundTheme();
    const double brightness = ui::Application::shared().screenBrightness();
    if (slider) {
        // Dividing undoes the multiplication made on entering night. If the share were 0.5, a
        // brightness of 0.8 would become 0.4 on entering and 0.8 again on leaving.
        if (stored == kNight && theme != kNight) slider->setRationNum(brightness / kNightBrightnessShare);
        else if (stored != kNight && theme == kNight) slider->setRationNum(brightness * kNightBrightnessShare);
    }
    QMCommonManager::saveCurrentThemeID(theme);
    target->setNovelBackgroundColor(theme);
}

void QMFontSizeView::setThemeBtn(const std::shared_ptr<ui::Button>& button, bool selected)
{
    kMainQueue.check();
    if (!button) return;
    if (selected) {
        button->setBorderColor(DefaultColor::defaultGreenColor());
        button->setBorderWidth(1.5);
    } else {
        // A width of 0 is enough to hide the mark; the border colour stays and is set again at the
        // next selection.
        button->setBorderWidth(0);
    }
}

// Keeps the selected flag and the border in step. The flag turns the title green through the
// colours set in textButton, and readTextRowSpaceChange reads it to recognise a repeated tap.
void QMFontSizeView::setRowSpaceBtn(const std::shared_ptr<ui::Button>& button, bool selected)
{
    kMainQueue.check();
    if (!button) return;
    button->setSelected(selected);
    if (selected) {
        button->setBorderColor(DefaultColor::defaultGreenColor());
        button->setBorderWidth(1.0);
    } else {
        button->setBorderColor(kGreyBorder);
        button->setBorderWidth(0.5);
    }
}

// Takes both titles from the stored choices, so calling it after a choice has changed refreshes
// them.
void QMFontSizeView::updateFontAndTurnPageBtnTitle()
{
    kMainQueue.check();
    if (auto turnPage = turnPageStyleBtn.lock()) {
        const std::int64_t mode = QMCommonManager::turnPageStyleForRead();
        // A mode outside 0 to 2 has no title in the table, so the button keeps the one it has.
        if (mode >= 0 && mode < 3) turnPage->setTitle(kTurnPageTitles[mode]);
    }
    if (auto fontStyle = fontStyleBtn.lock()) {
        const std::uint64_t type = QMCommonManager::readerFontStyle();
        // Types 0 and 1 have their own titles; any other number shows the third.
        fontStyle->setTitle(type == 0 ? kFontTitles[0] : type == 1 ? kFontTitles[1] : kFontTitles[2]);
    }
}

// In theme order 0 to 4. An entry is null once its button is gone, so users of the array check
// each one.
std::array<std::shared_ptr<ui::Button>, 5> QMFontSizeView::themeButtons() const
{
    return {whiteColorBtn.lock(), protectColorBtn.lock(), blackColorBtn.lock(), greenColorBtn.lock(), pinkColorBtn.lock()};
}

std::array<std::shared_ptr<ui::Label>, 5> QMFontSizeView::themeLabels() const
{
    return {whiteLabel.lock(), protectLabel.lock(), blackLabel.lock(), greenLabel.lock(), pinkLabel.lock()};
}

// In rising order of spacing, 10, 15 and 20; the callers depend on these positions.
std::array<std::shared_ptr<ui::Button>, 3> QMFontSizeView::spaceButtons() const
{
    return {smallSpaceBtn.lock(), middleSpaceBtn.lock(), largeSpaceBtn.lock()};
}
