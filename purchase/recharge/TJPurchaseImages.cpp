#include "purchase/recharge/TJPurchaseImages.h"

#include "frame/kit/DefaultColor.h"
#include "platform/foundation/Device.h"
#include "platform/ui/base/GraphicsContext.h"

ui::Image::Ptr TJPurchaseImages::drawnImage(std::string_view name)
{
    if (name != "My_Appstore") return nullptr;
    // A blue rounded tile with a white "A" of three strokes.
    return ui::ImageRenderer::render({24, 24}, ns::Device::current().scale(), [](ui::GraphicsContext& g) {
        g.fillRoundedRect({0, 0, 24, 24}, 5, DefaultColor::rgb255(24, 144, 240));
        const auto pen = ui::StrokeStyle::rounded(ui::Color::white(), 2);
        g.strokePolyline({{7, 18}, {12, 6}, {17, 18}}, pen);
        g.strokePolyline({{9, 14}, {15, 14}}, pen);
    });
}

ui::Image::Ptr TJPurchaseImages::imageNamed(std::string_view name)
{
    if (auto bundled = ui::Image::imageNamed(name)) return bundled;
    return drawnImage(name);
}
