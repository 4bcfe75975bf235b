/*
 * Stacks the two halves of a feed row in one cell, builds them on the first fill and passes the
 * model to both. It is the delegate of both halves and forwards their taps to its own delegate,
 * adding the index path kept from the latest fill.
 */
#include "community/TrendsTableViewCell.h"

#include "platform/foundation/Device.h"

TrendsTableViewCell::TrendsTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

void TrendsTableViewCell::getTrendModel(const QMTrendModel& model, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    // Stored on every fill, because a reused cell serves another row and its taps must name that
    // one.
    m_indexPath = indexPath;
    const double width = ns::Device::current().screenWidth();
    // Needs a cell already owned by a shared_ptr, so the halves cannot be wired up in the
    // constructor.
    auto self = std::dynamic_pointer_cast<TrendsTableViewCell>(shared_from_this());
    if (!m_trendTypeView) {
        m_trendTypeView = TrendTypeView::create({0, 0, width, TrendTypeView::kHeight});
        // The pointer shares the cell's ownership, but the half stores it weakly, so cell and half
        // do not keep each other alive.
        m_trendTypeView->selecTitleDelegate = std::shared_ptr<selectTrendTitleDelegate>(self, self.get());
        contentView()->addSubview(m_trendTypeView);
    }
    m_trendTypeView->getTrendModel(model);
    if (!m_trendContentView) {
        m_trendContentView = TrendContentView::create({0, m_trendTypeView->frame().size.height, width, TrendContentView::kHeight});
        m_trendContentView->tendDelegate = std::shared_ptr<tapTendsDelegate>(self, self.get());
        contentView()->addSubview(m_trendContentView);
    }
    m_trendContentView->getTrendModel(model);
}

void TrendsTableViewCell::selectCurrentType()
{
    kMainQueue.check();
    if (auto delegate = clickControlDelegate.lock()) delegate->clickTopCell(m_indexPath);
}

void TrendsTableViewCell::jumpToPersonalIndexPage()
{
    kMainQueue.check();
    if (auto delegate = clickControlDelegate.lock()) delegate->jumpToPersonalIndexPage(m_indexPath);
}

void TrendsTableViewCell::tapDifferentTrend()
{
    kMainQueue.check();
    if (auto delegate = clickControlDelegate.lock()) delegate->clickBottomCell(m_indexPath);
}
