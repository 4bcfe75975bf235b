/*
 * Hands out small shared pictures by name, preferring a bundle image and falling back to drawing
 * code. A request passes from imageNamed to drawnImage, which first tries the names rendered anew
 * on each call and then the table of size and drawing block kept for the life of the program. A
 * name must be handled in one of those two places to have a drawn form.
 */
#include "frame/kit/TJCommonImages.h"

#include "frame/kit/DefaultColor.h"
#include "platform/foundation/Device.h"
#include "platform/ui/base/GraphicsContext.h"

#include <map>
#include <string>

namespace {

// Built on the first call and returned by reference, which stays valid because the table is a
// function-local static. std::less<> permits look-ups by string_view without building a
// std::string.
const std::map<std::string, ui::DrawnPictures::Picture, std::less<>>& commonPictures()
{
    static const std::map<std::string, ui::DrawnPictures::Picture, std::less<>> table = {
        // A plain cover: a tinted board with a darker spine and two title lines.
        {TJCommonImages::kCoverPlaceholderImageName,
         {{63, 84},
          [](ui::GraphicsContext& g) {
              g.fillRect({0, 0, 63, 84}, DefaultColor::rgb255(196, 214, 186));
              // The spine goes over the board's left 7 points, so it has to be filled after the
              // board.
              g.fillRect({0, 0, 7, 84}, DefaultColor::rgb255(120, 150, 105));
              g.fillRect({16, 22, 38, 4}, DefaultColor::rgb255(250, 250, 250));
              g.fillRect({16, 32, 28, 3}, DefaultColor::rgb255(250, 250, 250));
              g.strokeRect({30, 50, 18, 14}, ui::StrokeStyle::rounded(DefaultColor::rgb255(120, 150, 105), 1.2));
          }}},
        {TJCommonImages::kOriginalMarkImageName,
         {{24, 24},
          [](ui::GraphicsContext& g) { g.fillPolygon({{0, 0}, {24, 0}, {0, 24}}, DefaultColor::defaultRedColor()); }}},
        // A bin, white on the swipe button's colour.
        {TJCommonImages::kDeleteImageName,
         {{22, 22},
          [](ui::GraphicsContext& g) {
              const auto pen = ui::StrokeStyle::rounded(ui::Color::rgba(1, 1, 1, 1), 1.6);
              g.strokeLine({4, 6}, {18, 6}, pen);
              g.strokeLine({9, 3.5}, {13, 3.5}, pen);
              // The sides taper from 10 points apart at the top (6 to 16) to 8 at the bottom (7 to
              // 15); the path stays open because the lid line already closes it at y 6.
              g.strokePolyline({{6, 6}, {7, 19}, {15, 19}, {16, 6}}, pen);
          }}},
    };
    return table;
}

constexpr ui::Color kGiftRed = DefaultColor::rgb255(240, 80, 60);
constexpr ui::Color kGiftGold = DefaultColor::rgb255(255, 196, 0);

// A wrapped present: the box, its lid and a ribbon across both, in a square of `side`.
void present(ui::GraphicsContext& g, double side)
{
    // All coordinates below are on a 24-unit grid, and u scales them to the wanted side: 24 gives
    // u = 1, 21 gives 0.875, so the 18-unit box becomes 15.75 wide.
    const double u = side / 24;
    g.fillRect({3 * u, 11 * u, 18 * u, 11 * u}, kGiftRed);
    // The lid spans 7 to 12 and the box starts at 11, so they overlap by one unit and show no gap
    // at fractional scales.
    g.fillRect({1 * u, 7 * u, 22 * u, 5 * u}, kGiftRed);
    // Gold comes after red so that the ribbon stays on top; 10.5 to 13.5 centres it on the middle,
    // 12.
    g.fillRect({10.5 * u, 7 * u, 3 * u, 15 * u}, kGiftGold);
    g.fillRect({1 * u, 9 * u, 22 * u, 1.5 * u}, kGiftGold);
    const auto bow = ui::StrokeStyle::rounded(kGiftGold, 2 * u);
    g.strokePolyline({{12 * u, 7 * u}, {7 * u, 2 * u}, {5 * u, 5 * u}, {12 * u, 7 * u}}, bow);
    // Mirrors the first loop about x = 12 (7 becomes 17, 5 becomes 19); both start and end at the
    // middle of the lid's top edge.
    g.strokePolyline({{12 * u, 7 * u}, {17 * u, 2 * u}, {19 * u, 5 * u}, {12 * u, 7 * u}}, bow);
}


// The pictures drawn afresh at the device's scale on each request.
ui::Image::Ptr drawnAtDeviceScale(std::string_view name)
{
    const double scale = ns::Device::current().scale();
    if (name == TJCommonImages::kAuthorMarkImageName) {
        // An orange disc with a white upward arrow: the reader writes books here.
        return ui::ImageRenderer::render({20, 20}, scale, [](ui::GraphicsContext& g) {
            g.fillEllipse({0, 0, 20, 20}, DefaultColor::rgb255(255, 132, 0));
            const auto pen = ui::StrokeStyle::rounded(ui::Color::white(), 2);
            g.strokePolyline({{10, 15}, {10, 5}}, pen);
            g.strokePolyline({{6, 9}, {10, 5}, {14, 9}}, pen);
        });
    }
    if (name == TJCommonImages::kGiftImageName)
        return ui::ImageRenderer::render({24, 24}, scale, [](ui::GraphicsContext& g) { present(g, 24); });
    // The canvas size and the side passed to present must agree, or the present would be cropped
    // or leave a margin.
    if (name == TJCommonImages::kGiftCenterImageName)
        return ui::ImageRenderer::render({21, 21}, scale, [](ui::GraphicsContext& g) { present(g, 21); });
    // Null sends the caller on to the table.
    return nullptr;
}

} // namespace

ui::Image::Ptr TJCommonImages::drawnImage(std::string_view name)
{
    if (auto image = drawnAtDeviceScale(name)) return image->withName(std::string(name));
    static ui::DrawnPictures drawn(commonPictures());
    return drawn.image(name);
}

ui::Image::Ptr TJCommonImages::imageNamed(std::string_view name)
{
    if (auto bundled = ui::Image::imageNamed(name)) return bundled;
    return drawnImage(name);
}
