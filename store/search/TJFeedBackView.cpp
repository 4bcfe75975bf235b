/*
 * Builds a strip holding a pill button with a label over it, and forwards the button's tap to the
 * stored block. The constructor only makes and styles the parts; create() adds them, lays them out
 * and connects the tap, so a strip made by the constructor alone stays empty.
 */
#include "store/search/TJFeedBackView.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/ui/base/GraphicsContext.h"

namespace {

double sideInset() { return layout::sideMargin(); }

} // namespace

TJFeedBackView::TJFeedBackView(ui::Rect frame, std::function<void()> tapBlock)
    : ui::View(frame)
    , m_tapBlock(std::move(tapBlock))
{
    setBackgroundColor(ui::Color::white());
    m_button = ui::Button::create();
    m_button->setBackgroundColor(ui::Color::white());
    // Half of the 35 point height set in layoutSubviews, which makes the ends full half circles;
    // change both together.
    m_button->setCornerRadius(17.5);
    m_button->setBorderWidth(0.5);
    m_button->setBorderColor(DefaultColor::defaultBoarderColor());
    m_button->setAccessibilityIdentifier("search_feedback");
    m_label = ui::Label::create();
    m_label->setText(kTitle);
    m_label->setFont(UIFontCategory::defaultFontWithSize(15));
    m_label->setTextColor(DefaultColor::defaultTextColor());
    // Over the pill, letting its taps through.
    m_label->setUserInteractionEnabled(false);
}

std::shared_ptr<TJFeedBackView> TJFeedBackView::create(ui::Rect frame, std::function<void()> tapBlock)
{
    kMainQueue.check();
    auto strip = std::make_shared<TJFeedBackView>(frame, std::move(tapBlock));
    strip->addSubview(strip->m_button);
    strip->addSubview(strip->m_label);
    strip->layoutSubviews();
    std::weak_ptr<ui::View> weak = strip;
    // The strip owns the button and the button its action, so a strong capture here would keep all
    // three alive for good.
    strip->m_button->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        auto self = std::static_pointer_cast<TJFeedBackView>(weak.lock());
        if (self && self->m_tapBlock) self->m_tapBlock();
    });
    return strip;
}

void TJFeedBackView::layoutSubviews()
{
    kMainQueue.check();
    ui::View::layoutSubviews();
    const ui::Size size = bounds().size;
    const double inset = sideInset();
    // Centred vertically: in a strip 48 high the pill starts at 6.5 and the label at 9. The label
    // begins 17.5 further in, just past the rounded end.
    m_button->setFrame({inset, (size.height - 35) / 2, size.width - 2 * inset, 35});
    m_label->setFrame({inset + 17.5, (size.height - 30) / 2, 200, 30});
}

void TJFeedBackView::draw(ui::GraphicsContext& context, ui::Rect rect)
{
    kMainQueue.check();
    ui::View::draw(context, rect);
    context.fillRect({0, 0, bounds().size.width, 0.5}, DefaultColor::defaultDrawLineColor());
}
