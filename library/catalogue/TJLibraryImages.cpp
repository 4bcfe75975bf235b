/*
 * Resolves an image name in three steps: the bundle first, then a table of pictures drawn by code,
 * then the shelf's own images. Each table entry pairs a size with a lambda that strokes the
 * picture into a graphics context. The table and the drawer around it are function statics, built
 * on first use and kept from then on.
 */
#include "library/catalogue/TJLibraryImages.h"

#include "frame/kit/DefaultColor.h"
#include "library/shelf/TJShelfImages.h"
#include "platform/ui/base/GraphicsContext.h"

#include <functional>
#include <map>
#include <string>

namespace {

using Picture = ui::DrawnPictures::Picture;

ui::StrokeStyle pen(ui::Color color, double width = 1.8)
{
    return ui::StrokeStyle::rounded(color, width);
}

// An arrow into a tray, in the button's 28 x 28 image area.
void downloadArrow(ui::GraphicsContext& g, ui::Color color)
{
    g.strokeLine({14, 5}, {14, 18}, pen(color));
    g.strokePolyline({{8.5, 12.5}, {14, 18}, {19.5, 12.5}}, pen(color));
    g.strokePolyline({{5, 17}, {5, 23}, {23, 23}, {23, 17}}, pen(color));
}

const std::map<std::string, Picture, std::less<>>& pictures()
{
    // Captured by value below, since the table outlives this call; the green of the first call
    // therefore stays in its lambdas.
    const ui::Color green = DefaultColor::defaultGreenColor();
    static const std::map<std::string, Picture, std::less<>> table = {
        {"book_download", {{28, 28}, [green](ui::GraphicsContext& g) { downloadArrow(g, green); }}},
        // Stopped half-way: the same arrow, greyed.
        {"bookshelf_download",
         {{28, 28}, [](ui::GraphicsContext& g) { downloadArrow(g, DefaultColor::defaultTextColor()); }}},
        // A ring with a gap that turns while the book downloads.
        {"bookshelf_rotate",
         {{28, 28},
          [green](ui::GraphicsContext& g) {
              // The circle is centred at (14, 14), the middle of the 28 x 28 picture, so a turning
              // image does not wobble. The green polyline follows its top right quarter, from (14,
              // 3) to (25, 14).
              g.strokeEllipse({3, 3, 22, 22}, pen(DefaultColor::defaultLineColor(), 2));
              g.strokePolyline({{14, 3}, {20.5, 5.1}, {24.5, 10.5}, {25, 14}}, pen(green, 2));
          }}},
        {"Book_VIP",
         {{22, 12},
          [](ui::GraphicsContext& g) {
              g.fillRoundedRect({0, 0, 22, 12}, 2, DefaultColor::rgb255(242, 156, 40));
              const auto white = pen(ui::Color::white(), 1.2);
              g.strokePolyline({{3, 3}, {5, 9}, {7, 3}}, white);
              g.strokeLine({10, 3}, {10, 9}, white);
              g.strokePolyline({{13, 9}, {13, 3}, {17, 3}, {17, 6}, {13, 6}}, white);
          }}},
    };
    return table;
}

} // namespace

ui::Image::Ptr TJLibraryImages::imageNamed(std::string_view name)
{
    if (auto bundled = ui::Image::imageNamed(name)) return bundled;
    // pictures() completes its table before `drawn` is constructed, so at exit the table is
    // destroyed after it.
    static ui::DrawnPictures drawn(pictures());
    if (auto image = drawn.image(name)) return image;
    return TJShelfImages::imageNamed(name);
}
