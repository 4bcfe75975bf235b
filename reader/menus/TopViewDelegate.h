#pragma once
// What the top menu bar tells its owner, the menu manager. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
class TopViewDelegate {
public:
    virtual ~TopViewDelegate() = default;
    // The back button.
    virtual void readerViewDismiss() = 0;
    // The more button.
    virtual void clickedBtnShowMore() = 0;
    // The bookmark button, with its new selected state (true: bookmark this page).
    virtual void saveBookmark(bool flag) = 0;
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TopViewDelegate"};
};
