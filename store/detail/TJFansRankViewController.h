#pragma once
// The fans ranking "铁杆粉丝榜" of one book, opened from the fans strip of its detail
// page: the readers who subscribed to the book or rewarded it, in the server's order,
// each with its place and its total spent on the book, the first five in red. Main
// queue only.
#include "store/detail/TJBookSpendListViewController.h"

class TJFansRankViewController : public TJBookSpendListViewController {
public:
    static constexpr const char* kTitle = "铁杆粉丝榜";
    // "第%ld名：%@" with the place (from 1) and the amount.
    static std::string placeText(size_t row, const std::string& amount);

    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    std::string className() const override { return "TJFansRankViewController"; }

protected:
    std::string screenTitle() const override { return kTitle; }
    std::string rowIdentifier() const override;
    double rowHeight() const override;
    void registerRow(ui::TableView& table) override;
    void requestPage(std::int64_t page, std::function<void(Records)> success, TJBookDetailManager::Failure failure) override;
};
