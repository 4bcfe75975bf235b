/*
 * Builds a task row in two stages and turns its button taps into delegate calls. The constructor
 * makes the two labels, and awakeFromNib adds the button and the bottom line, so a cell that was
 * only constructed has neither. refreshCellWithTitle then stores the row's path and state and
 * dresses the button to match. finishBtnClicked relies on that stored pair to pick the delegate
 * method, so look and behaviour agree only while both are set in the same call.
 */
#include "account/QMTaskTableViewCell.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/kit/UIImageCategory.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Nib.h"

void QMTaskTableViewCell::registerNib()
{
    // The factory calls awakeFromNib itself, because the constructor leaves finishBtn and downline
    // null.
    ui::Nib::registerNib(kIdentifier, [] {
        auto cell = std::make_shared<QMTaskTableViewCell>();
        cell->awakeFromNib();
        return std::vector<ui::View::Ptr>{cell};
    });
}

std::shared_ptr<QMTaskTableViewCell> QMTaskTableViewCell::loadFromNib()
{
    // Registers on first use, so a cell can be loaded even when no table has called registerNib
    // before.
    if (!ui::Nib::exists(kIdentifier)) registerNib();
    return std::dynamic_pointer_cast<QMTaskTableViewCell>(ui::Nib::load(kIdentifier));
}

QMTaskTableViewCell::QMTaskTableViewCell(std::string reuseIdentifier)
    : TJBaseCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier))
{
    // The resource's outlets.
    titleLabel = ui::Label::create();
    titleLabel->setFont(UIFontCategory::defaultFontWithSize(15));
    titleLabel->setTextColor(ui::Color::black());
    awardLabel = ui::Label::create();
    awardLabel->setFont(UIFontCategory::defaultFontWithSize(12));
    awardLabel->setTextColor(DefaultColor::defaultGreenColor());
    contentView()->addSubview(titleLabel);
    contentView()->addSubview(awardLabel);
}

void QMTaskTableViewCell::awakeFromNib()
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const double width = ns::Device::current().screenWidth();
    // The top of 15 centres the button in the row: (55 - 25) / 2 = 15. On a screen 375 wide with a
    // side margin of 15, its left edge is 375 - 15 - 70 = 290.
    finishBtn = ui::Button::create({width - layout::sideMargin() - kButtonWidth, 15, kButtonWidth, kButtonHeight});
    finishBtn->setAccessibilityIdentifier("task_button");
    finishBtn->setBorderWidth(0.5);
    // Half the height, 12.5, makes both ends full semicircles; the clipping below cuts the square
    // background images to that shape.
    finishBtn->setCornerRadius(kButtonHeight / 2);
    finishBtn->setClipsToBounds(true);
    finishBtn->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(13));
    // Captures the plain pointer because the cell owns the button: a shared pointer here would
    // close a cycle from cell to button to action and back, and the cell would never be freed.
    finishBtn->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&) { finishBtnClicked(); });
    contentView()->addSubview(finishBtn);
    downline = ui::View::create({0, kRowHeight - 0.5, width, 0.5});
    downline->setBackgroundColor(DefaultColor::defaultLineColor());
    contentView()->addSubview(downline);
}

// Matches the whole title text, so a title reworded in QMTaskViewController's list must be changed
// here too, or its button falls back to "未完成".
std::string QMTaskTableViewCell::actionTitle(const std::string& title)
{
    if (title == "完善个人信息") return "去完善";
    if (title == "绑定手机号") return "去绑定";
    if (title == "分享到朋友圈") return "去分享";
    if (title == "签到") return "签到";
    return "未完成";
}

void QMTaskTableViewCell::layoutSubviews()
{
    TJBaseCell::layoutSubviews();
    const double left = layout::sideMargin();
    // The text ends 10 points before the button, or at the right margin when there is no button
    // yet. With the button at 290 and a margin of 15, right is 280 and both labels are 265 wide.
    const double right = finishBtn ? finishBtn->frame().origin.x - 10 : bounds().size.width - left;
    // A very narrow row would make the difference negative, so the width stops at 0.
    titleLabel->setFrame({left, 9, std::max(0.0, right - left), 20});
    awardLabel->setFrame({left, 31, std::max(0.0, right - left), 16});
    if (downline) downline->setFrame({0, bounds().size.height - 0.5, ns::Device::current().screenWidth(), 0.5});
}

