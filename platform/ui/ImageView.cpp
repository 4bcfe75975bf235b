/*
 * Chooses which image to show, works out its rectangle from the content mode, and draws it there.
 * The setters store a value and ask for a redraw; nothing is cached, so draw and imageRect both
 * compute the place afresh through placeImage from the current bounds.
 */
#include "platform/ui/ImageView.h"

#include "platform/ui/base/GraphicsContext.h"

#include <algorithm>

namespace ui {

ImageView::ImageView(Rect frame) : View(frame)
{
    setUserInteractionEnabled(false);
}

ImageView::ImageView(Image::Ptr image) : ImageView(Rect{})
{
    // Takes the image's own size, so the view shows it unscaled at first; without an image the
    // frame stays empty.
    if (image) setBounds({0, 0, image->size().width, image->size().height});
    m_image = std::move(image);
}

void ImageView::setImage(Image::Ptr image)
{
    kMainQueue.check();
    m_image = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlightedImage(Image::Ptr image)
{
    kMainQueue.check();
    m_highlightedImage = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted)
{
    kMainQueue.check();
    m_highlighted = highlighted;
    setNeedsDisplay();
}

void ImageView::setContentMode(ContentMode mode)
{
    kMainQueue.check();
    m_contentMode = mode;
    setNeedsDisplay();
}

const Image::Ptr& ImageView::shownImage() const
{
    // A highlighted view with no highlighted image falls back to the normal one.
    return m_highlighted && m_highlightedImage ? m_highlightedImage : m_image;
}

Rect ImageView::placeImage(Size s, Rect b, ContentMode mode)
{
    kMainQueue.check();
    // An empty size would make the scale divisions below divide by zero.
    if (s.width <= 0 || s.height <= 0) return b;
    switch (mode) {
    case ContentMode::ScaleToFill: return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        double sx = b.width() / s.width, sy = b.height() / s.height;
        // The smaller ratio fits the whole image inside, the larger covers the bounds. For 200 x
        // 100 in 100 x 100 the ratios are 0.5 and 1: fit gives 100 x 50 at y 25, fill gives 200 x
        // 100 at x -50.
        double k = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        double w = s.width * k, h = s.height * k;
        return {b.midX() - w / 2, b.midY() - h / 2, w, h};
    }
    case ContentMode::Center: return {b.midX() - s.width / 2, b.midY() - s.height / 2, s.width, s.height};
    case ContentMode::Top: return {b.midX() - s.width / 2, b.minY(), s.width, s.height};
    case ContentMode::Bottom: return {b.midX() - s.width / 2, b.maxY() - s.height, s.width, s.height};
    case ContentMode::Left: return {b.minX(), b.midY() - s.height / 2, s.width, s.height};
    case ContentMode::Right: return {b.maxX() - s.width, b.midY() - s.height / 2, s.width, s.height};
    }
    return b;
}

Rect ImageView::imageRect() const
{
    kMainQueue.check();
    const auto& image = shownImage();
    return placeImage(image ? image->size() : Size{}, bounds(), m_contentMode);
}

Size ImageView::sizeThatFits(Size) const
{
    kMainQueue.check();
    // Ignores the offered size and the highlighted image, so highlighting doesn't change the
    // layout size.
    return m_image ? m_image->size() : Size{};
}

void ImageView::draw(GraphicsContext& context, Rect)
{
    kMainQueue.check();
    const auto& image = shownImage();
    if (!image) return;
    context.save();
    // Both modes can place the image beyond the bounds; the surrounding save and restore keep the
    // clip from affecting later drawing.
    if (m_contentMode == ContentMode::ScaleAspectFill || m_contentMode == ContentMode::Center) context.clipToRect(bounds());
    context.drawImage(*image, imageRect());
    context.restore();
}

std::string ImageView::defaultAccessibilityName() const
{
    // Uses the normal image even while highlighted, so the name stays the same.
    return m_image ? m_image->name() : std::string();
}

} // namespace ui
