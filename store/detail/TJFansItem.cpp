/*
 * Builds a fan's avatar view in a single call: create makes the item, puts the clipped picture in
 * it and, for an author, lays the badge on top. Nothing is kept for later updates, so showing
 * another fan means making a new item.
 */
#include "store/detail/TJFansItem.h"

#include "frame/kit/TJImageCache.h"
#include "platform/ui/ImageView.h"
#include "store/TJStoreImages.h"

std::shared_ptr<TJFansItem> TJFansItem::create(ui::Rect frame, const std::shared_ptr<QMBaseModel>& model)
{
    kMainQueue.check();
    auto item = std::make_shared<TJFansItem>(frame);
    item->setUserInteractionEnabled(false);
    // A missing reader becomes a blank one, which still gives a placeholder picture.
    const QMBaseModel reader = model ? *model : QMBaseModel();
    auto avatar = ui::ImageView::create();
    avatar->setFrame({0, 0, frame.size.width, frame.size.height});
    // Half the width makes a circle only if the frame is square.
    avatar->setCornerRadius(frame.size.width / 2);
    avatar->setClipsToBounds(true);
    const char* placeholder = reader.isBoy() ? kBoyPlaceholderImageName : kGirlPlaceholderImageName;
    avatar->setAccessibilityIdentifier(placeholder);
    TJImageCache::tj_setImageWithURL(avatar, reader.avatar_thumb_url, TJStoreImages::imageNamed(placeholder));
    item->addSubview(avatar);
    if (reader.isAuthor()) {
        auto badge = ui::ImageView::create(TJStoreImages::imageNamed(kAuthorBadgeImageName));
        badge->sizeToFit();
        badge->setAccessibilityIdentifier(kAuthorBadgeImageName);
        badge->setOverlap(ui::View::Overlap::Badge);
        item->addSubview(badge);
    }
    return item;
}
