#include "store/TJStoreImages.h"

#include "frame/comment/QMCommunityIcons.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMMenuIcons.h"
#include "frame/kit/TJCategoryCardCell.h"
#include "library/catalogue/TJLibraryImages.h"
#include "platform/ui/base/GraphicsContext.h"

#include <functional>
#include <map>
#include <string>

namespace {

using Picture = ui::DrawnPictures::Picture;

// An open book on a round badge of `color`.
std::function<void(ui::GraphicsContext&)> openBook(ui::Color color)
{
    return [color](ui::GraphicsContext& g) {
        g.fillEllipse({0, 0, 26, 26}, color);
        const auto pen = ui::StrokeStyle::rounded(ui::Color::white(), 1.4);
        g.strokePolyline({{6, 9}, {13, 10.5}, {20, 9}, {20, 18}, {13, 19.5}, {6, 18}}, pen, true);
        g.strokeLine({13, 10.5}, {13, 19.5}, pen);
    };
}

const std::map<std::string, Picture, std::less<>>& pictures()
{
    static const std::map<std::string, Picture, std::less<>> table = {
        // A plain cover at the detail page's size: a tinted board, a darker spine, title lines.
        {"General_BookCover_L",
         {{90, 120},
          [](ui::GraphicsContext& g) {
              g.fillRect({0, 0, 90, 120}, DefaultColor::rgb255(196, 214, 186));
              g.fillRect({0, 0, 10, 120}, DefaultColor::rgb255(120, 150, 105));
              g.fillRect({22, 30, 54, 6}, DefaultColor::rgb255(250, 250, 250));
              g.fillRect({22, 44, 40, 4}, DefaultColor::rgb255(250, 250, 250));
              g.strokeRect({42, 72, 26, 20}, ui::StrokeStyle::rounded(DefaultColor::rgb255(120, 150, 105), 1.5));
          }}},
        // The original-work badge: a red corner over the cover's top left.
        {"Bookstore_Original_L",
         {{34, 34},
          [](ui::GraphicsContext& g) { g.fillPolygon({{0, 0}, {34, 0}, {0, 34}}, DefaultColor::defaultRedColor()); }}},
        // Share: three joined dots, white for the navigation bar.
        {"Bookshelf_Share",
         {{22, 22},
          [](ui::GraphicsContext& g) {
              const auto pen = ui::StrokeStyle::rounded(ui::Color::white(), 1.6);
              g.strokeLine({6, 11}, {16, 5}, pen);
              g.strokeLine({6, 11}, {16, 17}, pen);
              g.fillEllipse({3, 8, 6, 6}, ui::Color::white());
              g.fillEllipse({13, 2, 6, 6}, ui::Color::white());
              g.fillEllipse({13, 14, 6, 6}, ui::Color::white());
          }}},
        // Filter: a white funnel for the navigation bar.
        {"Nav_Screening",
         {{22, 22},
          [](ui::GraphicsContext& g) {
              g.fillPolygon({{2, 4}, {20, 4}, {13, 12}, {13, 19}, {9, 17}, {9, 12}}, ui::Color::white());
          }}},
        // The filter menu's open bar button: a green chevron pointing up.
        {"General_PutAway_Green",
         {{17, 17},
          [](ui::GraphicsContext& g) {
              g.strokePolyline({{4.25, 10.5}, {8.5, 6.5}, {12.75, 10.5}},
                               ui::StrokeStyle::rounded(DefaultColor::defaultGreenColor(), 1.8));
          }}},
        // The classify screen's block icons: an open book in blue, pink and brown.
        {"Bookstore_BoyBook", {{26, 26}, openBook(DefaultColor::rgb255(74, 144, 226))}},
        {"Bookstore_GirlBook", {{26, 26}, openBook(DefaultColor::rgb255(240, 110, 150))}},
        {"Bookstore_ClassicBook", {{26, 26}, openBook(DefaultColor::rgb255(176, 128, 72))}},
    };
    return table;
}

} // namespace

ui::Image::Ptr TJStoreImages::drawnImage(std::string_view name)
{
    static ui::DrawnPictures drawn(pictures());
    return drawn.image(name);
}

ui::Image::Ptr TJStoreImages::imageNamed(std::string_view name)
{
    if (auto bundled = ui::Image::imageNamed(name)) return bundled;
    if (auto drawn = drawnImage(name)) return drawn;
    if (auto card = TJCategoryCardCell::drawnImage(name)) return card;
    if (auto library = TJLibraryImages::imageNamed(name)) return library;
    if (auto menu = QMMenuIcons::imageNamed(name)) return menu;
    return QMCommunityIcons::imageNamed(name);
}
