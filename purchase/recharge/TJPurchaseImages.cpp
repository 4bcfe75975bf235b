/*
 * Finds a picture by name in up to three steps: the app bundle, then the drawing code here, then
 * TJCommonImages. Only the App Store icon is drawn here.
 */
#include "purchase/recharge/TJPurchaseImages.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/TJCommonImages.h"
#include "platform/foundation/Device.h"
#include "platform/ui/base/GraphicsContext.h"

namespace {

ui::Image::Ptr draw(std::string_view name)
{
    const double scale = ns::Device::current().scale();
    if (name == TJPurchaseImages::kAppStoreImageName) {
        // A blue rounded tile with a white "A" of three strokes.
        return ui::ImageRenderer::render({24, 24}, scale, [](ui::GraphicsContext& g) {
            g.fillRoundedRect({0, 0, 24, 24}, 5, DefaultColor::rgb255(24, 144, 240));
            const auto pen = ui::StrokeStyle::rounded(ui::Color::white(), 2);
            // The legs meet at (12, 6). At y 14 they stand at about x 8.7 and 15.3, so the bar
            // from 9 to 15 just meets them.
            g.strokePolyline({{7, 18}, {12, 6}, {17, 18}}, pen);
            g.strokePolyline({{9, 14}, {15, 14}}, pen);
        });
    }
    return nullptr;
}

} // namespace

ui::Image::Ptr TJPurchaseImages::drawnImage(std::string_view name)
{
    auto image = draw(name);
    return image ? image->withName(std::string(name)) : TJCommonImages::drawnImage(name);
}

ui::Image::Ptr TJPurchaseImages::imageNamed(std::string_view name)
{
    if (auto bundled = ui::Image::imageNamed(name)) return bundled;
    return drawnImage(name);
}
