/*
 * Shows a banner carousel and an announcement bar in one row, each built on first need and later
 * hidden, not removed, when a block has nothing for it. The cell is the delegate of both views and
 * passes their taps, index unchanged, to its own delegate.
 */
#include "store/recommend/QMCarouselTableViewCell.h"

#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "platform/foundation/Device.h"
#include "store/recommend/QMRecommendBaseController.h"

QMCarouselTableViewCell::QMCarouselTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TJBaseCell(style, std::move(reuseIdentifier))
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

void QMCarouselTableViewCell::refreshCarouselCellWithModel(const QMCarouelRecommend& block)
{
    kMainQueue.check();
    const double width = ns::Device::current().screenWidth();
    const double height = QMRecommendBaseController::carouselHeight();
    // shared_from_this needs a cell already held by a shared_ptr, so this method can't be called
    // from the constructor.
    auto self = std::static_pointer_cast<QMCarouselTableViewCell>(shared_from_this());
    const bool hasBanners = !block.carouselArray.empty();
    if (hasBanners) {
        if (!carouselView) {
            carouselView = CycleScrollView::create({0, 0, width, height}, kAdvanceInterval);
            carouselView->setBackgroundColor(DefaultColor::defaultBackgroundColor());
            carouselView->setAccessibilityIdentifier("recommend_carousel");
            // The link back is weak because the cell owns the carousel; a strong one would keep
            // both alive for good.
            carouselView->delegate = std::weak_ptr<CycleDelegate>(self);
            carouselView->startAnimating();
            contentView()->addSubview(carouselView);
        }
        std::vector<std::string> covers;
        // One entry per banner, none skipped, so image positions match positions in carouselArray.
        for (const auto& banner : block.carouselArray) covers.push_back(QMSafeString(banner.carousel_cover));
        carouselView->setImageArray(std::move(covers));
        carouselView->setHidden(false);
    } else if (carouselView) {
        carouselView->setHidden(true);
    }

    if (!block.trumpetArray.empty()) {
        if (!subtitlesView) {
            subtitlesView = std::make_shared<QMSubtitlesView>(ui::Rect{0, 0, width, QMSubtitlesView::kHeight});
            subtitlesView->setAccessibilityIdentifier("recommend_announcements");
            subtitlesView->delegate = std::weak_ptr<QMSubtitlesViewDelegate>(self);
            contentView()->addSubview(subtitlesView);
        }
        // Placed again on every fill, since a bar built earlier may have to move: its top is the
        // carousel's height when there are banners and 0 when there are none.
        subtitlesView->setFrame({0, hasBanners ? height : 0, width, QMSubtitlesView::kHeight});
        subtitlesView->refreshViewWithArray(block.trumpetArray);
        subtitlesView->setHidden(false);
    } else if (subtitlesView) {
        subtitlesView->setHidden(true);
    }
}

void QMCarouselTableViewCell::didSelectedAtIndex(long index)
{
    kMainQueue.check();
    // With the delegate gone the tap is dropped.
    if (auto target = delegate.lock()) target->carouselDidSelectAtIndex(index);
}

void QMCarouselTableViewCell::subtitleViewDidSelectBookAtIndex(long index)
{
    kMainQueue.check();
    if (auto target = delegate.lock()) target->trumptDidSelectAtIndex(index);
}
