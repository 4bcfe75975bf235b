#pragma once
// What an action bar tells its row; the row knows its own item. Praise and step-on
// must be answered, reply and share are optional. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
class QMBtnActionDelegate {
public:
    virtual ~QMBtnActionDelegate() = default;
    virtual void praiseBtnClick() = 0;
    virtual void stepBtnClick() = 0;
    virtual void answerBtnClick() {}
    virtual void shareBtnClick() {}
private:
    static constexpr ns::MainQueueChecker kMainQueue{"QMBtnActionDelegate"};
};
