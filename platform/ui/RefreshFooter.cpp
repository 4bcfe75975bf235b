#include "platform/ui/RefreshFooter.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/RefreshStateLabel.h"

namespace ui {

RefreshFooter::RefreshFooter() : View(Rect{0, 0, 320, kHeight})
{
    m_label = makeRefreshStateLabel();
    m_indicator = ActivityIndicatorView::create(ActivityIndicatorStyle::Gray);
    m_label->setText(stateText());
}

RefreshFooter::Ptr RefreshFooter::attach(const std::shared_ptr<ScrollView>& scrollView, std::function<void()> action)
{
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
    footer->place(*scrollView);
    return footer;
}

std::string RefreshFooter::stateText() const
{
    if (m_stateTextHidden && m_state == RefreshState::NoMoreData) return {};
    switch (m_state) {
    case RefreshState::Refreshing: return "正在加载…";
    case RefreshState::NoMoreData: return "已经到底了";
    default: return "上拉加载更多";
    }
}

void RefreshFooter::setState(RefreshState state)
{
    m_state = state;
    m_label->setText(stateText());
    if (state == RefreshState::Refreshing) m_indicator->startAnimating();
    else m_indicator->stopAnimating();
}

void RefreshFooter::setStateTextHidden(bool hidden)
{
    m_stateTextHidden = hidden;
    m_label->setText(stateText());
}

void RefreshFooter::beginRefreshing()
{
    if (m_state != RefreshState::Idle || m_scrollView.expired()) return;
    auto keep = shared_from_this();
    setState(RefreshState::Refreshing);
    if (m_action) m_action();
}

void RefreshFooter::endRefreshing()
{
    if (m_state == RefreshState::Refreshing) setState(RefreshState::Idle);
}

void RefreshFooter::endRefreshingWithNoMoreData()
{
    setState(RefreshState::NoMoreData);
}

void RefreshFooter::resetNoMoreData()
{
    if (m_state == RefreshState::NoMoreData) setState(RefreshState::Idle);
}

void RefreshFooter::remove()
{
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
    place(scrollView);
}

void RefreshFooter::scrollViewDidScroll(ScrollView& scrollView)
{
    double y = scrollView.contentOffset().y;
    bool scrolledDown = y > m_lastOffsetY;
    m_lastOffsetY = y;
    if (m_state != RefreshState::Idle || isHidden() || !scrolledDown) return;
    double contentHeight = scrollView.contentSize().height;
    if (contentHeight <= 0 || y <= scrollView.minimumContentOffset().y) return;
    // The end of the content has come into view.
    if (y + scrollView.bounds().size.height > contentHeight) beginRefreshing();
}

void RefreshFooter::layoutSubviews()
{
    if (auto scrollView = m_scrollView.lock()) place(*scrollView);
    Size size = bounds().size;
    m_label->setFrame({0, 0, size.width, size.height});
    m_indicator->setFrame({size.width / 2 - 80, (size.height - 20) / 2, 20, 20});
}

} // namespace ui
