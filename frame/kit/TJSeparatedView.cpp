/*
 * Leaves the grey to the view's background colour and draws only the hairline itself.
 */
#include "frame/kit/TJSeparatedView.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/TJBaseCell.h"
#include "platform/foundation/Device.h"

TJSeparatedView::TJSeparatedView(ui::Rect frame)
    : ui::View(frame)
{
    setBackgroundColor(DefaultColor::defaultBackgroundColor());
}

std::shared_ptr<TJSeparatedView> TJSeparatedView::defaultSeparatedView()
{
    kMainQueue.check();
    return std::make_shared<TJSeparatedView>(ui::Rect{0, 0, ns::Device::current().screenWidth(), kHeight});
}

void TJSeparatedView::layoutSubviews()
{
    kMainQueue.check();
    // The line is placed from the current bounds, so a resized band must be drawn again or the
    // line would stay at the old edge.
    setNeedsDisplay();
}

void TJSeparatedView::draw(ui::GraphicsContext& context, ui::Rect)
{
    kMainQueue.check();
    TJBaseCell::drawBottomHairline(context, bounds());
}
