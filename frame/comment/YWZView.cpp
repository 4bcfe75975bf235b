/*
 * Builds one tappable grid square from a button and a label that both fill it, and tints the
 * square while it is pressed. create() is the way in, because build() makes the children the other
 * methods dereference. The main queue is checked at each entry point except build(), which
 * create() covers.
 */
#include "frame/comment/YWZView.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/ui/base/GraphicsContext.h"

YWZView::YWZView(ui::Rect frame)
    : ui::View(frame)
{
}

std::shared_ptr<YWZView> YWZView::create(ui::Rect frame)
{
    kMainQueue.check();
    auto view = std::make_shared<YWZView>(frame);
    view->build();
    return view;
}

// Kept out of the constructor because shared_from_this() needs a shared_ptr that already owns the
// view.
void YWZView::build()
{
    setBackgroundColor(normalBackgroundColor);
    m_tapBtn = ui::Button::create(bounds());
    addSubview(m_tapBtn);
    m_textLabel = ui::Label::create(bounds());
    m_textLabel->setTextAlignment(text::TextAlignment::Center);
    m_textLabel->setFont(UIFontCategory::defaultFontWithSize(14));
    m_textLabel->setTextColor(ui::Color::black());
    // The label lies over the button, so it must let touches through or the button would get none.
    m_textLabel->setUserInteractionEnabled(false);
    addSubview(m_textLabel);

    // The square lights up while a finger rests on it.
    std::weak_ptr<YWZView> weak = std::static_pointer_cast<YWZView>(shared_from_this());
    m_tapBtn->addAction(ui::ControlEventTouchDown, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->setBackgroundColor(self->highlightedColor);
    });
    // All three endings restore the colour; without the outside and cancel events, a finger
    // sliding off would leave the square lit.
    m_tapBtn->addAction(ui::ControlEventTouchUpInside | ui::ControlEventTouchUpOutside | ui::ControlEventTouchCancel,
                        [weak](ui::Control&) {
                            if (auto self = weak.lock()) self->setBackgroundColor(self->normalBackgroundColor);
                        });
}

void YWZView::setContent(std::string content)
{
    kMainQueue.check();
    m_content = std::move(content);
    m_textLabel->setText(m_content);
}

void YWZView::addTarget(std::weak_ptr<const void> target, ui::Control::Action action, unsigned events)
{
    kMainQueue.check();
    m_tapBtn->addTarget(std::move(target), events, std::move(action));
}

void YWZView::layoutSubviews()
{
    kMainQueue.check();
    m_tapBtn->setFrame(bounds());
    m_textLabel->setFrame(bounds());
}

void YWZView::draw(ui::GraphicsContext& context, ui::Rect rect)
{
    kMainQueue.check();
    ui::View::draw(context, rect);
    const ui::Rect b = bounds();
    ui::StrokeStyle line;
    line.width = 0.5;
    line.color = DefaultColor::defaultBoarderColor();
    // Runs bottom-left, bottom-right, top-right, so an 80 x 54 square strokes (0,54), (80,54),
    // (80,0).
    context.strokePolyline({{b.minX(), b.maxY()}, {b.maxX(), b.maxY()}, {b.maxX(), b.minY()}}, line);
}
