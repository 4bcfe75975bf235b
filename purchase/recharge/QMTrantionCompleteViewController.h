#pragma once
// The recharge complete screen "充值完成", pushed by the payment screen once a recharge
// was verified and the reader stored: the reader's card (avatar with the author mark,
// name with gender and VIP badges, level) and the new balance, all read from the shared
// reader record, and "刷新余额", which reads the reader's information from the server
// again, stores it and rebuilds the card; while that runs the screen ignores touches
// behind the loading panel. "完成" returns to the payment screen. The layout is the
// interface resource "QMTrantionCompleteViewController", built in code. Main queue only.
#include "core/net/QMServerPaths.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/signal/Command.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

class QMTrantionCompleteViewController : public SubBaseViewController {
public:
    using RefreshCommand = sig::Command<nlohmann::json, nlohmann::json>;

    static constexpr const char* kNibName = "QMTrantionCompleteViewController";
    static constexpr const char* kTitle = "充值完成";
    static constexpr const char* kDoneTitle = "完成";
    static constexpr const char* kRefreshTitle = "刷新余额";
    static constexpr const char* kMyInfoPath = QMServerPaths::kMyInfo;
    static constexpr const char* kPlaceholderImageName = "gender_boy_30";
    static constexpr const char* kAuthorImageName = "Found_UP_L";
    static constexpr const char* kBoyImageName = "Found_Boy_L";
    static constexpr const char* kGirlImageName = "Found_Girl_L";
    static constexpr const char* kLowVIPImageName = "Found_LowVIP_L";
    static constexpr const char* kHighVIPImageName = "Found_HighVIP_L";
    static constexpr double kAvatarSide = 70;

    // The resource's outlets (held by the views they sit in).
    std::weak_ptr<ui::ImageView> photoImageView;
    std::weak_ptr<ui::Label> nameLabel;
    std::weak_ptr<ui::Label> expLabel;
    std::weak_ptr<ui::Label> moneyLabel;
    std::weak_ptr<ui::Button> refreshBtn;
    // The author mark over the avatar, made on first need.
    std::shared_ptr<ui::ImageView> upImageView;
    std::shared_ptr<RefreshCommand> refreshCommand;
    // When set the screen refreshes each time it comes into view (nothing sets it yet).
    bool isHandleAlipayResult = false;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void handleAlipayResult();
    void refreshBtnClicked();
    void rightBtnClicked() override;
    // Fills the card from the reader record.
    void updateSubViews();

    // "您的余额: <balance> 青芒币"
    static std::string moneyText(const std::string& balance);
    // "LV.<level> <title>"; an unknown level has an empty title.
    static std::string levelText(const std::string& level);

    std::string className() const override { return "QMTrantionCompleteViewController"; }

private:
    void loadResource();
    void wireRefresh();
    std::shared_ptr<ui::View> m_cardView;
    std::shared_ptr<ui::View> m_buttonView;
    // When the refresh button was last tapped (the clock's seconds).
    double m_lastRefreshTap = -1e300;
    static constexpr ns::MainQueueChecker kMainQueue{"QMTrantionCompleteViewController"};
};
