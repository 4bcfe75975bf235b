#pragma once
// The attributes a run of text can carry. An absent member means "not set here": the
// default applies (the system font at 17 points, black, no kern, the default paragraph
// style, no attachment). Plain value.
#include "platform/text/ParagraphStyle.h"
#include "platform/ui/base/Color.h"
#include "platform/ui/base/Font.h"
#include "platform/ui/base/Image.h"

#include <optional>

namespace text {

// A run that stands for a picture of `size` points set on the baseline (inline badges
// in labels). The run's text should be one U+FFFC character (see
// AttributedString::withAttachment); the image may be empty to reserve space only.
struct TextAttachment {
    ui::Image::Ptr image;
    ui::Size size;
    friend bool operator==(const TextAttachment&, const TextAttachment&) = default;
};

struct TextAttributes {
    std::optional<ui::Font> font;
    std::optional<ui::Color> foregroundColor;
    std::optional<double> kern; // extra points after each character
    std::optional<ParagraphStyle> paragraphStyle;
    std::optional<TextAttachment> attachment;

    // Every member that `other` sets replaces the one here.
    void merge(const TextAttributes& other);
    friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

} // namespace text
