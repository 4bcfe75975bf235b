/*
 * Draws small interface pictures from vector commands and supplies them by image name. A lookup by
 * name tries the bundle first and falls back to a fixed table, whose entries pair a name and a
 * size in points with a drawing function. The matching entry is rendered to a new image on each
 * call; only the table itself is kept between calls. The drawing helpers hold the shapes that
 * several entries share and work in fractions of the size, while many entries use literal
 * coordinates that fit only their own size. The reply frame takes the same path and is then made
 * stretchable.
 */
#include "frame/comment/QMCommunityIcons.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/GuideBubble.h"
#include "platform/ui/base/GraphicsContext.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using Draw = std::function<void(ui::GraphicsContext&, ui::Size)>;

// The discover guide points at the big-spender row.
constexpr const char* kFansGuideWords = "土豪粉丝榜：看看谁最支持作者";

ui::StrokeStyle pen(ui::Color color, double width = 1.5)
{
    return ui::StrokeStyle::rounded(color, width);
}

constexpr ui::Color kGrey = DefaultColor::defaultTextColor();
constexpr ui::Color kGreen = DefaultColor::defaultGreenColor();
constexpr ui::Color kRed = DefaultColor::defaultRedColor();
constexpr ui::Color kOrange = DefaultColor::rgb255(255, 150, 0);
constexpr ui::Color kBlue = DefaultColor::rgb255(80, 150, 230);
constexpr ui::Color kPink = DefaultColor::rgb255(245, 110, 160);
constexpr ui::Color kGold = DefaultColor::rgb255(214, 170, 60);

// Samples a parametric heart curve at 48 even steps and fits it to the icon. The curve spans -16
// to 16 across, and dividing by 38 rather than 32 leaves a margin: at 16 points wide it runs from
// about 1.3 to 14.7. The outline is left open, so a caller that strokes it must ask for a closed
// line.
std::vector<ui::Point> heart(ui::Size s)
{
    std::vector<ui::Point> points;
    for (int i = 0; i < 48; ++i) {
        // The index stops at 47, so t stays below a full turn and the first point is not repeated
        // at the end.
        const double t = 2 * M_PI * i / 48;
        const double x = 16 * std::pow(std::sin(t), 3);
        const double y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
        // y is subtracted because the curve grows upwards and the drawing downwards. The curve
        // reaches 17 below its origin but only about 12 above, hence the half-point lift: at a
        // height of 16 the lower tip lands at about 14.7.
        points.push_back({s.width / 2 + x * s.width / 38, s.height / 2 - y * s.height / 38 - 0.5});
    }
    return points;
}

// One shape serves both directions: swapping the two heights turns it over. At 15 by 15 with
// `down` true the line runs from (3, 5.25) through (7.5, 9.75) to (12, 5.25).
void chevron(ui::GraphicsContext& g, ui::Size s, bool down)
{
    const double top = s.height * 0.35, bottom = s.height * 0.65;
    g.strokePolyline({{s.width * 0.2, down ? top : bottom},
                      {s.width * 0.5, down ? bottom : top},
                      {s.width * 0.8, down ? top : bottom}},
                     pen(kGrey));
}

// A pale disc with a white head and shoulders, painted in that order because later fills cover
// earlier ones. All positions are fractions, which lets the 25, 30 and 45 point entries share it.
void avatar(ui::GraphicsContext& g, ui::Size s, ui::Color color)
{
    g.fillEllipse(ui::Rect{0, 0, s.width, s.height}, color.withAlpha(0.35));
    g.fillEllipse(ui::Rect{s.width * 0.33, s.height * 0.18, s.width * 0.34, s.height * 0.34}, ui::Color::white());
    // The shoulders run past the lower edge on purpose of the shape: at 30 points they span 17.4
    // to 32.4, and the image edge cuts them off.
    g.fillEllipse(ui::Rect{s.width * 0.18, s.height * 0.58, s.width * 0.64, s.height * 0.5}, ui::Color::white());
}

// The mark scales with the size, but the corner radius and the stroke width are fixed in points,
// so a much larger badge would look thinner and squarer.
void badge(ui::GraphicsContext& g, ui::Size s, ui::Color color)
{
    g.fillRoundedRect(ui::Rect{0, 0, s.width, s.height}, 2.5, color);
    g.strokePolyline({{s.width * 0.34, s.height * 0.25}, {s.width * 0.5, s.height * 0.75}, {s.width * 0.66, s.height * 0.25}},
                     pen(ui::Color::white(), 1.2));
}

