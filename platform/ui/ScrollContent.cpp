/*
 * Derives a scroll view's content size from the frames of its visible subviews. The frames are
 * read as they stand, so lay the views out first and fit again after they change.
 */
#include "platform/ui/ScrollContent.h"

#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"

#include <algorithm>

namespace ui {

// What these functions read and change is main-queue only.
constexpr ns::MainQueueChecker kScrollContentQueue{"ScrollContent"};

double contentViewsBottom(const ScrollView& scroll)
{
    kScrollContentQueue.check();
    double bottom = 0;
    for (const auto& view : scroll.subviews()) {
        if (view->isHidden() || view->alpha() <= 0) continue;
        // A footer sits below the content, so counting it would add its 44 points again at each
        // fit.
        if (std::dynamic_pointer_cast<RefreshHeader>(view) || std::dynamic_pointer_cast<RefreshFooter>(view)) continue;
        bottom = std::max(bottom, view->frame().maxY());
    }
    return bottom;
}

void fitContentToViews(ScrollView& scroll)
{
    kScrollContentQueue.check();
    scroll.setContentSize({scroll.bounds().size.width, contentViewsBottom(scroll)});
}

} // namespace ui
