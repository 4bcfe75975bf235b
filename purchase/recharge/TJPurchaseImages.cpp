#include "purchase/recharge/TJPurchaseImages.h"

#include "frame/kit/DefaultColor.h"
#include "platform/foundation/Device.h"
#include "platform/ui/base/GraphicsContext.h"

namespace {

constexpr ui::Color kGiftRed = DefaultColor::rgb255(240, 80, 60);
constexpr ui::Color kGiftGold = DefaultColor::rgb255(255, 196, 0);

// A wrapped present: the box, its lid and a ribbon across both, in a square of `side`.
void present(ui::GraphicsContext& g, double side)
{
    const double u = side / 24;
    g.fillRect({3 * u, 11 * u, 18 * u, 11 * u}, kGiftRed);
    g.fillRect({1 * u, 7 * u, 22 * u, 5 * u}, kGiftRed);
    g.fillRect({10.5 * u, 7 * u, 3 * u, 15 * u}, kGiftGold);
    g.fillRect({1 * u, 9 * u, 22 * u, 1.5 * u}, kGiftGold);
    const auto bow = ui::StrokeStyle::rounded(kGiftGold, 2 * u);
    g.strokePolyline({{12 * u, 7 * u}, {7 * u, 2 * u}, {5 * u, 5 * u}, {12 * u, 7 * u}}, bow);
    g.strokePolyline({{12 * u, 7 * u}, {17 * u, 2 * u}, {19 * u, 5 * u}, {12 * u, 7 * u}}, bow);
}

} // namespace

namespace {

ui::Image::Ptr draw(std::string_view name)
{
    const double scale = ns::Device::current().scale();
    if (name == TJPurchaseImages::kAppStoreImageName) {
        // A blue rounded tile with a white "A" of three strokes.
        return ui::ImageRenderer::render({24, 24}, scale, [](ui::GraphicsContext& g) {
            g.fillRoundedRect({0, 0, 24, 24}, 5, DefaultColor::rgb255(24, 144, 240));
            const auto pen = ui::StrokeStyle::rounded(ui::Color::white(), 2);
            g.strokePolyline({{7, 18}, {12, 6}, {17, 18}}, pen);
            g.strokePolyline({{9, 14}, {15, 14}}, pen);
        });
    }
    if (name == TJPurchaseImages::kGiftImageName) return ui::ImageRenderer::render({24, 24}, scale, [](ui::GraphicsContext& g) { present(g, 24); });
    if (name == TJPurchaseImages::kGiftCenterImageName)
        return ui::ImageRenderer::render({21, 21}, scale, [](ui::GraphicsContext& g) { present(g, 21); });
    if (name == TJPurchaseImages::kAuthorMarkImageName) {
        // An orange disc with a white upward arrow: the reader writes books here.
        return ui::ImageRenderer::render({20, 20}, scale, [](ui::GraphicsContext& g) {
            g.fillEllipse({0, 0, 20, 20}, DefaultColor::rgb255(255, 132, 0));
            const auto pen = ui::StrokeStyle::rounded(ui::Color::white(), 2);
            g.strokePolyline({{10, 15}, {10, 5}}, pen);
            g.strokePolyline({{6, 9}, {10, 5}, {14, 9}}, pen);
        });
    }
    return nullptr;
}

} // namespace

ui::Image::Ptr TJPurchaseImages::drawnImage(std::string_view name)
{
    auto image = draw(name);
    return image ? image->withName(std::string(name)) : nullptr;
}

ui::Image::Ptr TJPurchaseImages::imageNamed(std::string_view name)
{
    if (auto bundled = ui::Image::imageNamed(name)) return bundled;
    return drawnImage(name);
}
