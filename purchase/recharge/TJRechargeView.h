#pragma once
// The grid of package tiles of the recharge centre: three tiles a row, a third of the
// screen wide, square on a phone and 140 high on a tablet, filled left to right and
// top to bottom. A tap on a tile calls touchBlock with its index. Owns its tiles;
// main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/View.h"
#include "purchase/recharge/QMRechargeModel.h"
#include "purchase/recharge/QMRechargeViewDelegate.h"
#include "purchase/recharge/RechargeView.h"

#include <functional>
#include <memory>
#include <vector>

class TJRechargeView : public ui::View, public QMRechargeViewDelegate {
public:
    static constexpr double kTabletTileHeight = 140;

    using TouchBlock = std::function<void(long index)>;

    // The grid of `models`, as wide as the screen and as high as its rows (0 when empty).
    static std::shared_ptr<TJRechargeView> initRechargeViewUseingArray(const std::vector<QMRechargeModel>& models,
                                                                       TouchBlock touchBlock);

    TouchBlock touchBlock;

    void rechargeViewClicked(long index) override;
    const std::vector<std::shared_ptr<RechargeView>>& tiles() const { kMainQueue.check(); return m_tiles; }

    std::string className() const override { return "TJRechargeView"; }

private:
    std::vector<std::shared_ptr<RechargeView>> m_tiles;
    static constexpr ns::MainQueueChecker kMainQueue{"TJRechargeView"};
};
