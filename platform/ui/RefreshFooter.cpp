#include "platform/ui/RefreshFooter.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/RefreshStateLabel.h"
#include "platform/ui/TableView.h"

namespace ui {

namespace {

// A list with nothing in it: a table without rows, a collection without items, another
// scroll view (or a list not loaded yet) without content a point high. Its own empty
// text speaks for it, so the footer says nothing under it. A list is never loaded here:
// the screen decides when it asks its data.
bool holdsNothing(ScrollView& scrollView)
{
    if (auto* table = dynamic_cast<TableView*>(&scrollView); table && table->hasLoadedData()) {
        for (int section = 0, count = table->numberOfSections(); section < count; ++section)
            if (table->numberOfRowsInSection(section) > 0) return false;
        return true;
    }
    if (auto* collection = dynamic_cast<CollectionView*>(&scrollView); collection && collection->hasLoadedData()) {
        for (int section = 0, count = collection->numberOfSections(); section < count; ++section)
            if (collection->numberOfItemsInSection(section) > 0) return false;
        return true;
    }
    return scrollView.contentSize().height < 1;
}

} // namespace

RefreshFooter::RefreshFooter() : View(Rect{0, 0, 320, kHeight})
{
    m_label = makeRefreshStateLabel();
    m_indicator = ActivityIndicatorView::create(ActivityIndicatorStyle::Gray);
    m_label->setText(stateText());
}

RefreshFooter::Ptr RefreshFooter::attach(const std::shared_ptr<ScrollView>& scrollView, std::function<void()> action)
{
    kMainQueue.check();
    auto footer = std::make_shared<RefreshFooter>();
    if (!scrollView) return footer;
    footer->m_action = std::move(action);
    footer->m_scrollView = scrollView;
    footer->addSubview(footer->m_label);
    footer->addSubview(footer->m_indicator);
    EdgeInsets inset = scrollView->contentInset();
    inset.bottom += kHeight;
    scrollView->setContentInset(inset);
    scrollView->addSubview(footer);
    scrollView->addObserver(footer);
    footer->m_lastOffsetY = scrollView->contentOffset().y;
    footer->m_contentHeight = scrollView->contentSize().height;
    footer->place(*scrollView);
    footer->showState();
    return footer;
}

std::string RefreshFooter::stateText() const
{
    kMainQueue.check();
    if (m_stateTextHidden && m_state == RefreshState::NoMoreData) return {};
    if (auto scrollView = m_scrollView.lock(); scrollView && holdsNothing(*scrollView)) return {};
    switch (m_state) {
    case RefreshState::Refreshing: return "正在加载…";
    case RefreshState::NoMoreData: return "已经到底了";
    default: return "上拉加载更多";
    }
}

void RefreshFooter::setState(RefreshState state)
{
    m_state = state;
    showState();
    if (state == RefreshState::Refreshing) m_indicator->startAnimating();
    else m_indicator->stopAnimating();
}

void RefreshFooter::showState()
{
    m_label->setText(stateText());
}

void RefreshFooter::setStateTextHidden(bool hidden)
{
    kMainQueue.check();
    m_stateTextHidden = hidden;
    showState();
}

void RefreshFooter::beginRefreshing()
{
    kMainQueue.check();
    if (m_state != RefreshState::Idle || m_scrollView.expired()) return;
    auto keep = shared_from_this();
    m_armed = false;
    setState(RefreshState::Refreshing);
    if (m_action) m_action();
}

void RefreshFooter::endRefreshing()
{
    kMainQueue.check();
    if (m_state == RefreshState::Refreshing) setState(RefreshState::Idle);
}

void RefreshFooter::endRefreshingWithNoMoreData()
{
    kMainQueue.check();
    setState(RefreshState::NoMoreData);
}

void RefreshFooter::resetNoMoreData()
{
    kMainQueue.check();
    if (m_state != RefreshState::NoMoreData) return;
    // The list starts again: its end is a new one.
    m_armed = true;
    setState(RefreshState::Idle);
}

void RefreshFooter::remove()
{
    kMainQueue.check();
    auto scrollView = m_scrollView.lock();
    if (!scrollView) return;
    scrollView->removeObserver(this);
    EdgeInsets inset = scrollView->contentInset();
    inset.bottom -= kHeight;
    scrollView->setContentInset(inset);
    removeFromSuperview();
    m_scrollView.reset();
}

void RefreshFooter::place(ScrollView& scrollView)
{
    setFrame({0, scrollView.contentSize().height, scrollView.bounds().size.width, kHeight});
}

void RefreshFooter::scrollViewDidChangeContentSize(ScrollView& scrollView)
{
    kMainQueue.check();
    const double height = scrollView.contentSize().height;
    // More rows came: their end may load the next page.
    if (height > m_contentHeight) m_armed = true;
    m_contentHeight = height;
    place(scrollView);
    showState();
}

void RefreshFooter::scrollViewWillBeginDragging(ScrollView&)
{
    kMainQueue.check();
    m_armed = true;
}

void RefreshFooter::scrollViewDidScroll(ScrollView& scrollView)
{
    kMainQueue.check();
    double y = scrollView.contentOffset().y;
    bool scrolledDown = y > m_lastOffsetY;
    m_lastOffsetY = y;
    const bool endInView = y + scrollView.bounds().size.height > scrollView.contentSize().height;
    // Scrolled back from the end: coming to it again is a new pull-up (a wheel has no drag).
    if (!endInView) m_armed = true;
    if (m_state != RefreshState::Idle || !m_armed || isHidden() || !scrolledDown) return;
    if (holdsNothing(scrollView) || y <= scrollView.minimumContentOffset().y) return;
    // The end of the content has come into view.
    if (endInView) beginRefreshing();
}

void endListRefreshing(RefreshHeader* header, RefreshFooter* footer)
{
    if (header && header->isRefreshing())
        header->endRefreshing();
    else if (footer && footer->isRefreshing())
        footer->endRefreshing();
}

void RefreshFooter::layoutSubviews()
{
    kMainQueue.check();
    if (auto scrollView = m_scrollView.lock()) place(*scrollView);
    Size size = bounds().size;
    m_label->setFrame({0, 0, size.width, size.height});
    m_indicator->setFrame({size.width / 2 - 80, (size.height - 20) / 2, 20, 20});
}

} // namespace ui
