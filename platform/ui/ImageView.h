#pragma once
// A view that shows an image (or its highlighted image while highlighted) in its bounds
// by its content mode. A bundle image with no accessibility name set names the view.
// Takes no touches by default. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/View.h"
#include "platform/ui/base/Image.h"

namespace ui {

enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center, Top, Bottom, Left, Right };

class ImageView : public View {
public:
    explicit ImageView(Rect frame = {});
    explicit ImageView(Image::Ptr image);
    static std::shared_ptr<ImageView> create(Image::Ptr image = nullptr) { kMainQueue.check(); return std::make_shared<ImageView>(std::move(image)); }

    const Image::Ptr& image() const { kMainQueue.check(); return m_image; }
    void setImage(Image::Ptr image);
    const Image::Ptr& highlightedImage() const { kMainQueue.check(); return m_highlightedImage; }
    void setHighlightedImage(Image::Ptr image);
    bool isHighlighted() const { kMainQueue.check(); return m_highlighted; }
    void setHighlighted(bool highlighted);
    ContentMode contentMode() const { kMainQueue.check(); return m_contentMode; }
    void setContentMode(ContentMode mode);

    // Where the image is drawn in the bounds for the content mode.
    Rect imageRect() const;
    Size sizeThatFits(Size size) const override;
    void draw(GraphicsContext& context, Rect rect) override;
    std::string className() const override { return "ImageView"; }

    // Where an image of `imageSize` goes in `bounds` for `mode`.
    static Rect placeImage(Size imageSize, Rect bounds, ContentMode mode);

protected:
    std::string defaultAccessibilityName() const override;

private:
    const Image::Ptr& shownImage() const;
    Image::Ptr m_image;
    Image::Ptr m_highlightedImage;
    bool m_highlighted = false;
    ContentMode m_contentMode = ContentMode::ScaleToFill;
    static constexpr ns::MainQueueChecker kMainQueue{"ImageView"};
};

} // namespace ui
