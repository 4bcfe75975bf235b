#pragma once
// The cells of the gift centre's two tabs: standard cells with nothing of their own yet.
// Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

#include <string>

class QMGiftTableViewCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;
    // Nothing to fill yet.
    void createTableCell(const ui::IndexPath&) {}
    std::string className() const override { return "QMGiftTableViewCell"; }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"QMGiftTableViewCell"};
};

class QMVoucherTableViewCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;
    std::string className() const override { return "QMVoucherTableViewCell"; }
};
