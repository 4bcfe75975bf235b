/*
 * Shows one book in a table row through four subviews that are made once and then reused. The
 * constructor fixes fonts and frames from the device kind and the screen width; each refresh
 * replaces only the contents, so a row taken from the reuse queue needs no clearing first. The
 * category name is fetched through QMCategoryDAL during the refresh, because the book record
 * carries only its index.
 */
#include "store/recommend/QMDescriptionSpreadTableViewCell.h"

#include "core/dal/QMCategoryDAL.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"
#include "store/BookDescriptionText.h"
#include "store/StoreButtons.h"
#include "store/lists/QMOneBookTableViewCell.h"

QMDescriptionSpreadTableViewCell::QMDescriptionSpreadTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TJBaseCell(style, std::move(reuseIdentifier))
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const bool pad = ns::Device::current().isPad();
    const double width = ns::Device::current().screenWidth();
    const double margin = pad ? 25 : 15;
    bookNameLabel = ui::Label::create({margin, 15, 230, 16});
    bookNameLabel->setFont(UIFontCategory::defaultFontWithSize(15));
    // Each frame hangs on the one above: the name ends at 15 + 16 = 31, the author line runs from
    // 37 to 47 and the description from 65 to 95, inside the 105-point row.
    authorLabel = ui::Label::create({margin, bookNameLabel->frame().maxY() + 6, 230, 10});
    authorLabel->setFont(UIFontCategory::defaultFontWithSize(10));
    // 50 and 30 are twice the margin of 25 or 15, so a change of margin has to be made here too.
    introduceLabel = ui::Label::create({margin, authorLabel->frame().maxY() + 18, width - (pad ? 50 : 30), 30});
    introduceLabel->setNumberOfLines(0);
    loveBtn = ui::Button::create({width - margin - 100, 15, 100, 10});
    loveBtn->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(10));
    loveBtn->setTitleColor(DefaultColor::defaultRedColor());
    loveBtn->setUserInteractionEnabled(false);
    for (const auto& view : std::initializer_list<ui::View::Ptr>{bookNameLabel, authorLabel, introduceLabel, loveBtn})
        contentView()->addSubview(view);
}

void QMDescriptionSpreadTableViewCell::refreshDescriptionCellWithModel(const QMBaseBook& book)
{
    kMainQueue.check();
    bookNameLabel->setText(QMSafeString(book.book_name));
    // A category index without a known name still leaves the separator, as in "author / ".
    authorLabel->setText(QMSafeString(book.author_name) + " / " +
                         QMCategoryDAL::queryCategotyNameWithCategoryIndex(QMSafeString(book.category_index)).value_or(""));
    introduceLabel->setAttributedText(bookDescriptionText(QMSafeString(book.book_description)));
    loveBtn->setTitle(QMOneBookTableViewCell::clickText(book.totalClick()));
    StoreButtons::alignContentRight(*loveBtn, 0);
}
