/*
 * Looks a name up in the bundle first and, failing that, in a table pairing each name with a
 * drawing function, whose strokes are rendered into a new image. The helpers share one 21 by 21
 * canvas centred on 10.5, so the looks of a control stay in place when a button swaps them. No
 * image is kept here: asking twice for a drawn icon draws it twice.
 */
#include "purchase/spend/QMSpendIcons.h"

#include "frame/kit/DefaultColor.h"
#include "platform/ui/base/GraphicsContext.h"

#include <functional>
#include <string>

namespace {

using ui::GraphicsContext;

constexpr double kScale = 2;

ui::StrokeStyle pen(ui::Color color, double width = 1.5)
{
    return ui::StrokeStyle::rounded(color, width);
}

void drawMinus(GraphicsContext& g, ui::Color color)
{
    g.strokeLine({6, 10.5}, {15, 10.5}, pen(color, 2));
}

void drawPlus(GraphicsContext& g)
{
    const ui::Color green = DefaultColor::defaultGreenColor();
    g.strokeLine({6, 10.5}, {15, 10.5}, pen(green, 2));
    g.strokeLine({10.5, 6}, {10.5, 15}, pen(green, 2));
}

void drawRadio(GraphicsContext& g, bool selected)
{
    const ui::Color green = DefaultColor::defaultGreenColor();
    // The ring spans 1.5 to 19.5; half its 1.5 stroke reaches out to 0.75, so the canvas edge at 0
    // does not cut it.
    g.strokeEllipse({1.5, 1.5, 18, 18}, pen(selected ? green : DefaultColor::defaultTextColor()));
    if (selected) g.fillEllipse({6, 6, 9, 9}, green);
}

void drawToggle(GraphicsContext& g, bool selected)
{
    const ui::Color green = DefaultColor::defaultGreenColor();
    if (selected) {
        g.fillRoundedRect({1, 1, 19, 19}, 3, green);
        g.strokePolyline({{5.5, 10.5}, {9, 14.5}, {15.5, 6.5}}, pen(ui::Color::white(), 2));
    } else {
        g.strokeRoundedRect({1.5, 1.5, 18, 18}, 3, pen(green));
    }
}

struct Icon {
    std::string_view name;
    std::function<void(GraphicsContext&)> draw;
};

// The colours are asked for inside the functions, when an icon is drawn, not while this table is
// built.
const Icon kIcons[] = {
    {QMSpendIcons::kReductionNormal, [](GraphicsContext& g) { drawMinus(g, DefaultColor::defaultTextColor()); }},
    {QMSpendIcons::kReductionActive, [](GraphicsContext& g) { drawMinus(g, DefaultColor::defaultGreenColor()); }},
    {QMSpendIcons::kAdd, drawPlus},
    {QMSpendIcons::kAmountNormal, [](GraphicsContext& g) { drawRadio(g, false); }},
    {QMSpendIcons::kAmountSelected, [](GraphicsContext& g) { drawRadio(g, true); }},
    {QMSpendIcons::kToggleNormal, [](GraphicsContext& g) { drawToggle(g, false); }},
    {QMSpendIcons::kToggleSelected, [](GraphicsContext& g) { drawToggle(g, true); }},
};

} // namespace

ui::Image::Ptr QMSpendIcons::imageNamed(std::string_view name)
{
    if (auto bundled = ui::Image::imageNamed(name)) return bundled;
    for (const auto& icon : kIcons) {
        if (icon.name != name) continue;
        auto image = ui::ImageRenderer::render(ui::Size{21, 21}, kScale, icon.draw);
        return image ? image->withName(std::string(name)) : nullptr;
    }
    return nullptr;
}
