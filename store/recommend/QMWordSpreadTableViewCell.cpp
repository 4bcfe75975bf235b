/*
 * Builds the label once, placed by device and screen width, and on each refresh replaces its whole
 * text with a newly joined string of two differently coloured runs.
 */
#include "store/recommend/QMWordSpreadTableViewCell.h"

#include "core/dal/QMCategoryDAL.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"

QMWordSpreadTableViewCell::QMWordSpreadTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TJBaseCell(style, std::move(reuseIdentifier))
{
    const bool pad = ns::Device::current().isPad();
    // On a 375-point phone the label gets x = 7.5 and width 355; a tablet starts it at 17.5 and
    // takes 40 points off the screen width.
    const double width = ns::Device::current().screenWidth();
    // Half the font size to the left, so the opening bracket's blank sits in the margin.
    titleLabel = ui::Label::create({(pad ? 25 : 15) - 7.5, 12, width - (pad ? 50 : 30) + 10, 20});
    contentView()->addSubview(titleLabel);
}

void QMWordSpreadTableViewCell::refreshWordCellWithModel(const QMBaseBook& book)
{
    kMainQueue.check();
    // With no category name found, the brackets are still drawn, empty, before the introduction.
    const std::string category =
        QMCategoryDAL::queryCategotyNameWithCategoryIndex(QMSafeString(book.category_index)).value_or("");
    text::TextAttributes bracket;
    bracket.font = UIFontCategory::defaultFontWithSize(15);
    bracket.foregroundColor = DefaultColor::rgb255(206, 123, 76);
    text::TextAttributes rest;
    rest.font = UIFontCategory::defaultFontWithSize(15);
    rest.foregroundColor = ui::Color::black();
    text::AttributedString line("【" + category + "】", bracket);
    line.append(QMSafeString(book.book_introduce), rest);
    titleLabel->setAttributedText(line);
}
