#pragma once
// The owner of the operation sheet: carries out what the reader chose on it. Every
// operation has an empty default; an owner answers the ones it overrides and the
// others are dropped. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include <cstdint>

class OperateDelegate {
public:
    virtual ~OperateDelegate() = default;

    // Open the recharge centre.
    virtual void jumpToStore() {}
    // Cast this many recommendation / monthly tickets on the book.
    virtual void castRecommendVote(std::int64_t /*count*/) {}
    virtual void castMonthVote(std::int64_t /*count*/) {}
    // Switch automatic subscription of the book's following chapters off.
    virtual void cancelSubscribeSingleChapter() {}
    // false: switch automatic subscription of the following chapters on; true: start
    // the purchase of the whole book.
    virtual void subscribe(bool /*wholeBook*/) {}
    // Reward the book with this amount of currency.
    virtual void awardMoney(std::int64_t /*amount*/) {}
    // Show how monthly tickets are earned.
    virtual void showGetYP() {}
    // The sheet is going away, by whatever road (a choice, a refusal, the owner).
    virtual void operateViewWillHide() {}
private:
    static constexpr ns::MainQueueChecker kMainQueue{"OperateDelegate"};
};
