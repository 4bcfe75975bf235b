/*
 * Puts a book's description under a single set of text attributes, so that the font, colour and
 * line rules are decided in one place.
 */
#include "store/BookDescriptionText.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/MainQueueChecker.h"

// What these functions build and change is main-queue only.
constexpr ns::MainQueueChecker kBookDescriptionTextQueue{"BookDescriptionText"};

text::AttributedString bookDescriptionText(const std::string& description)
{
    kBookDescriptionTextQueue.check();
    text::ParagraphStyle paragraph;
    // Leaves 2 points over the 13-point font size below; a larger font needs this cap raised with
    // it.
    paragraph.maximumLineHeight = 15;
    paragraph.lineBreakMode = text::LineBreakMode::TruncatingTail;
    text::TextAttributes attributes;
    attributes.font = UIFontCategory::defaultFontWithSize(13);
    attributes.foregroundColor = DefaultColor::defaultTextColor();
    attributes.paragraphStyle = paragraph;
    return text::AttributedString(description, attributes);
}
