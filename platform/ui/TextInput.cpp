/*
 * Passes typed and pasted text through one well-forming step to the input's own insert, and keeps
 * caret offsets and line alignment.
 */
#include "platform/ui/TextInput.h"

#include "platform/foundation/Pasteboard.h"
#include "platform/text/Utf16.h"
#include "platform/text/WellFormed.h"

#include <algorithm>


namespace ui {

void TextInput::insertText(std::string_view text)
{
    kMainQueue.check();
    insertWellFormedText(text::wellFormedText(text));
}

void TextInput::paste()
{
    kMainQueue.check();
    if (auto text = ns::Pasteboard::general().string(); text && !text->empty()) insertText(*text);
}

void Caret::moveTo(std::string_view text, std::size_t length, std::size_t offset)
{
    offset = std::min(offset, text.size());
    // The end takes the known length, so a jump there counts nothing; stepping from byte 1 to 3
    // over "é" adds one unit.
    if (offset == text.size()) units = length;
    else if (offset > byte) units += text::utf16Length(text.substr(byte, offset - byte));
    else units -= std::min(units, text::utf16Length(text.substr(offset, byte - offset)));
    // Set last, since both counts above start from the old byte.
    byte = offset;
}

double alignedLeft(text::TextAlignment alignment, double room)
{
    // A line wider than its box has negative room and starts at the left edge.
    room = std::max(0.0, room);
    return alignment == text::TextAlignment::Center ? room / 2 : alignment == text::TextAlignment::Right ? room : 0;
}

} // namespace ui
