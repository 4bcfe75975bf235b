#pragma once
// The fan support "粉丝支持" of one book, opened from the "更多..." line of its review
// area: every monthly-ticket vote and reward given to the book, in the server's order.
// Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "store/detail/TJBookSpendListViewController.h"

class TJConsumeViewController : public TJBookSpendListViewController {
public:
    static constexpr const char* kTitle = "粉丝支持";
    static constexpr std::int64_t kPageCount = 15;

    void headerRefresh() { kMainQueue.check(); headerRefreshing(); }
    void footerRefresh() { kMainQueue.check(); footerRefreshing(); }

    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    std::string className() const override { return "TJConsumeViewController"; }

protected:
    std::string screenTitle() const override { return kTitle; }
    std::string rowIdentifier() const override;
    double rowHeight() const override;
    void registerRow(ui::TableView& table) override;
    void requestPage(std::int64_t page, std::function<void(Records)> success, TJBookDetailManager::Failure failure) override;
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJConsumeViewController"};
};
