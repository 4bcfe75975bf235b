#pragma once
// One row of the recharge records, from the interface resource "QMRecordTableViewCell"
// (built in code): the currency a recharge brought, its channel and its time told
// relative to now, over a hairline. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Label.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"
#include "purchase/records/QMRechargeHistoryModel.h"

#include <memory>
#include <string>

class QMRecordTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kNibName = "QMRecordTableViewCell";
    // The row's height in the resource, where its hairline lies.
    static constexpr double kNibHeight = 55;

    static std::shared_ptr<QMRecordTableViewCell> loadFromNib(const std::string& reuseIdentifier);

    explicit QMRecordTableViewCell(std::string reuseIdentifier);

    std::shared_ptr<ui::Label> rechargeMoneyLabel;
    std::shared_ptr<ui::Label> rechargeFromLabel;
    std::shared_ptr<ui::Label> rechargeTimeLabel;

    void awakeFromNib();
    // Fills and lays out the row (the index path is not used).
    void getRechargeHistoryModel(const QMRechargeHistoryModel& model, const ui::IndexPath& indexPath);

    // "APP Store 充值" for type 1, "支付宝充值" for 5, "" for any other.
    static std::string channelText(std::int64_t rechargeType);

    std::string className() const override { return "QMRecordTableViewCell"; }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"QMRecordTableViewCell"};
};
