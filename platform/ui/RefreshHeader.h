#pragma once
// The pull-to-refresh control at the top of a scroll view: it sits above the content,
// says what a pull will do, and starts refreshing when the content is pulled down past
// its height and let go, or when beginRefreshing is called; starting runs the action
// once and holds the control in view (the top inset grows by its height) until
// endRefreshing. Attached with RefreshHeader::attach; it hears the scroll view as an
// observer, beside the scroll view's own delegate. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/ScrollView.h"

#include <functional>
#include <memory>

namespace ui {

class ActivityIndicatorView;
class Label;

enum class RefreshState { Idle, Pulling, Refreshing, NoMoreData };

class RefreshHeader : public View, public ScrollViewDelegate {
public:
    using Ptr = std::shared_ptr<RefreshHeader>;
    static constexpr double kHeight = 54;

    RefreshHeader();
    // Puts a header on `scrollView` (replacing none: the owner keeps the one it attached).
    static Ptr attach(const std::shared_ptr<ScrollView>& scrollView, std::function<void()> action);

    RefreshState state() const { kMainQueue.check(); return m_state; }
    bool isRefreshing() const { kMainQueue.check(); return m_state == RefreshState::Refreshing; }
    // Shows the control and runs the action; no effect while refreshing.
    void beginRefreshing();
    // Gives the space back; no effect unless refreshing.
    void endRefreshing();
    // Takes the control off its scroll view.
    void remove();
    std::string stateText() const;

    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override;
    void layoutSubviews() override;
    std::string className() const override { return "RefreshHeader"; }

private:
    void setState(RefreshState state);

    std::weak_ptr<ScrollView> m_scrollView;
    std::function<void()> m_action;
    RefreshState m_state = RefreshState::Idle;
    std::shared_ptr<Label> m_label;
    std::shared_ptr<ActivityIndicatorView> m_indicator;
    static constexpr ns::MainQueueChecker kMainQueue{"RefreshHeader"};
};

} // namespace ui
