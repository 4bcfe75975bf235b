/*
 * Finds a sharing picture by name, first in the bundle and then among pictures drawn from a table
 * of sizes and drawing functions.
 */
#include "account/TJShareImages.h"

#include "frame/kit/DefaultColor.h"
#include "platform/ui/base/GraphicsContext.h"

namespace {

const ui::DrawnPictures::Table& pictures()
{
    static const ui::DrawnPictures::Table table = {
        // The app's icon: an open book, white on the app's green.
        {TJShareImages::kAppIconName,
         {{60, 60},
          [](ui::GraphicsContext& g) {
              g.fillRect({0, 0, 60, 60}, DefaultColor::defaultGreenColor());
              // The two pages mirror each other about x 30, and the 2-unit gap between them shows
              // the green as the spine.
              g.fillPolygon({{10, 18}, {29, 22}, {29, 46}, {10, 42}}, ui::Color::white());
              g.fillPolygon({{31, 22}, {50, 18}, {50, 42}, {31, 46}}, ui::Color::white());
          }}},
    };
    return table;
}

} // namespace

ui::Image::Ptr TJShareImages::imageNamed(std::string_view name)
{
    if (auto bundled = ui::Image::imageNamed(name)) return bundled;
    // Built on the first name the bundle lacks, then kept for later calls.
    static ui::DrawnPictures drawn(pictures());
    return drawn.image(name);
}
