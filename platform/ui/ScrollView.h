#pragma once
// A view whose bounds origin is the content offset: it shows a window onto content of
// contentSize, moves it under a finger (a pan read in the scroll view's own coordinates,
// so a rotated scroll view still follows the finger), lets it run on after release and
// slow down by the clock, snaps to pages when paging, rubber-bands past the edges when
// bouncing, and tells a weak delegate about every step. The mouse wheel of a host calls
// scrollBy. Owns its pan recogniser; a running scroll moves on by the animator's frames
// (View::advanceMotion), in sight or not by the animator's one rule. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>

namespace ns {
class Timer;
}

namespace ui {

class PanGestureRecognizer;
class ScrollView;

// What a scroll view tells about its scrolling; every method may be left out.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    // `velocity` in points per second (content coordinates); `targetContentOffset` is
    // where the scroll will come to rest, and may be changed.
    virtual void scrollViewWillEndDragging(ScrollView&, Point /*velocity*/, Point& /*targetContentOffset*/) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    // After setContentOffset(..., true) (or a row scrolled to with animation) arrives.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
    virtual bool scrollViewShouldScrollToTop(ScrollView&) { return true; }
    // After setContentSize (observers such as a load-more control follow the content end).
    virtual void scrollViewDidChangeContentSize(ScrollView&) {}
};

class ScrollView : public View {
public:
    using Ptr = std::shared_ptr<ScrollView>;

    // Rates of slowing down after release, per millisecond.
    static constexpr double kDecelerationRateNormal = 0.998;
    static constexpr double kDecelerationRateFast = 0.99;
    // How long an animated offset change and a page snap take.
    static constexpr double kScrollAnimationDuration = 0.3;
    // The longest a released content runs on by itself.
    static constexpr double kLongestDeceleration = 3.0;

    explicit ScrollView(Rect frame = {});
    ~ScrollView() override;
    static Ptr create(Rect frame = {}) { kMainQueue.check(); return std::make_shared<ScrollView>(frame); }

    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { kMainQueue.check(); m_delegate = std::move(delegate); }
    std::shared_ptr<ScrollViewDelegate> delegate() const { kMainQueue.check(); return m_delegate.lock(); }
    // Controls attached to the scroll view (pull-to-refresh, load-more) hear the same
    // calls after the delegate; held weakly.
    void addObserver(const std::shared_ptr<ScrollViewDelegate>& observer);
    void removeObserver(const ScrollViewDelegate* observer);

    Size contentSize() const { kMainQueue.check(); return m_contentSize; }
    void setContentSize(Size size);
    Point contentOffset() const { kMainQueue.check(); return bounds().origin; }
    // Without animation the offset moves at once (one didScroll); with animation it
    // travels by the clock and ends with scrollViewDidEndScrollingAnimation. Any offset
    // is taken as given (a caller may show the content past its edges).
    void setContentOffset(Point offset, bool animated = false);
    EdgeInsets contentInset() const { kMainQueue.check(); return m_contentInset; }
    void setContentInset(EdgeInsets inset);
    // The offsets the content rests between (the insets included).
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    // Moves the content by (dx, dy) within its limits, as a mouse wheel does.
    void scrollBy(double dx, double dy);
    // Scrolls the least distance that shows `rect` (content coordinates).
    void scrollRectToVisible(Rect rect, bool animated);
    // What a status-bar tap does: to the top, animated, when scrollsToTop and the delegate agree.
    bool scrollToTop();

