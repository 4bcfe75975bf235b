#pragma once
// Image helpers of the screens: aspect-fit scaling onto a canvas, plain colour images,
// stretched copies and cap insets. Stateless; main thread.
#include "platform/ui/base/Image.h"

class UIImageCategory {
public:
    UIImageCategory() = delete;

    // A new W x H image (scale 1, not opaque) with `image` drawn aspect-fit and centred.
    static ui::Image::Ptr scaleToSize(const ui::Image::Ptr& image, ui::Size size);
    // `image` stretched into a new image of `size` at scale 1.
    static ui::Image::Ptr imageWithImage(const ui::Image::Ptr& image, ui::Size size);
    // A `size` image (scale 1) filled with `color`.
    static ui::Image::Ptr imageWithColor(ui::Color color, ui::Size size);
    static ui::Image::Ptr resizeImageWithCapInsets(const ui::Image::Ptr& image, ui::EdgeInsets insets);
    // Our images carry no orientation: they are always upright, so the image itself.
    static ui::Image::Ptr fixOrientation(const ui::Image::Ptr& image) { return image; }
};
