#pragma once
// Makes the kit's plain buttons and labels in the default font. Class operations only;
// main thread.
#include "platform/text/ParagraphStyle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <memory>
#include <optional>
#include <string>

class UIFactory {
public:
    UIFactory() = delete;

    // Background images (bundle names) and titles for the normal, highlighted and selected
    // states, each set only when non-empty; title font at `font` points, centred.
    static std::shared_ptr<ui::Button> buttonWithBackgroundImage(const std::string& normal, const std::string& highlighted,
                                                                 const std::string& selected, unsigned font,
                                                                 const std::string& normalTitle,
                                                                 const std::string& highlightedTitle,
                                                                 const std::string& selectedTitle);
    // The same button (the names also become background images).
    static std::shared_ptr<ui::Button> buttonWithImage(const std::string& normal, const std::string& highlighted,
                                                       const std::string& selected, unsigned font,
                                                       const std::string& normalTitle, const std::string& highlightedTitle,
                                                       const std::string& selectedTitle);
    static std::shared_ptr<ui::Button> buttonWithImage(const std::string& image, const std::string& highlightedImage);
    // A button titled `title` for the normal state in the default font at 17 points.
    static std::shared_ptr<ui::Button> buttonWithTitle(const std::string& title);
    // Images (not backgrounds) for the normal and highlighted states, each when non-empty.
    static std::shared_ptr<ui::Button> buttonWithContentImage(const std::string& image, const std::string& highImage);

    static std::shared_ptr<ui::Label> labelWithFrame(ui::Rect frame, const std::string& title, unsigned font,
                                                     std::optional<ui::Color> color, text::TextAlignment alignment);
    // Multi-line label at the frame's origin, sized to its text with the frame's width fixed.
    static std::shared_ptr<ui::Label> laeblWithFrame(ui::Rect frame, const std::string& content, unsigned font,
                                                     std::optional<ui::Color> color);
    // Mode 1: the frame's width fixed; mode 0: the screen's width and the frame's height
    // as the bound; any other mode: zero size.
    static std::shared_ptr<ui::Label> laeblWithFrame(ui::Rect frame, const std::string& content, unsigned font,
                                                     std::optional<ui::Color> color, int fixedHeightOrWith);
};
