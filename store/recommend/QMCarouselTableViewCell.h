#pragma once
// The first row of a channel page: the banner carousel (advancing every 5 seconds) and,
// under it or at the top when there are no banners, the announcement bar. It only
// reports which banner or announcement was tapped; the page decides what opens. The
// carousel and the bar are made when a block first needs them and re-filled later.
// Main queue only.
#include "frame/kit/CycleDelegate.h"
#include "frame/kit/CycleScrollView.h"
#include "frame/kit/TJBaseCell.h"
#include "platform/foundation/MainQueueChecker.h"
#include "store/recommend/QMRecommendModel.h"
#include "store/recommend/QMSubtitlesView.h"

#include <memory>

class QMCarouselTableViewCellDelegate {
public:
    virtual ~QMCarouselTableViewCellDelegate() = default;
    virtual void carouselDidSelectAtIndex(long index) = 0;
    virtual void trumptDidSelectAtIndex(long index) = 0;
};

class QMCarouselTableViewCell : public TJBaseCell, public CycleDelegate, public QMSubtitlesViewDelegate {
public:
    static constexpr double kAdvanceInterval = 5;

    explicit QMCarouselTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                     std::string reuseIdentifier = {});

    void refreshCarouselCellWithModel(const QMCarouelRecommend& block);

    void didSelectedAtIndex(long index) override;
    void subtitleViewDidSelectBookAtIndex(long index) override;

    std::shared_ptr<CycleScrollView> carouselView;
    std::shared_ptr<QMSubtitlesView> subtitlesView;
    std::weak_ptr<QMCarouselTableViewCellDelegate> delegate;

    std::string className() const override { return "QMCarouselTableViewCell"; }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"QMCarouselTableViewCell"};
};
