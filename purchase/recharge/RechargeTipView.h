#pragma once
// The help panel under the package grid: the VIP rights ("等级权限") and the recharge
// notes ("温馨提示"), the last of which names the reader's account and the customer
// service contacts. It is as wide as the screen and sizes its own height when built;
// viewHeight is the height of its first section. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

class RechargeTipView : public ui::View {
public:
    static constexpr const char* kRightsTitle = "等级权限";
    static constexpr const char* kNotesTitle = "温馨提示";
    static constexpr const char* kRightsText =
        "初V: 累计充值30元即可获得获得。包含普通用户权限: 无限藏书；每天签到获得3张推荐票；每月赠送1张月票，初V一次性消费15元获得1张月票。\n\n"
        "高V: 累计充值120元即可获得获得。包含初V用户权限: 3个自定义书架；月票获得+1(高V一次性消费15元获得2张月票)；每天签到获得6张推荐票；每月赠送2张月票。";
    // The customer service of the fourth note. Placeholders: they reach no one.
    static constexpr const char* kServiceQQ1 = "00000001";
    static constexpr const char* kServiceQQ2 = "00000002";
    static constexpr const char* kServiceMail = "service@example.com";
    static constexpr const char* kServicePhone = "000-0000-0000";
    static constexpr const char* kServiceHours = "工作日 9:00-18:00";

    static std::shared_ptr<RechargeTipView> init();

    double viewHeight = 0;

    // White background, then both sections; the panel takes its height.
    void refreshView();
    // The four notes, the fourth naming `account`.
    static std::string notesText(const std::string& account);

    std::shared_ptr<ui::Label> rightsLabel;
    std::shared_ptr<ui::Label> notesLabel;

    std::string className() const override { return "RechargeTipView"; }

private:
    void initSubviews();
    void initSecondViews();
    double inset() const;
    void addHairline(double y);
    void addTitle(const std::string& title, double centreY);
    std::shared_ptr<ui::Label> addBody(const std::string& body, double top);
    static constexpr ns::MainQueueChecker kMainQueue{"RechargeTipView"};
};
