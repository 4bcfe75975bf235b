#pragma once
// A row of the filter menu's sort orders: a plain row whose text and check mark the menu
// sets. Main queue only.
#include "frame/kit/TJBaseCell.h"
#include "platform/foundation/MainQueueChecker.h"

class TJFilterOrderCell : public TJBaseCell {
public:
    static constexpr const char* kReuseIdentifier = "TJFilterOrderCell";
    using TJBaseCell::TJBaseCell;
    std::string className() const override { return "TJFilterOrderCell"; }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJFilterOrderCell"};
};
