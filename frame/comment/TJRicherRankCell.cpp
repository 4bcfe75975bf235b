/*
 * Builds a ranking row once and refills it on every reuse. The constructor places the fixed parts
 * and leaves the name label with no width, since that depends on the data. refreshCellWithModel
 * measures the amount first, gives the name the room that is left, and then hands the final name
 * frame to applyReaderBadges with the gender, VIP and author badge views. The amount text is shown
 * as passed in; placeText is a separate formatter that the fill does not call.
 */
#include "frame/comment/TJRicherRankCell.h"

#include "core/util/QMSafeString.h"
#include "frame/comment/QMCommunityIcons.h"
#include "frame/comment/QMPersonalView.h"
#include "core/util/QMValueKinds.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/TJImageCache.h"
#include "frame/kit/UIFontCategory.h"

#include <algorithm>

namespace {

constexpr double kAvatarSize = 30;
constexpr double kIconSize = 12;
constexpr double kAmountWidth = 100;

} // namespace

TJRicherRankCell::TJRicherRankCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TJBaseCell(style, std::move(reuseIdentifier))
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const double margin = layout::sideMargin();
    const double width = layout::screenWidth();
    const auto& content = contentView();

    m_photoView = ui::ImageView::create();
    m_photoView->setFrame({margin, 10, kAvatarSize, kAvatarSize});
    m_photoView->setCornerRadius(kAvatarSize / 2);
    m_photoView->setClipsToBounds(true);
    content->addSubview(m_photoView);

    auto badge = QMCommunityIcons::imageNamed(kAuthorImageName);
    m_upImageView = ui::ImageView::create(badge);
    // A missing badge image gives a zero-size frame here instead of a null dereference.
    m_upImageView->setFrame({m_photoView->frame().origin, badge ? badge->size() : ui::Size{}});
    m_upImageView->setOverlap(ui::View::Overlap::Badge);
    content->addSubview(m_upImageView);

    m_nameLabel = ui::Label::create({margin + kAvatarSize + 10, 18, 0, 15});
    m_nameLabel->setFont(UIFontCategory::defaultFontWithSize(15));
    content->addSubview(m_nameLabel);

    m_genderImageView = ui::ImageView::create();
    m_genderImageView->setFrame({0, 0, kIconSize, kIconSize});
    content->addSubview(m_genderImageView);
    m_vipImageView = ui::ImageView::create();
    m_vipImageView->setFrame({0, 0, 18, 11});
    content->addSubview(m_vipImageView);

    m_arrawImageView = ui::ImageView::create();
    // Centred in the fixed 50-point row: 25 - 6 puts the 12-point icon at y = 19.
    m_arrawImageView->setFrame({width - margin - kIconSize, kHeight / 2 - kIconSize / 2, kIconSize, kIconSize});
    content->addSubview(m_arrawImageView);

    // The box ends 5 points before the icon, and right alignment keeps short amounts next to it.
    m_qmbLabel = ui::Label::create({m_arrawImageView->frame().origin.x - 5 - kAmountWidth, kHeight / 2 - 6, kAmountWidth, 12});
    m_qmbLabel->setFont(UIFontCategory::defaultFontWithSize(10));
    m_qmbLabel->setTextAlignment(text::TextAlignment::Right);
    content->addSubview(m_qmbLabel);
}

std::string TJRicherRankCell::placeText(size_t row, const std::string& amount)
{
    // `row` counts from zero: row 0 with the amount "30" gives "第1名：30".
    return "第" + std::to_string(row + 1) + "名：" + amount;
}

void TJRicherRankCell::refreshCellWithModel(const QMBaseModel& model, const std::string& consumeQmb, bool isRed)
{
    TJImageCache::tj_setImageWithURL(m_photoView, model.avatar_thumb_url,
                                     QMCommunityIcons::imageNamed(model.isBoy() ? "gender_boy_30"
                                                                                                : "gender_girl_30"));
    m_arrawImageView->setImage(QMCommunityIcons::imageNamed(isRed ? kRedGoldImageName : kGoldImageName));
    m_qmbLabel->setTextColor(isRed ? DefaultColor::defaultRedColor() : DefaultColor::defaultTextColor());
    m_qmbLabel->setText(consumeQmb);

    // The name gives way to the amount and, for a VIP, to the badge after it.
    const double amountWidth = QMHandle::getSizeWithTitle(consumeQmb, {10000, 10}, 0, 10).width;
    // Subtracts the measured amount, not the 100-point box. On a 375-point screen an amount 40
    // points wide leaves 375 - 55 - 10 - 5 - 12 - 40 - 30 = 223 for the name, or 200 with the VIP
    // badge.
    double room = layout::screenWidth() - 55 - 10 - 5 - kIconSize - amountWidth - 30;
    if (model.vipGrade() > 1) room -= 23;
    const std::string name = QMSafeString(model.reader_name);
    const double nameWidth = QMHandle::getSizeWithTitle(name, {10000, 15}, 0, 15).width;
    ui::Rect nameFrame = m_nameLabel->frame();
    // A very long amount can make `room` negative; the outer max turns that into a zero width.
    nameFrame.size.width = std::max(0.0, std::min(room, nameWidth));
    m_nameLabel->setFrame(nameFrame);
    m_nameLabel->setText(name);

    // Must follow the narrowing above, because it receives the new name frame.
    applyReaderBadges(model, nameFrame, *m_genderImageView, *m_vipImageView, m_upImageView.get());
}
