/*
 * Moves content by changing the bounds origin, which serves as the content offset. Drags, direct
 * calls and timed motions all end in applyOffset, which marks the layout, shows the indicator and
 * tells the delegate and then the observers. A drag runs from panBegan through panChanged to
 * panEnded, which picks a resting place and may start a motion. An animator then calls
 * advanceMotion until it returns false. At most one motion runs at a time, held in the m_motion
 * fields, and a new drag or a set offset stops it first.
 */
#include "platform/ui/ScrollView.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Window.h"

#include <cmath>

namespace ui {

namespace {
// Below this speed (points per millisecond) a released scroll has come to rest.
constexpr double kRestingSpeed = 0.01;
// A release faster than this (points per second) turns the page it started on.
constexpr double kPageFlickSpeed = 250;
// Offsets closer than this are the same place.
constexpr double kSamePlace = 0.5;

bool samePlace(Point a, Point b) { return std::abs(a.x - b.x) < kSamePlace && std::abs(a.y - b.y) < kSamePlace; }

// Past an edge a finger moves the content half as far (rubber band).
double rubberBand(double value, double lo, double hi)
{
    // Sixty points past the low edge show as thirty.
    if (value < lo) return lo - (lo - value) / 2;
    if (value > hi) return hi + (value - hi) / 2;
    return value;
}
} // namespace

ScrollView::ScrollView(Rect frame) : View(frame)
{
    setClipsToBounds(true);
}

ScrollView::~ScrollView()
{
    if (m_indicatorTimer) m_indicatorTimer->invalidate();
}

void ScrollView::didMoveToWindow()
{
    kMainQueue.check();
    View::didMoveToWindow();
    // Coming on screen, a list tells once that it goes on past what is seen.
    if (window()) flashScrollIndicators();
}

void ScrollView::flashScrollIndicators()
{
    kMainQueue.check();
    showIndicatorFor(kIndicatorFlash);
}

void ScrollView::showIndicatorFor(double seconds)
{
    // A request that would end sooner than the present one changes nothing, so a brief scroll
    // cannot cut a longer showing short.
    const double until = ns::now() + seconds;
    if (until <= m_indicatorShownUntil) return;
    m_indicatorShownUntil = until;
    setNeedsDisplay();
    if (m_indicatorTimer) m_indicatorTimer->invalidate();
    std::weak_ptr<View> weak = weak_from_this();
    // The redraw when time is up is what takes the bar away: verticalIndicatorRect then returns
    // nothing, and a view at rest has no other cause to repaint. The weak reference keeps the
    // timer from holding the view alive.
    m_indicatorTimer = ns::Timer::scheduledTimer(seconds, ns::Repeats::No, [weak](ns::Timer&) {
        if (auto self = std::static_pointer_cast<ScrollView>(weak.lock())) {
            self->m_indicatorTimer.reset();
            self->setNeedsDisplay();
        }
    });
}

void ScrollView::didMoveToSuperview()
{
    kMainQueue.check();
    View::didMoveToSuperview();
    // This runs at every change of superview, but the recognizer is added only once.
    if (m_pan) return;
    // The callbacks find the view through the recognizer and capture nothing, so the view and its
    // recognizer do not keep each other alive.
    m_pan = PanGestureRecognizer::create([](GestureRecognizer& recognizer) {
        auto self = std::dynamic_pointer_cast<ScrollView>(recognizer.view());
        if (self) self->handlePan(static_cast<PanGestureRecognizer&>(recognizer));
    });
    m_pan->shouldBegin = [](GestureRecognizer& recognizer) {
        auto self = std::dynamic_pointer_cast<ScrollView>(recognizer.view());
        if (!self) return false;
        auto& pan = static_cast<PanGestureRecognizer&>(recognizer);
        return self->shouldBeginPan(pan.translationInView(self));
    };
    addGestureRecognizer(m_pan);
}

void ScrollView::setContentSize(Size size)
{
    kMainQueue.check();
    // Setting an equal size tells nobody, so a delegate may set the size again while answering
    // without going round for ever.
    if (size == m_contentSize) return;
    m_contentSize = size;
    setNeedsLayout();
    notify([this](ScrollViewDelegate& d) { d.scrollViewDidChangeContentSize(*this); });
}

void ScrollView::setContentInset(EdgeInsets inset)
{
    kMainQueue.check();
    // The offset stays where it is, even if the new inset puts it out of range; a caller that
    // wants the content to move sets the offset too, as RefreshHeader does.
    m_contentInset = inset;
    setNeedsLayout();
}

Point ScrollView::minimumContentOffset() const
{
    kMainQueue.check();
    return {-m_contentInset.left, -m_contentInset.top};
}

Point ScrollView::maximumContentOffset() const
{
    kMainQueue.check();
    Point lo = minimumContentOffset();
    Size b = bounds().size;
    // Content 300 high in a view 500 high would give -200; the lower limit lifts that to 0, so it
    // does not scroll. It also keeps the low bound from passing the high one, which std::clamp
    // requires in clampedOffset.
    return {std::max(lo.x, m_contentSize.width + m_contentInset.right - b.width),
            std::max(lo.y, m_contentSize.height + m_contentInset.bottom - b.height)};
}

std::optional<Rect> ScrollView::verticalIndicatorRect() const
{
    kMainQueue.check();
    const Rect b = bounds();
    const double lo = minimumContentOffset().y, range = maximumContentOffset().y - lo;
    // The tests below are written as negations so that a NaN range or track also shows no bar.
    const double track = b.size.height - 2 * kIndicatorMargin;
    // Less than a point to scroll, or no room for a bar: nothing to show.
    if (!m_showsVerticalIndicator || !(range >= 1) || !(track > 0) || !(b.size.width > 2 * kIndicatorWidth))
        return std::nullopt;
    // At rest, and no longer just moved or come on screen: nothing to tell.
    if (!m_dragging && m_motion == Motion::None && !(ns::now() < m_indicatorShownUntil)) return std::nullopt;
    // The bar is to the track as the view is to the whole scrollable height: a view of 500 with a
    // range of 1500 gets a quarter of the track. On a track shorter than the shortest bar, the
    // inner min keeps the clamp's bounds in order.
    const double length = std::clamp(track * b.size.height / (b.size.height + range), std::min(kIndicatorShortest, track), track);
    // Clamped so that the bar stays on its track while the content is pulled past an edge.
    const double share = std::clamp((b.origin.y - lo) / range, 0.0, 1.0);
    // The rectangle is in content coordinates, so adding the bounds origin keeps the bar still
    // against the moving content.
    return Rect{b.maxX() - kIndicatorMargin - kIndicatorWidth, b.origin.y + kIndicatorMargin + share * (track - length),
                kIndicatorWidth, length};
}

Color ScrollView::verticalIndicatorColor() const
{
    kMainQueue.check();
    const auto& background = backgroundColor();
    // Brightness is a weighted sum in which pure green, at 0.587, counts as light and pure red, at
    // 0.299, as dark. A missing background or one less than half opaque counts as light.
    const bool dark = background && background->alpha >= 0.5 &&
                      0.299 * background->red + 0.587 * background->green + 0.114 * background->blue < 0.5;
    return dark ? Color::white(1, 0.6) : Color::white(0, 0.35);
}

Point ScrollView::clampedOffset(Point offset) const
{
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    return {std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)};
}

