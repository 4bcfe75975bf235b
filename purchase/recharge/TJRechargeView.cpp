/*
 * Builds the package grid in one pass and passes a tile's tap, by model index, to touchBlock; an
 * empty block ignores it.
 */
#include "purchase/recharge/TJRechargeView.h"

#include "platform/foundation/Device.h"

std::shared_ptr<TJRechargeView> TJRechargeView::initRechargeViewUseingArray(const std::vector<QMRechargeModel>& models,
                                                                         TouchBlock touchBlock)
{
    kMainQueue.check();
    auto grid = std::make_shared<TJRechargeView>();
    const auto& device = ns::Device::current();
    const double width = device.screenWidth() / 3;
    const double height = device.isPad() ? kTabletTileHeight : width;
    for (size_t i = 0; i < models.size(); ++i) {
        auto tile = RechargeView::loadFromNib();
        if (!tile) continue;
        tile->delegate = std::static_pointer_cast<QMRechargeViewDelegate>(grid);
        // Filled before it is sized, as the resource's tile.
        tile->refreshViewWithModel(models[i], static_cast<long>(i));
        grid->addSubview(tile);
        grid->m_tiles.push_back(tile);
        // With tiles 125 wide and high, index 4 is column 1, row 1 and lands at (125, 125). A tile
        // that fails to load leaves a gap, so the others keep their place and index.
        tile->setFrame({static_cast<double>(i % 3) * width, static_cast<double>(i / 3) * height, width, height});
    }
    // Rounds up: 7 models give 2 full rows plus 1, so 3.
    const size_t rows = models.size() / 3 + (models.size() % 3 ? 1 : 0);
    grid->setFrame({0, 0, device.screenWidth(), height * static_cast<double>(rows)});
    grid->touchBlock = std::move(touchBlock);
    return grid;
}

void TJRechargeView::rechargeViewClicked(long index)
{
    kMainQueue.check();
    if (touchBlock) touchBlock(index);
}