// The insets are fixed: at 12 points the disc is 11 wide and the white ring 6. The size must stay
// above 6, or the ring has no width left.
void coin(ui::GraphicsContext& g, ui::Size s, ui::Color color)
{
    g.fillEllipse(ui::Rect{0.5, 0.5, s.width - 1, s.height - 1}, color);
    g.strokeEllipse(ui::Rect{3, 3, s.width - 6, s.height - 6}, pen(ui::Color::white(), 1));
}

struct Icon {
    // A view that owns no text. The table lives until the program ends, so the name must too, as a
    // string literal does.
    std::string_view name;
    // In points. It sets the canvas and is also handed to the drawing function, so both agree on
    // the bounds.
    ui::Size size;
    Draw draw;
};

// Built on the first call and constant afterwards. An entry added here can be found by name with
// no other change. Names must be unique, since the search stops at the first match. When changing
// an entry's size, check its drawing for literal coordinates, which do not scale.
const std::vector<Icon>& icons()
{
    static const std::vector<Icon> list = {
        {"general_cancel", {22, 22},
         [](ui::GraphicsContext& g, ui::Size s) {
             g.strokeLine({4, 4}, {s.width - 4, s.height - 4}, pen(kGrey, 2));
             g.strokeLine({s.width - 4, 4}, {4, s.height - 4}, pen(kGrey, 2));
         }},
        {"General_OK", {22, 22},
         [](ui::GraphicsContext& g, ui::Size) { g.strokePolyline({{3, 11.5}, {9, 17}, {19.5, 5}}, pen(kGreen, 2)); }},
        {"Found_YanText", {22, 22},
         [](ui::GraphicsContext& g, ui::Size s) {
             g.strokeRoundedRect(ui::Rect{1.5, 3.5, s.width - 3, s.height - 7}, 3, pen(kGrey, 1.2));
             g.strokePolyline({{5, 11}, {7, 8.5}, {9, 11}}, pen(kGrey, 1.2));
             g.strokePolyline({{13, 11}, {15, 8.5}, {17, 11}}, pen(kGrey, 1.2));
             g.strokeLine({8.5, 14.5}, {13.5, 14.5}, pen(kGrey, 1.2));
         }},
        {"Found_Keyboard", {22, 22},
         [](ui::GraphicsContext& g, ui::Size s) {
             g.strokeRoundedRect(ui::Rect{1.5, 4.5, s.width - 3, s.height - 9}, 2, pen(kGrey, 1.2));
             // Keys are 1.6 wide at a step of 3, so the last column ends at 4.2 + 12 + 1.6 = 17.8
             // and the block is centred on x = 11, the middle of the icon.
             for (int row = 0; row < 2; ++row)
                 for (int col = 0; col < 5; ++col)
                     g.fillRect(ui::Rect{4.2 + col * 3, 7.5 + row * 3, 1.6, 1.6}, kGrey);
             g.strokeLine({7, 14.5}, {15, 14.5}, pen(kGrey, 1.2));
         }},
        {"Found_AddAttention", {16, 16},
         [](ui::GraphicsContext& g, ui::Size s) {
             g.strokeEllipse(ui::Rect{1, 1, s.width - 2, s.height - 2}, pen(kGreen, 1.2));
             g.strokeLine({8, 4.5}, {8, 11.5}, pen(kGreen, 1.4));
             g.strokeLine({4.5, 8}, {11.5, 8}, pen(kGreen, 1.4));
         }},
        {"Found_AttentionOK", {16, 16},
         [](ui::GraphicsContext& g, ui::Size s) {
             g.strokeEllipse(ui::Rect{1, 1, s.width - 2, s.height - 2}, pen(kGrey, 1.2));
             g.strokePolyline({{4.5, 8.2}, {7, 10.7}, {11.5, 5.5}}, pen(kGrey, 1.4));
         }},
        {"Found_UP_S", {10, 10},
         [](ui::GraphicsContext& g, ui::Size s) {
             g.fillEllipse(ui::Rect{0, 0, s.width, s.height}, kOrange);
             g.strokePolyline({{3.2, 2.8}, {3.2, 6}, {5, 7.3}, {6.8, 6}, {6.8, 2.8}}, pen(ui::Color::white(), 1));
         }},
        {"Found_Boy_L", {12, 12},
         [](ui::GraphicsContext& g, ui::Size s) { g.fillEllipse(ui::Rect{1, 1, s.width - 2, s.height - 2}, kBlue); }},
        {"Found_Girl_L", {12, 12},
         [](ui::GraphicsContext& g, ui::Size s) { g.fillEllipse(ui::Rect{1, 1, s.width - 2, s.height - 2}, kPink); }},
        {"Found_HighVIP_L", {18, 11}, [](ui::GraphicsContext& g, ui::Size s) { badge(g, s, kRed); }},
        {"Found_LowVIP_L", {18, 11}, [](ui::GraphicsContext& g, ui::Size s) { badge(g, s, kOrange); }},
        {"gender_boy_30", {30, 30}, [](ui::GraphicsContext& g, ui::Size s) { avatar(g, s, kBlue); }},
        {"gender_girl_30", {30, 30}, [](ui::GraphicsContext& g, ui::Size s) { avatar(g, s, kPink); }},
        {"Found_Praise_N", {16, 16},
         [](ui::GraphicsContext& g, ui::Size s) { g.strokePolyline(heart(s), pen(kGrey, 1.2), true); }},
        {"Found_Praise_P", {16, 16}, [](ui::GraphicsContext& g, ui::Size s) { g.fillPolygon(heart(s), kRed); }},
        {"Found_Criticism_N", {16, 16},
         [](ui::GraphicsContext& g, ui::Size s) {
             g.strokeEllipse(ui::Rect{1, 1, s.width - 2, s.height - 2}, pen(kGrey, 1.2));
             g.strokeLine({4.5, 4.5}, {11.5, 11.5}, pen(kGrey, 1.2));
         }},
        {"Found_Criticism_P", {16, 16},
         [](ui::GraphicsContext& g, ui::Size s) {
             g.fillEllipse(ui::Rect{1, 1, s.width - 2, s.height - 2}, kGreen);
             g.strokeLine({4.5, 4.5}, {11.5, 11.5}, pen(ui::Color::white(), 1.4));
         }},
        {"Found_Forward", {16, 16},
         [](ui::GraphicsContext& g, ui::Size) {
             g.strokePolyline({{9, 2.5}, {14, 2.5}, {14, 7.5}}, pen(kGrey, 1.2));
             g.strokeLine({14, 2.5}, {7, 9.5}, pen(kGrey, 1.2));
             // The box is left open between (7, 4) and (12, 9), so the arrow leaves through its
             // upper right corner.
             g.strokePolyline({{7, 4}, {2, 4}, {2, 14}, {12, 14}, {12, 9}}, pen(kGrey, 1.2));
         }},
        {"found_commend", {16, 16},
         [](ui::GraphicsContext& g, ui::Size) {
             g.strokePolyline({{2, 2.5}, {14, 2.5}, {14, 11}, {7, 11}, {4, 14}, {4, 11}, {2, 11}}, pen(kGrey, 1.2),
                              true);
         }},
        {"Found_UP_M", {15, 15},
         [](ui::GraphicsContext& g, ui::Size s) {
             g.fillEllipse(ui::Rect{0, 0, s.width, s.height}, kOrange);
             g.strokePolyline({{4.8, 4.2}, {4.8, 9}, {7.5, 11}, {10.2, 9}, {10.2, 4.2}}, pen(ui::Color::white(), 1.4));
         }},
        {"gender_boy_25", {25, 25}, [](ui::GraphicsContext& g, ui::Size s) { avatar(g, s, kBlue); }},
        {"gender_girl_25", {25, 25}, [](ui::GraphicsContext& g, ui::Size s) { avatar(g, s, kPink); }},
        // The coin after a spender's amount: gold on the plain rows, red on the leading ones.
        {"Found_Gold", {12, 12}, [](ui::GraphicsContext& g, ui::Size s) { coin(g, s, kGold); }},
        {"Found_Gold_Red", {12, 12}, [](ui::GraphicsContext& g, ui::Size s) { coin(g, s, kRed); }},
        {"gender_boy_45", {45, 45}, [](ui::GraphicsContext& g, ui::Size s) { avatar(g, s, kBlue); }},
        {"gender_girl_45", {45, 45}, [](ui::GraphicsContext& g, ui::Size s) { avatar(g, s, kPink); }},
        // The reply box's frame: a pale green panel with a grey edge and a notch at the
        // top left pointing at the comment; stretched with left cap 25 and top cap 10.
        {"found_frame", {60, 30},
         [](ui::GraphicsContext& g, ui::Size s) {
             const ui::Color edge = DefaultColor::defaultBoarderColor();
             const ui::Color fill = DefaultColor::rgb255(246, 251, 245);
             // The one-point edge is not stroked: the whole outline is filled in the edge colour,
             // then a smaller copy in the panel colour goes on top. Both edge fills must come
             // before both panel fills. The notch lies within x 13 to 25 and above y = 10, inside
             // the caps, so stretching leaves it alone.
             g.fillPolygon({{13, 7}, {19, 0.5}, {25, 7}}, edge);
             g.fillRoundedRect(ui::Rect{0, 6.5, s.width, s.height - 6.5}, 3, edge);
             // This triangle reaches down to 7.5, past the panel's top edge at 6.5, and so wipes
             // out the edge under the notch and lets the two areas join.
             g.fillPolygon({{14.5, 7.5}, {19, 2.2}, {23.5, 7.5}}, fill);
             g.fillRoundedRect(ui::Rect{1, 7.5, s.width - 2, s.height - 8.5}, 2.5, fill);
         }},
        {"nav_write", {20, 20},
         [](ui::GraphicsContext& g, ui::Size) {
             // A pen over a line, white on the navigation bar.
             g.strokePolyline({{4, 14}, {13, 5}, {15, 7}, {6, 16}, {3.5, 16.5}, {4, 14}}, pen(ui::Color::white(), 1.4),
                              true);
             g.strokeLine({3, 18.5}, {17, 18.5}, pen(ui::Color::white(), 1.2));
         }},
        {"General_Open", {15, 15}, [](ui::GraphicsContext& g, ui::Size s) { chevron(g, s, true); }},
        {"General_PutAway", {15, 15}, [](ui::GraphicsContext& g, ui::Size s) { chevron(g, s, false); }},
        // The service's own avatar on system messages: a green disc with a white leaf.
        {"General_Folivor", {35, 35},
         [](ui::GraphicsContext& g, ui::Size s) {
             g.fillEllipse(ui::Rect{0, 0, s.width, s.height}, kGreen);
             g.fillPolygon({{s.width * 0.28, s.height * 0.72}, {s.width * 0.3, s.height * 0.4}, {s.width * 0.5, s.height * 0.25},
                            {s.width * 0.74, s.height * 0.24}, {s.width * 0.7, s.height * 0.5}, {s.width * 0.5, s.height * 0.68}},
                           ui::Color::white());
             // Drawn last and in the disc's own green, so it shows only where it crosses the white
             // leaf.
             g.strokeLine({s.width * 0.26, s.height * 0.78}, {s.width * 0.62, s.height * 0.38}, pen(kGreen, 1.2));
         }},
        // The discover tab's menu icons, each a coloured tile with a white sign.
        {"Found_Classification", {26, 26},
         [](ui::GraphicsContext& g, ui::Size s) {
             g.fillRoundedRect(ui::Rect{0, 0, s.width, s.height}, 6, kBlue);
             // The remainder picks the column and the integer division the row: i = 3 gives the
             // square at (14, 14). The block spans 6 to 20, leaving 6 points on each side of the
             // tile.
             for (int i = 0; i < 4; ++i)
                 g.fillRoundedRect(ui::Rect{6.0 + (i % 2) * 8, 6.0 + (i / 2) * 8, 6, 6}, 1.5, ui::Color::white());
         }},
        {"Found_Comment", {26, 26},
         [](ui::GraphicsContext& g, ui::Size s) {
             g.fillRoundedRect(ui::Rect{0, 0, s.width, s.height}, 6, kOrange);
             g.strokePolyline({{6, 7}, {20, 7}, {20, 17}, {11, 17}, {7.5, 20.5}, {7.5, 17}, {6, 17}}, pen(ui::Color::white(), 1.5),
                              true);
         }},
        {"Found_Discussion", {26, 26},
         [](ui::GraphicsContext& g, ui::Size s) {
             g.fillRoundedRect(ui::Rect{0, 0, s.width, s.height}, 6, kGreen);
             g.fillEllipse(ui::Rect{4, 6, 12, 10}, ui::Color::white());
             // The outline overlaps the filled ellipse in the same white, so its stroke is visible
             // only outside that ellipse.
             g.strokeEllipse(ui::Rect{11, 10, 11, 9}, pen(ui::Color::white(), 1.5));
         }},
        {"Found_Help", {26, 26},
         [](ui::GraphicsContext& g, ui::Size s) {
             g.fillRoundedRect(ui::Rect{0, 0, s.width, s.height}, 6, kPink);
             g.strokeEllipse(ui::Rect{6, 6, 14, 14}, pen(ui::Color::white(), 2));
             g.strokeEllipse(ui::Rect{10.5, 10.5, 5, 5}, pen(ui::Color::white(), 1.2));
         }},
        {"Found_Dynamic", {26, 26},
         [](ui::GraphicsContext& g, ui::Size s) {
             g.fillRoundedRect(ui::Rect{0, 0, s.width, s.height}, 6, kRed);
             g.strokePolyline({{4, 14}, {9, 14}, {11.5, 7}, {15, 19}, {17.5, 12}, {22, 12}}, pen(ui::Color::white(), 1.6));
         }},
        {"Found_Fans", {26, 26},
         [](ui::GraphicsContext& g, ui::Size s) {
             g.fillRoundedRect(ui::Rect{0, 0, s.width, s.height}, 6, kGold);
             g.fillPolygon({{5, 18}, {5, 8}, {9.5, 12}, {13, 6}, {16.5, 12}, {21, 8}, {21, 18}}, ui::Color::white());
         }},
        // The discover guide's callout beside the big-spender row, naming what it shows.
        {"Guide_Fans", {guidebubble::kWidth, guidebubble::kHeight},
         [](ui::GraphicsContext& g, ui::Size) { guidebubble::draw(g, kFansGuideWords); }},
        // The shelf review list's write button: a green pen over a line.
        {"Found_WriteReview", {22, 22},
         [](ui::GraphicsContext& g, ui::Size) {
             g.strokePolyline({{5, 15}, {14, 6}, {16, 8}, {7, 17}, {4.5, 17.5}, {5, 15}}, pen(kGreen, 1.4), true);
             g.strokeLine({4, 20}, {18, 20}, pen(kGreen, 1.2));
         }},
        // The chosen row's mark: a green tick.
        {"Read_Select_P", {20, 20},
         [](ui::GraphicsContext& g, ui::Size) { g.strokePolyline({{3, 10.5}, {8, 15.5}, {17.5, 5}}, pen(kGreen, 2)); }},
    };
    return list;
}

} // namespace

