/*
 * Builds a settings panel for the bullet comments with three groups of buttons (speed, background
 * colour and side) and keeps the chosen one of each group marked. awakeFromNib() lays out the rows
 * and marks the stored choices. After that a tap goes to its group's handler, which passes the new
 * value to a setter and then redraws the marks. The setters save to QMCommonManager and tell the
 * delegate, but only while there is a delegate; without one a tap changes the marks and nothing
 * else.
 */
#include "reader/comments/QMBarrageSetView.h"

#include "core/store/QMCommonManager.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/kit/UIViewBorderColor.h"

namespace {

constexpr ui::Color kGreyBorder = DefaultColor::rgb255(100, 100, 100);
constexpr ui::Color kPanelColor = DefaultColor::rgb255(35, 38, 42);
constexpr double kRowHeight = 34;
constexpr double kColorSide = 36;

// The title turns green through the selected state alone, so setCustomBtn() has only the border to
// restyle.
std::shared_ptr<ui::Button> textButton(const std::string& title, ui::Rect frame)
{
    auto button = ui::Button::create(frame);
    button->setTitle(title);
    button->setTitleColor(ui::Color::white());
    button->setTitleColor(DefaultColor::defaultGreenColor(), ui::ControlStateSelected);
    button->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(14));
    return button;
}

// The caller adds the label to the panel; only its vertical place differs from row to row.
std::shared_ptr<ui::Label> rowTitle(const std::string& text, double y)
{
    auto label = std::make_shared<ui::Label>();
    label->setFrame({layout::sideMargin(), y, 120, 16});
    label->setText(text);
    label->setFont(UIFontCategory::defaultFontWithSize(13));
    label->setTextColor(ui::Color::white(0.7));
    return label;
}

} // namespace

// The index is also the value that is saved and reported, so changing the order here changes what
// a stored choice means. An index outside 0 to 2 has no colour.
std::optional<ui::Color> QMBarrageSetView::barrageColorAtIndex(std::int64_t index)
{
    kMainQueue.check();
    switch (index) {
    case 0: return DefaultColor::rgb255(35, 35, 35);
    case 1: return DefaultColor::rgb255(84, 73, 88);
    case 2: return DefaultColor::rgb255(89, 73, 63);
    default: return std::nullopt;
    }
}

std::shared_ptr<QMBarrageSetView> QMBarrageSetView::loadFromNib()
{
    kMainQueue.check();
    auto view = std::make_shared<QMBarrageSetView>();
    // Called by hand because construction alone leaves the panel without rows or buttons.
    view->awakeFromNib();
    return view;
}

ui::Rect QMBarrageSetView::hiddenFrame()
{
    kMainQueue.check();
    return belowScreenFrame(kHeight);
}

ui::Rect QMBarrageSetView::shownFrame()
{
    kMainQueue.check();
    return atScreenBottomFrame(kHeight);
}

