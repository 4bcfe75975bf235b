/*
 * Offers four amounts to reward with, as a single choice, and a confirm button. build makes the
 * buttons, tagged from kFirstTag, and their labels; a tap goes through awardBtnCliked, which
 * stores the amount in number, and confirmBtnClicked passes number to the delegate. layoutForPad
 * only moves what build made, so it has to come after it.
 */
#include "purchase/spend/QMAwardView.h"

#include "core/model/QMUserBase.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "frame/kit/QMHandle.h"
#include "purchase/spend/QMSpendIcons.h"
#include "purchase/spend/QMSpendStyle.h"

namespace {

constexpr double kButtonSide = 21;

} // namespace

std::shared_ptr<QMAwardView> QMAwardView::create(double width)
{
    kMainQueue.check();
    // Built after make_shared, because the button targets need weak_from_this, which is empty
    // inside a constructor.
    auto page = std::make_shared<QMAwardView>(ui::Rect{0, 0, width, 150});
    page->build();
    return page;
}

std::string QMAwardView::amountText(int tag, std::int64_t vipLevel)
{
    kMainQueue.check();
    // These texts are separate from kAmounts, which supplies the amount sent, so a changed amount
    // must be changed in both.
    static constexpr const char* kTexts[3][3] = {
        {"1500 (赠送1张月票)", "10000 (赠送6张月票)", "100000 (赠送66张月票)"},
        {"1500 (赠送2张月票)", "10000 (赠送12张月票)", "100000 (赠送132张月票)"},
        {"1500 (VIP送月票)", "10000 (VIP送月票)", "100000 (VIP送月票)"},
    };
    // The first tag gives column -1 and so its own text; the table starts with the second. Tag
    // kFirstTag + 2 at level 3 is column 1 of row 1, "10000 (赠送12张月票)"; levels other than 2 and 3
    // share the last row.
    const int column = tag - kFirstTag - 1;
    if (column < 0 || column > 2) return kFirstLabelText;
    const int row = vipLevel == 2 ? 0 : vipLevel == 3 ? 1 : 2;
    return kTexts[row][column];
}

void QMAwardView::build()
{
    setBackgroundColor(ui::Color::clear());
    const double width = frame().size.width;
    // Read once: the ticket texts do not follow a VIP level that changes while the page is up.
    const std::int64_t vip = QMUserBase::shareInstance()->vipGrade();
    std::array<std::shared_ptr<ui::Button>, 4> made;
    std::array<std::shared_ptr<ui::Label>, 4> texts;
    for (int i = 0; i < 4; ++i) {
        // Phone: two rows of two, the right column from the page's middle.
        const double x = i % 2 == 0 ? 15 : width / 2;
        const double centreY = i < 2 ? 25 : 65;
        auto button = ui::Button::create({x, centreY - kButtonSide / 2, kButtonSide, kButtonSide});
        button->setTag(kFirstTag + i);
        button->setImage(QMSpendIcons::imageNamed(QMSpendIcons::kAmountNormal));
        button->setImage(QMSpendIcons::imageNamed(QMSpendIcons::kAmountSelected), ui::ControlStateSelected);
        const int tag = kFirstTag + i;
        button->addTarget(weak_from_this(), ui::ControlEventTouchUpInside, [this, tag](ui::Control&) { awardBtnCliked(tag); });
        addSubview(button);
        // An amount with its tickets runs to the page's margin and takes a second line
        // where one does not hold it, rather than being cut.
        const double labelX = x + kButtonSide + 8;
        const double labelEnd = i % 2 == 0 ? width / 2 - 8 : width - 15;
        // On a page 320 wide the left label runs from 44 to 152 and the right one from 189 to 305;
        // the rows span 7 to 43 and 47 to 83, so they do not meet.
        auto label = ui::Label::create({labelX, centreY - 18, labelEnd - labelX, 36});
        label->setNumberOfLines(2);
        label->setFont(UIFontCategory::defaultFontWithSize(13));
        label->setTextColor(ui::Color::white());
        label->setText(i == 0 ? std::string(kFirstLabelText) : amountText(tag, vip));
        addSubview(label);
        made[i] = button;
        texts[i] = label;
    }
    firstBtn = made[0], secondBtn = made[1], thirdBtn = made[2], forthBtn = made[3];
    firstLabel = texts[0], secondLabel = texts[1], thirdLabel = texts[2], forthLabel = texts[3];

    confirmBtn = ui::Button::create({(width - 150) / 2, 102.5, 150, 25});
    confirmBtn->setTitle(std::string(kConfirmTitle));
    spendstyle::makeGreenCapsule(*confirmBtn);
    confirmBtn->addTarget(weak_from_this(), ui::ControlEventTouchUpInside, [this](ui::Control&) { confirmBtnClicked(); });
    addSubview(confirmBtn);
}

void QMAwardView::layoutForPad()
{
    kMainQueue.check();
    const auto all = buttons();
    const auto texts = labels();
    for (int i = 0; i < 4; ++i) {
        const double x = i % 2 == 0 ? 25 : 378;
        const double centreY = i < 2 ? 26.25 : 78.75;
        all[i]->setFrame({x, centreY - kButtonSide / 2, kButtonSide, kButtonSide});
        // The label keeps its size from build; centred on the row, one 36 high starts at 8.25 in
        // the first row.
        ui::Rect label = texts[i]->frame();
        label.origin = {all[i]->frame().maxX() + 8, centreY - label.size.height / 2};
        texts[i]->setFrame(label);
    }
    // The confirm button keeps the phone's place, centred below the amounts: at the
    // right edge between the rows it was squeezed against the right column's labels.
}

void QMAwardView::awardBtnCliked(int tag)
{
    kMainQueue.check();
    const int index = tag - kFirstTag;
    // The range check keeps a foreign tag from reading outside the four amounts.
    if (index >= 0 && index < 4) number = kAmounts[static_cast<std::size_t>(index)];
    for (const auto& button : buttons()) button->setSelected(false);
    for (const auto& button : buttons())
        if (button->tag() == tag) button->setSelected(true);
}

void QMAwardView::confirmBtnClicked()
{
    kMainQueue.check();
    if (number == 0) {
        QMHandle::showAlertViewWith(kNoAmountToast);
        return;
    }
    // Without a living owner the tap has no effect.
    if (auto owner = delegate.lock()) owner->award(number);
}
