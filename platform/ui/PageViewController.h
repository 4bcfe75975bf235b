#pragma once
// A container that shows one page (a child controller) at a time and turns to the page
// before or after it, which its data source supplies on demand. The scroll style: the
// pages sit side by side with a gap (the inter-page spacing) and a horizontal (or
// vertical) swipe drags the shown page away and its neighbour in; released past half
// the page, or flicked, the turn completes, else the page slides back. A swipe tells
// the delegate willTransition when the neighbour comes in and didFinishAnimating when
// the pages come to rest; setViewControllers turns in code and tells only its
// completion. While a turn runs (animated in code, or the slide after a release) the
// pages take no touches and no new swipe starts. Data source and delegate are held
// weakly. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ui {

class GestureRecognizer;
class PageViewController;
class PanGestureRecognizer;

enum class PageViewControllerTransitionStyle { Scroll };
enum class PageViewControllerNavigationOrientation { Horizontal, Vertical };
enum class PageViewControllerNavigationDirection { Forward, Reverse };

class PageViewControllerDataSource {
public:
    virtual ~PageViewControllerDataSource() = default;
    // The page before or after `page`; empty when there is none (the pages stop there).
    virtual ViewController::Ptr viewControllerBeforeViewController(PageViewController&, const ViewController::Ptr& page) = 0;
    virtual ViewController::Ptr viewControllerAfterViewController(PageViewController&, const ViewController::Ptr& page) = 0;
};

class PageViewControllerDelegate {
public:
    virtual ~PageViewControllerDelegate() = default;
    // A swipe brings `pending` in.
    virtual void willTransitionToViewControllers(PageViewController&, const std::vector<ViewController::Ptr>& /*pending*/) {}
    // The pages of a swipe came to rest: `completed` when the turn went through
    // (`previous` holds the page shown before it).
    virtual void didFinishAnimating(PageViewController&, bool /*finished*/, const std::vector<ViewController::Ptr>& /*previous*/,
                                    bool /*completed*/)
    {
    }
};

class PageViewController : public ViewController {
public:
    using Ptr = std::shared_ptr<PageViewController>;
    using Completion = std::function<void(bool finished)>;

    // Seconds an animated turn in code takes, and the slide after a release at most.
    static constexpr double kTurnDuration = 0.3;
    // A release faster than this (points per second) towards the neighbour turns.
    static constexpr double kFlickVelocity = 300;

    PageViewController(PageViewControllerTransitionStyle style, PageViewControllerNavigationOrientation orientation,
                       double interPageSpacing = 0);
    static Ptr create(PageViewControllerTransitionStyle style = PageViewControllerTransitionStyle::Scroll,
                      PageViewControllerNavigationOrientation orientation = PageViewControllerNavigationOrientation::Horizontal,
                      double interPageSpacing = 0)
    {
        kMainQueue.check();
        return std::make_shared<PageViewController>(style, orientation, interPageSpacing);
    }
    ~PageViewController() override;

    PageViewControllerTransitionStyle transitionStyle() const { kMainQueue.check(); return m_style; }
    PageViewControllerNavigationOrientation navigationOrientation() const { kMainQueue.check(); return m_orientation; }
    double interPageSpacing() const { kMainQueue.check(); return m_spacing; }

    void setDataSource(std::weak_ptr<PageViewControllerDataSource> dataSource) { kMainQueue.check(); m_dataSource = std::move(dataSource); }
    std::shared_ptr<PageViewControllerDataSource> dataSource() const { kMainQueue.check(); return m_dataSource.lock(); }
    void setDelegate(std::weak_ptr<PageViewControllerDelegate> delegate) { kMainQueue.check(); m_delegate = std::move(delegate); }
    std::shared_ptr<PageViewControllerDelegate> delegate() const { kMainQueue.check(); return m_delegate.lock(); }

    // The page shown (one, or none before the first setViewControllers).
    const std::vector<ViewController::Ptr>& viewControllers() const { kMainQueue.check(); return m_pages; }
    // Shows the first of `controllers` (the scroll style shows one page). Animated, the
    // new page slides in from the right (forward) or the left (reverse) over
    // kTurnDuration; the completion runs on the main loop once the page is in place
    // (finished false when another turn cut this one short). A turn under way is
    // finished at once first.
    void setViewControllers(std::vector<ViewController::Ptr> controllers, PageViewControllerNavigationDirection direction,
                            Animated animated, Completion completion = {});
    // A turn runs (in code or the slide after a swipe); touches are blocked.
    bool isTransitioning() const { kMainQueue.check(); return m_phase == Phase::Turning; }
    // A finger is dragging the pages.
    bool isDragging() const { kMainQueue.check(); return m_phase == Phase::Dragging; }

    void loadView() override;
    std::string className() const override { return "PageViewController"; }

    // For the view: whether touches are kept away from the pages now.
    bool blocksTouches() const { kMainQueue.check(); return m_phase == Phase::Turning; }
    // For the view: puts the shown page over the whole view when nothing moves.
    void layoutPages();

private:
    enum class Phase { Idle, Dragging, Turning };

    // The page's offset along the turning axis as a point.
    Point along(double distance) const;
    double pageLength() const;
    void place(const ViewController::Ptr& page, double offset);
    void addPage(const ViewController::Ptr& page);
    void removePage(const ViewController::Ptr& page);
    void handlePan(PanGestureRecognizer& pan);
    void beginSwipe(int direction);
    void endSwipe(PanGestureRecognizer& pan, bool cancelled);
    // Ends the turn under way now (its animation completion is then ignored).
    void finishTurnNow();
    void finishSwipe(bool completed);
    void finishProgrammaticTurn(bool finished);
    // Appearance calls for a page while this controller is on screen.
    void beginAppearance(const ViewController::Ptr& page, bool appearing, bool animated);
    void endAppearance(const ViewController::Ptr& page);

    PageViewControllerTransitionStyle m_style;
    PageViewControllerNavigationOrientation m_orientation;
    double m_spacing;
    std::weak_ptr<PageViewControllerDataSource> m_dataSource;
    std::weak_ptr<PageViewControllerDelegate> m_delegate;
    std::vector<ViewController::Ptr> m_pages;
    std::shared_ptr<PanGestureRecognizer> m_pan;

    Phase m_phase = Phase::Idle;
    std::uint64_t m_turnGeneration = 0;
    // The turn or swipe under way: the page leaving, the page coming, and where to.
    ViewController::Ptr m_leaving;
    ViewController::Ptr m_pending;
    int m_swipeDirection = 0; // +1 towards the page after, -1 towards the page before
    double m_dragOffset = 0;  // how far the leaving page has moved along the axis
    bool m_programmaticTurn = false;
    bool m_swipeRefused = false;  // the swipe found no neighbour or started during a turn
    bool m_swipeCompletes = false;
    Completion m_turnCompletion;
    static constexpr ns::MainQueueChecker kMainQueue{"PageViewController"};
};

} // namespace ui
