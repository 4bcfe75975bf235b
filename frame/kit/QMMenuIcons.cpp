/*
 * Looks a name up in a fixed table that pairs it with a side length and a drawing function, then
 * has the renderer run that function on a square of that side. The drawing functions use fixed
 * point coordinates and never scale to the square, so a side and its function must change
 * together. They share the pen helper and the white colour; the two bookmarks also share one
 * outline, and the two suns one function. No picture is kept here between calls.
 */
#include "frame/kit/QMMenuIcons.h"

#include "frame/kit/DefaultColor.h"
#include "platform/ui/base/GraphicsContext.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using ui::GraphicsContext;
using ui::Point;
using ui::Rect;

constexpr double kScale = 2;

// Rounded pen shared by the drawings. A stroke is centred on its path, so the default width
// reaches 0.8 points to either side; keep that much room at the edges of the square.
ui::StrokeStyle menuPen(ui::Color color, double width = 1.6)
{
    return ui::StrokeStyle::rounded(color, width);
}

const ui::Color kMenuWhite = ui::Color::white();

// Menu bar pictures: white line drawings on the dark bars, 25 points square.
void drawBack(GraphicsContext& g)
{
    g.strokePolyline({{15.5, 5}, {8, 12.5}, {15.5, 20}}, menuPen(kMenuWhite, 2));
}

void drawMore(GraphicsContext& g)
{
    for (double x : {5.5, 12.5, 19.5}) g.fillEllipse({x - 2, 10.5, 4, 4}, kMenuWhite);
}

// One outline for both bookmark states, so switching between them does not shift the shape. The
// last edge, up the left side, is missing from the list: stroking callers must pass true to close
// it.
std::vector<Point> ribbon()
{
    return {{7, 3.5}, {18, 3.5}, {18, 21.5}, {12.5, 16.5}, {7, 21.5}};
}

void drawMark(GraphicsContext& g)
{
    g.strokePolyline(ribbon(), menuPen(kMenuWhite), true);
}

void drawMarkSelected(GraphicsContext& g)
{
    g.fillPolygon(ribbon(), DefaultColor::defaultGreenColor());
    // The fill ends on the path itself, 11 points wide. Stroking it too adds 0.8 on each side,
    // which makes the filled ribbon 12.6 wide, the same as the outlined one.
    g.strokePolyline(ribbon(), menuPen(DefaultColor::defaultGreenColor()), true);
}

void drawCatalogue(GraphicsContext& g)
{
    for (double y : {6.5, 12.5, 18.5}) {
        g.fillEllipse({3.5, y - 1.2, 2.4, 2.4}, kMenuWhite);
        g.strokeLine({9, y}, {21.5, y}, menuPen(kMenuWhite));
    }
}

void drawSetting(GraphicsContext& g)
{
    // A large and a small letter A: the type size.
    g.strokePolyline({{2.5, 21}, {9, 4}, {15.5, 21}}, menuPen(kMenuWhite));
    // The crossbar ends where the slanted legs are at y 15, about x 4.8 and 13.2. Moving the bar
    // or the apex means working out both ends again.
    g.strokeLine({5, 15}, {13, 15}, menuPen(kMenuWhite));
    g.strokePolyline({{15, 21}, {18.75, 11}, {22.5, 21}}, menuPen(kMenuWhite, 1.3));
    g.strokeLine({16.4, 17.5}, {21.1, 17.5}, menuPen(kMenuWhite, 1.3));
}

void drawBarrage(GraphicsContext& g)
{
    // A speech bubble with two lines of text flying through it.
    const std::vector<Point> bubble = {{3, 5}, {22, 5}, {22, 17}, {11, 17}, {6.5, 21}, {7, 17}, {3, 17}};
    g.strokePolyline(bubble, menuPen(kMenuWhite), true);
    g.strokeLine({7, 9.5}, {18, 9.5}, menuPen(kMenuWhite, 1.3));
    g.strokeLine({7, 13}, {14, 13}, menuPen(kMenuWhite, 1.3));
}

