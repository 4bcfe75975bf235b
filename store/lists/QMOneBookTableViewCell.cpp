/*
 * Fills a book row from a model, an optional chapter and a metric kind. The first
 * refreshOneBookCellWithModel calls makeParts, which fixes the frames from the screen width; later
 * fills change only content. Because cells are reused, each fill must overwrite every text and
 * take away the optional badge and update line when the new book has none. metricText and
 * clickText depend on their arguments alone, so they work without a cell.
 */
#include "store/lists/QMOneBookTableViewCell.h"

#include "core/dal/QMCategoryDAL.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/TJImageCache.h"
#include "frame/kit/UIFontCategory.h"
#include "library/catalogue/TJLibraryImages.h"
#include "platform/foundation/Device.h"
#include "store/BookDescriptionText.h"
#include "store/StoreButtons.h"

#include <cmath>
#include <cstdio>

namespace {

double pick(double phone, double pad) { return layout::isPad() ? pad : phone; }

// An index without a stored name gives an empty string, and the author line then ends after its
// slash.
std::string categoryName(const std::optional<std::string>& index)
{
    return QMCategoryDAL::queryCategotyNameWithCategoryIndex(QMSafeString(index)).value_or("");
}

} // namespace

QMOneBookTableViewCell::QMOneBookTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TJBaseCell(style, std::move(reuseIdentifier))
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

double QMOneBookTableViewCell::rowHeight() { kMainQueue.check(); return pick(130, 150); }

// Counts below 1000 get the fixed 0.1, so a little-read book never shows 0.0. 999 gives "0.1万点击",
// 12345 gives "1.2万点击" and 25600 gives "2.6万点击".
std::string QMOneBookTableViewCell::clickText(std::int64_t clicks)
{
    kMainQueue.check();
    double number = 0.1;
    if (clicks >= 1000) {
        // Taken as a single-precision number, as the count is shown in units of 10 000.
        const float value = static_cast<float>(clicks);
        number = value / 10000.0;
    }
    // Even the largest 64-bit count has only 15 digits before the point once divided, so the text
    // fits with room to spare.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f万点击", number);
    return buffer;
}

// Clicks are numbers and get scaled by clickText; recommendations, favourites and tickets are
// stored as text and shown unscaled with their unit. The place comes from the row alone, not from
// the book.
std::string QMOneBookTableViewCell::metricText(const QMBaseBook& book, std::uint64_t kind, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    const auto counted = [](const std::optional<std::string>& field, const char* unit) {
        return QMSafeString(field) + unit;
    };
    switch (kind) {
    case 0: return clickText(book.totalClick());
    case 1: return clickText(book.weekClick());
    case 2: return clickText(book.monthClick());
    case 3: return counted(book.total_recommend, "推荐");
    case 4: return counted(book.week_recommend, "推荐");
    case 5: return counted(book.month_recommend, "推荐");
    case 6: return counted(book.total_favor, "收藏");
    case 7: return counted(book.week_favor, "收藏");
    case 8: return counted(book.month_favor, "收藏");
    case 9: return counted(book.current_yp, "月票");
    case 10: return counted(book.total_yp, "月票");
    // Rows count from 0 and places from 1, so row 0 reads "第1名".
    case 11: return "第" + std::to_string(static_cast<long>(indexPath.row) + 1) + "名";
    default: return {};
    }
}

