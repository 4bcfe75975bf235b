#include "store/lists/QMOneBookTableViewCell.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/util/QMSafeString.h"
#include "library/catalogue/TJLibraryImages.h"

namespace {

constexpr double kCoverWidth = 75;
constexpr double kCoverHeight = 100;

} // namespace

QMOneBookTableViewCell::QMOneBookTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TJBaseCell(style, std::move(reuseIdentifier))
{
    m_coverView = ui::ImageView::create(TJLibraryImages::imageNamed("General_BookCover_S"));
    m_nameLabel = ui::Label::create();
    m_nameLabel->setFont(UIFontCategory::defaultFontWithSize(16));
    m_authorLabel = ui::Label::create();
    m_authorLabel->setFont(UIFontCategory::defaultFontWithSize(13));
    m_authorLabel->setTextColor(DefaultColor::defaultTextColor());
    m_chapterLabel = ui::Label::create();
    m_chapterLabel->setFont(UIFontCategory::defaultFontWithSize(13));
    m_chapterLabel->setTextColor(DefaultColor::defaultTextColor());
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{m_coverView, m_nameLabel, m_authorLabel, m_chapterLabel})
        contentView()->addSubview(view);
}

void QMOneBookTableViewCell::refreshOneBookCellWithModel(const QMBook& book, const std::shared_ptr<QMEveryChapter>& chapter)
{
    m_nameLabel->setText(QMSafeString(book.book_name));
    m_authorLabel->setText(QMSafeString(book.author_name));
    m_chapterLabel->setText(chapter ? "最新：" + QMSafeString(chapter->chapter_title) : std::string());
    setNeedsLayout();
}

void QMOneBookTableViewCell::layoutSubviews()
{
    TJBaseCell::layoutSubviews();
    const ui::Size size = contentView()->bounds().size;
    const double margin = sideMargin();
    const double top = (size.height - kCoverHeight) / 2;
    m_coverView->setFrame({margin, top, kCoverWidth, kCoverHeight});
    const double left = margin + kCoverWidth + 12;
    const double width = std::max(0.0, size.width - left - margin);
    m_nameLabel->setFrame({left, top + 4, width, 20});
    m_authorLabel->setFrame({left, top + 36, width, 16});
    m_chapterLabel->setFrame({left, top + 64, width, 16});
}