bool ScrollView::canScrollHorizontally() const
{
    // The always-bounce flag lets content that fits be dragged too, though its offset range is
    // empty.
    return m_alwaysBounceHorizontal || maximumContentOffset().x > minimumContentOffset().x;
}

bool ScrollView::canScrollVertically() const
{
    return m_alwaysBounceVertical || maximumContentOffset().y > minimumContentOffset().y;
}

void ScrollView::addObserver(const std::shared_ptr<ScrollViewDelegate>& observer)
{
    kMainQueue.check();
    // Observers are held weakly, so the caller must keep them alive; one added twice is told
    // twice.
    if (observer) m_observers.push_back(observer);
}

void ScrollView::removeObserver(const ScrollViewDelegate* observer)
{
    kMainQueue.check();
    std::erase_if(m_observers, [observer](const std::weak_ptr<ScrollViewDelegate>& o) {
        auto p = o.lock();
        // Expired entries are swept out along with the one asked for.
        return !p || p.get() == observer;
    });
}

void ScrollView::notify(const std::function<void(ScrollViewDelegate&)>& call)
{
    // A delegate may drop the last outside reference (none yet while being built).
    auto keep = weak_from_this().lock();
    if (auto d = delegate()) call(*d);
    // The loop runs over a copy, so an observer may add or remove observers while being told. One
    // removed during the round may still get this call.
    auto observers = m_observers;
    for (auto& o : observers) {
        if (auto p = o.lock()) call(*p);
    }
}

