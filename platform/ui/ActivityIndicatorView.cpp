/*
 * Draws a ring of twelve fading spokes and turns it with an endless rotation animation rather than
 * by redrawing. m_animating records whether the spinner should turn, apart from whether the
 * animation is attached, so entering a window can attach it again. Calls belong on the main queue.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include "platform/ui/base/GraphicsContext.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace ui {

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style) : m_style(style)
{
    color = style == ActivityIndicatorStyle::Gray ? Color::white(0.5) : Color::white();
    Size s = sizeThatFits({});
    setBounds({0, 0, s.width, s.height});
    setUserInteractionEnabled(false);
    setHidden(true);
}

Size ActivityIndicatorView::sizeThatFits(Size) const
{
    kMainQueue.check();
    return m_style == ActivityIndicatorStyle::WhiteLarge ? Size{37, 37} : Size{20, 20};
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    kMainQueue.check();
    m_hidesWhenStopped = hides;
    // While spinning, the new value waits for stopAnimating; when stopped it applies now, so false
    // reveals a still ring.
    if (!m_animating) setHidden(hides);
}

void ActivityIndicatorView::spin()
{
    // Without a living shared owner no animation is added; m_animating stays set, so
    // didMoveToWindow can add it later.
    if (weak_from_this().expired()) return;
    BasicAnimation turn;
    turn.keyPath = BasicAnimation::KeyPath::RotationZ;
    turn.fromValue = 0;
    turn.byValue = 2 * std::numbers::pi;
    turn.duration = 1;
    turn.repeatCount = std::numeric_limits<double>::infinity();
    addAnimation("spin", turn);
}

void ActivityIndicatorView::startAnimating()
{
    kMainQueue.check();
    if (m_animating) return;
    m_animating = true;
    setHidden(false);
    spin();
}

void ActivityIndicatorView::stopAnimating()
{
    kMainQueue.check();
    if (!m_animating) return;
    m_animating = false;
    removeAnimation("spin");
    if (m_hidesWhenStopped) setHidden(true);
}

// A spin still attached is left alone, so its turn does not restart.
void ActivityIndicatorView::didMoveToWindow()
{
    kMainQueue.check();
    // Removing every animation (as a panel does when it closes) must not stop a spinner for good.
    if (m_animating && window() && animationKeys().empty()) spin();
}

void ActivityIndicatorView::draw(GraphicsContext& context, Rect)
{
    kMainQueue.check();
    Rect b = bounds();
    double r = std::min(b.width(), b.height()) / 2;
    Point c{b.midX(), b.midY()};
    for (int i = 0; i < 12; ++i) {
        double angle = i * std::numbers::pi / 6;
        // Opacity climbs from 0.25 on the first spoke to 1 on the twelfth, scaled by the colour's
        // own alpha.
        double alpha = 0.25 + 0.75 * i / 11.0;
        // In a 20-point square r is 10, so spokes run from 4.5 to 9.5 off the centre, 1.6 thick.
        Point from{c.x + std::cos(angle) * r * 0.45, c.y + std::sin(angle) * r * 0.45};
        Point to{c.x + std::cos(angle) * r * 0.95, c.y + std::sin(angle) * r * 0.95};
        StrokeStyle spoke;
        spoke.width = r * 0.16;
        spoke.color = color.withAlpha(color.alpha * alpha);
        spoke.cap = LineCap::Round;
        context.strokeLine(from, to, spoke);
    }
}

} // namespace ui
