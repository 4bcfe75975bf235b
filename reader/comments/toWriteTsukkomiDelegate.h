#pragma once
// The owner of the empty-state panel of a paragraph's comment list: told when the
// reader taps the panel to write the first comment. Main queue only.
#include "platform/foundation/MainQueueChecker.h"

class toWriteTsukkomiDelegate {
public:
    virtual ~toWriteTsukkomiDelegate() = default;
    virtual void clickToWriteTsukkomi() = 0;
private:
    static constexpr ns::MainQueueChecker kMainQueue{"toWriteTsukkomiDelegate"};
};
