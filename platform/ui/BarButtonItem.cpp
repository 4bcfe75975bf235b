/*
 * Builds bar items and, on demand, the button that stands for one. The factories only store
 * values; view() turns them into a button once and keeps it, after which setEnabled() and
 * setTintColor() pass their changes on to it. Taps come back through trigger().
 */
#include "platform/ui/BarButtonItem.h"

#include "platform/ui/Button.h"
#include "platform/ui/Control.h"

namespace ui {

BarButtonItem::Ptr BarButtonItem::withCustomView(View::Ptr view)
{
    kMainQueue.check();
    auto item = std::make_shared<BarButtonItem>();
    item->m_customView = std::move(view);
    return item;
}

BarButtonItem::Ptr BarButtonItem::withTitle(std::string title, BarButtonItemStyle style, Action action)
{
    kMainQueue.check();
    auto item = std::make_shared<BarButtonItem>();
    item->m_title = std::move(title);
    item->m_style = style;
    item->m_action = std::move(action);
    return item;
}

BarButtonItem::Ptr BarButtonItem::withImage(Image::Ptr image, BarButtonItemStyle style, Action action)
{
    kMainQueue.check();
    auto item = std::make_shared<BarButtonItem>();
    item->m_image = std::move(image);
    item->m_style = style;
    item->m_action = std::move(action);
    return item;
}

void BarButtonItem::setTintColor(std::optional<Color> color)
{
    kMainQueue.check();
    m_tintColor = color;
    if (m_button && m_title) m_button->setTitleColor(color.value_or(Color::white()));
}

void BarButtonItem::setEnabled(bool enabled)
{
    kMainQueue.check();
    m_enabled = enabled;
    if (m_button) m_button->setEnabled(enabled);
}

View::Ptr BarButtonItem::view()
{
    kMainQueue.check();
    if (m_customView) return m_customView;
    if (!m_button) {
        m_button = Button::create(Rect{0, 0, 44, 44});
        if (m_title) {
            m_button->setTitle(*m_title);
            m_button->setTitleColor(m_tintColor.value_or(Color::white()));
        }
        if (m_image) m_button->setImage(m_image);
        m_button->setEnabled(m_enabled);
        m_button->sizeToFit();
        Rect frame = m_button->frame();
        // Adds 16 to the fitted width but never goes below 44: a fitted width of 20 gives 44, one
        // of 60 gives 76.
        frame.size.width = std::max(frame.size.width + 16, 44.0);
        frame.size.height = 44;
        m_button->setFrame(frame);
        // The item owns the button, so a strong capture would make a cycle and neither would be
        // freed. Going through trigger() also makes an action set later count for an existing
        // button.
        m_button->addAction(ControlEventTouchUpInside, [weak = weak_from_this()](Control&) {
            if (auto self = weak.lock()) self->trigger();
        });
    }
    return m_button;
}

void BarButtonItem::trigger()
{
    kMainQueue.check();
    if (!m_enabled || !m_action) return;
    // Assigning m_action during the call would destroy the function being run; the copy keeps it
    // alive.
    auto action = m_action; // the action may replace itself
    action();
}

} // namespace ui
