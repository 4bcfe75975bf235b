#pragma once
// The load-more control at the end of a scroll view's content: it sits just below the
// content (the bottom inset grows by its height while attached) and starts loading by
// itself when a scroll brings the end of the content into view, or when beginRefreshing
// is called; starting runs the action once. endRefreshing makes it ready again;
// endRefreshingWithNoMoreData puts it in the no-more-data state, where it loads nothing
// until resetNoMoreData (its text can be hidden). A pull-up loads once: after a load
// the footer starts by itself again only once a new drag has begun, the end has left
// the view or the content has grown, so an answer that adds nothing (a failed page, an
// empty one) while the finger still pulls asks for nothing more. An empty list neither
// shows its text nor loads from a scroll. Attached with RefreshFooter::attach; it hears
// the scroll view as an observer. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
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

    RefreshState state() const { kMainQueue.check(); return m_state; }
    bool isRefreshing() const { kMainQueue.check(); return m_state == RefreshState::Refreshing; }
    // Runs the action; no effect while loading or with no more data.
    void beginRefreshing();
    void endRefreshing();
    void endRefreshingWithNoMoreData();
    void resetNoMoreData();
    // Hides the state text (the list ends without a footer text).
    bool isStateTextHidden() const { kMainQueue.check(); return m_stateTextHidden; }
    void setStateTextHidden(bool hidden);
    std::string stateText() const;
    // Takes the control off its scroll view and gives the inset back.
    void remove();

    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(ScrollView& scrollView) override;
    void scrollViewDidChangeContentSize(ScrollView& scrollView) override;
    void layoutSubviews() override;
    std::string className() const override { return "RefreshFooter"; }

private:
    void setState(RefreshState state);
    void showState();
    void place(ScrollView& scrollView);

    std::weak_ptr<ScrollView> m_scrollView;
    std::function<void()> m_action;
    RefreshState m_state = RefreshState::Idle;
    bool m_stateTextHidden = false;
    double m_lastOffsetY = 0;
    double m_contentHeight = 0;
    // A scroll to the end may start a load: true until a load starts, true again when a
    // drag begins or the content grows.
    bool m_armed = true;
    std::shared_ptr<Label> m_label;
    std::shared_ptr<ActivityIndicatorView> m_indicator;
    static constexpr ns::MainQueueChecker kMainQueue{"RefreshFooter"};
};

// Ends whichever of a list's two controls is loading: the pull-to-refresh control if it
// is, else the load-more control if it is (either may be missing). A list's answer
// ends the load that asked for it, the other control left as it is.
void endListRefreshing(RefreshHeader* header, RefreshFooter* footer);
inline void endListRefreshing(const std::shared_ptr<RefreshHeader>& header, const std::shared_ptr<RefreshFooter>& footer)
{
    endListRefreshing(header.get(), footer.get());
}

} // namespace ui
