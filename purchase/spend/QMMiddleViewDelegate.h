#pragma once
// The owner of the whole-book sheet. Each operation has an empty default; the sheet
// sends only to a delegate that is set. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
class QMMiddleViewDelegate {
public:
    virtual ~QMMiddleViewDelegate() = default;
    // The reader confirmed and the balance covers the total: buy the whole book.
    virtual void confirmSubcrite() {}
    // Open the recharge centre.
    virtual void jumpToRechargeCenter() {}
private:
    static constexpr ns::MainQueueChecker kMainQueue{"QMMiddleViewDelegate"};
};