void ScrollView::notifyDidScroll()
{
    notify([this](ScrollViewDelegate& d) { d.scrollViewDidScroll(*this); });
}

void ScrollView::applyOffset(Point offset)
{
    // An unchanged offset ends here, which also stops a delegate that sets the same offset from
    // within scrollViewDidScroll from recursing.
    if (offset == contentOffset()) return;
    Rect b = bounds();
    b.origin = offset;
    // The bounds change before anyone is told, so whoever is called reads the new offset.
    setBounds(b);
    setNeedsLayout();
    showIndicatorFor(kIndicatorLinger);
    contentOffsetDidChange();
    notifyDidScroll();
}

void ScrollView::setContentOffset(Point offset, bool animated)
{
    kMainQueue.check();
    // A motion left running would overwrite the new offset at its next step.
    stopScrolling();
    // The offset is not clamped here, so callers can place content past an edge. A target less
    // than half a point away is set at once, with no end-of-animation call.
    if (!animated || samePlace(offset, contentOffset())) {
        applyOffset(offset);
        return;
    }
    startMotion(Motion::Animating, offset, kScrollAnimationDuration, false);
}

void ScrollView::scrollBy(double dx, double dy)
{
    kMainQueue.check();
    // During a drag the next move recomputes the offset from where the drag began, so a step made
    // here would be lost.
    if (!m_scrollEnabled || m_dragging) return;
    stopScrolling();
    Point o = contentOffset();
    applyOffset(clampedOffset({o.x + dx, o.y + dy}));
}

void ScrollView::scrollRectToVisible(Rect rect, bool animated)
{
    kMainQueue.check();
    Point o = contentOffset();
    Size b = bounds().size;
    // Moves the least that shows the range: with 0 to 500 in view, 600 to 700 needs offset 200. A
    // range longer than the view, such as 600 to 1300, shows its start, as min(600, 800) is 600.
    auto axis = [](double offset, double length, double lo, double hi) {
        if (lo < offset) return lo;
        if (hi > offset + length) return std::min(lo, hi - length);
        return offset;
    };
    Point target{axis(o.x, b.width, rect.minX(), rect.maxX()), axis(o.y, b.height, rect.minY(), rect.maxY())};
    setContentOffset(clampedOffset(target), animated);
}

bool ScrollView::scrollToTop()
{
    kMainQueue.check();
    if (!m_scrollsToTop) return false;
    if (auto d = delegate(); d && !d->scrollViewShouldScrollToTop(*this)) return false;
    setContentOffset({contentOffset().x, minimumContentOffset().y}, true);
    return true;
}

bool ScrollView::shouldBeginPan(Point translation) const
{
    if (!m_scrollEnabled) return false;
    // Equal movement on both axes counts as vertical.
    bool horizontal = std::abs(translation.x) > std::abs(translation.y);
    // A pan across the only axis this view scrolls along is left to the views around it.
    return horizontal ? canScrollHorizontally() : canScrollVertically();
}

void ScrollView::handlePan(PanGestureRecognizer& pan)
{
    switch (pan.state()) {
    case GestureState::Began: panBegan(pan); break;
    case GestureState::Changed: panChanged(pan); break;
    case GestureState::Ended: panEnded(pan, false); break;
    case GestureState::Cancelled: panEnded(pan, true); break;
    default: break;
    }
}

