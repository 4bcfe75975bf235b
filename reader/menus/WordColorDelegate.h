#pragma once
// What the display settings panel tells its owner, the menu manager. The size, spacing
// and theme arrive already stored. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include <cstdint>

class WordColorDelegate {
public:
    virtual ~WordColorDelegate() = default;
    virtual void setFontSize(std::int64_t size) = 0;
    // Theme 0 white, 1 parchment, 2 night, 3 green, 4 pink.
    virtual void setNovelBackgroundColor(std::int64_t theme) = 0;
    // Line spacing 10, 15 or 20.
    virtual void setTextRowHeight(std::int64_t rowHeight) = 0;
    virtual void showTurnPageStyleController() = 0;
    virtual void showFontStyleController() = 0;
private:
    static constexpr ns::MainQueueChecker kMainQueue{"WordColorDelegate"};
};
