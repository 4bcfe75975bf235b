/*
 * Builds the counter strip in code under a nib name, fits it to the screen and passes taps on.
 * loadFromNib registers a builder when none is there yet; the builder makes the view and runs
 * awakeFromNib, which fills the arrays the other methods index. refreshViewWith writes to the
 * count labels without a null check, so awakeFromNib has to come first. A tap runs from a button's
 * action to tapBottomView, which hands the button's tag to the delegate as the index.
 */
#include "account/OperateView.h"

#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/kit/UIImageCategory.h"
#include "platform/ui/Nib.h"

void OperateView::registerNib()
{
    kMainQueue.check();
    ui::Nib::registerNib(kNibName, [] {
        auto strip = std::make_shared<OperateView>();
        // Must follow make_shared: awakeFromNib calls shared_from_this, which needs a shared_ptr
        // that already owns the view.
        strip->awakeFromNib();
        return std::vector<ui::View::Ptr>{strip};
    });
}

std::shared_ptr<OperateView> OperateView::loadFromNib()
{
    kMainQueue.check();
    // A builder already registered under this name is kept.
    if (!ui::Nib::exists(kNibName)) registerNib();
    // Null when the loaded object is not an OperateView.
    return std::dynamic_pointer_cast<OperateView>(ui::Nib::load(kNibName));
}

OperateView::OperateView()
    : ui::View(ui::Rect{0, 0, layout::screenWidth(), kHeight})
{
}

void OperateView::awakeFromNib()
{
    kMainQueue.check();
    setBackgroundColor(ui::Color::white());
    const double w = layout::screenWidth();
    // The resource's four cells with their counts and captions.
    for (size_t i = 0; i < 4; ++i) {
        // On a screen 320 wide the cells start at 0, 80, 160 and 240. The labels and the button
        // have frames relative to their own cell, so theirs start at x 0.
        m_cells[i] = ui::View::create(ui::Rect{w / 4 * double(i), 0, w / 4, kHeight});
        m_counts[i] = ui::Label::create(ui::Rect{0, 16, w / 4, 22});
        m_counts[i]->setFont(UIFontCategory::defaultFontWithSize(18));
        m_counts[i]->setTextColor(DefaultColor::rgb255(60, 60, 60));
        m_counts[i]->setTextAlignment(text::TextAlignment::Center);
        m_counts[i]->setText("0");
        m_counts[i]->setShowsNumber(true);
        m_captions[i] = ui::Label::create(ui::Rect{0, 42, w / 4, 16});
        m_captions[i]->setFont(UIFontCategory::defaultFontWithSize(12));
        m_captions[i]->setTextColor(DefaultColor::defaultTextColor());
        m_captions[i]->setTextAlignment(text::TextAlignment::Center);
        m_captions[i]->setText(kCaptions[i]);
        m_cells[i]->addSubview(m_counts[i]);
        m_cells[i]->addSubview(m_captions[i]);
        addSubview(m_cells[i]);
    }

    // The strip owns the buttons and they own their actions, so a strong capture would form a
    // cycle and the strip would never be freed.
    std::weak_ptr<OperateView> weak = std::static_pointer_cast<OperateView>(shared_from_this());
    for (size_t i = 0; i < 4; ++i) {
        auto button = ui::Button::create(ui::Rect{0, 0, w / 4, kHeight});
        // The tag is the cell's index, which tapBottomView later reports.
        button->setTag(static_cast<int>(i));
        button->setBackgroundImage(UIImageCategory::imageWithColor(DefaultColor::rgb255(217, 217, 217), ui::Size{w / 4, kHeight}),
                                   ui::ControlStateHighlighted);
        button->setAccessibilityIdentifier(std::string("operate_") + std::to_string(i));
        button->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& control) {
            auto self = weak.lock();
            if (auto pressed = dynamic_cast<ui::Button*>(&control); self && pressed) self->tapBottomView(*pressed);
        });
        // Index 0 puts the button behind the two labels, so the grey highlight does not cover the
        // text.
        m_cells[i]->insertSubview(button, 0);
        m_buttons[i] = button;
    }
    m_bottomLine = ui::View::create(ui::Rect{0, kHeight - 0.5, w, 0.5});
    m_bottomLine->setBackgroundColor(DefaultColor::defaultLineColor());
    addSubview(m_bottomLine);
    for (size_t i = 0; i < 3; ++i) {
        // The dividers stand on the inner cell borders, at 80, 160 and 240 on a screen 320 wide.
        // They are added after the cells and so lie above them.
        m_dividers[i] = ui::View::create(ui::Rect{w / 4 * double(i + 1), 20, 0.5, 35});
        m_dividers[i]->setBackgroundColor(DefaultColor::defaultLineColor());
        addSubview(m_dividers[i]);
    }
}

void OperateView::layoutSubviews()
{
    kMainQueue.check();
    const double w = layout::screenWidth();
    // The width follows the screen, while the origin and height stay as the owner set them.
    setFrame(ui::Rect{frame().origin.x, frame().origin.y, w, frame().size.height});
    for (size_t i = 0; i < 4; ++i) {
        // Before awakeFromNib has run, the slots are still empty.
        if (!m_cells[i]) continue;
        m_cells[i]->setFrame({w / 4 * double(i), 0, w / 4, bounds().size.height});
        m_buttons[i]->setFrame(m_cells[i]->bounds());
    }
}

void OperateView::refreshViewWith(std::int64_t read, std::int64_t footer, std::int64_t attention, std::int64_t funs)
{
    kMainQueue.check();
    const std::int64_t values[4] = {read, footer, attention, funs};
    // The parameter order has to match kCaptions, since a value and its caption are paired by
    // index alone.
    for (size_t i = 0; i < 4; ++i) m_counts[i]->setText(QMIntegerString(values[i]));
}

void OperateView::tapBottomView(const ui::Button& button)
{
    kMainQueue.check();
    // Tags run from 0 to 3, so the cast to unsigned keeps the value. The delegate's answer is not
    // used.
    if (auto listener = clickViewDelegate.lock()) listener->clickedViewAtIndex(static_cast<unsigned long>(button.tag()));
}
