/*
 * Runs a refresh from a pull or a direct call. Scroll events during a drag switch the state
 * between Idle and Pulling, letting go while Pulling calls beginRefreshing, and endRefreshing
 * returns to Idle. The top inset grows at the start and shrinks by the same height at the end, so
 * the two must stay paired; the Refreshing state guards both.
 */
#include "platform/ui/RefreshHeader.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/RefreshStateLabel.h"

namespace ui {

RefreshHeader::RefreshHeader() : View(Rect{0, -kHeight, 320, kHeight})
{
    m_label = makeRefreshStateLabel();
    m_indicator = ActivityIndicatorView::create(ActivityIndicatorStyle::Gray);
    m_label->setText(stateText());
}

RefreshHeader::Ptr RefreshHeader::attach(const std::shared_ptr<ScrollView>& scrollView, std::function<void()> action)
{
    kMainQueue.check();
    auto header = std::make_shared<RefreshHeader>();
    // Without a scroll view the header stays unattached, and beginRefreshing, endRefreshing and
    // remove do nothing on it.
    if (!scrollView) return header;
    header->m_action = std::move(action);
    header->m_scrollView = scrollView;
    header->addSubview(header->m_label);
    header->addSubview(header->m_indicator);
    header->setFrame({0, -kHeight, scrollView->bounds().size.width, kHeight});
    scrollView->addSubview(header);
    scrollView->addObserver(header);
    return header;
}

std::string RefreshHeader::stateText() const
{
    kMainQueue.check();
    switch (m_state) {
    case RefreshState::Pulling: return "松开即可刷新";
    case RefreshState::Refreshing: return "正在刷新…";
    default: return "下拉即可刷新";
    }
}

void RefreshHeader::setState(RefreshState state)
{
    if (state == m_state) return;
    m_state = state;
    m_label->setText(stateText());
    if (state == RefreshState::Refreshing) m_indicator->startAnimating();
    else m_indicator->stopAnimating();
}

void RefreshHeader::beginRefreshing()
{
    kMainQueue.check();
    auto scrollView = m_scrollView.lock();
    if (!scrollView || isRefreshing()) return;
    // The action may drop the last outside reference to this header.
    auto keep = shared_from_this();
    // The state changes before the offset does, so scrollViewDidScroll ignores the scrolling that
    // follows.
    setState(RefreshState::Refreshing);
    EdgeInsets inset = scrollView->contentInset();
    inset.top += kHeight;
    scrollView->setContentInset(inset);
    // With no other inset this scrolls to -54, the new minimum offset, where the header just fills
    // the gap.
    scrollView->setContentOffset({scrollView->contentOffset().x, -inset.top}, true);
    if (m_action) m_action();
}

void RefreshHeader::endRefreshing()
{
    kMainQueue.check();
    auto scrollView = m_scrollView.lock();
    if (!scrollView || !isRefreshing()) return;
    setState(RefreshState::Idle);
    // The height is taken from the present inset, so changes others made to it during the refresh
    // survive.
    EdgeInsets inset = scrollView->contentInset();
    inset.top -= kHeight;
    scrollView->setContentInset(inset);
    // An end that comes while the reveal still runs (a quick answer) must stop it there,
    // or the list would come to rest with the space it gave back still shown.
    const double y = scrollView->contentOffset().y;
    // A list left at -54 scrolls back to 0, while one the user has scrolled on to 100 stays put.
    // During a drag the finger keeps control.
    if (!scrollView->isDragging() && (y < -inset.top || (scrollView->isMovingByItself() && y <= -inset.top))) {
        scrollView->setContentOffset({scrollView->contentOffset().x, -inset.top}, true);
    }
}

void RefreshHeader::remove()
{
    kMainQueue.check();
    auto scrollView = m_scrollView.lock();
    if (!scrollView) return;
    // This must come before m_scrollView is reset, as endRefreshing needs it to give the inset
    // back.
    if (isRefreshing()) endRefreshing();
    scrollView->removeObserver(this);
    removeFromSuperview();
    m_scrollView.reset();
}

void RefreshHeader::scrollViewDidScroll(ScrollView& scrollView)
{
    kMainQueue.check();
    if (isRefreshing() || !scrollView.isDragging()) return;
    // The distance pulled past the top edge: with an inset of 20, an offset of -74 gives 54, just
    // enough for Pulling.
    double pulled = -(scrollView.contentOffset().y + scrollView.contentInset().top);
    setState(pulled >= kHeight ? RefreshState::Pulling : RefreshState::Idle);
}

void RefreshHeader::scrollViewDidEndDragging(ScrollView&, bool)
{
    kMainQueue.check();
    if (m_state == RefreshState::Pulling) {
        // Set directly, so the label goes from the pulling text to the refreshing one without
        // showing the idle text between.
        m_state = RefreshState::Idle;
        beginRefreshing();
    }
}

void RefreshHeader::layoutSubviews()
{
    kMainQueue.check();
    if (auto scrollView = m_scrollView.lock()) {
        double width = scrollView->bounds().size.width;
        if (bounds().size.width != width) setFrame({0, -kHeight, width, kHeight});
    }
    Size size = bounds().size;
    m_label->setFrame({0, 0, size.width, size.height});
    m_indicator->setFrame({size.width / 2 - 80, (size.height - 20) / 2, 20, 20});
}

} // namespace ui
