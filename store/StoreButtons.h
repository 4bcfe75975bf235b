#pragma once
// Right- and left-aligned button content for the store's rows (the platform button centres its
// title and image): the left content inset takes the room the content leaves, so the
// content ends `rightInset` points before the button's right edge. Call it again
// after the title or the frame changes. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"

#include <algorithm>

class StoreButtons {
public:
    StoreButtons() = delete;

    static void alignContentRight(ui::Button& button, double rightInset)
    {
        kMainQueue.check();
        const ui::Size content = button.sizeThatFits({0, 0});
        const double used = content.width - button.contentEdgeInsets.left - button.contentEdgeInsets.right;
        button.contentEdgeInsets.right = rightInset;
        button.contentEdgeInsets.left = std::max(0.0, button.frame().size.width - rightInset - used);
        button.setNeedsLayout();
    }

    // The same from the left: the content starts `leftInset` points after the left edge.
    static void alignContentLeft(ui::Button& button, double leftInset)
    {
        kMainQueue.check();
        const ui::Size content = button.sizeThatFits({0, 0});
        const double used = content.width - button.contentEdgeInsets.left - button.contentEdgeInsets.right;
        button.contentEdgeInsets.left = leftInset;
        button.contentEdgeInsets.right = std::max(0.0, button.frame().size.width - leftInset - used);
        button.setNeedsLayout();
    }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"StoreButtons"};
};
