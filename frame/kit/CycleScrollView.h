#pragma once
// The banner carousel: a horizontally paging row of network pictures (one page button
// per address, loaded under the data-saving rule) with page dots on top, advancing by
// itself every `animationDuration` seconds through one repeating timer that pausing and
// resuming only reschedule. A drag pauses the advance; the next one comes a full period
// after the finger lifts. A tapped page is reported to a weak delegate. Owns its scroll
// view, page dots and timer (the timer holds the carousel weakly and is invalidated
// when the carousel goes). Make it with create(). Main queue only.
#include "frame/kit/CycleDelegate.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace ns {
class Timer;
}

namespace ui {
class Button;
class PageControl;
} // namespace ui

class CycleScrollView : public ui::View, public ui::ScrollViewDelegate {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr int kPageTagBase = 100;
    static constexpr double kPageControlHeight = 20;
    static constexpr const char* kPlaceholderImageName = "general_image";

    // A carousel with no automatic advance until animationDuration is set.
    static std::shared_ptr<CycleScrollView> create(ui::Rect frame);
    static std::shared_ptr<CycleScrollView> create(ui::Rect frame, double animationDuration);
    CycleScrollView(Key, ui::Rect frame);
    ~CycleScrollView() override;

    std::weak_ptr<CycleDelegate> delegate;
    std::shared_ptr<ui::ScrollView> scrollView;
    // Seconds between automatic advances; 0 or less: none.
    double animationDuration = 0;
    std::shared_ptr<ui::PageControl> pageControl;
    // Made by the first startAnimating() and kept for the carousel's life.
    std::shared_ptr<ns::Timer> animationTimer;

    const std::vector<std::string>& imageArray() const { kMainQueue.check(); return m_imageArray; }
    // Stores the picture addresses (one page each) and rebuilds the pages.
    void setImageArray(std::vector<std::string> imageArray);
    // Rebuilds the page buttons, the content size and the page dots; the offset stays.
    void configContentViews();

    // The next advance comes one full period from now (also when already running).
    void startAnimating();
    void stopAniamting();
    // One advance: to the next page, or back to the first from the last.
    void animationTimerDidFired(ns::Timer& timer);
    void contentViewTapAction(ui::Button& sender);

    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

    std::string className() const override { return "CycleScrollView"; }

private:
    std::vector<std::string> m_imageArray;
    static constexpr ns::MainQueueChecker kMainQueue{"CycleScrollView"};
};