void ScrollView::panBegan(PanGestureRecognizer& pan)
{
    // A finger stops a running scroll where it is.
    stopScrolling();
    m_dragging = true;
    // Taken after the running motion has stopped, as every offset in this drag is reckoned from
    // it.
    m_dragStartOffset = contentOffset();
    if (m_keyboardDismissOnDrag) {
        if (auto w = window()) w->endEditing();
    }
    notify([this](ScrollViewDelegate& d) { d.scrollViewWillBeginDragging(*this); });
    // The recognizer begins only after some movement, and this applies that distance at once.
    panChanged(pan);
}

void ScrollView::panChanged(PanGestureRecognizer& pan)
{
    if (!m_dragging) return;
    auto self = std::static_pointer_cast<const View>(shared_from_this());
    // A translation is a difference of two converted points, so the view's own changing bounds
    // origin does not disturb it.
    Point t = pan.translationInView(self);
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    // Each move starts again from the drag's first offset, so the rubber band's halving does not
    // build up and a finger that returns brings the content back. The translation is subtracted: a
    // finger moving down 30 lowers the offset by 30.
    Point o = m_dragStartOffset;
    if (canScrollHorizontally()) {
        double x = m_dragStartOffset.x - t.x;
        o.x = m_bounces ? rubberBand(x, lo.x, hi.x) : std::clamp(x, lo.x, hi.x);
    }
    if (canScrollVertically()) {
        double y = m_dragStartOffset.y - t.y;
        o.y = m_bounces ? rubberBand(y, lo.y, hi.y) : std::clamp(y, lo.y, hi.y);
    }
    applyOffset(o);
}

Point ScrollView::restingOffset(Point velocity) const
{
    Point o = contentOffset();
    if (m_pagingEnabled) {
        Size page = bounds().size;
        auto axis = [](double offset, double start, double size, double v, double lo, double hi) {
            if (size <= 0) return offset;
            // A flick counts from the page the drag began on, so it turns one page however far the
            // finger went. With pages of 320, a drag from 320 to 400 released at 300 points per
            // second goes to 640; released slowly it rounds 1.25 down and returns to 320.
            double startPage = std::round(start / size);
            double target;
            if (v > kPageFlickSpeed) target = startPage + 1;
            else if (v < -kPageFlickSpeed) target = startPage - 1;
            else target = std::round(offset / size);
            return std::clamp(target * size, lo, hi);
        };
        Point lo = minimumContentOffset(), hi = maximumContentOffset();
        return {axis(o.x, m_dragStartOffset.x, page.width, velocity.x, lo.x, hi.x),
                axis(o.y, m_dragStartOffset.y, page.height, velocity.y, lo.y, hi.y)};
    }
    // The limits keep the logarithm finite and away from zero, as k is a divisor below.
    double rate = std::clamp(m_decelerationRate, 0.01, 0.999);
    double k = -std::log(rate); // per millisecond
    // Speed decaying at rate k covers speed / k in all: at a rate of 0.998, k is about 0.002, and
    // 1000 points per second (1 per millisecond) runs on for about 500 points.
    return clampedOffset({o.x + velocity.x / 1000 / k, o.y + velocity.y / 1000 / k});
}