// Brightness: a sun, small and plain for low light, larger with long rays for high light.
void drawSun(GraphicsContext& g, double coreRadius, double rayLength)
{
    const ui::Color grey = DefaultColor::rgb255(170, 170, 170);
    const double c = 14;
    g.strokeEllipse({c - coreRadius, c - coreRadius, 2 * coreRadius, 2 * coreRadius}, menuPen(grey, 1.5));
    for (int i = 0; i < 8; ++i) {
        // Eight rays, 45 degrees apart, each starting 2.5 points outside the core. With core 4.5
        // and ray 4.5 they run from 7 to 11.5 points off the centre, and half the pen width takes
        // them to 12.25, still inside the 14 available. With core 3 and ray 2 they run from 5.5 to
        // 7.5.
        const double a = i * M_PI / 4;
        const double from = coreRadius + 2.5;
        g.strokeLine({c + from * std::cos(a), c + from * std::sin(a)},
                     {c + (from + rayLength) * std::cos(a), c + (from + rayLength) * std::sin(a)}, menuPen(grey, 1.5));
    }
}

void drawCheck(GraphicsContext& g)
{
    g.strokePolyline({{3.5, 10.5}, {8, 15}, {16.5, 5.5}}, menuPen(DefaultColor::defaultGreenColor(), 2));
}

// More-menu row icons, 21 points square, white.
void drawBuy(GraphicsContext& g)
{
    g.strokeEllipse({2.5, 2.5, 16, 16}, menuPen(kMenuWhite, 1.4));
    g.strokePolyline({{7, 6}, {10.5, 10}, {14, 6}}, menuPen(kMenuWhite, 1.4));
    g.strokeLine({10.5, 10}, {10.5, 15.5}, menuPen(kMenuWhite, 1.4));
    g.strokeLine({7.5, 11.5}, {13.5, 11.5}, menuPen(kMenuWhite, 1.2));
}

void drawDetail(GraphicsContext& g)
{
    g.strokeRect({4, 2.5, 13, 16}, menuPen(kMenuWhite, 1.4));
    for (double y : {7.0, 10.5, 14.0}) g.strokeLine({7, y}, {14, y}, menuPen(kMenuWhite, 1.2));
}

void drawShare(GraphicsContext& g)
{
    g.strokePolyline({{6, 9}, {3.5, 9}, {3.5, 18.5}, {17.5, 18.5}, {17.5, 9}, {15, 9}}, menuPen(kMenuWhite, 1.4));
    g.strokeLine({10.5, 2.5}, {10.5, 13}, menuPen(kMenuWhite, 1.4));
    g.strokePolyline({{7, 6}, {10.5, 2.5}, {14, 6}}, menuPen(kMenuWhite, 1.4));
}

void drawDownload(GraphicsContext& g)
{
    g.strokeLine({10.5, 2.5}, {10.5, 14}, menuPen(kMenuWhite, 1.4));
    g.strokePolyline({{6, 9.5}, {10.5, 14}, {15, 9.5}}, menuPen(kMenuWhite, 1.4));
    g.strokeLine({3.5, 18.5}, {17.5, 18.5}, menuPen(kMenuWhite, 1.4));
}

void drawRecommend(GraphicsContext& g)
{
    std::vector<Point> star;
    for (int i = 0; i < 10; ++i) {
        // Even steps give the five outer tips, odd steps the inner corners between them.
        const double r = i % 2 == 0 ? 8.5 : 3.6;
        // Starting at minus 90 degrees puts the first tip straight up, at (10.5, 2.7); steps of 36
        // degrees follow. The lower tips reach only about y 18.1, so the centre sits at 11.2
        // rather than 10.5 to make the star look centred in its square.
        const double a = -M_PI / 2 + i * M_PI / 5;
        star.push_back({10.5 + r * std::cos(a), 11.2 + r * std::sin(a)});
    }
    g.strokePolyline(star, menuPen(kMenuWhite, 1.3), true);
}

