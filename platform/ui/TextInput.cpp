#include "platform/ui/TextInput.h"

#include "platform/foundation/Pasteboard.h"
#include "platform/text/CaretStops.h"
#include "platform/text/Utf16.h"

#include <algorithm>

#include <vector>

namespace ui {

void TextInput::paste()
{
    kMainQueue.check();
    if (auto text = ns::Pasteboard::general().string(); text && !text->empty()) insertText(*text);
}

void Caret::moveTo(std::string_view text, std::size_t length, std::size_t offset)
{
    offset = std::min(offset, text.size());
    if (offset == text.size()) units = length;
    else if (offset > byte) units += text::utf16Length(text.substr(byte, offset - byte));
    else units -= std::min(units, text::utf16Length(text.substr(offset, byte - offset)));
    byte = offset;
}

double alignedLeft(text::TextAlignment alignment, double room)
{
    room = std::max(0.0, room);
    return alignment == text::TextAlignment::Center ? room / 2 : alignment == text::TextAlignment::Right ? room : 0;
}

std::size_t nearestCaretStop(std::string_view text, std::size_t from, std::size_t to, double x,
                             const std::function<double(std::size_t stop)>& xOf)
{
    std::vector<std::size_t> stops{from};
    // Only the first step may start inside a character; the rest go from stop to stop.
    for (std::size_t at = from; at < to;) {
        at = std::min(to, at == from ? text::nextCaretStop(text, at) : text::nextCaretStopAfterStop(text, at));
        stops.push_back(at);
    }
    // The first stop at or right of x, then the nearer of it and the one before.
    std::size_t lo = 0, hi = stops.size() - 1;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (xOf(stops[mid]) < x) lo = mid + 1;
        else hi = mid;
    }
    if (lo > 0 && x - xOf(stops[lo - 1]) < xOf(stops[lo]) - x) --lo;
    return stops[lo];
}

} // namespace ui