void ScrollView::panEnded(PanGestureRecognizer& pan, bool cancelled)
{
    if (!m_dragging) return;
    // Cleared before anyone is told, so a refresh that starts or ends in answer finds the drag
    // over.
    m_dragging = false;
    auto self = std::static_pointer_cast<const View>(shared_from_this());
    Point v{0, 0};
    if (!cancelled) {
        Point fv = pan.velocityInView(self);
        // The offset moves against the finger, hence the sign. A cancelled drag keeps zero
        // velocity and settles at the nearest page or within the edges.
        v = {canScrollHorizontally() ? -fv.x : 0, canScrollVertically() ? -fv.y : 0};
    }
    Point target = restingOffset(v);
    // Only the delegate gets this call; observers first hear of the release in
    // scrollViewDidEndDragging.
    if (auto d = delegate()) d->scrollViewWillEndDragging(*this, v, target);
    bool decelerate = !samePlace(target, contentOffset());
    notify([this, decelerate](ScrollViewDelegate& d) { d.scrollViewDidEndDragging(*this, decelerate); });
    // An observer (a refresh control) may have started a scroll of its own.
    if (m_motion != Motion::None || m_dragging) return;
    if (!decelerate) {
        applyOffset(target);
        return;
    }
    notify([this](ScrollViewDelegate& d) { d.scrollViewWillBeginDecelerating(*this); });
    if (m_pagingEnabled) {
        startMotion(Motion::Decelerating, target, kScrollAnimationDuration, false);
        return;
    }
    double speed = std::hypot(v.x, v.y) / 1000; // points per millisecond
    double k = -std::log(std::clamp(m_decelerationRate, 0.01, 0.999));
    // The time until the decaying speed falls to the resting speed: from 1 point per millisecond
    // at a rate of 0.998 that is ln(100) / 0.002 milliseconds, about 2.3 seconds. A release
    // already slower than that gets 0.
    double duration = speed > kRestingSpeed ? std::log(speed / kRestingSpeed) / k / 1000 : 0;
    if (duration < 0.1) {
        // Coming back from past an edge, or too slow to run on.
        startMotion(Motion::Decelerating, target, kScrollAnimationDuration, false);
        return;
    }
    startMotion(Motion::Decelerating, target, std::min(duration, kLongestDeceleration), true);
}

void ScrollView::startMotion(Motion motion, Point target, double duration, bool exponential)
{
    // All of the motion's fields are set before motionStarted, since advanceMotion works from them
    // alone.
    m_motion = motion;
    m_motionFrom = contentOffset();
    m_motionTo = target;
    m_motionStart = ns::now();
    m_motionDuration = duration;
    m_motionExponential = exponential;
    // The animator moves it on with every other motion on the screen, by the same sight.
    motionStarted();
}

ns::TimeInterval ScrollView::motionEndsAt() const
{
    return m_motionStart + std::max(0.0, m_motionDuration);
}

bool ScrollView::advanceMotion(ns::TimeInterval now)
{
    if (m_motion == Motion::None) return false;
    auto keep = shared_from_this(); // a delegate may drop the last outside reference
    // A motion without duration is complete at its first step.
    double t = m_motionDuration > 0 ? (now - m_motionStart) / m_motionDuration : 1;
    if (t >= 1) {
        applyOffset(m_motionTo);
        finishMotion();
        // A delegate told of the end may have started another.
        return m_motion != Motion::None;
    }
    // A time before the start counts as the start, so the content never runs backwards.
    t = std::max(0.0, t);
    double p;
    if (m_motionExponential) {
        // The decay over the whole duration, scaled so that p is exactly 1 at the end. For the 2.3
        // second example k is about 4.6, and halfway through the time p is already about 0.91.
        double k = -std::log(std::clamp(m_decelerationRate, 0.01, 0.999)) * 1000 * m_motionDuration;
        p = (1 - std::exp(-k * t)) / (1 - std::exp(-k));
    } else {
        p = applyCurve(m_motion == Motion::Decelerating ? AnimationCurve::EaseOut : AnimationCurve::EaseInOut, t);
    }
    applyOffset({m_motionFrom.x + (m_motionTo.x - m_motionFrom.x) * p,
                 m_motionFrom.y + (m_motionTo.y - m_motionFrom.y) * p});
    // Read again after applyOffset, as a delegate told of the scroll may have stopped the motion.
    return m_motion != Motion::None;
}

void ScrollView::finishMotion()
{
    Motion motion = m_motion;
    // Cleared before the delegate is told, so a motion it starts in answer is not wiped out.
    m_motion = Motion::None;
    if (motion == Motion::Decelerating) notify([this](ScrollViewDelegate& d) { d.scrollViewDidEndDecelerating(*this); });
    else if (motion == Motion::Animating) notify([this](ScrollViewDelegate& d) { d.scrollViewDidEndScrollingAnimation(*this); });
}

void ScrollView::stopScrolling()
{
    // The content stays where it is, and the interrupted motion sends no end call, as that comes
    // only from finishMotion.
    m_motion = Motion::None;
    motionStopped();
}

} // namespace ui
