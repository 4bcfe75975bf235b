#pragma once
// A push button: per-state title, title colour, attributed title, image and background
// image (a state without its own value shows the normal one), a title label and an
// image view laid out side by side (image first) within the content insets, placed by
// the control's content alignment; the image and title insets move each of them and
// shrink it only when it no longer fits. Optionally the image stands centred above the
// title instead. Highlighted while a finger is down on it. Target-action through
// Control. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <map>
#include <optional>

namespace ui {

class Button : public Control {
public:
    // Make buttons with create() or std::make_shared; the title label and image view
    // become subviews at the first change or layout.
    explicit Button(Rect frame = {});
    static std::shared_ptr<Button> create(Rect frame = {});

    void setTitle(std::optional<std::string> title, unsigned state = ControlStateNormal);
    void setTitleColor(std::optional<Color> color, unsigned state = ControlStateNormal);
    void setAttributedTitle(std::optional<text::AttributedString> title, unsigned state = ControlStateNormal);
    void setImage(Image::Ptr image, unsigned state = ControlStateNormal);
    void setBackgroundImage(Image::Ptr image, unsigned state = ControlStateNormal);

    std::optional<std::string> titleForState(unsigned state) const;
    Color titleColorForState(unsigned state) const;
    Image::Ptr imageForState(unsigned state) const;
    Image::Ptr backgroundImageForState(unsigned state) const;

    std::string currentTitle() const { kMainQueue.check(); return titleForState(state()).value_or(""); }
    Image::Ptr currentImage() const { kMainQueue.check(); return imageForState(state()); }
    Image::Ptr currentBackgroundImage() const { kMainQueue.check(); return backgroundImageForState(state()); }

    const std::shared_ptr<Label>& titleLabel() const { kMainQueue.check(); return m_titleLabel; }
    const std::shared_ptr<ImageView>& imageView() const { kMainQueue.check(); return m_imageView; }

    EdgeInsets contentEdgeInsets;
    EdgeInsets titleEdgeInsets;
    EdgeInsets imageEdgeInsets;
    // Whether the image darkens while highlighted when there is no highlighted image.
    bool adjustsImageWhenHighlighted = true;
    // Set: the image is centred above the title with this gap between them, and the
    // pair centred in the content (alignment and the two insets do not apply).
    std::optional<double> imageAboveTitleSpacing;

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;
    void draw(GraphicsContext& context, Rect rect) override;
    std::string displayedText() const override { kMainQueue.check(); return currentTitle(); }
    std::string className() const override { return "Button"; }

protected:
    void stateDidChange() override;
    std::string defaultAccessibilityName() const override;

private:
    template <class T>
    static std::optional<T> lookup(const std::map<unsigned, T>& values, unsigned state);
    void refresh();
    void ensureSubviews();

    std::map<unsigned, std::string> m_titles;
    std::map<unsigned, Color> m_titleColors;
    std::map<unsigned, text::AttributedString> m_attributedTitles;
    std::map<unsigned, Image::Ptr> m_images;
    std::map<unsigned, Image::Ptr> m_backgroundImages;
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<ImageView> m_imageView;
    static constexpr ns::MainQueueChecker kMainQueue{"Button"};
};

} // namespace ui