// Sets up all parts except the badge, which waits for the first original book. Frames are chained
// from the cover rightwards and from the name downwards, so moving one part moves those after it.
// On a phone the cover ends at x = 90 and the texts start at 105; the name ends at y = 31 and the
// author line runs from 37 to 47.
void QMOneBookTableViewCell::makeParts()
{
    const double width = ns::Device::current().screenWidth();
    const double margin = pick(15, 25);
    const ui::Rect cover{margin, 15, pick(75, 90), pick(100, 120)};
    m_bookImageView = ui::ImageView::create();
    m_bookImageView->setFrame(cover);
    m_bookImageView->setBorderWidth(0.5);
    m_bookImageView->setBorderColor(DefaultColor::defaultLineColor());
    m_bookImageView->setAccessibilityIdentifier("one_book_cover");

    const double nameX = cover.maxX() + 15;
    m_bookNameLabel = ui::Label::create({nameX, 15, width - cover.maxX() - margin - 100 - 10, 16});
    m_bookNameLabel->setFont(UIFontCategory::defaultFontWithSize(15));

    const double authorY = m_bookNameLabel->frame().maxY() + pick(6, 16);
    const double smallHeight = pick(10, 13);
    m_authorLabel = ui::Label::create({nameX, authorY, width - nameX - 15, smallHeight});
    m_authorLabel->setFont(UIFontCategory::defaultFontWithSize(10));

    m_updateLabel = ui::Label::create({nameX, m_authorLabel->frame().maxY() + 6, width - nameX - 15, smallHeight});
    m_updateLabel->setFont(UIFontCategory::defaultFontWithSize(10));

    // Placed from the author line and not from the update line, so the description stays put when
    // there is no chapter. On a phone it runs from 47 + 25 = 72 to 117, inside the row's 130.
    m_introduceLabel = ui::Label::create(
        {nameX, m_authorLabel->frame().maxY() + 25, width - pick(30, 50) - 15 - pick(75, 90), 45});
    m_introduceLabel->setNumberOfLines(0);

    // Ends at the right margin; on a phone 375 points wide it spans x = 260 to 360.
    m_loveBtn = ui::Button::create({width - margin - 100, 15, 100, 10});
    m_loveBtn->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(10));
    m_loveBtn->titleLabel()->setTextAlignment(text::TextAlignment::Right);
    m_loveBtn->titleLabel()->setShowsNumber(true); // a count with its unit: whole, however long
    m_loveBtn->setTitleColor(DefaultColor::defaultRedColor());
    // The button only displays the metric and must not take touches meant for the row.
    m_loveBtn->setUserInteractionEnabled(false);
}

void QMOneBookTableViewCell::refreshOneBookCellWithModel(const QMBaseBook& book,
                                                         const std::shared_ptr<QMEveryChapter>& chapter,
                                                         std::uint64_t rankMessageType, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    // The cover view stands for all the parts: makeParts creates them together, so one null check
    // is enough.
    if (!m_bookImageView) makeParts();
    const auto& content = contentView();

    TJImageCache::tj_setImageWithURL(m_bookImageView, book.cover, TJLibraryImages::imageNamed(kPlaceholderImageName));
    content->addSubview(m_bookImageView);

    if (book.isOriginal()) {
        // The badge is made once and kept for later fills. It sits inside the cover, so its origin
        // (0, 0) is the cover's top left corner; a missing image gives it an empty frame.
        if (!m_originateView) {
            auto badge = TJLibraryImages::imageNamed(kOriginalImageName);
            m_originateView = ui::ImageView::create(badge);
            m_originateView->setFrame({0, 0, badge ? badge->size().width : 0, badge ? badge->size().height : 0});
        }
        m_bookImageView->addSubview(m_originateView);
    } else if (m_originateView) {
        // Without this a reused row would show the previous book's badge.
        m_originateView->removeFromSuperview();
    }

    m_bookNameLabel->setText(QMSafeString(book.book_name));
    content->addSubview(m_bookNameLabel);

    m_authorLabel->setText(QMSafeString(book.author_name) + " / " + categoryName(book.category_index));
    content->addSubview(m_authorLabel);

    if (chapter) {
        m_updateLabel->setText("更新: " + QMHandle::convertTimeString(chapter->uptime) + " / " +
                               QMSafeString(chapter->chapter_title));
        content->addSubview(m_updateLabel);
    } else {
        // The label itself is kept, so a later book with a chapter can use it again.
        m_updateLabel->removeFromSuperview();
    }

    m_introduceLabel->setAttributedText(bookDescriptionText(QMSafeString(book.book_description)));
    content->addSubview(m_introduceLabel);

    const std::string metric = metricText(book, rankMessageType, indexPath);
    // A kind without a metric clears the title, which also wipes the text left from the row's
    // previous book.
    m_loveBtn->setTitle(metric.empty() ? std::nullopt : std::optional<std::string>(metric));
    // The label takes the size of the new text before the content is aligned, as the previous
    // metric may have been wider or narrower.
    m_loveBtn->titleLabel()->sizeToFit();
    StoreButtons::alignContentRight(*m_loveBtn, 0);
    content->addSubview(m_loveBtn);
    setNeedsLayout();
}
