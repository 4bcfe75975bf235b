/*
 * Builds buttons and labels and returns them without adding them to a view. The forms that take
 * picture names as backgrounds chain into one builder, buttonWithBackgroundImage, while the
 * title-only and content-image buttons set up their own control. Label text is either put in the
 * caller's frame as given or measured first, with the frame's size replaced by the result. The
 * title and label fonts set here come from UIFontCategory, so a change there reaches them all.
 */
#include "frame/kit/UIFactory.h"

#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"
#include "platform/text/TextMeasurer.h"
#include "platform/ui/base/Image.h"

namespace {

// An empty name returns before the image lookup, so the button keeps what it has for that state.
// The flag picks the layer: true sets the background image, false the content image.
void setIfAny(ui::Button& button, const std::string& image, unsigned state, bool background)
{
    if (image.empty()) return;
    if (background)
        button.setBackgroundImage(ui::Image::imageNamed(image), state);
    else
        button.setImage(ui::Image::imageNamed(image), state);
}

// An empty title is skipped, so that state isn't overwritten with blank text.
void setTitleIfAny(ui::Button& button, const std::string& title, unsigned state)
{
    if (!title.empty()) button.setTitle(title, state);
}

} // namespace

std::shared_ptr<ui::Button> UIFactory::buttonWithBackgroundImage(const std::string& normal, const std::string& highlighted,
                                                                 const std::string& selected, unsigned font,
                                                                 const std::string& normalTitle,
                                                                 const std::string& highlightedTitle,
                                                                 const std::string& selectedTitle)
{
    auto button = ui::Button::create();
    setIfAny(*button, normal, ui::ControlStateNormal, true);
    setIfAny(*button, highlighted, ui::ControlStateHighlighted, true);
    setIfAny(*button, selected, ui::ControlStateSelected, true);
    setTitleIfAny(*button, normalTitle, ui::ControlStateNormal);
    setTitleIfAny(*button, highlightedTitle, ui::ControlStateHighlighted);
    setTitleIfAny(*button, selectedTitle, ui::ControlStateSelected);
    // Font and alignment sit on the button's one title label, so the titles of the three states
    // share them.
    button->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(font));
    button->titleLabel()->setTextAlignment(text::TextAlignment::Center);
    return button;
}

std::shared_ptr<ui::Button> UIFactory::buttonWithImage(const std::string& normal, const std::string& highlighted,
                                                       const std::string& selected, unsigned font,
                                                       const std::string& normalTitle, const std::string& highlightedTitle,
                                                       const std::string& selectedTitle)
{
    return buttonWithBackgroundImage(normal, highlighted, selected, font, normalTitle, highlightedTitle, selectedTitle);
}

std::shared_ptr<ui::Button> UIFactory::buttonWithImage(const std::string& image, const std::string& /*highlightedImage*/)
{
    return buttonWithImage(image, image, "", 17, "", "", "");
}

std::shared_ptr<ui::Button> UIFactory::buttonWithTitle(const std::string& title)
{
    auto button = ui::Button::create();
    // Set without the emptiness check that the image buttons use, so an empty title is passed on
    // as it is.
    button->setTitle(title, ui::ControlStateNormal);
    button->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(17));
    return button;
}

std::shared_ptr<ui::Button> UIFactory::buttonWithContentImage(const std::string& image, const std::string& highImage)
{
    auto button = ui::Button::create();
    setIfAny(*button, image, ui::ControlStateNormal, false);
    setIfAny(*button, highImage, ui::ControlStateHighlighted, false);
    return button;
}

std::shared_ptr<ui::Label> UIFactory::labelWithFrame(ui::Rect frame, const std::string& title, unsigned font,
                                                     std::optional<ui::Color> color, text::TextAlignment alignment)
{
    auto label = ui::Label::create(frame);
    label->setText(title);
    label->setFont(UIFontCategory::defaultFontWithSize(font));
    // Without a colour the label keeps the one it was created with.
    if (color) label->setTextColor(*color);
    label->setTextAlignment(alignment);
    return label;
}

std::shared_ptr<ui::Label> UIFactory::laeblWithFrame(ui::Rect frame, const std::string& content, unsigned font,
                                                     std::optional<ui::Color> color)
{
    return laeblWithFrame(frame, content, font, color, 1);
}

// Measures the text in the same font the label uses, then keeps only the frame's origin. With a
// frame at (10, 20) sized 200 x 50, mode 1 measures against 200; a result of 180 x 60 gives a
// label 180 x 60 at (10, 20), and the 50 plays no part.
std::shared_ptr<ui::Label> UIFactory::laeblWithFrame(ui::Rect frame, const std::string& content, unsigned font,
                                                     std::optional<ui::Color> color, int fixedHeightOrWith)
{
    auto label = ui::Label::create();
    if (!content.empty()) label->setText(content);
    if (color) label->setTextColor(*color);
    const ui::Font labelFont = UIFontCategory::defaultFontWithSize(font);
    label->setFont(labelFont);
    label->setNumberOfLines(0);
    ui::Size size;
    if (fixedHeightOrWith == 1) {
        size = text::TextMeasurer::measure(content, labelFont, frame.size.width).size;
    } else if (fixedHeightOrWith == 0) {
        size = text::TextMeasurer::measure(content, labelFont, ns::Device::current().screenWidth()).size;
        // Only this mode caps the height: text measured 80 high in a frame 50 high gives a label
        // 50 high.
        if (size.height > frame.size.height) size.height = frame.size.height;
    }
    label->setFrame(ui::Rect{frame.origin, size});
    return label;
}