    bool isPagingEnabled() const { kMainQueue.check(); return m_pagingEnabled; }
    void setPagingEnabled(bool paging) { kMainQueue.check(); m_pagingEnabled = paging; }
    bool bounces() const { kMainQueue.check(); return m_bounces; }
    void setBounces(bool bounces) { kMainQueue.check(); m_bounces = bounces; }
    bool alwaysBounceVertical() const { kMainQueue.check(); return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool bounce) { kMainQueue.check(); m_alwaysBounceVertical = bounce; }
    bool alwaysBounceHorizontal() const { kMainQueue.check(); return m_alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool bounce) { kMainQueue.check(); m_alwaysBounceHorizontal = bounce; }
    double decelerationRate() const { kMainQueue.check(); return m_decelerationRate; }
    void setDecelerationRate(double rate) { kMainQueue.check(); m_decelerationRate = rate; }
    bool isScrollEnabled() const { kMainQueue.check(); return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { kMainQueue.check(); m_scrollEnabled = enabled; }
    bool scrollsToTop() const { kMainQueue.check(); return m_scrollsToTop; }
    void setScrollsToTop(bool scrolls) { kMainQueue.check(); m_scrollsToTop = scrolls; }
    bool showsVerticalScrollIndicator() const { kMainQueue.check(); return m_showsVerticalIndicator; }
    void setShowsVerticalScrollIndicator(bool shows) { kMainQueue.check(); m_showsVerticalIndicator = shows; }
    bool showsHorizontalScrollIndicator() const { kMainQueue.check(); return m_showsHorizontalIndicator; }
    void setShowsHorizontalScrollIndicator(bool shows) { kMainQueue.check(); m_showsHorizontalIndicator = shows; }
    // The vertical scroll indicator: a thin bar along the right edge that shows a reader
    // the content goes on past what is seen and how far down it is. It is drawn (over
    // the content) only where the content is taller than the view and the indicator is
    // on, and only while the content moves (a finger, a run-on, an animated or set
    // offset) and kIndicatorLinger seconds after, or for kIndicatorFlash seconds after
    // the view comes on screen or is flashed; its length is the share of the content
    // seen, its place the offset's. Bounds coordinates; nothing when no bar is drawn.
    static constexpr double kIndicatorWidth = 3;
    static constexpr double kIndicatorMargin = 3;
    static constexpr double kIndicatorShortest = 36;
    static constexpr double kIndicatorLinger = 0.5;
    static constexpr double kIndicatorFlash = 1.0;
    std::optional<Rect> verticalIndicatorRect() const;
    // Shows the indicator for kIndicatorFlash seconds (where the content scrolls).
    void flashScrollIndicators();
    // Its colour: dark over a light background or none, light over a dark one.
    Color verticalIndicatorColor() const;
    // Hides the keyboard when a drag begins.
    bool keyboardDismissOnDrag() const { kMainQueue.check(); return m_keyboardDismissOnDrag; }
    void setKeyboardDismissOnDrag(bool dismiss) { kMainQueue.check(); m_keyboardDismissOnDrag = dismiss; }

    // A finger is down and has moved the content.
    bool isDragging() const { kMainQueue.check(); return m_dragging; }
    // The content runs on after a release (deceleration or page snap).
    bool isDecelerating() const { kMainQueue.check(); return m_motion == Motion::Decelerating; }
    // The content moves by itself: it decelerates, snaps to a page or scrolls animated.
    bool isMovingByItself() const { kMainQueue.check(); return m_motion != Motion::None; }
    // The pan that moves the content (made when the view first gets a superview).
    std::shared_ptr<PanGestureRecognizer> panGestureRecognizer() const { kMainQueue.check(); return m_pan; }

    void didMoveToSuperview() override;
    void didMoveToWindow() override;
    std::string className() const override { return "ScrollView"; }

protected:
    // Called after every change of the content offset, before the delegate hears didScroll.
    virtual void contentOffsetDidChange() {}
    // Whether a pan that has moved by `translation` (own coordinates) scrolls the content.
    virtual bool shouldBeginPan(Point translation) const;
    // Pan steps; a subclass may take a pan for itself (a swipe on a row) and not call these.
    virtual void panBegan(PanGestureRecognizer& pan);
    virtual void panChanged(PanGestureRecognizer& pan);
    virtual void panEnded(PanGestureRecognizer& pan, bool cancelled);
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    // Stops a running scroll where it is seen now (no end callbacks).
    void stopScrolling();
    void notifyDidScroll();
    // Calls `call` on the delegate, then on each observer.
    void notify(const std::function<void(ScrollViewDelegate&)>& call);

private:
    enum class Motion { None, Animating, Decelerating };
    void handlePan(PanGestureRecognizer& pan);
    void applyOffset(Point offset);
    void startMotion(Motion motion, Point target, double duration, bool exponential);
    bool advanceMotion(ns::TimeInterval now) override;
    ns::TimeInterval motionEndsAt() const override;
    void finishMotion();
    Point clampedOffset(Point offset) const;
    Point restingOffset(Point velocity) const;

    std::weak_ptr<ScrollViewDelegate> m_delegate;
    std::vector<std::weak_ptr<ScrollViewDelegate>> m_observers;
    Size m_contentSize;
    EdgeInsets m_contentInset;
    bool m_pagingEnabled = false;
    bool m_bounces = true;
    bool m_alwaysBounceVertical = false;
    bool m_alwaysBounceHorizontal = false;
    double m_decelerationRate = kDecelerationRateNormal;
    bool m_scrollEnabled = true;
    bool m_scrollsToTop = true;
    bool m_showsVerticalIndicator = true;
    bool m_showsHorizontalIndicator = true;
    bool m_keyboardDismissOnDrag = false;

    std::shared_ptr<PanGestureRecognizer> m_pan;
    bool m_dragging = false;
    Point m_dragStartOffset;

    Motion m_motion = Motion::None;
    Point m_motionFrom;
    Point m_motionTo;
    double m_motionStart = 0;
    double m_motionDuration = 0;
    bool m_motionExponential = false;
    // Until when (the clock's time) the indicator shows once the content rests, and
    // the timer that takes it away then.
    void showIndicatorFor(double seconds);
    double m_indicatorShownUntil = 0;
    std::shared_ptr<ns::Timer> m_indicatorTimer;
    static constexpr ns::MainQueueChecker kMainQueue{"ScrollView"};
};

} // namespace ui
