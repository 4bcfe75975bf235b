/*
 * Turns a touch's stored window positions into a view's own coordinates through View's conversion,
 * handing them back unchanged when no view is given.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/View.h"

namespace ui {

Point Touch::locationInView(const std::shared_ptr<const View>& view) const
{
    return view ? view->convertPointFromView(locationInWindow, nullptr) : locationInWindow;
}

Point Touch::previousLocationInView(const std::shared_ptr<const View>& view) const
{
    return view ? view->convertPointFromView(previousLocationInWindow, nullptr) : previousLocationInWindow;
}

} // namespace ui
