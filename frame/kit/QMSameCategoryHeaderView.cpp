/*
 * Turns a list of titles into a row of buttons and keeps the selected button and the sliding
 * indicator in step. A button's tag carries its index: a tap turns the tag back into an index,
 * moves the indicator with it and then informs the delegate. Selection from code takes the same
 * path but does not inform the delegate. The titles must be stored before the indicator is placed,
 * since its position comes from their count and text.
 */
#include "frame/kit/QMSameCategoryHeaderView.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"
#include "platform/text/TextMeasurer.h"

QMSameCategoryHeaderView::QMSameCategoryHeaderView(ui::Rect frame)
    : ui::View(frame)
{
    setBackgroundColor(DefaultColor::defaultBackgroundColor());
    const double height = frame.height();
    // The line's place is taken from the height given here, and no later step in this class moves
    // it.
    m_lineView = ui::View::create({0, height - kLineHeight, ns::Device::current().screenWidth(), kLineHeight});
    m_lineView->setBackgroundColor(DefaultColor::defaultLineColor());
    // Zero width keeps the indicator invisible until a title has been measured.
    moveView = ui::View::create({0, height - 2, 0, kIndicatorHeight});
    moveView->setBackgroundColor(DefaultColor::defaultGreenColor());
}

void QMSameCategoryHeaderView::attachParts()
{
    // During construction no shared pointer owns the bar yet, so the parts cannot be attached;
    // later calls do it. The superview tests make repeated calls harmless.
    if (weak_from_this().expired()) return;
    // Index 0 puts the line beneath the buttons.
    if (m_lineView->superview().get() != this) insertSubview(m_lineView, 0);
    if (moveView->superview().get() != this) addSubview(moveView);
}

void QMSameCategoryHeaderView::didMoveToSuperview()
{
    kMainQueue.check();
    ui::View::didMoveToSuperview();
    attachParts();
}

void QMSameCategoryHeaderView::layoutSubviews()
{
    kMainQueue.check();
    attachParts();
}

double QMSameCategoryHeaderView::itemWidth() const
{
    // Avoids dividing by zero. Four titles on a 320-point screen get 80 points each.
    if (dataArray.empty()) return 0;
    return ns::Device::current().screenWidth() / static_cast<double>(dataArray.size());
}

void QMSameCategoryHeaderView::transferArray(std::vector<std::string> titles)
{
    kMainQueue.check();
    attachParts();
    for (auto& button : m_buttons) button->removeFromSuperview();
    m_buttons.clear();
    selectedBtn.reset();
    dataArray = std::move(titles);
    // The bar reads its first title at once; with none there is nothing to show.
    if (dataArray.empty()) return;

    const double width = itemWidth();
    // No buttons exist yet, so this call selects nothing and only starts the indicator moving to
    // the first title; the selection is made after the loop.
    updateMoveViewFrameWithIndex(0, true);
    // The bar owns the buttons and they hold the handler, so a strong capture would be a cycle
    // that keeps the bar alive.
    std::weak_ptr<QMSameCategoryHeaderView> weakSelf =
        std::static_pointer_cast<QMSameCategoryHeaderView>(shared_from_this());
    for (size_t i = 0; i < dataArray.size(); ++i) {
        auto button = ui::Button::create({width * static_cast<double>(i), 0, width, kButtonHeight});
        button->setTag(kButtonTagBase + static_cast<int>(i));
        button->setTitle(dataArray[i], ui::ControlStateNormal);
        button->setTitle(dataArray[i], ui::ControlStateSelected);
        button->setTitleColor(DefaultColor::defaultTextColor(), ui::ControlStateNormal);
        button->setTitleColor(ui::Color::black(), ui::ControlStateSelected);
        button->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(kFontSize));
        button->addTarget(weakSelf, ui::ControlEventTouchUpInside, [weakSelf](ui::Control& sender) {
            auto self = weakSelf.lock();
            if (!self) return;
            self->btnClick(std::static_pointer_cast<ui::Button>(sender.shared_from_this()));
        });
        addSubview(button);
        m_buttons.push_back(button);
    }
    m_buttons.front()->setSelected(true);
    selectedBtn = m_buttons.front();
}

void QMSameCategoryHeaderView::btnClick(const std::shared_ptr<ui::Button>& button)
{
    kMainQueue.check();
    // Tapping the selected title again does nothing, and the delegate hears nothing.
    if (!button || button == selectedBtn) return;
    selectedBtn = button;
    for (auto& each : m_buttons) {
        each->setSelected(false);
        each->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(kFontSize));
    }
    button->setSelected(true);
    button->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(kFontSize));
    updateMoveViewFrameWithIndex(button->tag() - kButtonTagBase, true);
    // Told last, so the delegate finds the new selection already in place.
    if (auto target = sdelegate.lock()) target->selectBtn(button);
}

void QMSameCategoryHeaderView::updateMoveViewFrameWithIndex(int index, bool animated)
{
    kMainQueue.check();
    if (selectedBtn) selectedBtn->setSelected(false);
    std::shared_ptr<ui::Button> found;
    for (auto& button : m_buttons)
        if (button->tag() == kButtonTagBase + index) found = button;
    // An index without a button clears the selection, while the indicator stays where it was.
    selectedBtn = found;
    if (selectedBtn) selectedBtn->setSelected(true);

    if (!animated) {
        updateMoveViewFrameWithIndex(index);
        return;
    }
    // The block runs inside animate(); only the indicator's travel is deferred.
    ui::View::animate(kMoveDuration, [this, index] { updateMoveViewFrameWithIndex(index); });
}

void QMSameCategoryHeaderView::updateMoveViewFrameWithIndex(int index)
{
    kMainQueue.check();
    if (index < 0 || static_cast<size_t>(index) >= dataArray.size()) return;
    const double textWidth =
        text::TextMeasurer::measure(dataArray[static_cast<size_t>(index)], UIFontCategory::defaultFontWithSize(kFontSize), 0)
            .size.width;
    const double width = itemWidth();
    ui::Rect frame = moveView->frame();
    frame.size.width = textWidth + kIndicatorPadding;
    moveView->setFrame(frame);
    // Centring comes after the resize, which grows the frame from its left edge. With 80-point
    // columns, index 2 is centred at x 200. In a bar 40 high the indicator covers y 36.5 to 39.5
    // and ends just where the bottom line begins.
    moveView->setCenter({index * width + width / 2, bounds().size.height - 2});
}