void QMTaskTableViewCell::refreshCellWithTitle(const std::string& title, const std::string& award, int btnType,
                                               const ui::IndexPath& path)
{
    // Kept for finishBtnClicked, which gets no arguments. A reused cell must have both replaced,
    // or a tap would act on the row it showed before.
    indexPath = path;
    type = btnType;
    // Gives each button its own identifier by position: section 1, row 2 becomes
    // "task_button_1_2".
    if (finishBtn) finishBtn->setAccessibilityIdentifier("task_button_" + std::to_string(path.section) + "_" + std::to_string(path.row));
    titleLabel->setText(title);
    awardLabel->setText(award);
    if (!finishBtn) return;
    const ui::Size size{kButtonWidth, kButtonHeight};
    const auto green = DefaultColor::defaultGreenColor();
    // Each branch sets the same full set of properties for both control states, since a reused
    // cell still carries the look of its former row. A property added to one branch is needed in
    // the others as well.
    switch (btnType) {
    case 1:
        finishBtn->setTitle(std::string(kClaimTitle), ui::ControlStateNormal);
        finishBtn->setTitle(std::string(kClaimTitle), ui::ControlStateHighlighted);
        finishBtn->setBackgroundImage(UIImageCategory::imageWithColor(green, size), ui::ControlStateNormal);
        finishBtn->setBackgroundImage(UIImageCategory::imageWithColor(DefaultColor::defaultButtonHighLightedColor(), size),
                                      ui::ControlStateHighlighted);
        finishBtn->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
        finishBtn->setTitleColor(ui::Color::white(), ui::ControlStateHighlighted);
        finishBtn->setBorderColor(green);
        finishBtn->setUserInteractionEnabled(true);
        break;
    case 2:
        finishBtn->setTitle(std::string(kDoneTitle), ui::ControlStateNormal);
        finishBtn->setTitle(std::string(kDoneTitle), ui::ControlStateHighlighted);
        finishBtn->setBackgroundImage(nullptr, ui::ControlStateNormal);
        finishBtn->setBackgroundImage(nullptr, ui::ControlStateHighlighted);
        finishBtn->setTitleColor(green, ui::ControlStateNormal);
        finishBtn->setTitleColor(green, ui::ControlStateHighlighted);
        finishBtn->setBorderColor(ui::Color::white());
        // A received bonus leaves nothing to do, so taps are switched off; the other two branches
        // must switch them on again for a reused cell.
        finishBtn->setUserInteractionEnabled(false);
        break;
    // The task's own action: outlined at rest and filled green with white text while pressed.
    default: {
        const std::string action = actionTitle(title);
        finishBtn->setTitle(action, ui::ControlStateNormal);
        finishBtn->setTitle(action, ui::ControlStateHighlighted);
        finishBtn->setBackgroundImage(nullptr, ui::ControlStateNormal);
        finishBtn->setBackgroundImage(UIImageCategory::imageWithColor(green, size), ui::ControlStateHighlighted);
        finishBtn->setTitleColor(DefaultColor::defaultTextColor(), ui::ControlStateNormal);
        finishBtn->setTitleColor(ui::Color::white(), ui::ControlStateHighlighted);
        finishBtn->setBorderColor(DefaultColor::defaultBoarderColor());
        finishBtn->setUserInteractionEnabled(true);
        break;
    }
    }
}

void QMTaskTableViewCell::finishBtnClicked()
{
    // The delegate is held weakly, so a tap after the page has gone ends here.
    auto listener = delegate.lock();
    if (!listener) return;
    if (type == 0) {
        listener->didSelectedAtIndexPath(indexPath);
    } else if (type == 1) {
        // The section picks the claim: 1 is the basic list and 2 the daily one. State 2 matches
        // neither outer branch and does nothing.
        if (indexPath.section == 1)
            listener->receivePersonalTaskAwardAtIndexPath(indexPath);
        else if (indexPath.section == 2)
            listener->receiveDailyTaskAwardAtIndexPath(indexPath);
    }
}
