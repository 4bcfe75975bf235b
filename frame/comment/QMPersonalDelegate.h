#pragma once
// What a reader header tells its row. The avatar tap must be answered; the follow and
// reply buttons are optional (an owner without them is not told). Main queue only.
#include "platform/foundation/MainQueueChecker.h"
class QMPersonalDelegate {
public:
    virtual ~QMPersonalDelegate() = default;
    virtual void jumpToPersonalViewController() = 0;
    // The follow button's new state: true follow, false unfollow.
    virtual void attentionTheReader(bool /*selected*/) {}
    virtual void answerTheUpStairs() {}
private:
    static constexpr ns::MainQueueChecker kMainQueue{"QMPersonalDelegate"};
};
