#pragma once
// The load-more control at the end of a scroll view's content: it sits just below the
// content (the bottom inset grows by its height while attached) and starts loading by
// itself when a scroll brings the end of the content into view, or when beginRefreshing
// is called; starting runs the action once. endRefreshing makes it ready again;
// endRefreshingWithNoMoreData puts it in the no-more-data state, where it loads nothing
// until resetNoMoreData (its text can be hidden). Attached with RefreshFooter::attach;
// it hears the scroll view as an observer. Main queue only.
#include "platform/ui/RefreshHeader.h"

#include <functional>
#include <memory>

namespace ui {

class RefreshFooter : public View, public ScrollViewDelegate {
public:
    using Ptr = std::shared_ptr<RefreshFooter>;
    static constexpr double kHeight = 44;

    RefreshFooter();
    static Ptr attach(const std::shared_ptr<ScrollView>& scrollView, std::function<void()> action);

    RefreshState state() const { return m_state; }
    bool isRefreshing() const { return m_state == RefreshState::Refreshing; }
    // Runs the action; no effect while loading or with no more data.
    void beginRefreshing();
    void endRefreshing();
    void endRefreshingWithNoMoreData();
    void resetNoMoreData();
    // Hides the state text (the list ends without a footer text).
    bool isStateTextHidden() const { return m_stateTextHidden; }
    void setStateTextHidden(bool hidden);
    std::string stateText() const;
    // Takes the control off its scroll view and gives the inset back.
    void remove();

    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewDidChangeContentSize(ScrollView& scrollView) override;
    void layoutSubviews() override;
    std::string className() const override { return "RefreshFooter"; }

private:
    void setState(RefreshState state);
    void place(ScrollView& scrollView);

    std::weak_ptr<ScrollView> m_scrollView;
    std::function<void()> m_action;
    RefreshState m_state = RefreshState::Idle;
    bool m_stateTextHidden = false;
    double m_lastOffsetY = 0;
    std::shared_ptr<Label> m_label;
    std::shared_ptr<ActivityIndicatorView> m_indicator;
};

} // namespace ui
