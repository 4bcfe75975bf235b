/*
 * Makes one cover tile and passes its tap on to the strip. create() puts the tile in a shared_ptr,
 * gives it a book and then calls build(). That order matters: build() reads the book and needs an
 * owned tile for its weak pointer to itself. A tap runs clickBook(), which does nothing once the
 * delegate is gone.
 */
#include "store/recommend/QMScrollOneBookView.h"

#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/TJImageCache.h"
#include "frame/kit/UIFontCategory.h"
#include "library/catalogue/TJLibraryImages.h"
#include "platform/foundation/Device.h"
#include "platform/ui/ImageView.h"
#include "store/lists/QMOneBookTableViewCell.h"

QMScrollOneBookView::QMScrollOneBookView(ui::Rect frame)
    : ui::View(frame)
{
}

ui::Size QMScrollOneBookView::coverSize()
{
    kMainQueue.check();
    return ns::Device::current().isPad() ? ui::Size{90, 120} : ui::Size{75, 100};
}

std::shared_ptr<QMScrollOneBookView> QMScrollOneBookView::create(ui::Rect frame, std::shared_ptr<QMBaseBook> book)
{
    kMainQueue.check();
    auto tile = std::make_shared<QMScrollOneBookView>(frame);
    // A null book becomes an empty one, so build() can read its fields without checks.
    tile->book = book ? std::move(book) : std::make_shared<QMBaseBook>();
    tile->build();
    return tile;
}

void QMScrollOneBookView::build()
{
    const ui::Size cover = coverSize();
    coverButton = ui::Button::create({0, 0, cover.width, cover.height});
    coverButton->setBorderWidth(0.5);
    coverButton->setBorderColor(DefaultColor::defaultLineColor());
    coverButton->adjustsImageWhenHighlighted = false;
    coverButton->setAccessibilityIdentifier("strip_book_" + QMSafeString(book->book_id));
    TJImageCache::tj_setBackgroundImageWithURL(coverButton, book->cover, ui::ControlStateNormal,
                                               TJLibraryImages::imageNamed(QMOneBookTableViewCell::kPlaceholderImageName));
    std::weak_ptr<ui::View> weak = weak_from_this();
    coverButton->addTarget(weak, ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto self = std::static_pointer_cast<QMScrollOneBookView>(weak.lock())) self->clickBook();
    });
    addSubview(coverButton);

    if (book->isOriginal()) {
        auto badge = ui::ImageView::create(TJLibraryImages::imageNamed(QMOneBookTableViewCell::kOriginalImageName));
        if (auto image = badge->image()) badge->setFrame({0, 0, image->size().width, image->size().height});
        // Touches on the badge fall through to the cover button beneath it.
        badge->setUserInteractionEnabled(false);
        coverButton->addSubview(badge);
    }

    // The name sits 9 points under the cover: from 109 to 120 on a phone, 129 to 140 on a tablet.
    // The strip passes a frame just as high as the cover, so the name lies below the tile's own
    // frame.
    nameLabel = ui::Label::create({0, cover.height + 9, cover.width, 11});
    nameLabel->setFont(UIFontCategory::defaultFontWithSize(11));
    nameLabel->setTextColor(DefaultColor::defaultTextColor());
    nameLabel->setText(QMSafeString(book->book_name));
    addSubview(nameLabel);
}

void QMScrollOneBookView::clickBook()
{
    kMainQueue.check();
    // The tag is read at the tap, so the strip can set it after create() returns.
    if (auto target = clickBookDelete.lock()) target->transferBook(book, tag());
}
