#pragma once
// "设置": the data-saving and update-notice switches, the image cache clean-up, and the
// entries to the about page, the user notice, the feedback form, the rating page and
// the recommendation of the app to friends. The switch states are read again each
// time the screen shows: data saving from the private store ("kSaveNetworkMode"), the
// update notices from the system's notification permission. Main queue only.
#include "account/TJSetCell.h"
#include "frame/kit/TJTableviewController.h"
#include "platform/foundation/MainQueueChecker.h"

#include <array>
#include <string>
#include <vector>

class QMSetViewController : public TJTableviewController {
public:
    static constexpr const char* kTitle = "设置";
    static constexpr const char* kSaveNetworkTitle = "省流量模式";
    static constexpr const char* kUpdateNoticeTitle = "连载更新通知";
    static constexpr const char* kClearCacheTitle = "清除缓存";
    static constexpr const char* kAboutTitle = "关于青芒书舍";
    static constexpr const char* kUserNoticeTitle = "用户须知";
    static constexpr const char* kFeedbackTitle = "意见反馈";
    static constexpr const char* kGradeTitle = "去APP Store评星";
    static constexpr const char* kRecommendTitle = "推荐给好友";
    static constexpr const char* kClearedToast = "清理完成";
    static constexpr const char* kShareAlertTitle = "分享至";
    static constexpr const char* kShareAlertMessage = "微信朋友圈";
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kConfirmTitle = "确定";
    // The link to the notification settings on platforms before version 8.
    static constexpr const char* kOldNotificationSettingsURL = "prefs:root=NOTIFICATIONS_ID";

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Rebuilds the rows and the switch states and reloads the table.
    void reloadData();
    // Whether the reader allows this app any kind of notification.
    static bool isAllowedNotification();

    int numberOfSectionsInTableView(ui::TableView&) override { kMainQueue.check(); return static_cast<int>(m_dataArray.size()); }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 44; }
    double heightForHeaderInSection(ui::TableView&, int section) override { kMainQueue.check(); return section == 0 ? 0.01 : 10; }
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    const std::vector<std::vector<std::string>>& dataArray() const { kMainQueue.check(); return m_dataArray; }
    const std::array<bool, 2>& stateArray() const { kMainQueue.check(); return m_stateArray; }

    std::string className() const override { return "QMSetViewController"; }

private:
    void switchChanged(int row, bool on);
    void cleanImageCache();
    void recommendToFriends();

    std::vector<std::vector<std::string>> m_dataArray;
    std::array<bool, 2> m_stateArray{false, false};
    static constexpr ns::MainQueueChecker kMainQueue{"QMSetViewController"};
};
