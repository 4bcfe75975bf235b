#pragma once
// What the pages of the operation sheet send to the sheet. Each operation has an empty
// default; a page sends only to a delegate that is set. Main queue only.
#include <cstdint>

class QMAwardDelegate {
public:
    virtual ~QMAwardDelegate() = default;
    virtual void award(std::int64_t /*amount*/) {}
};

class QMRecommendDelegate {
public:
    virtual ~QMRecommendDelegate() = default;
    virtual void castRecommendVoteWith(std::int64_t /*count*/) {}
};

class QMCastMonthDelegate {
public:
    virtual ~QMCastMonthDelegate() = default;
    virtual void castMonthVoteWith(std::int64_t /*count*/) {}
    virtual void showMessageWithGetYP() {}
};

class QMSubscribeDelegate {
public:
    virtual ~QMSubscribeDelegate() = default;
    // false: switch automatic subscription on; true: buy the whole book.
    virtual void subscribeAll(bool /*wholeBook*/) {}
    virtual void cacnelAutoSubscribeState() {}
};
