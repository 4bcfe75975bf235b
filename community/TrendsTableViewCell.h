/*
 * Declares the row cell and the interface through which it reports taps. The cell implements the
 * delegate interfaces of its two halves and translates their calls, which carry no position, into
 * ClickCellDeleagete calls that carry one.
 */
#pragma once
// One activity-feed row, 145 points high: its upper half (TrendTypeView) and lower half
// (TrendContentView), made on the first fill and refilled on reuse. The halves' taps
// reach the screen with the row's index path. Main queue only.
#include "community/QMTrendModel.h"
#include "community/TrendContentView.h"
#include "community/TrendTypeView.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

#include <memory>

// Implemented by whoever wants the row's taps: the author, the rest of the upper half, and the
// lower half. The path is the one given at the cell's last fill.
class ClickCellDeleagete {
public:
    virtual ~ClickCellDeleagete() = default;
    virtual void jumpToPersonalIndexPage(const ui::IndexPath& indexPath) = 0;
    virtual void clickTopCell(const ui::IndexPath& indexPath) = 0;
    virtual void clickBottomCell(const ui::IndexPath& indexPath) = 0;
};

class TrendsTableViewCell : public ui::TableViewCell, public selectTrendTitleDelegate, public tapTendsDelegate {
public:
    static constexpr const char* kReuseIdentifier = "cell";
    // 45 + 100 = 145; summed from the halves so that a change to either carries over.
    static constexpr double kHeight = TrendTypeView::kHeight + TrendContentView::kHeight;

    explicit TrendsTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                 std::string reuseIdentifier = kReuseIdentifier);

    void getTrendModel(const QMTrendModel& model, const ui::IndexPath& indexPath);

    void selectCurrentType() override;
    void jumpToPersonalIndexPage() override;
    void tapDifferentTrend() override;

    // Held weakly, so the receiver must be owned elsewhere; once it is gone, or if it was never
    // set, taps do nothing.
    std::weak_ptr<ClickCellDeleagete> clickControlDelegate;

    const ui::IndexPath& indexPath() const { kMainQueue.check(); return m_indexPath; }
    // Null until the first getTrendModel, as is the other half.
    const std::shared_ptr<TrendContentView>& trendContentView() const { kMainQueue.check(); return m_trendContentView; }
    const std::shared_ptr<TrendTypeView>& trendTypeView() const { kMainQueue.check(); return m_trendTypeView; }

    std::string className() const override { return "TrendsTableViewCell"; }

private:
    ui::IndexPath m_indexPath;
    std::shared_ptr<TrendContentView> m_trendContentView;
    std::shared_ptr<TrendTypeView> m_trendTypeView;
    static constexpr ns::MainQueueChecker kMainQueue{"TrendsTableViewCell"};
};
