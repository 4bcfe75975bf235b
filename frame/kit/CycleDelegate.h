#pragma once
// What a banner carousel tells its owner: the index of the page the reader tapped.
// Main queue only.
#include "platform/foundation/MainQueueChecker.h"
class CycleDelegate {
public:
    virtual ~CycleDelegate() = default;
    virtual void didSelectedAtIndex(long index) = 0;
private:
    static constexpr ns::MainQueueChecker kMainQueue{"CycleDelegate"};
};
