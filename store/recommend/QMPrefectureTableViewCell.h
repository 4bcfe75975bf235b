#pragma once
// A prefecture block of a channel page: tiles two to a line, 95 points high each, under
// the page's 10-point band; each tile shows a title, a one-line introduction and a
// picture, and a tap anywhere on it opens the tile's server book list. Main queue only.
#include "frame/kit/TJBaseCell.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "store/recommend/QMRecommendModel.h"

#include <memory>

// One tile.
class PrefectureView : public ui::View {
public:
    // initWithFrame:model: (a view joins the tree only once owned, so use create()).
    static std::shared_ptr<PrefectureView> create(ui::Rect frame, const PrefectureItem& model);
    explicit PrefectureView(ui::Rect frame);

    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> introduceLabel;
    std::shared_ptr<ui::ImageView> imageView;

    std::string className() const override { return "PrefectureView"; }
};

class QMPrefectureTableViewCell : public TJBaseCell {
public:
    static constexpr double kTileHeight = 95;
    static constexpr double kBand = 10;
    static constexpr int kTileTagBase = 100;

    explicit QMPrefectureTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                       std::string reuseIdentifier = {});

    // The row's height for `tiles` tiles: 0 for none.
    static double heightForTiles(size_t tiles);
    // The frame of tile `index` in the row.
    static ui::Rect tileFrame(size_t index);

    void refreshPrefectureCellWithModel(std::shared_ptr<QMPrefectureRecommend> model,
                                        const std::shared_ptr<ui::ViewController>& viewController);
    void btnDidSelected(const ui::Button& button);

    std::weak_ptr<ui::ViewController> viewController;
    std::shared_ptr<QMPrefectureRecommend> model;
    const std::vector<std::shared_ptr<PrefectureView>>& tiles() const { kMainQueue.check(); return m_tiles; }

    std::string className() const override { return "QMPrefectureTableViewCell"; }

private:
    std::vector<std::shared_ptr<PrefectureView>> m_tiles;
    static constexpr ns::MainQueueChecker kMainQueue{"QMPrefectureTableViewCell"};
};