void QMBarrageSetView::awakeFromNib()
{
    // The frame comes first: the row widths below are worked out from it. The panel starts below
    // the screen, and isHide says so.
    setFrame(hiddenFrame());
    isHide = true;
    setBackgroundColor(kPanelColor);

    const double width = frame().size.width;
    const double margin = layout::sideMargin();

    addSubview(rowTitle("弹幕速度", 12));
    // The 20 is two gaps of 10. With a width of 380 and a margin of 15 each button is 110 wide, at
    // 15, 135 and 255, and the last ends at 365, right on the margin.
    const double thirdWidth = (width - 2 * margin - 20) / 3;
    const char* speedTitles[3] = {"慢速", "正常", "快速"};
    std::shared_ptr<ui::Button> speeds[3];
    for (int i = 0; i < 3; ++i) {
        speeds[i] = textButton(speedTitles[i], {margin + i * (thirdWidth + 10), 34, thirdWidth, kRowHeight});
        addButton(speeds[i], &QMBarrageSetView::barrageBtnClick);
    }
    slowBtn = speeds[0];
    normalBtn = speeds[1];
    fastBtn = speeds[2];

    addSubview(rowTitle("弹幕背景", 78));
    const char* colorNames[3] = {"深灰", "暗紫", "棕褐"};
    // Each colour with its name beside it; the three pairs spread across the panel.
    constexpr double kNameWidth = 40;
    const double pairWidth = kColorSide + 6 + kNameWidth;
    // A pair is 36 + 6 + 40 = 82 wide. At width 380 and margin 15 the step is 134, so pairs start
    // at 15, 149 and 283 and the last ends at 365.
    const double pairStep = (width - 2 * margin - pairWidth) / 2;
    std::shared_ptr<ui::Button> colors[3];
    std::shared_ptr<ui::Label> labels[3];
    for (int i = 0; i < 3; ++i) {
        const double x = margin + i * pairStep;
        colors[i] = ui::Button::create({x, 98, kColorSide, kColorSide});
        colors[i]->setBackgroundColor(barrageColorAtIndex(i));
        colors[i]->setAccessibilityLabel(colorNames[i]);
        addButton(colors[i], &QMBarrageSetView::barrageColor);
        labels[i] = std::make_shared<ui::Label>();
        labels[i]->setFrame({x + kColorSide + 6, 108, kNameWidth, 16});
        labels[i]->setText(colorNames[i]);
        labels[i]->setFont(UIFontCategory::defaultFontWithSize(12));
        labels[i]->setTextColor(ui::Color::white());
        addSubview(labels[i]);
    }
    firstColorBtn = colors[0];
    secondColorBtn = colors[1];
    thirdColorBtn = colors[2];
    firstLabel = labels[0];
    secondLabel = labels[1];
    thirdLabel = labels[2];

    addSubview(rowTitle("弹幕位置", 146));
    // The 15 is the gap between the two: at width 380 and margin 15 each is 167.5 wide, the left
    // one ending at 182.5 and the right one starting at 197.5.
    const double halfWidth = (width - 2 * margin - 15) / 2;
    auto left = textButton("左侧", {margin, 168, halfWidth, kRowHeight});
    auto right = textButton("右侧", {width - margin - halfWidth, 168, halfWidth, kRowHeight});
    addButton(left, &QMBarrageSetView::barrageDirectionBtnClicked);
    addButton(right, &QMBarrageSetView::barrageDirectionBtnClicked);
    leftBarrageBtn = left;
    rightBarrageBtn = right;

    // Set-up from the stored choices.
    for (const auto& button : {left, right, speeds[0], speeds[1], speeds[2]}) {
        // The plain grey border has to come before the marking below, which replaces it on the
        // chosen buttons.
        UIViewBorderColor::setBorderColor(button, kGreyBorder, 6, 0.5);
    }
    for (const auto& button : colors) UIViewBorderColor::cutIntoCircular(button);
    // The marks are set directly, not through the tap handlers, so opening the panel neither saves
    // nor reports anything. A stored speed that matches no case leaves the row unmarked.
    switch (QMCommonManager::barrageSpeed()) {
    case kSlowSpeed: setCustomBtn(speeds[0], true); break;
    case kNormalSpeed: setCustomBtn(speeds[1], true); break;
    case kFastSpeed: setCustomBtn(speeds[2], true); break;
    default: break;
    }
    const std::int64_t colorIndex = QMCommonManager::barrageColor();
    // Keeps a stored index outside 0 to 2 from reaching past the arrays; no colour is marked then.
    if (colorIndex >= 0 && colorIndex < 3) {
        setColorBtn(colors[colorIndex], true);
        labels[colorIndex]->setTextColor(DefaultColor::defaultGreenColor());
    }
    setCustomBtn(QMCommonManager::barrageDirection() ? left : right, true);
}

// Null is ignored, so handlers can pass a locked button on without testing it.
void QMBarrageSetView::setCustomBtn(const std::shared_ptr<ui::Button>& button, bool selected)
{
    kMainQueue.check();
    if (!button) return;
    button->setSelected(selected);
    button->setBorderColor(selected ? DefaultColor::defaultGreenColor() : kGreyBorder);
    button->setBorderWidth(selected ? 1.0 : 0.5);
}

void QMBarrageSetView::setColorBtn(const std::shared_ptr<ui::Button>& button, bool selected)
{
    kMainQueue.check();
    if (!button) return;
    if (selected) button->setBorderColor(DefaultColor::defaultGreenColor());
    // Width 0 hides the border, so its colour need not be reset. The button's selected flag is
    // left alone, unlike in setCustomBtn().
    button->setBorderWidth(selected ? 1.5 : 0);
}

