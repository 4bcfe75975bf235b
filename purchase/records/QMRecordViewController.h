#pragma once
// The recharge records "充值记录": every recharge of the logged-in reader, one row each
// with the currency it brought, its channel and when, in the server's order. The list
// comes in one request when the screen loads and again on each pull-down; a successful
// answer replaces the list, a failed one keeps it. An empty list says "目前暂无充值记录".
// Main queue only.
#include "core/net/QMServerPaths.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "purchase/records/QMRechargeHistoryModel.h"

#include <memory>
#include <vector>

class QMRecordViewController : public SubBaseViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate {
public:
    static constexpr const char* kTitle = "充值记录";
    static constexpr const char* kEmptyText = "目前暂无充值记录";
    static constexpr const char* kCellIdentifier = "QMRecordTableViewCell";
    static constexpr const char* kRecordListPath = QMServerPaths::kRechargeRecordList;
    static constexpr double kRowHeight = 55;

    std::shared_ptr<ui::TableView> tableView;
    std::vector<QMRechargeHistoryModel> dataArray;
    std::shared_ptr<ui::View> noRecordView;

    void viewDidLoad() override;
    void getMessageFromServer();
    void createNoRecord();
    const std::shared_ptr<ui::RefreshHeader>& refreshHeader() const { kMainQueue.check(); return m_header; }

    int numberOfSectionsInTableView(ui::TableView&) override { return 1; }
    int numberOfRowsInSection(ui::TableView&, int) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    std::string className() const override { return "QMRecordViewController"; }

private:
    void showRecords(const nlohmann::json& data);
    std::shared_ptr<ui::RefreshHeader> m_header;
    static constexpr ns::MainQueueChecker kMainQueue{"QMRecordViewController"};
};
