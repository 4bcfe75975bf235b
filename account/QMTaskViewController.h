#pragma once
// "任务": the level bar, then the three basic tasks (rewarded once with the currency)
// and the four daily tasks (sign-in with recommendation tickets, the others with
// experience), matched to the server's lists by position. Each row's button does the
// task's action, claims its bonus, or shows it done. The list is fetched each time the
// page shows; a claim updates the reader record; the share task reports a confirmed
// WeChat timeline share while the page is open. Rows exist only for records the
// server sent. Main queue only.
#include "account/QMRankView.h"
#include "account/QMTaskModel.h"
#include "account/QMTaskTableViewCell.h"
#include "core/net/QMServerPaths.h"
#include "core/net/QMStateChange.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/ActionScope.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TableView.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QMTaskViewController : public SubBaseViewController,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate,
                             public QMTaskTableViewCellDelegate {
public:
    static constexpr const char* kTitle = "任务";
    static constexpr const char* kTaskListPath = QMServerPaths::kTaskList;
    static constexpr const char* kPersonalBonusPath = QMServerPaths::kPersonalTaskBonus;
    static constexpr const char* kDailyBonusPath = QMServerPaths::kDailyTaskBonus;
    static constexpr const char* kSharedPath = QMServerPaths::kPersonalTaskShared;
    static constexpr const char* kUnfinishedToast = "该任务暂未完成，请完成后回到此界面领取奖励";
    static constexpr const char* kAccountChangedNotification = "account_have_changed";
    static constexpr const char* kBasicHeader = "基本任务";
    static constexpr const char* kDailyHeader = "每日任务";

    ~QMTaskViewController() override;
    void viewWillAppear(bool animated) override;
    void viewDidLoad() override;
    void didReceivedShareUrlFinished(const ns::Notification& notification);
    void getTaskFromServer();

    int numberOfSectionsInTableView(ui::TableView&) override { return 3; }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView&, int section) override { kMainQueue.check(); return section == 0 ? 0.01 : 43; }
    double heightForFooterInSection(ui::TableView&, int) override { return 0.01; }
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;

    void didSelectedAtIndexPath(const ui::IndexPath& indexPath) override;
    void receivePersonalTaskAwardAtIndexPath(const ui::IndexPath& indexPath) override;
    void receiveDailyTaskAwardAtIndexPath(const ui::IndexPath& indexPath) override;
    void updateUserbaseWithDict(const nlohmann::json& dict);
    // What a task list read after a claim whose answer was lost says of it: the task
    // `taskType` of the list `listKey` with its bonus received ("1"), claimed; not
    // received ("0"), not claimed; no such task, or any other value, tells nothing.
    static QMStateChange::Verdict claimVerdict(const nlohmann::json& data, const char* listKey, std::int64_t taskType);

    // The task list, its records and reward texts (absent until the first list came).
    const std::array<std::vector<std::string>, 2>& titleArray() const { kMainQueue.check(); return m_titleArray; }
    const std::array<std::vector<std::string>, 2>& awardArray() const { kMainQueue.check(); return m_awardArray; }
    const std::optional<std::vector<QMTaskModel>>& persoalArray() const { kMainQueue.check(); return m_persoalArray; }
    const std::optional<std::vector<QMTaskModel>>& dailyArray() const { kMainQueue.check(); return m_dailyArray; }
    const std::shared_ptr<ui::TableView>& tableView() const { kMainQueue.check(); return m_tableView; }
    const std::shared_ptr<QMRankView>& rankView() const { kMainQueue.check(); return m_rankView; }

    std::string className() const override { return "QMTaskViewController"; }

private:
    QMTaskModel* recordAt(const ui::IndexPath& indexPath);
    void shareTask();
    void claim(const ui::IndexPath& indexPath, const char* path);
    void claimed(const ui::IndexPath& indexPath, const nlohmann::json& data);
    void reloadRows(const std::vector<ui::IndexPath>& rows);

    std::array<std::vector<std::string>, 2> m_titleArray;
    std::array<std::vector<std::string>, 2> m_awardArray;
    std::shared_ptr<ui::TableView> m_tableView;
    std::optional<std::vector<QMTaskModel>> m_persoalArray;
    std::optional<std::vector<QMTaskModel>> m_dailyArray;
    std::shared_ptr<QMRankView> m_rankView;
    ns::ObserverToken m_shareObserver;
    // Each row's (section, row) claim: one at a time.
    std::map<std::pair<int, int>, ns::BusyAction> m_claims;
    static constexpr ns::MainQueueChecker kMainQueue{"QMTaskViewController"};
};
