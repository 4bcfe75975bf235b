/*
 * Adds a title to the base row by letting the base fill itself, then setting the title under the
 * person's view and moving the text below it. The order matters, since both positions are read
 * from frames that the base's refresh deals with first.
 */
#include "community/TJBBSCell.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"

TJBBSCell::TJBBSCell(std::string reuseIdentifier)
    : TJFootMarkCell(std::move(reuseIdentifier))
{
    m_titleLabel = ui::Label::create();
    m_titleLabel->setFont(UIFontCategory::defaultFontWithSize(kFontSize));
    m_titleLabel->setNumberOfLines(0);
    // The title takes no touches itself, so a tap on it goes to the view behind.
    m_titleLabel->setUserInteractionEnabled(false);
    contentView()->addSubview(m_titleLabel);
}

std::shared_ptr<TJBBSCell> TJBBSCell::create(std::string reuseIdentifier)
{
    // The constructor makes no such check, so rows should be made here rather than directly.
    kMainQueue.check();
    return std::make_shared<TJBBSCell>(std::move(reuseIdentifier));
}

void TJBBSCell::refreshCellWithModel(const QMBaseModel& model, unsigned long topBtnType,
                                     const std::optional<std::string>& date, const std::string& titleString,
                                     const std::string& contentString, std::int64_t praise,
                                     std::int64_t step, unsigned long shareBtnType, bool like, bool unlike,
                                     std::int64_t reviewAmountString, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    TJFootMarkCell::refreshCellWithModel(model, topBtnType, date, contentString, praise, step, shareBtnType, like,
                                         unlike, reviewAmountString, indexPath);
    const double x = ns::Device::current().isPad() ? TJBaseCell::kPadSideMargin : TJBaseCell::kPhoneSideMargin;
    const double titleHeight = measureTextHeight(titleString);
    m_titleLabel->setAttributedText(attributedText(titleString));
    m_titleLabel->setFrame(ui::Rect{x, personalView()->frame().maxY() + kTextTopGap, textWidth(), titleHeight});
    contentView()->addSubview(m_titleLabel);

    ui::Rect frame = contentLabel()->frame();
    // The y is set from the title's bottom, not added to the old one, so repeated refreshes do not
    // push the text further down. A title ending at 90 puts the text at 102.
    frame.origin.y = m_titleLabel->frame().maxY() + kTitleGap;
    contentLabel()->setFrame(frame);
    // Set after the base's refresh so that this colour is the one that stays.
    contentLabel()->setTextColor(DefaultColor::defaultTextColor());
}
