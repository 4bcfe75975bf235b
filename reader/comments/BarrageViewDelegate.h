#pragma once
// What the bullet-comment settings panel tells its owner, the menu manager. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/base/Color.h"

#include <cstdint>
#include <optional>

class BarrageViewDelegate {
public:
    virtual ~BarrageViewDelegate() = default;
    // Speed 25 slow, 50 normal, 75 fast.
    virtual void speedSetOfBarrageSet(std::int64_t speed) = 0;
    // The strip's colour (none for an index outside the table) and its index.
    virtual void barrageBackgroundColor(std::optional<ui::Color> color, std::int64_t index) = 0;
    // true: counts and bullet comments on the left.
    virtual void leftOrRightOfBarrage(bool left) = 0;
private:
    static constexpr ns::MainQueueChecker kMainQueue{"BarrageViewDelegate"};
};
