/*
 * Draws the shelf's icons as vector strokes and fills, so that a picture can be had without an
 * image file. A static table maps each image name to a size and a painter, and small factories
 * make the painters that several entries share. A lookup by name asks the bundle first, then this
 * table, then the common pictures. The table and the object that serves images from it are built
 * on first use and kept until the program ends.
 */
#include "library/shelf/TJShelfImages.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/TJCommonImages.h"
#include "platform/ui/base/GraphicsContext.h"

#include <functional>
#include <map>
#include <string>

namespace {

using Painter = std::function<void(ui::GraphicsContext&)>;

using Picture = ui::DrawnPictures::Picture;

ui::StrokeStyle shelfPen(ui::Color color, double width = 1.6)
{
    return ui::StrokeStyle::rounded(color, width);
}

const ui::Color kWhite = ui::Color::rgba(1, 1, 1, 1);
const ui::Color kGrey = DefaultColor::rgb255(160, 160, 160);

// A chevron in a square of side `side`, pointing down or up.
Painter chevron(ui::Color color, bool down, double side)
{
    // Captured by value: the painter is stored in the static table and runs long after this call
    // has returned.
    return [=](ui::GraphicsContext& g) {
        // y grows downwards, so the tip is the larger y when pointing down. For side 17 the arms
        // start at y 6.46 and meet at 10.54; pointing up swaps the two.
        const double y0 = down ? side * 0.38 : side * 0.62, y1 = down ? side * 0.62 : side * 0.38;
        g.strokePolyline({{side * 0.25, y0}, {side * 0.5, y1}, {side * 0.75, y0}}, shelfPen(color, 1.8));
    };
}

// A small rounded badge with one letter-like stroke, for the row marks.
Painter badge(ui::Color color, const std::function<void(ui::GraphicsContext&)>& glyph)
{
    // The capture copies the function behind the reference, so a temporary lambda may be passed as
    // the glyph.
    return [=](ui::GraphicsContext& g) {
        // The plate goes first, or it would cover the glyph. Its 15 by 15 size is fixed here, so
        // an entry using a badge must declare the same size.
        g.fillRoundedRect({0, 0, 15, 15}, 3, color);
        glyph(g);
    };
}

const std::map<std::string, Picture, std::less<>>& shelfPictures()
{
    static const std::map<std::string, Picture, std::less<>> table = {
        // An empty shelf board with an open book outline above it.
        {"Bookshelf_Empty",
         {{120, 90},
          [](ui::GraphicsContext& g) {
              // The colour is asked for at each painting, not once when the table is built.
              const auto line = shelfPen(DefaultColor::defaultDrawLineColor(), 2);
              g.strokeLine({10, 78}, {110, 78}, line);
              g.strokePolyline({{30, 30}, {60, 38}, {90, 30}, {90, 66}, {60, 74}, {30, 66}}, line, true);
              // The spine joins the points where the top and bottom edges dip, (60, 38) and (60,
              // 74).
              g.strokeLine({60, 38}, {60, 74}, line);
          }}},
        {"Bookshelf_PullDown_N", {{17, 17}, chevron(kWhite, true, 17)}},
        {"Bookshelf_PullDown_P", {{17, 17}, chevron(kWhite, false, 17)}},
        {"General_PutAway", {{17, 17}, chevron(kGrey, false, 17)}},
        {"General_Open", {{17, 17}, chevron(kGrey, true, 17)}},
        // Swipe-button icons, white on the button's colour (the delete icon is a common one).
        {"bookshelf_download",
         {{22, 22},
          [](ui::GraphicsContext& g) {
              g.strokeLine({11, 3}, {11, 15}, shelfPen(kWhite));
              g.strokePolyline({{6, 10}, {11, 15}, {16, 10}}, shelfPen(kWhite));
              g.strokeLine({4, 19}, {18, 19}, shelfPen(kWhite));
          }}},
        {"Bookshelf_Move",
         {{22, 22},
          [](ui::GraphicsContext& g) {
              g.strokeLine({3, 11}, {17, 11}, shelfPen(kWhite));
              g.strokePolyline({{12, 6}, {17, 11}, {12, 16}}, shelfPen(kWhite));
          }}},
        {"Bookshelf_Details",
         {{22, 22},
          [](ui::GraphicsContext& g) {
              g.strokeEllipse({3, 3, 16, 16}, shelfPen(kWhite));
              // The dot spans x 10 to 12, which centres it on the stem at x 11.
              g.fillEllipse({10, 6.5, 2, 2}, kWhite);
              g.strokeLine({11, 10.5}, {11, 15.5}, shelfPen(kWhite));
          }}},
        // Row marks.
        {"bookshelf_subscribe",
         {{15, 15}, badge(DefaultColor::rgb255(255, 136, 82), [](ui::GraphicsContext& g) {
              g.strokePolyline({{4, 7.5}, {6.5, 10.5}, {11, 4.5}}, shelfPen(kWhite, 1.4));
          })}},
        {"Bookshelf_New",
         {{15, 15}, badge(DefaultColor::defaultRedColor(), [](ui::GraphicsContext& g) {
              g.fillEllipse({5, 5, 5, 5}, kWhite);
          })}},
        // The floating download-manager button.
        {"Bookshelf_D_N",
         {{60, 60},
          [](ui::GraphicsContext& g) {
              g.fillEllipse({8, 8, 44, 44}, DefaultColor::defaultGreenColor().withAlpha(0.9));
              g.strokeLine({30, 19}, {30, 36}, shelfPen(kWhite, 2.2));
              g.strokePolyline({{23, 30}, {30, 37}, {37, 30}}, shelfPen(kWhite, 2.2));
              g.strokeLine({21, 42}, {39, 42}, shelfPen(kWhite, 2.2));
          }}},
        {"Bookshelf_D_P",
         {{60, 60},
          [](ui::GraphicsContext& g) {
              // Circle and arrow have the same coordinates as in Bookshelf_D_N, so swapping the
              // two pictures changes only the fill. Change both together.
              g.fillEllipse({8, 8, 44, 44}, DefaultColor::defaultButtonHighLightedColor());
              g.strokeLine({30, 19}, {30, 36}, shelfPen(kWhite, 2.2));
              g.strokePolyline({{23, 30}, {30, 37}, {37, 30}}, shelfPen(kWhite, 2.2));
              g.strokeLine({21, 42}, {39, 42}, shelfPen(kWhite, 2.2));
          }}},
        // The shelf-name edit button (drawn inside its image insets).
        {"Bookshelf_Edit",
         {{28, 28},
          [](ui::GraphicsContext& g) {
              const auto line = shelfPen(kGrey, 1.6);
              g.strokePolyline({{6, 22}, {7, 17}, {19, 5}, {23, 9}, {11, 21}}, line, true);
              g.strokeLine({4, 25}, {24, 25}, line);
          }}},
    };
    return table;
}

} // namespace

ui::Image::Ptr TJShelfImages::drawnImage(std::string_view name)
{
    static ui::DrawnPictures drawn(shelfPictures());
    // The shelf's own table is asked first, so a name in both sets gives the shelf's picture.
    if (auto image = drawn.image(name)) return image;
    return TJCommonImages::drawnImage(name);
}

ui::Image::Ptr TJShelfImages::imageNamed(std::string_view name)
{
    if (auto bundled = ui::Image::imageNamed(name)) return bundled;
    return drawnImage(name);
}
