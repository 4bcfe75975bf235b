/*
 * Rebuilds the fans strip on each refresh: all subviews are detached, then the fixed parts, kept
 * in members, are added back and the avatars are made anew. Positions come from the screen width
 * and device type rather than from the view's own width. The last avatar place is reserved for the
 * count badge, which appears only when the given fans overflow the other places.
 */
#include "store/detail/TJFansView.h"

#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"
#include "store/TJStoreImages.h"
#include "store/detail/TJFansItem.h"

#include <algorithm>

namespace {

std::string replacePlaceholder(std::string format, const std::string& value)
{
    return QMFormat(std::move(format), {value});
}

} // namespace

TJFansView::TJFansView(ui::Rect frame) : TJBaseView(frame) {}

int TJFansView::avatarPlaces() { kMainQueue.check(); return ns::Device::current().isPad() ? 12 : 7; }

void TJFansView::refreshViewWithArray(const std::vector<std::shared_ptr<TJRichReader>>& fans,
                                      std::int64_t totalCount)
{
    kMainQueue.check();
    const bool pad = ns::Device::current().isPad();
    const double margin = pad ? 25 : 15;
    const double width = ns::Device::current().screenWidth();
    const double avatarY = pad ? 68 : 58;
    // Walks a copy because removing a subview changes the list being walked. Detached labels and
    // lines live on in their members, and a count badge that is no longer needed simply stays
    // detached.
    for (const auto& subview : std::vector<ui::View::Ptr>(subviews())) subview->removeFromSuperview();

    if (!topView) topView = TJBaseView::defaultSeparatedView();
    addSubview(topView);
    if (!titleLabel) {
        titleLabel = ui::Label::create({margin, 10, 200, 33});
        titleLabel->setFont(UIFontCategory::defaultFontWithSize(13));
        titleLabel->setTextColor(DefaultColor::defaultGreenColor());
        titleLabel->setText(kTitle);
    }
    addSubview(titleLabel);
    if (!middleLine) {
        middleLine = std::make_shared<ui::View>(ui::Rect{0, 43, width, 0.5});
        middleLine->setBackgroundColor(DefaultColor::defaultLineColor());
    }
    addSubview(middleLine);
    if (!detailLabel) {
        detailLabel = ui::Label::create({margin, 110, 200, 15});
        detailLabel->setFont(UIFontCategory::defaultFontWithSize(13));
        detailLabel->setTextColor(DefaultColor::defaultTextColor());
    }
    const std::string total = QMIntegerString(totalCount);
    detailLabel->setText(replacePlaceholder(kDetailFormat, total));
    addSubview(detailLabel);

    const int places = avatarPlaces();
    // Distance between the left edges of neighbouring avatars, chosen so the last place ends at
    // the right margin. On a 375-point phone with 7 places it is (375 - 210 - 30) / 6 + 30 = 52.5,
    // so place 6 starts at 15 + 6 * 52.5 = 330, which is where the badge goes.
    const double step = (width - kAvatarSide * places - 2 * margin) / (places - 1) + kAvatarSide;
    const size_t shown = std::min(fans.size(), static_cast<size_t>(places - 1));
    for (size_t i = 0; i < shown; ++i) {
        auto item = TJFansItem::create(
            ui::Rect{margin + static_cast<double>(i) * step, avatarY, kAvatarSide, kAvatarSide},
            fans[i] ? fans[i]->readerModel : nullptr);
        addSubview(item);
    }
    // Whether the badge shows depends on the length of the given list, but its text on totalCount.
    // On a phone 6 fans fill the places without a badge; a seventh brings the badge and gets no
    // avatar.
    if (fans.size() > static_cast<size_t>(places - 1)) {
        if (!totalCountView) {
            totalCountView = ui::Label::create();
            totalCountView->setTextColor(ui::Color::white());
            totalCountView->setTextAlignment(text::TextAlignment::Center);
            totalCountView->setBackgroundColor(DefaultColor::defaultGreenColor());
            totalCountView->setCornerRadius(kAvatarSide / 2);
            totalCountView->setClipsToBounds(true);
        }
        totalCountView->setFrame({width - margin - kAvatarSide, avatarY, kAvatarSide, kAvatarSide});
        // 999 is still written out; 1000 becomes the fixed text, in a smaller font.
        const bool many = totalCount >= 1000;
        totalCountView->setText(many ? kManyFansText : total);
        totalCountView->setFont(UIFontCategory::defaultFontWithSize(many ? 10 : 11));
        addSubview(totalCountView);
    }
    if (!arrawImageView) {
        arrawImageView = ui::ImageView::create(TJStoreImages::imageNamed(kArrowImageName));
        arrawImageView->sizeToFit();
        // Centred only when first made, using the frame's height at that moment, so the view needs
        // its final height before the first fill.
        arrawImageView->setCenter({width - margin - 7.5, frame().size.height - 21});
    }
    addSubview(arrawImageView);
}
