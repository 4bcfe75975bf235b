/*
 * Draws the tab icons and the search magnifier as vector shapes, looked up by image name.
 * tabBarIcon tests the search name first, then searches kIcons for the glyph and state, takes the
 * colour from the state and renders through the glyph's own helper. The tab helpers use fixed
 * coordinates on a 25-point square, so a change of kIconSide would not scale them; the magnifier
 * is laid out in fractions of kSearchSide and does follow it. imageNamed puts a bundle lookup in
 * front of the drawing.
 */
#include "frame/root/TJTabBarIcons.h"

#include "frame/kit/DefaultColor.h"
#include "platform/ui/base/GraphicsContext.h"

#include <cmath>
#include <vector>

namespace {

enum class Glyph { Star, Chart, Book, Compass, Person };

constexpr double kIconLine = 1.6; // stroke width in points

ui::StrokeStyle pen(ui::Color color)
{
    return ui::StrokeStyle::rounded(color, kIconLine);
}

// The selected picture is filled with a pale wash of its colour behind the outline, so
// the two states differ in shape as well as in hue.
ui::Color wash(ui::Color color)
{
    return color.withAlpha(0.25);
}

void drawStar(ui::GraphicsContext& g, ui::Color color, bool selected)
{
    // The centre sits below the middle of the square because a star reaches 10 up but only about
    // 8.1 down; this way it spans 3.2 to 21.3.
    const double cx = 12.5, cy = 13.2, outer = 10, inner = 4.2;
    std::vector<ui::Point> points;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        // Starts straight up, as y grows downward, and turns 36 degrees a step while the radius
        // alternates. Step 1 is an inner corner at about (14.97, 9.80).
        const double a = -M_PI / 2 + i * M_PI / 5;
        points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    if (selected) g.fillPolygon(points, wash(color));
    g.strokePolyline(points, pen(color), true);
}

void drawChart(ui::GraphicsContext& g, ui::Color color, bool selected)
{
    // Three bars rising left to right on a base line.
    const double base = 21.5, width = 4.2;
    // Bars are 5.9 apart, which leaves 1.7 between them at a width of 4.2.
    const double lefts[3] = {4.5, 10.4, 16.3};
    const double tops[3] = {13, 8.5, 3.5};
    for (int i = 0; i < 3; ++i) {
        // The height is measured from the common base, so the tops give bars of 8.5, 13 and 18.
        const ui::Rect bar{lefts[i], tops[i], width, base - tops[i]};
        if (selected) g.fillRect(bar, wash(color));
        g.strokeRect(bar, pen(color));
    }
    g.strokeLine({2.5, base + 1.2}, {22.5, base + 1.2}, pen(color));
}

void drawBook(ui::GraphicsContext& g, ui::Color color, bool selected)
{
    // Two pages meeting at the spine, their outer edges a little higher.
    const std::vector<ui::Point> left = {{12.5, 7}, {8, 5}, {2.5, 5.5}, {2.5, 20}, {8, 19.5}, {12.5, 21.5}};
    // The left page mirrored about x = 12.5, as 8 becomes 17; a change to one page needs the same
    // change in the other.
    const std::vector<ui::Point> right = {{12.5, 7}, {17, 5}, {22.5, 5.5}, {22.5, 20}, {17, 19.5}, {12.5, 21.5}};
    if (selected) {
        g.fillPolygon(left, wash(color));
        g.fillPolygon(right, wash(color));
    }
    g.strokePolyline(left, pen(color), true);
    g.strokePolyline(right, pen(color), true);
    // Lines of text on each page.
    auto thin = pen(color);
    thin.width = 1.1;
    for (double y : {10.0, 13.5}) {
        // The lines drop 0.8 towards the spine on both pages, following the slope of the paper.
        g.strokeLine({5, y}, {10, y + 0.8}, thin);
        g.strokeLine({15, y + 0.8}, {20, y}, thin);
    }
}

void drawCompass(ui::GraphicsContext& g, ui::Color color, bool selected)
{
    const ui::Rect ring{2.5, 2.5, 20, 20};
    if (selected) g.fillEllipse(ring, wash(color));
    g.strokeEllipse(ring, pen(color));
    // A needle pointing up and to the right: the north half solid, the south half open.
    const ui::Point c{12.5, 12.5}, north{17.5, 7.5}, south{7.5, 17.5};
    // Both points lie 2.1 right and down, or left and up, of the centre, at right angles to the
    // needle, so they set its width.
    const ui::Point east{14.6, 14.6}, west{10.4, 10.4};
    // Filled in both states, so the unselected compass also shows which end is north.
    g.fillPolygon({north, east, c, west}, color);
    g.strokePolyline({south, west, c, east}, pen(color), true);
}

void drawPerson(ui::GraphicsContext& g, ui::Color color, bool selected)
{
    const ui::Rect head{8.2, 2.5, 8.6, 8.6};
    if (selected) g.fillEllipse(head, wash(color));
    g.strokeEllipse(head, pen(color));
    // Shoulders: half an ellipse closed by a flat base.
    std::vector<ui::Point> body;
    const double cx = 12.5, base = 22.5, rx = 9, ry = 8.5;
    for (int i = 0; i <= 24; ++i) {
        // Runs from 180 to 360 degrees, where the sine is negative and the curve lies above the
        // base: from (3.5, 22.5) over (12.5, 14) to (21.5, 22.5). The top stays 2.9 below the
        // head.
        const double a = M_PI + i * M_PI / 24;
        body.push_back({cx + rx * std::cos(a), base + ry * std::sin(a)});
    }
    if (selected) g.fillPolygon(body, wash(color));
    g.strokePolyline(body, pen(color), true);
}

struct IconName {
    std::string_view name;
    Glyph glyph;
    bool selected;
};

// Names are compared exactly, so the capitals in the bookshelf pair matter.
constexpr IconName kIcons[] = {
    {"tab_recommend_N", Glyph::Star, false},    {"tab_recommend_P", Glyph::Star, true},
    {"tab_ranking_N", Glyph::Chart, false},     {"tab_ranking_P", Glyph::Chart, true},
    {"Tab_Bookshelf_N", Glyph::Book, false},    {"Tab_Bookshelf_P", Glyph::Book, true},
    {"tab_found_N", Glyph::Compass, false},     {"tab_found_P", Glyph::Compass, true},
    {"tab_my_N", Glyph::Person, false},         {"tab_my_P", Glyph::Person, true},
};

// The own bar's magnifier: a white ring with its handle.
void drawMagnifier(ui::GraphicsContext& g)
{
    const double side = TJTabBarIcons::kSearchSide;
    const auto line = ui::StrokeStyle::rounded(ui::Color::white(), 2);
    g.strokeEllipse({side * 0.12, side * 0.12, side * 0.6, side * 0.6}, line);
    // The handle starts at 14.08 on a side of 22, just outside the point near 13.9 where the ring
    // crosses the diagonal.
    g.strokeLine({side * 0.64, side * 0.64}, {side * 0.9, side * 0.9}, line);
}

} // namespace