void drawTicket(GraphicsContext& g)
{
    g.strokeRoundedRect({2.5, 5.5, 16, 10}, 2, menuPen(kMenuWhite, 1.4));
    auto dashed = menuPen(kMenuWhite, 1.1);
    dashed.dash = {1.5, 1.5};
    // Rounded caps would lengthen each dash by 0.55 at both ends and leave only 0.4 of the
    // 1.5-point gap, so the tear line would look almost solid.
    dashed.cap = ui::LineCap::Butt;
    g.strokeLine({13, 6.5}, {13, 14.5}, dashed);
}

void drawOrder(GraphicsContext& g)
{
    g.strokeRect({4.5, 3.5, 12, 15}, menuPen(kMenuWhite, 1.4));
    g.strokePolyline({{7.5, 11}, {9.8, 13.3}, {13.8, 8.5}}, menuPen(kMenuWhite, 1.4));
}

void drawMoney(GraphicsContext& g)
{
    g.strokeRect({3, 8, 15, 10.5}, menuPen(kMenuWhite, 1.4));
    g.strokeLine({3, 11.5}, {18, 11.5}, menuPen(kMenuWhite, 1.2));
    g.strokeLine({10.5, 8}, {10.5, 18.5}, menuPen(kMenuWhite, 1.2));
    // One stroke draws both loops of the bow: it leaves the knot at (10.5, 8), returns to it after
    // the left loop, and ends there after the right one.
    g.strokePolyline({{10.5, 8}, {6.5, 3.5}, {5, 6}, {10.5, 8}, {16, 6}, {14.5, 3.5}, {10.5, 8}}, menuPen(kMenuWhite, 1.2));
}

void drawError(GraphicsContext& g)
{
    g.strokePolyline({{10.5, 2.5}, {19, 18}, {2, 18}}, menuPen(kMenuWhite, 1.4), true);
    g.strokeLine({10.5, 8}, {10.5, 12.5}, menuPen(kMenuWhite, 1.5));
    g.fillEllipse({9.7, 14.3, 1.6, 1.6}, kMenuWhite);
}

// The name is a view that owns no text, so it must refer to a string literal. The plain function
// pointer accepts lambdas only if they capture nothing.
struct Icon {
    std::string_view name;
    double side;
    void (*draw)(GraphicsContext&);
};

// Names are compared exactly, including case and spelling, so an entry must be written just as its
// callers write it. If a name appeared twice, the first entry would win.
const Icon kIcons[] = {
    {"Read_Back", 25, drawBack},
    {"Read_More", 25, drawMore},
    {"Read_Mark_N", 25, drawMark},
    {"Read_Mark_P", 25, drawMarkSelected},
    {"Read_Catalogue", 25, drawCatalogue},
    {"Read_Setting", 25, drawSetting},
    {"Read_Barrage", 25, drawBarrage},
    {"read_lightLow", 28, [](GraphicsContext& g) { drawSun(g, 3, 2); }},
    {"read_lightHigh", 28, [](GraphicsContext& g) { drawSun(g, 4.5, 4.5); }},
    {"General_OK_L", 20, drawCheck},
    {"Read_Buy", 21, drawBuy},
    {"Read_Detail", 21, drawDetail},
    {"Read_Share", 21, drawShare},
    {"Read_Downlode", 21, drawDownload},
    {"Read_Recommend", 21, drawRecommend},
    {"Read_Ticket", 21, drawTicket},
    {"Read_Order", 21, drawOrder},
    {"Read_Money", 21, drawMoney},
    {"Read_Error", 21, drawError},
};

} // namespace

ui::Image::Ptr QMMenuIcons::drawnIcon(std::string_view name)
{
    for (const auto& icon : kIcons) {
        if (icon.name != name) continue;
        auto image = ui::ImageRenderer::render(ui::Size{icon.side, icon.side}, kScale, icon.draw);
        // A failed render gives nothing, the same result as an unknown name, so callers have one
        // case to handle.
        return image ? image->withName(std::string(name)) : nullptr;
    }
    return nullptr;
}

ui::Image::Ptr QMMenuIcons::imageNamed(std::string_view name)
{
    if (auto bundled = ui::Image::imageNamed(name)) return bundled;
    return drawnIcon(name);
}
