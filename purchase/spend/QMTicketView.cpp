/*
 * Lays out the counter page once for both kinds of ticket and leaves to each subclass what
 * confirming sends. A subclass's create makes the object, then calls build with its own texts, so
 * that weak_from_this already works when the buttons get their targets. The plus and minus taps
 * change number and rewrite selectLabel from it; the confirm tap reaches the subclass through the
 * virtual confirmBtnClicked, which passes number to the delegate. A caller that sets number
 * directly must update the label and the minus button's look itself.
 */
#include "purchase/spend/QMTicketView.h"

#include "core/model/QMUserBase.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/UIFactory.h"
#include "purchase/spend/QMSpendIcons.h"
#include "purchase/spend/QMSpendStyle.h"

void QMTicketView::build(const std::string& caption, const std::string& tickets, const std::string& confirmTitle)
{
    setBackgroundColor(ui::Color::clear());
    const double width = frame().size.width;
    auto captionLabel = UIFactory::laeblWithFrame(ui::Rect{15, 20, 0, 20}, caption, 13, ui::Color::white(), 0);
    addSubview(captionLabel);
    // Starts 5 points after the caption's right edge, so the caption label must exist first.
    voteLabel = UIFactory::laeblWithFrame(ui::Rect{captionLabel->frame().maxX() + 5, 20, 0, 20}, tickets, 13,
                                          DefaultColor::defaultGreenColor(), 0);
    voteLabel->setAccessibilityIdentifier("voteLabel");
    addSubview(voteLabel);

    // The divider follows the screen's width, not the frame's: 375 points on a phone give a line
    // of 345, leaving 15 on each side.
    auto line = ui::View::create({15, 60, spendstyle::screenWidth() - (spendstyle::isPad() ? 50 : 30), 0.5});
    line->setBackgroundColor(DefaultColor::defaultRewardLineColor());
    addSubview(line);

    const double rowY = 90;
    reductionBtn = ui::Button::create({15, rowY, 30, 25});
    setBtn(*reductionBtn, true);
    reductionBtn->addTarget(weak_from_this(), ui::ControlEventTouchUpInside, [this](ui::Control&) { reduceBtnClicked(); });
    addSubview(reductionBtn);

    // The row is chained from the left: minus 15 to 45, count 53 to 113, plus 121 to 151.
    selectLabel = ui::Label::create({reductionBtn->frame().maxX() + 8, rowY, 60, 25});
    selectLabel->setFont(UIFontCategory::defaultFontWithSize(14));
    selectLabel->setTextColor(ui::Color::white());
    selectLabel->setTextAlignment(text::TextAlignment::Center);
    selectLabel->setBorderWidth(0.5);
    selectLabel->setBorderColor(DefaultColor::defaultTextColor());
    selectLabel->setText(QMIntegerString(number));
    selectLabel->setAccessibilityIdentifier("selectLabel");
    addSubview(selectLabel);

    addBtn = ui::Button::create({selectLabel->frame().maxX() + 8, rowY, 30, 25});
    addBtn->setImage(QMSpendIcons::imageNamed(QMSpendIcons::kAdd));
    addBtn->setBorderWidth(0.5);
    addBtn->setBorderColor(DefaultColor::defaultGreenColor());
    addBtn->setCornerRadius(2);
    addBtn->addTarget(weak_from_this(), ui::ControlEventTouchUpInside, [this](ui::Control&) { addBtnClicked(); });
    addSubview(addBtn);

    // Set from the right edge: a frame 320 wide puts it at 215 to 305. The place is worked out
    // once, so the frame needs its final width before build.
    confirmBtn = ui::Button::create({width - 15 - 90, rowY, 90, 25});
    confirmBtn->setTitle(confirmTitle);
    spendstyle::makeGreenCapsule(*confirmBtn);
    confirmBtn->addTarget(weak_from_this(), ui::ControlEventTouchUpInside, [this](ui::Control&) { confirmBtnClicked(); });
    addSubview(confirmBtn);
}

void QMTicketView::setBtn(ui::Button& button, bool normal)
{
    kMainQueue.check();
    button.setBorderWidth(0.5);
    button.setCornerRadius(2);
    button.setClipsToBounds(true);
    button.setBorderColor(normal ? DefaultColor::defaultTextColor() : DefaultColor::defaultGreenColor());
    button.setImage(QMSpendIcons::imageNamed(normal ? QMSpendIcons::kReductionNormal : QMSpendIcons::kReductionActive));
}

void QMTicketView::reduceBtnClicked()
{
    kMainQueue.check();
    // From 2 the count drops to 1 and the button turns grey; at 1 a tap changes nothing, which
    // keeps the count from falling below 1.
    if (number >= 2) {
        --number;
        selectLabel->setText(QMIntegerString(number));
    }
    setBtn(*reductionBtn, number <= 1);
}

void QMTicketView::addBtnClicked()
{
    kMainQueue.check();
    ++number;
    selectLabel->setText(QMIntegerString(number));
    if (number > 1) setBtn(*reductionBtn, false);
}

std::shared_ptr<QMRecommendView> QMRecommendView::create(ui::Rect frame)
{
    auto page = std::make_shared<QMRecommendView>(frame);
    // The tickets left are read once, here; a later change of the reader's record does not reach
    // voteLabel by itself.
    page->build(kCaption, QMSafeString(QMUserBase::shareInstance()->rest_recommend), kConfirmTitle);
    return page;
}

void QMRecommendView::confirmBtnClicked()
{
    // The count goes out as it stands, not compared with the tickets left, and is not reset
    // afterwards. With the delegate gone the tap does nothing.
    if (auto owner = delegate.lock()) owner->castRecommendVoteWith(number);
}

std::shared_ptr<QMCastMonthVoteView> QMCastMonthVoteView::create(ui::Rect frame)
{
    auto page = std::make_shared<QMCastMonthVoteView>(frame);
    page->build(kCaption, QMSafeString(QMUserBase::shareInstance()->rest_yp), kConfirmTitle);
    // At 17.5 with a height of 25 its centre is y 30, level with the caption row, which runs from
    // 20 to 40.
    page->problemBtn = ui::Button::create({frame.size.width - 15 - 110, 17.5, 110, 25});
    page->problemBtn->setTitle(std::string(kProblemTitle));
    page->problemBtn->setTitleColor(DefaultColor::defaultGreenColor());
    page->problemBtn->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(13));
    // Captures the bare pointer because capturing page would let the button keep its own owner
    // alive.
    page->problemBtn->addTarget(page, ui::ControlEventTouchUpInside, [raw = page.get()](ui::Control&) {
        raw->problemBtnClicked();
    });
    page->addSubview(page->problemBtn);
    return page;
}

void QMCastMonthVoteView::confirmBtnClicked()
{
    if (auto owner = delegate.lock()) owner->castMonthVoteWith(number);
}

void QMCastMonthVoteView::problemBtnClicked()
{
    if (auto owner = delegate.lock()) owner->showMessageWithGetYP();
}
