/*
 * Produces images by drawing into a renderer of scale 1 or through the platform's own image calls;
 * where a source image is taken, null gives null back.
 */
#include "frame/kit/UIImageCategory.h"

#include "platform/ui/base/GraphicsContext.h"

#include <algorithm>
#include <cstdio>

ui::Image::Ptr UIImageCategory::scaleToSize(const ui::Image::Ptr& image, ui::Size size)
{
    if (!image) return nullptr;
    const ui::Size own = image->size();
    // A side of zero would make the divisions below meaningless.
    if (own.width <= 0 || own.height <= 0) return nullptr;
    const float horizontal = static_cast<float>(size.width / own.width);
    const float vertical = static_cast<float>(size.height / own.height);
    // The smaller ratio lets the whole picture fit: 200 x 100 into 100 x 100 gives 0.5 and 1, so
    // it is drawn 100 x 50 with 25 points free above and below.
    const double s = std::min(horizontal, vertical);
    const ui::Size drawn{own.width * s, own.height * s};
    ui::ImageRenderer renderer(size, 1);
    renderer.context().drawImage(*image, {{(size.width - drawn.width) / 2, (size.height - drawn.height) / 2}, drawn});
    return renderer.image();
}

ui::Image::Ptr UIImageCategory::imageWithImage(const ui::Image::Ptr& image, ui::Size size)
{
    if (!image) return nullptr;
    ui::ImageRenderer renderer(size, 1);
    // Width and height stretch independently, so proportions change unless both sizes share a
    // ratio.
    renderer.context().drawImage(*image, {{0, 0}, size});
    auto result = renderer.image();
    if (result) std::printf("New image has w=%f, h=%f\n", result->size().width, result->size().height);
    return result;
}

ui::Image::Ptr UIImageCategory::imageWithColor(ui::Color color, ui::Size size)
{
    return ui::Image::solidColor(color, size, 1);
}

ui::Image::Ptr UIImageCategory::resizeImageWithCapInsets(const ui::Image::Ptr& image, ui::EdgeInsets insets)
{
    return image ? image->resizableWithCapInsets(insets) : nullptr;
}
