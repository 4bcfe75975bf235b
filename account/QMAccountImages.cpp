/*
 * Draws 20 by 20 pictures for the five account icon names and hands them out by name. The table
 * pairs each name with a size and a paint function. drawnImage looks a name up there through one
 * long-lived DrawnPictures, and imageNamed turns to it only when the bundle has no image of that
 * name.
 */
#include "account/QMAccountImages.h"

#include "frame/kit/DefaultColor.h"
#include "platform/ui/base/GraphicsContext.h"

namespace {

constexpr double kIcon = 20;

const ui::DrawnPictures::Table& pictures()
{
    // Static, so the paint functions below can use it without capturing it, at whatever later time
    // they run.
    static const ui::Color ink = DefaultColor::rgb255(150, 150, 150);
    static const ui::DrawnPictures::Table table = {
        // A person: head and shoulders.
        {QMAccountImages::kAccountIconName, {{kIcon, kIcon}, [](ui::GraphicsContext& g) {
             g.fillEllipse({6, 1, 8, 8}, ink);
             g.fillRoundedRect({2, 11, 16, 8}, 4, ink);
         }}},
        // A phone: a tall rounded body with a screen.
        {QMAccountImages::kPhoneIconName, {{kIcon, kIcon}, [](ui::GraphicsContext& g) {
             g.fillRoundedRect({4, 0, 12, 20}, 2, ink);
             g.fillRect({6, 2, 8, 13}, ui::Color::white());
         }}},
        // A letter: an envelope with its flap.
        {QMAccountImages::kMailboxIconName, {{kIcon, kIcon}, [](ui::GraphicsContext& g) {
             g.fillRect({1, 4, 18, 12}, ink);
             g.strokeLine({1, 4}, {10, 11}, ui::StrokeStyle::rounded(ui::Color::white(), 1.5));
             g.strokeLine({19, 4}, {10, 11}, ui::StrokeStyle::rounded(ui::Color::white(), 1.5));
         }}},
        // A code: a shield.
        {QMAccountImages::kCodeIconName, {{kIcon, kIcon}, [](ui::GraphicsContext& g) {
             g.fillPolygon({{10, 0}, {18, 3}, {17, 12}, {10, 20}, {3, 12}, {2, 3}}, ink);
         }}},
        // A password: a padlock.
        {QMAccountImages::kCipherIconName, {{kIcon, kIcon}, [](ui::GraphicsContext& g) {
             g.strokeRoundedRect({6, 1, 8, 12}, 4, ui::StrokeStyle::rounded(ink, 2));
             // Painted after the shackle, which spans y 1 to 13: the body starts at 8 and covers
             // its lower part, so only the arch above 8 shows.
             g.fillRoundedRect({3, 8, 14, 12}, 2, ink);
         }}},
    };
    return table;
}

} // namespace

ui::Image::Ptr QMAccountImages::drawnImage(std::string_view name)
{
    static ui::DrawnPictures drawn(pictures());
    return drawn.image(name);
}

ui::Image::Ptr QMAccountImages::imageNamed(std::string_view name)
{
    if (auto bundled = ui::Image::imageNamed(name)) return bundled;
    return drawnImage(name);
}
