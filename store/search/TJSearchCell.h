#pragma once
// A key row of the search overlay (a history key or a suggestion): the key at the left,
// the arrow at the right. Main queue only.
#include "frame/kit/QMSystemCell.h"
#include "platform/foundation/MainQueueChecker.h"

class TJSearchCell : public QMSystemCell {
public:
    static constexpr const char* kReuseIdentifier = "TJSearchCell";
    using QMSystemCell::QMSystemCell;
    std::string className() const override { return "TJSearchCell"; }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJSearchCell"};
};
