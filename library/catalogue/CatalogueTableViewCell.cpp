/*
 * Fills and lays out a chapter row whose time line and VIP mark come and go with the chapter.
 * refreshCellWith() stores which of the two the row has in m_hasTime and m_isPaid, adds or removes
 * their views and requests a layout; layoutSubviews() then chooses the positions from those two
 * flags.
 */
#include "library/catalogue/CatalogueTableViewCell.h"

#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"
#include "library/catalogue/TJLibraryImages.h"

#include <cstdio>

namespace {

constexpr double kTitleHeight = 15;
constexpr double kTimeHeight = 12;
constexpr double kVipWidth = 22;
constexpr double kVipHeight = 12;

} // namespace

CatalogueTableViewCell::CatalogueTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TJBaseCell(style, std::move(reuseIdentifier))
{
    m_vipImageView = ui::ImageView::create(TJLibraryImages::imageNamed("Book_VIP"));
    m_chapterLabel = ui::Label::create();
    m_chapterLabel->setFont(UIFontCategory::defaultFontWithSize(15));
    m_rightLabel = ui::Label::create();
    m_rightLabel->setFont(UIFontCategory::defaultFontWithSize(10));
    m_rightLabel->setTextColor(ui::Color::white());
    m_rightLabel->setBackgroundColor(DefaultColor::defaultGreenColor());
    m_rightLabel->setTextAlignment(text::TextAlignment::Center);
    m_rightLabel->setShowsNumber(true); // a count: whole or not at all
    m_rightLabel->setClipsToBounds(true);
    m_timeLabel = ui::Label::create();
    m_timeLabel->setFont(UIFontCategory::defaultFontWithSize(12));
    m_timeLabel->setTextColor(DefaultColor::defaultTextColor());
    // The time label and the VIP image are not added here; refreshCellWith() attaches them when a
    // chapter needs them.
    contentView()->addSubview(m_chapterLabel);
    contentView()->addSubview(m_rightLabel);
}

std::string CatalogueTableViewCell::badgeText(std::int64_t count)
{
    kMainQueue.check();
    // 9999 stays "9999", while 10000 becomes "1.0万" and 12345 becomes "1.2万". Rounding can carry,
    // so 99999 reads "10.0万".
    if (count < 10000) return std::to_string(count);
    char text[32];
    std::snprintf(text, sizeof text, "%0.1f万", static_cast<double>(count) / 10000.0);
    return text;
}

void CatalogueTableViewCell::refreshCellWith(const QMEveryChapter& chapter, bool textColorChanged)
{
    kMainQueue.check();
    const std::string uptime = QMSafeString(chapter.uptime);
    m_hasTime = !uptime.empty();
    if (m_hasTime) {
        m_timeLabel->setText("发布于 " + uptime);
        // A reused row may already hold the label, so it is added just when it has no superview.
        if (!m_timeLabel->superview()) contentView()->addSubview(m_timeLabel);
    } else {
        m_timeLabel->setText("");
        m_timeLabel->removeFromSuperview();
    }

    m_isPaid = chapter.paid();
    if (m_isPaid) {
        if (!m_vipImageView->superview()) contentView()->addSubview(m_vipImageView);
    } else {
        m_vipImageView->removeFromSuperview();
    }

    // The chapter being read is tested first, so it is green whether or not its text is stored.
    if (textColorChanged)
        m_chapterLabel->setTextColor(DefaultColor::defaultGreenColor());
    else if (chapter.cached())
        m_chapterLabel->setTextColor(ui::Color::black());
    else
        m_chapterLabel->setTextColor(DefaultColor::defaultTextColor());
    m_chapterLabel->setText(QMSafeString(chapter.chapter_title));

    const std::int64_t amount = chapter.tsukkomiAmount();
    // A count of zero or less hides the badge; the other branch must show it again because a
    // reused row may have hidden it.
    if (amount < 1) {
        m_rightLabel->setHidden(true);
    } else {
        m_rightLabel->setHidden(false);
        m_rightLabel->setText(badgeText(amount));
    }
    setNeedsLayout();
}

void CatalogueTableViewCell::layoutSubviews()
{
    kMainQueue.check();
    TJBaseCell::layoutSubviews();
    const ui::Size size = contentView()->bounds().size;
    const double margin = layout::sideMargin();
    const double badgeWidth = layout::isPad() ? 42 : 36;
    const double badgeHeight = layout::isPad() ? 21 : 18;

    // With a time the title moves to the top to leave room below; without one it is centred, so a
    // height of 55 puts its top at 20.
    const double titleTop = m_hasTime ? 15 : (size.height - kTitleHeight) / 2;
    const double vipCentreY = m_hasTime ? 22.5 : size.height / 2;
    const double badgeTop = m_hasTime ? 15 : (size.height - badgeHeight) / 2;

    double titleLeft = margin;
    if (m_isPaid) {
        m_vipImageView->setFrame({margin, vipCentreY - kVipHeight / 2, kVipWidth, kVipHeight});
        // A paid chapter's title starts 10 after the mark: a margin of 15 gives 15 + 22 + 10 = 47.
        titleLeft = margin + kVipWidth + 10;
    }
    // The badge's place is kept even while it is hidden, so titles end at the same edge in each
    // row. At 375 wide with a margin of 15 and a 36 wide badge, that edge is 324.
    const double badgeLeft = size.width - margin - badgeWidth;
    m_rightLabel->setFrame({badgeLeft, badgeTop, badgeWidth, badgeHeight});
    m_rightLabel->setCornerRadius(badgeHeight / 2);
    // The title stops where the badge starts.
    m_chapterLabel->setFrame({titleLeft, titleTop, std::max(0.0, badgeLeft - titleLeft), kTitleHeight});
    if (m_hasTime)
        m_timeLabel->setFrame({margin, size.height - 10 - kTimeHeight, size.width - 2 * margin, kTimeHeight});
}
