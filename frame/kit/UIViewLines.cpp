/*
 * Decorates a view with thin child views at its edges, either single lines or bands that carry
 * their own lines. The edge helpers first look for an earlier child by its tag and update it in
 * place, so repeated calls don't pile up, while setAnylinesWithColor sets no tag and adds another
 * overlay each time. Frames come from the view's size at the call, so the view needs its size
 * first. The last two functions touch no view and derive lengths from the current screen.
 */
#include "frame/kit/UIViewLines.h"

#include "frame/kit/DefaultColor.h"
#include "platform/foundation/Device.h"
#include "platform/ui/base/GraphicsContext.h"

namespace {

constexpr double kLine = 0.5;
constexpr double kBand = 10;

// The tag is what later calls search for. Lines inside a band are given 0 instead of an edge tag,
// so they aren't mistaken for the view's own edge lines.
ui::View::Ptr plainView(ui::Rect frame, ui::Color color, unsigned mask, int tag)
{
    auto view = ui::View::create(frame);
    view->setBackgroundColor(color);
    view->setAutoresizingMask(mask);
    view->setTag(tag);
    return view;
}

// The drawn line of setAnylinesWithColor.
class SegmentView : public ui::View {
public:
    SegmentView(ui::Rect frame, ui::Color color, ui::Point from, ui::Point to)
        : ui::View(frame), m_color(color), m_from(from), m_to(to)
    {
        setUserInteractionEnabled(false);
    }
    void draw(ui::GraphicsContext& context, ui::Rect) override
    {
        ui::StrokeStyle style;
        style.width = kLine;
        style.color = m_color;
        context.strokeLine(m_from, m_to, style);
    }

private:
    ui::Color m_color;
    ui::Point m_from, m_to;
};

} // namespace

void UIViewLines::setAnylinesWithColor(const ui::View::Ptr& view, ui::Color color, ui::Point startPoint, ui::Point endPoint)
{
    if (!view) return;
    // The overlay starts at the view's own origin with the same size, so the two points mean the
    // same place in both.
    auto line = std::make_shared<SegmentView>(ui::Rect{{0, 0}, view->frame().size}, color, startPoint, endPoint);
    // The overlay grows with the view, but the stored points are absolute and stay where they
    // were.
    line->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    view->addSubview(line);
}

void UIViewLines::setLineWithDirection(const ui::View::Ptr& view, int direction, ui::Color lineColor)
{
    if (!view) return;
    const double w = view->frame().size.width, h = view->frame().size.height;
    ui::Rect frame;
    unsigned mask = 0;
    int tag = 0;
    switch (direction) {
    case Top:
        frame = {{0, 0}, {w, kLine}};
        mask = ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin;
        tag = kTopLine;
        break;
    case Bottom:
        frame = {{0, h - kLine}, {w, kLine}};
        mask = ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleBottomMargin;
        tag = kBottomLine;
        break;
    case Left:
        frame = {{0, 0}, {kLine, h}};
        mask = ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleHeight;
        tag = kLeftLine;
        break;
    case Right:
        frame = {{w - kLine, 0}, {kLine, h}};
        mask = ui::AutoresizingFlexibleRightMargin | ui::AutoresizingFlexibleHeight;
        tag = kRightLine;
        break;
    // Leaves before the tag search, since no frame or tag has been chosen.
    default: return;
    }
    // The search can come back with the view itself if it carries this tag; without the second
    // test the view would be shrunk to a line.
    if (auto existing = view->viewWithTag(tag); existing && existing != view) {
        existing->setFrame(frame);
        existing->setAutoresizingMask(mask);
        existing->setBackgroundColor(lineColor);
        return;
    }
    view->addSubview(plainView(frame, lineColor, mask, tag));
}

void UIViewLines::setLineWithDirection(const ui::View::Ptr& view, int direction)
{
    setLineWithDirection(view, direction, DefaultColor::defaultLineColor());
}

void UIViewLines::addBottomLine(const ui::View::Ptr& view)
{
    setLineWithDirection(view, Bottom);
}

void UIViewLines::addSeparateAreaAtTop(const ui::View::Ptr& view)
{
    if (!view) return;
    const double w = view->frame().size.width;
    // An existing band is only fitted to the current width. Its lines and colours stay as they
    // were, and the edge line removal below is not run again.
    if (auto band = view->viewWithTag(kTopArea); band && band != view) {
        band->setFrame({{0, 0}, {w, kBand}});
        return;
    }
    // The band brings its own line, so an earlier plain line on this edge is taken away first.
    if (auto line = view->viewWithTag(kTopLine); line && line != view) line->removeFromSuperview();
    const unsigned mask = ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleBottomMargin;
    auto band = plainView({{0, 0}, {w, kBand}}, DefaultColor::defaultBackgroundColor(), mask, kTopArea);
    // Placed in the band's coordinates at 10 - 0.5 = 9.5, along its lower edge.
    band->addSubview(plainView({{0, kBand - kLine}, {w, kLine}}, DefaultColor::defaultLineColor(), mask, 0));
    view->addSubview(band);
}

void UIViewLines::addSeparateAreaAtBottom(const ui::View::Ptr& view)
{
    if (!view) return;
    const double w = view->frame().size.width, h = view->frame().size.height;
    if (auto band = view->viewWithTag(kBottomArea); band && band != view) {
        // Recomputed from the current height: a view 300 high puts the band at 290.
        band->setFrame({{0, h - kBand}, {w, kBand}});
        return;
    }
    if (auto line = view->viewWithTag(kBottomLine); line && line != view) line->removeFromSuperview();
    const unsigned bottomMask = ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleBottomMargin;
    auto band = plainView({{0, h - kBand}, {w, kBand}}, DefaultColor::defaultBackgroundColor(), bottomMask, kBottomArea);
    // This band is lined on both sides, at 0 and at 9.5, while the top band has only its lower
    // line.
    band->addSubview(plainView({{0, 0}, {w, kLine}}, DefaultColor::defaultLineColor(),
                               ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin, 0));
    band->addSubview(plainView({{0, kBand - kLine}, {w, kLine}}, DefaultColor::defaultLineColor(), bottomMask, 0));
    view->addSubview(band);
}

// The height test comes first, so a screen 480 points high gets 1 even at scale 2.
double UIViewLines::hairlineWidth()
{
    const auto& device = ns::Device::current();
    if (device.screenHeight() <= 480) return 1;
    if (device.scale() > 2) return 1.0 / 3.0;
    if (device.scale() > 1) return 0.5;
    return 1;
}

// Scales up only, never below the base. A base of 20 becomes 30 on a phone 852 points high (852 /
// 568 = 1.5) and 25 on a tablet 1280 high (1280 / 1024 = 1.25).
double UIViewLines::screenScaledSize(double base)
{
    const auto& device = ns::Device::current();
    const double h = device.screenHeight();
    if (device.isPad()) return h > 1024 ? base * h / 1024 : base;
    return h > 568 ? base * h / 568 : base;
}