ui::Image::Ptr TJTabBarIcons::tabBarIcon(std::string_view name)
{
    if (name == kSearchName) {
        auto image = ui::ImageRenderer::render(ui::Size{kSearchSide, kSearchSide}, kIconScale, drawMagnifier);
        return image ? image->withName(std::string(name)) : nullptr;
    }
    // A linear search over ten rows; the picture is rendered anew on each call, so callers asking
    // often should keep the result.
    for (const auto& icon : kIcons) {
        if (icon.name != name) continue;
        const ui::Color color = icon.selected ? DefaultColor::defaultGreenColor() : DefaultColor::defaultTextColor();
        auto image = ui::ImageRenderer::render(ui::Size{kIconSide, kIconSide}, kIconScale, [&](ui::GraphicsContext& g) {
            switch (icon.glyph) {
            case Glyph::Star: drawStar(g, color, icon.selected); break;
            case Glyph::Chart: drawChart(g, color, icon.selected); break;
            case Glyph::Book: drawBook(g, color, icon.selected); break;
            case Glyph::Compass: drawCompass(g, color, icon.selected); break;
            case Glyph::Person: drawPerson(g, color, icon.selected); break;
            }
        });
        return image ? image->withName(std::string(name)) : nullptr;
    }
    return nullptr;
}

ui::Image::Ptr TJTabBarIcons::imageNamed(std::string_view name)
{
    if (auto bundled = ui::Image::imageNamed(name)) return bundled;
    return tabBarIcon(name);
}
