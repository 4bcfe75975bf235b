#pragma once
// What a package tile tells its grid: the index of the tile tapped. Main queue only.
#include "platform/foundation/MainQueueChecker.h"

class QMRechargeViewDelegate {
public:
    virtual ~QMRechargeViewDelegate() = default;
    virtual void rechargeViewClicked(long index) = 0;
private:
    static constexpr ns::MainQueueChecker kMainQueue{"QMRechargeViewDelegate"};
};
