/*
 * Finds a sharing picture by name, in the bundle first and then among pictures kept as drawing
 * code. sharePictures maps each name to a size and a closure; targetIcon makes the closures of the
 * round icons, so those entries supply only a disc colour and a mark. Coordinates are in the
 * picture's own space, 60 by 60 for the app icon and 50 by 50 for the targets.
 */
#include "frame/share/TJShareImages.h"

#include "frame/kit/DefaultColor.h"
#include "platform/ui/base/GraphicsContext.h"

#include <functional>

namespace {

constexpr double kIcon = 50;

// A round target icon of `colour` with a white mark drawn by `mark`.
ui::DrawnPictures::Picture targetIcon(ui::Color colour, std::function<void(ui::GraphicsContext&)> mark)
{
    // Both captures are by value because the closure outlives this call. The disc is filled first
    // so that the mark lies over it.
    return {{kIcon, kIcon}, [colour, mark = std::move(mark)](ui::GraphicsContext& g) {
                g.fillEllipse({0, 0, kIcon, kIcon}, colour);
                mark(g);
            }};
}

const ui::DrawnPictures::Table& sharePictures()
{
    static const ui::DrawnPictures::Table table = {
        // The app's icon: an open book, white on the app's green.
        {TJShareImages::kAppIconName,
         {{60, 60},
          [](ui::GraphicsContext& g) {
              g.fillRect({0, 0, 60, 60}, DefaultColor::defaultGreenColor());
              // The left page ends at x 29 and the right one starts at 31, which leaves a green
              // strip 2 wide as the spine.
              g.fillPolygon({{10, 18}, {29, 22}, {29, 46}, {10, 42}}, ui::Color::white());
              g.fillPolygon({{31, 22}, {50, 18}, {50, 42}, {31, 46}}, ui::Color::white());
          }}},
        // QQ: a round head over a wide body.
        {TJShareImages::kQQIconName, targetIcon(DefaultColor::rgb255(18, 183, 245), [](ui::GraphicsContext& g) {
             g.fillEllipse({17, 10, 16, 18}, ui::Color::white());
             // Starts at y 24 while the head reaches down to 28, so the two white shapes join.
             g.fillEllipse({13, 24, 24, 16}, ui::Color::white());
         })},
        // WeChat: two speech bubbles.
        {TJShareImages::kWeChatIconName, targetIcon(DefaultColor::rgb255(62, 185, 54), [](ui::GraphicsContext& g) {
             g.fillEllipse({9, 13, 22, 17}, ui::Color::white());
             g.fillEllipse({21, 21, 20, 15}, ui::Color::white());
         })},
        // Timeline: a ring.
        {TJShareImages::kTimelineIconName, targetIcon(DefaultColor::rgb255(98, 175, 230), [](ui::GraphicsContext& g) {
             g.strokeEllipse({13, 13, 24, 24}, ui::StrokeStyle::rounded(ui::Color::white(), 4));
         })},
        // QZone: a star.
        {TJShareImages::kQZoneIconName, targetIcon(DefaultColor::rgb255(250, 190, 30), [](ui::GraphicsContext& g) {
             // Outer and inner corners alternate, ten in all, mirrored about x = 25.
             g.fillPolygon({{25, 9}, {29, 20}, {41, 20}, {31, 27}, {35, 39}, {25, 32}, {15, 39}, {19, 27}, {9, 20}, {21, 20}},
                           ui::Color::white());
         })},
        // Weibo: an eye.
        {TJShareImages::kWeiboIconName, targetIcon(DefaultColor::rgb255(230, 22, 45), [](ui::GraphicsContext& g) {
             g.fillEllipse({10, 16, 30, 20}, ui::Color::white());
             // Repeats the disc's colour so that the pupil looks cut out; change both together.
             g.fillEllipse({20, 21, 10, 10}, DefaultColor::rgb255(230, 22, 45));
         })},
        // Copy link: two chain links.
        {TJShareImages::kLinkIconName, targetIcon(DefaultColor::rgb255(140, 140, 140), [](ui::GraphicsContext& g) {
             const auto pen = ui::StrokeStyle::rounded(ui::Color::white(), 3);
             // Radius 5 is half the height, which makes the ends round; the links overlap from x
             // 22 to 28.
             g.strokeRoundedRect({10, 20, 18, 10}, 5, pen);
             g.strokeRoundedRect({22, 20, 18, 10}, 5, pen);
         })},
    };
    return table;
}

} // namespace

ui::Image::Ptr TJShareImages::imageNamed(std::string_view name)
{
    kMainQueue.check();
    if (auto bundled = ui::Image::imageNamed(name)) return bundled;
    // Built at the first name the bundle lacks and kept for later calls.
    static ui::DrawnPictures drawn(sharePictures());
    return drawn.image(name);
}