// Compares names exactly, including case: "found_commend" is found, "Found_Commend" is not. Every
// hit renders again, so a caller that needs the picture often should hold on to it.
ui::Image::Ptr QMCommunityIcons::drawnIcon(std::string_view name)
{
    for (const auto& icon : icons()) {
        if (icon.name != name) continue;
        auto image = ui::ImageRenderer::render(icon.size, kIconScale,
                                               [&](ui::GraphicsContext& g) { icon.draw(g, icon.size); });
        // The image carries the name it was asked for. A failed rendering gives null at once, just
        // as an unknown name does, so callers must check the result.
        return image ? image->withName(std::string(name)) : nullptr;
    }
    return nullptr;
}

ui::Image::Ptr QMCommunityIcons::imageNamed(std::string_view name)
{
    // A bundle image is returned as it is, and its size may differ from the one in the table.
    if (auto bundled = ui::Image::imageNamed(name)) return bundled;
    return drawnIcon(name);
}

// Reads the size from the image it got, not from the table, because a bundle image may have other
// dimensions.
ui::Image::Ptr QMCommunityIcons::replyFrameImage()
{
    auto frame = imageNamed(kReplyFrameImageName);
    if (!frame) return nullptr;
    // Stretched both ways from one point past the caps, as a left cap of 25 and a top
    // cap of 10 say: the notch and the corners keep their shape.
    const ui::Size size = frame->size();
    // For the drawn 60 by 30 frame the bottom cap is 30 - 10 - 1 = 19 and the right cap 60 - 25 -
    // 1 = 34, which leaves a single point at (25, 10) to stretch. The lower bound of zero matters
    // for a smaller image: a width of 20 would otherwise give a right cap of -6.
    const ui::EdgeInsets caps{kReplyFrameTopCap, kReplyFrameLeftCap, std::max(0.0, size.height - kReplyFrameTopCap - 1),
                              std::max(0.0, size.width - kReplyFrameLeftCap - 1)};
    return frame->resizableWithCapInsets(caps);
}
