/*
 * Builds, fills and lays out a row with three labels: chapter title, marking time and marked text.
 * The constructor creates the labels once, refreshCellWith() replaces their texts each time the
 * row is given a bookmark, and layoutSubviews() places them by the content view's current size.
 */
#include "library/catalogue/BookmarkTableViewCell.h"

#include "core/util/QMDateManager.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"

BookmarkTableViewCell::BookmarkTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TJBaseCell(style, std::move(reuseIdentifier))
{
    m_chapterLabel = ui::Label::create();
    m_chapterLabel->setFont(UIFontCategory::defaultFontWithSize(15));
    m_timeLabel = ui::Label::create();
    m_timeLabel->setFont(UIFontCategory::defaultFontWithSize(12));
    m_timeLabel->setTextColor(DefaultColor::defaultTextColor());
    m_timeLabel->setTextAlignment(text::TextAlignment::Right);
    m_contenLabel = ui::Label::create();
    m_contenLabel->setFont(UIFontCategory::defaultFontWithSize(13));
    m_contenLabel->setTextColor(DefaultColor::defaultTextColor());
    m_contenLabel->setNumberOfLines(2);
    contentView()->addSubview(m_chapterLabel);
    contentView()->addSubview(m_timeLabel);
    contentView()->addSubview(m_contenLabel);
}

void BookmarkTableViewCell::refreshCellWith(const QMBookMark& bookmark)
{
    kMainQueue.check();
    m_chapterLabel->setText(QMSafeString(bookmark.chapter_title));
    // The mark's time is turned into a double of seconds, made a string by QMDateManager and then
    // reworded by QMHandle for display.
    const double seconds = static_cast<double>(bookmark.markTime());
    m_timeLabel->setText(QMHandle::convertTimeString(QMDateManager::convertTimeIntervalToString(seconds, true)));
    m_contenLabel->setText(QMSafeString(bookmark.mark_content));
    setNeedsLayout();
}

void BookmarkTableViewCell::layoutSubviews()
{
    kMainQueue.check();
    TJBaseCell::layoutSubviews();
    const ui::Size size = contentView()->bounds().size;
    const double margin = sideMargin();
    // Title and time each get half of the width inside the margins: 375 wide with a margin of 15
    // gives 172.5 each.
    const double half = (size.width - 2 * margin) / 2;
    m_chapterLabel->setFrame({margin, 15, half, 18});
    m_timeLabel->setFrame({margin + half, 15, half, 18});
    // The text takes what is left under its top at 43 with 12 free below, so a content height of
    // 100 leaves it 45.
    m_contenLabel->setFrame({margin, 43, size.width - 2 * margin, size.height - 43 - 12});
}
