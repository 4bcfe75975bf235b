/*
 * Slides a view between the two frames its subclass gives, with isHide telling the end of a slide
 * away whether a show came in between.
 */
#include "reader/menus/QMSlidingView.h"

#include "platform/foundation/Device.h"

void QMSlidingView::showInView(const ui::View::Ptr& view)
{
    kMainQueue.check();
    if (!view) return;
    willShow();
    view->addSubview(shared_from_this());
    isHide = false;
    ui::View::animate(kDuration, [this] { setFrame(onScreenFrame()); });
}

void QMSlidingView::hide()
{
    kMainQueue.check();
    isHide = true;
    // The end block holds the view weakly, so a running slide does not keep it alive.
    std::weak_ptr<ui::View> weak = weak_from_this();
    ui::View::animate(kDuration, [this] { setFrame(offScreenFrame()); }, [weak](bool) {
        auto self = std::static_pointer_cast<QMSlidingView>(weak.lock());
        if (self && self->isHide) self->removeFromSuperview();
    });
}

ui::Rect QMSlidingView::belowScreenFrame(double height)
{
    const auto& device = ns::Device::current();
    return {0, device.screenHeight(), device.screenWidth(), height};
}

ui::Rect QMSlidingView::atScreenBottomFrame(double height)
{
    const auto& device = ns::Device::current();
    // A 265-point panel on an 800-point screen starts at 535.
    return {0, device.screenHeight() - height, device.screenWidth(), height};
}
