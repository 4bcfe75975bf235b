/*
 * Makes white panels or grey bands and strokes their edge lines, the bottom one through the same
 * helper as the table rows, so that both look alike. Layout only asks for a redraw, which places
 * the lines by the current bounds.
 */
#include "frame/kit/TJBaseView.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/TJBaseCell.h"
#include "frame/kit/UIViewLines.h"
#include "platform/foundation/Device.h"
#include "platform/ui/base/GraphicsContext.h"

TJBaseView::TJBaseView(ui::Rect frame)
    : ui::View(frame)
{
    setBackgroundColor(ui::Color::white());
}

TJBaseView::TJBaseView(ui::Rect frame, bool hasTwoLine)
    : ui::View(frame)
    , hasTwoLine(hasTwoLine)
{
    setBackgroundColor(DefaultColor::defaultBackgroundColor());
}

std::shared_ptr<TJBaseView> TJBaseView::defaultSeparatedView()
{
    kMainQueue.check();
    // The width is the screen's at the time of the call; an owner with another width sets the
    // frame itself, as TJCollectionHeaderView does.
    return std::make_shared<TJBaseView>(ui::Rect{0, 0, ns::Device::current().screenWidth(), kHeight}, false);
}

std::shared_ptr<TJBaseView> TJBaseView::defaultHasTwoLinesView()
{
    kMainQueue.check();
    return std::make_shared<TJBaseView>(ui::Rect{0, 0, ns::Device::current().screenWidth(), kHeight}, true);
}

void TJBaseView::layoutSubviews()
{
    kMainQueue.check();
    setNeedsDisplay();
}

void TJBaseView::draw(ui::GraphicsContext& context, ui::Rect)
{
    kMainQueue.check();
    const ui::Rect b = bounds();
    TJBaseCell::drawBottomHairline(context, b);
    if (!hasTwoLine) return;
    ui::StrokeStyle style;
    style.width = UIViewLines::hairlineWidth();
    style.color = DefaultColor::defaultDrawLineColor();
    context.save();
    // The line is centred on the top edge, so half its width lies above the view.
    context.strokeLine({b.origin.x, b.origin.y}, {b.origin.x + b.size.width, b.origin.y}, style);
    context.restore();
}
