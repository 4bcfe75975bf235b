#pragma once
// One task row: the task's title and reward, and a 70 x 25 round-cornered button whose
// look follows the row's state (0 the task's own action, 1 claim, 2 done); a tap goes
// to the delegate as the action, a claim in the basic or in the daily list, or nothing.
// Made from the interface resource "QMTaskTableViewCell", registered in code. Main
// queue only.
#include "frame/kit/TJBaseCell.h"
#include "platform/ui/Button.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>

class QMTaskTableViewCellDelegate {
public:
    virtual ~QMTaskTableViewCellDelegate() = default;
    virtual void didSelectedAtIndexPath(const ui::IndexPath& indexPath) = 0;
    virtual void receivePersonalTaskAwardAtIndexPath(const ui::IndexPath& indexPath) = 0;
    virtual void receiveDailyTaskAwardAtIndexPath(const ui::IndexPath& indexPath) = 0;
};

class QMTaskTableViewCell : public TJBaseCell {
public:
    static constexpr const char* kIdentifier = "QMTaskTableViewCell";
    static constexpr const char* kClaimTitle = "领取";
    static constexpr const char* kDoneTitle = "已完成";
    static constexpr double kButtonWidth = 70;
    static constexpr double kButtonHeight = 25;
    static constexpr double kRowHeight = 55;

    static void registerNib();
    static std::shared_ptr<QMTaskTableViewCell> loadFromNib();

    explicit QMTaskTableViewCell(std::string reuseIdentifier = kIdentifier);

    void awakeFromNib();
    void refreshCellWithTitle(const std::string& title, const std::string& award, int btnType, const ui::IndexPath& indexPath);
    void finishBtnClicked();
    // The action-state title of a task ("去完善", "签到", "未完成"...).
    static std::string actionTitle(const std::string& title);

    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> awardLabel;
    std::shared_ptr<ui::Button> finishBtn;
    std::shared_ptr<ui::View> downline;
    ui::IndexPath indexPath;
    int type = 0;
    std::weak_ptr<QMTaskTableViewCellDelegate> delegate;

    void layoutSubviews() override;
    std::string className() const override { return "QMTaskTableViewCell"; }
};
