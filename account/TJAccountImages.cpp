#include "account/TJAccountImages.h"

#include "frame/comment/QMCommunityIcons.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/GuideBubble.h"
#include "frame/kit/TJCategoryCardCell.h"
#include "frame/kit/TJCommonImages.h"
#include "platform/ui/base/GraphicsContext.h"

#include <cmath>
#include <functional>
#include <map>
#include <string>

namespace {

using Picture = ui::DrawnPictures::Picture;
using G = ui::GraphicsContext;

// The task guide points at the task row.
constexpr const char* kTaskGuideWords = "点这里做任务，领取奖励";

constexpr ui::Color kGreen = DefaultColor::rgb255(58, 187, 130);
constexpr ui::Color kIconGrey = DefaultColor::rgb255(120, 120, 120);

// A flag on a pole: the task icon, in `colour`.
void taskIcon(G& g, ui::Color colour)
{
    const auto pen = ui::StrokeStyle::rounded(colour, 1.6);
    g.strokeRoundedRect({3, 2, 15, 17}, 2, pen);
    g.strokePolyline({{6.5, 9}, {9, 11.5}, {14, 6.5}}, pen);
    g.strokeLine({7, 15}, {14, 15}, pen);
}

// A round avatar placeholder: a tinted disc with a head and shoulders.
Picture genderPlaceholder(double side, ui::Color tint)
{
    return {{side, side}, [side, tint](G& g) {
                g.fillEllipse({0, 0, side, side}, tint);
                const double u = side / 70;
                g.fillEllipse({25 * u, 14 * u, 20 * u, 22 * u}, ui::Color::white());
                g.fillEllipse({13 * u, 40 * u, 44 * u, 40 * u}, ui::Color::white());
            }};
}

// The header's backdrop: the green of the bar fading to a lighter green.
Picture background(double width, double height)
{
    return {{width, height}, [width, height](G& g) {
                const int bands = 24;
                for (int i = 0; i < bands; ++i) {
                    const double t = double(i) / bands;
                    const ui::Color c = ui::Color::rgba(0.16 + 0.18 * t, 0.62 + 0.12 * t, 0.45 + 0.12 * t);
                    g.fillRect({0, height * i / bands, width, height / bands + 1}, c);
                }
                g.fillEllipse({width * 0.7, -height * 0.3, width * 0.5, height * 0.9}, ui::Color::white(1, 0.06));
                g.fillEllipse({-width * 0.2, height * 0.5, width * 0.5, height * 0.8}, ui::Color::white(1, 0.05));
            }};
}

// The follow button: a ring with a plus (or a tick once following).
Picture followButton(bool following, bool pressed)
{
    return {{33, 33}, [following, pressed](G& g) {
                const ui::Color c = ui::Color::white(1, pressed ? 0.6 : 1);
                const auto pen = ui::StrokeStyle::rounded(c, 1.6);
                g.strokeEllipse({1.5, 1.5, 30, 30}, pen);
                if (following) {
                    g.strokePolyline({{10, 17}, {15, 22}, {23, 12}}, pen);
                } else {
                    g.strokeLine({16.5, 10}, {16.5, 23}, pen);
                    g.strokeLine({10, 16.5}, {23, 16.5}, pen);
                }
            }};
}

// The letter button: a ring around an envelope.
Picture letterButton(bool pressed)
{
    return {{33, 33}, [pressed](G& g) {
                const ui::Color c = ui::Color::white(1, pressed ? 0.6 : 1);
                const auto pen = ui::StrokeStyle::rounded(c, 1.6);
                g.strokeEllipse({1.5, 1.5, 30, 30}, pen);
                g.strokeRect({9, 11, 15, 11}, pen);
                g.strokePolyline({{9, 11}, {16.5, 17}, {24, 11}}, pen);
            }};
}

const std::map<std::string, Picture, std::less<>>& pictures()
{
    static const ui::Color formInk = DefaultColor::rgb255(150, 150, 150);
    static const std::map<std::string, Picture, std::less<>> table = {
        // The account forms' icons, 20 pt. A person: head and shoulders.
        {TJAccountImages::kAccountIconName, {{20, 20}, [](G& g) {
             g.fillEllipse({6, 1, 8, 8}, formInk);
             g.fillRoundedRect({2, 11, 16, 8}, 4, formInk);
         }}},
        // A phone: a tall rounded body with a screen.
        {TJAccountImages::kPhoneIconName, {{20, 20}, [](G& g) {
             g.fillRoundedRect({4, 0, 12, 20}, 2, formInk);
             g.fillRect({6, 2, 8, 13}, ui::Color::white());
         }}},
        // A letter: an envelope with its flap.
        {TJAccountImages::kMailboxIconName, {{20, 20}, [](G& g) {
             g.fillRect({1, 4, 18, 12}, formInk);
             g.strokeLine({1, 4}, {10, 11}, ui::StrokeStyle::rounded(ui::Color::white(), 1.5));
             g.strokeLine({19, 4}, {10, 11}, ui::StrokeStyle::rounded(ui::Color::white(), 1.5));
         }}},
        // A code: a shield.
        {TJAccountImages::kCodeIconName, {{20, 20}, [](G& g) {
             g.fillPolygon({{10, 0}, {18, 3}, {17, 12}, {10, 20}, {3, 12}, {2, 3}}, formInk);
         }}},
        // A password: a padlock.
        {TJAccountImages::kCipherIconName, {{20, 20}, [](G& g) {
             g.strokeRoundedRect({6, 1, 8, 12}, 4, ui::StrokeStyle::rounded(formInk, 2));
             g.fillRoundedRect({3, 8, 14, 12}, 2, formInk);
         }}},
        {"My_Task", {{21, 21}, [](G& g) { taskIcon(g, DefaultColor::rgb255(255, 160, 0)); }}},
        // The guide's white copy of the task icon, over the dimmed screen.
        {"My_Task_W", {{21, 21}, [](G& g) { taskIcon(g, ui::Color::white()); }}},
        // Messages: a speech bubble.
        {"My_News",
         {{21, 21},
          [](G& g) {
              const auto pen = ui::StrokeStyle::rounded(DefaultColor::rgb255(30, 160, 240), 1.6);
              g.strokeRoundedRect({2, 3, 17, 12}, 3, pen);
              g.strokePolyline({{6, 15}, {6, 19}, {10, 15}}, pen);
          }}},
        // Recharge: a coin with a yuan sign.
        {"My_Recharge",
         {{21, 21},
          [](G& g) {
              const auto pen = ui::StrokeStyle::rounded(DefaultColor::rgb255(240, 80, 60), 1.6);
              g.strokeEllipse({2, 2, 17, 17}, pen);
              g.strokePolyline({{7, 6}, {10.5, 10}, {14, 6}}, pen);
              g.strokeLine({10.5, 10}, {10.5, 16}, pen);
              g.strokeLine({7.5, 12}, {13.5, 12}, pen);
          }}},
        // Recharge records: a sheet with lines.
        {"My_Record",
         {{21, 21},
          [](G& g) {
              const auto pen = ui::StrokeStyle::rounded(kGreen, 1.6);
              g.strokeRoundedRect({4, 2, 13, 17}, 2, pen);
              g.strokeLine({7, 7}, {14, 7}, pen);
              g.strokeLine({7, 11}, {14, 11}, pen);
              g.strokeLine({7, 15}, {11, 15}, pen);
          }}},
        // Settings: a cog.
        {"My_SetUp",
         {{21, 21},
          [](G& g) {
              const auto pen = ui::StrokeStyle::rounded(kIconGrey, 1.6);
              g.strokeEllipse({7, 7, 7, 7}, pen);
              for (int i = 0; i < 8; ++i) {
                  const double a = i * 3.14159265 / 4;
                  g.strokeLine({10.5 + 5.5 * std::cos(a), 10.5 + 5.5 * std::sin(a)},
                               {10.5 + 8.5 * std::cos(a), 10.5 + 8.5 * std::sin(a)}, pen);
              }
          }}},
        // The task guide's callout beside the task row, naming what the row is for.
        {"Guide_Task", {{guidebubble::kWidth, guidebubble::kHeight}, [](G& g) { guidebubble::draw(g, kTaskGuideWords); }}},
        {"General_Background.jpg", background(375, 185)},
        {"General_Background_iPad.jpg", background(768, 250)},
        {"gender_boy_70", genderPlaceholder(70, DefaultColor::rgb255(120, 180, 235))},
        {"gender_girl_70", genderPlaceholder(70, DefaultColor::rgb255(240, 150, 180))},
        {"gender_boy_110", genderPlaceholder(110, DefaultColor::rgb255(120, 180, 235))},
        {"gender_girl_110", genderPlaceholder(110, DefaultColor::rgb255(240, 150, 180))},
        {"gender_boy_60", genderPlaceholder(60, DefaultColor::rgb255(120, 180, 235))},
        {"gender_girl_60", genderPlaceholder(60, DefaultColor::rgb255(240, 150, 180))},
        // The chosen row's and the chosen tile's mark: a green tick.
        {"General_OK_L",
         {{20, 20},
          [](G& g) {
              g.strokePolyline({{3, 10}, {8, 15}, {17, 5}}, ui::StrokeStyle::rounded(DefaultColor::defaultGreenColor(), 2.2));
          }}},
        // The clear button of an input: a grey disc with a white cross.
        {"General_CancelInput",
         {{15, 15},
          [](G& g) {
              g.fillEllipse({0, 0, 15, 15}, DefaultColor::rgb255(190, 190, 190));
              const auto pen = ui::StrokeStyle::rounded(ui::Color::white(), 1.5);
              g.strokeLine({4.5, 4.5}, {10.5, 10.5}, pen);
              g.strokeLine({10.5, 4.5}, {4.5, 10.5}, pen);
          }}},
        {"Found_AddAttention_N", followButton(false, false)},
        {"Found_AddAttention_P", followButton(false, true)},
        {"Found_AttentionOK_N", followButton(true, false)},
        {"Found_AttentionOK_P", followButton(true, true)},
        {"Found_Letter_N", letterButton(false)},
        {"Found_Letter_P", letterButton(true)},
    };
    return table;
}

} // namespace

ui::Image::Ptr TJAccountImages::drawnImage(std::string_view name)
{
    static ui::DrawnPictures drawn(pictures());
    auto image = drawn.image(name);
    return image ? image->withName(std::string(name)) : nullptr;
}

ui::Image::Ptr TJAccountImages::imageNamed(std::string_view name)
{
    if (auto bundled = ui::Image::imageNamed(name)) return bundled;
    if (auto drawn = drawnImage(name)) return drawn;
    if (auto card = TJCategoryCardCell::drawnImage(name)) return card;
    if (auto badge = QMCommunityIcons::imageNamed(name)) return badge;
    return TJCommonImages::drawnImage(name);
}
