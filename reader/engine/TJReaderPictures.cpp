#include "reader/engine/TJReaderPictures.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/text/AttributedString.h"
#include "platform/text/Framesetter.h"
#include "platform/ui/base/GraphicsContext.h"

#include <string>

namespace {

const ui::Color kWhite = ui::Color::white();

ui::StrokeStyle pen(ui::Color color, double width)
{
    return ui::StrokeStyle::rounded(color, width);
}

// A white cross in a dark disc; drawn small so the button's insets move it into the
// top right corner of its 44-point square without shrinking it.
void drawClose(ui::GraphicsContext& g)
{
    g.fillEllipse({1, 1, 20, 20}, ui::Color::black().withAlpha(0.55));
    g.strokeEllipse({1, 1, 20, 20}, pen(kWhite.withAlpha(0.9), 1));
    g.strokeLine({7, 7}, {15, 15}, pen(kWhite, 1.8));
    g.strokeLine({15, 7}, {7, 15}, pen(kWhite, 1.8));
}

// A round avatar: a head and shoulders on a coloured disc.
void drawAvatar(ui::GraphicsContext& g, ui::Color disc)
{
    g.fillEllipse({0, 0, 22, 22}, disc);
    g.fillEllipse({7.5, 4, 7, 7}, kWhite);
    g.fillEllipse({4, 12.5, 14, 12}, kWhite);
}

void drawText(ui::GraphicsContext& g, const std::string& text, ui::Rect box, double size)
{
    text::TextAttributes attributes;
    attributes.font = UIFontCategory::defaultFontWithSize(size);
    attributes.foregroundColor = kWhite;
    text::ParagraphStyle paragraph;
    paragraph.alignment = text::TextAlignment::Center;
    attributes.paragraphStyle = paragraph;
    text::Framesetter(text::AttributedString(text, attributes)).frame(box).draw(g);
}

// The guide over the page: the three tap zones of the page (back a page, the menu,
// on a page) outlined, each with its name, and a finger mark in the middle.
constexpr ui::Size kGuideSize{375, 667};
void drawGuide(ui::GraphicsContext& g)
{
    const double w = kGuideSize.width, h = kGuideSize.height, third = h / 3;
    const auto line = pen(kWhite.withAlpha(0.85), 1.5);
    g.strokeRoundedRect({20, 24, w - 40, third - 34}, 10, line);
    g.strokeRoundedRect({20, third + 10, w - 40, third - 20}, 10, line);
    g.strokeRoundedRect({20, 2 * third + 10, w - 40, third - 34}, 10, line);
    drawText(g, "点击上方 上一页", {20, third / 2 - 10, w - 40, 30}, 18);
    drawText(g, "点击中间 呼出菜单", {20, third + third / 2 + 30, w - 40, 30}, 18);
    drawText(g, "点击下方 下一页", {20, 2 * third + third / 2 - 20, w - 40, 30}, 18);
    // The finger: a ring with a dot, and a chevron up and down for the two page zones.
    g.strokeEllipse({w / 2 - 22, h / 2 - 40, 44, 44}, pen(DefaultColor::defaultGreenColor(), 3));
    g.fillEllipse({w / 2 - 8, h / 2 - 26, 16, 16}, DefaultColor::defaultGreenColor());
    g.strokePolyline({{w / 2 - 14, third - 30}, {w / 2, third - 44}, {w / 2 + 14, third - 30}}, line);
    g.strokePolyline({{w / 2 - 14, 2 * third + 30}, {w / 2, 2 * third + 44}, {w / 2 + 14, 2 * third + 30}}, line);
}

// A cloud with an arrow down: the reading place kept on the server.
void drawCloud(ui::GraphicsContext& g)
{
    const ui::Color green = DefaultColor::defaultGreenColor();
    g.fillEllipse({8, 22, 26, 22}, green);
    g.fillEllipse({20, 10, 32, 32}, green);
    g.fillEllipse({40, 20, 26, 24}, green);
    g.fillRoundedRect({14, 30, 46, 14}, 7, green);
    g.strokeLine({37, 22}, {37, 38}, pen(kWhite, 3));
    g.strokePolyline({{30, 32}, {37, 39}, {44, 32}}, pen(kWhite, 3));
}

} // namespace

ui::Image::Ptr TJReaderPictures::drawnImage(std::string_view name)
{
    ui::Size size;
    std::function<void(ui::GraphicsContext&)> paint;
    if (name == kCloseImageName) {
        size = {22, 22};
        paint = drawClose;
    } else if (name == kBoyAvatarImageName) {
        size = {22, 22};
        paint = [](ui::GraphicsContext& g) { drawAvatar(g, DefaultColor::rgb255(74, 144, 226)); };
    } else if (name == kGirlAvatarImageName) {
        size = {22, 22};
        paint = [](ui::GraphicsContext& g) { drawAvatar(g, DefaultColor::rgb255(240, 110, 150)); };
    } else if (name == kGuideImageName) {
        size = kGuideSize;
        paint = drawGuide;
    } else if (name == kCloudImageName) {
        size = {74, 52};
        paint = drawCloud;
    } else {
        return nullptr;
    }
    auto image = ui::ImageRenderer::render(size, 2, paint);
    return image ? image->withName(std::string(name)) : nullptr;
}

ui::Image::Ptr TJReaderPictures::imageNamed(std::string_view name)
{
    if (auto bundled = ui::Image::imageNamed(name)) return bundled;
    return drawnImage(name);
}