void QMBarrageSetView::barrageBtnClick(const std::shared_ptr<ui::Button>& sender)
{
    kMainQueue.check();
    if (!sender) return;
    const auto buttons = speedButtons();
    const std::int64_t values[3] = {kSlowSpeed, kNormalSpeed, kFastSpeed};
    for (size_t i = 0; i < buttons.size(); ++i) {
        // The selected flag is tested before the loop below clears it; tapping the speed already
        // chosen therefore saves and reports nothing. values[] must keep the order of
        // speedButtons().
        if (sender == buttons[i] && !sender->isSelected()) setBarrageSpeed(values[i]);
    }
    for (const auto& button : buttons) setCustomBtn(button, false);
    setCustomBtn(sender, true);
}

// There is no selected test here, so tapping the current colour saves and reports it again.
void QMBarrageSetView::barrageColor(const std::shared_ptr<ui::Button>& sender)
{
    kMainQueue.check();
    if (!sender) return;
    const auto labels = colorLabels();
    for (const auto& label : labels) {
        if (label) label->setTextColor(ui::Color::white());
    }
    const auto buttons = colorButtons();
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (sender != buttons[i]) continue;
        setBarrageBackgroundColor(static_cast<std::int64_t>(i));
        if (labels[i]) labels[i]->setTextColor(DefaultColor::defaultGreenColor());
    }
    // Clears the whole group first and marks the sender last; the other way round the new mark
    // would be wiped.
    for (const auto& button : buttons) setColorBtn(button, false);
    setColorBtn(sender, true);
}

void QMBarrageSetView::barrageDirectionBtnClicked(const std::shared_ptr<ui::Button>& sender)
{
    kMainQueue.check();
    if (!sender) return;
    auto left = leftBarrageBtn.lock();
    auto right = rightBarrageBtn.lock();
    // As with the speeds, only a change is passed on, and the test must precede the clearing
    // below.
    if (!sender->isSelected()) {
        if (sender == left) setBarrageShowInViewAtLeftOrRight(true);
        else if (sender == right) setBarrageShowInViewAtLeftOrRight(false);
    }
    setCustomBtn(left, false);
    setCustomBtn(right, false);
    setCustomBtn(sender, true);
}

void QMBarrageSetView::setBarrageSpeed(std::int64_t speed)
{
    kMainQueue.check();
    auto target = delegate.lock();
    if (!target) return;
    // The delegate hears of the speed before it is stored, so it should use the argument, not the
    // stored value. The other two setters store first.
    target->speedSetOfBarrageSet(speed);
    QMCommonManager::saveBarrageSpeed(speed);
}

void QMBarrageSetView::setBarrageBackgroundColor(std::int64_t index)
{
    kMainQueue.check();
    auto target = delegate.lock();
    if (!target) return;
    QMCommonManager::saveBarrageColor(index);
    // The delegate gets both forms of the choice: index 1 arrives with the colour 84, 73, 88.
    target->barrageBackgroundColor(barrageColorAtIndex(index), index);
}

void QMBarrageSetView::setBarrageShowInViewAtLeftOrRight(bool left)
{
    kMainQueue.check();
    auto target = delegate.lock();
    if (!target) return;
    // True means left, the same sense in which awakeFromNib() reads barrageDirection().
    QMCommonManager::setBarrageLeftOrRight(left);
    target->leftOrRightOfBarrage(left);
}

// Slow, normal, fast: barrageBtnClick() pairs the positions with its speed values. A button that
// no longer exists gives a null entry.
std::array<std::shared_ptr<ui::Button>, 3> QMBarrageSetView::speedButtons() const
{
    return {slowBtn.lock(), normalBtn.lock(), fastBtn.lock()};
}

std::array<std::shared_ptr<ui::Button>, 3> QMBarrageSetView::colorButtons() const
{
    return {firstColorBtn.lock(), secondColorBtn.lock(), thirdColorBtn.lock()};
}

// Same order as colorButtons(), since barrageColor() uses one index for both; entries can be null
// and are tested there.
std::array<std::shared_ptr<ui::Label>, 3> QMBarrageSetView::colorLabels() const
{
    return {firstLabel.lock(), secondLabel.lock(), thirdLabel.lock()};
}
