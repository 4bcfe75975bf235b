#include "reader/menus/QMSlidingView.h"

void QMSlidingView::showInView(const ui::View::Ptr& view)
{
    if (!view) return;
    willShow();
    view->addSubview(shared_from_this());
    isHide = false;
    ui::View::animate(kDuration, [this] { setFrame(onScreenFrame()); });
}

void QMSlidingView::hide()
{
    isHide = true;
    std::weak_ptr<ui::View> weak = weak_from_this();
    ui::View::animate(kDuration, [this] { setFrame(offScreenFrame()); }, [weak](bool) {
        auto self = std::static_pointer_cast<QMSlidingView>(weak.lock());
        if (self && self->isHide) self->removeFromSuperview();
    });
}
