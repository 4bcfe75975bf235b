#include "frame/kit/BoxHint.h"

#include <algorithm>

namespace {

ui::Rect fromLeft(ui::Rect frame, double left)
{
    return {left, frame.minY(), std::max(0.0, frame.maxX() - left), frame.height()};
}

} // namespace

// Where the empty box's caret stands: its bar is centred on where the first character
// begins, in the box's own (a text view's content) coordinates, as the hint's frame is.
ui::Rect boxHintFrame(const ui::TextField& box, ui::Rect frame)
{
    return fromLeft(frame, box.caretRect().midX());
}

ui::Rect boxHintFrame(const ui::TextView& box, ui::Rect frame)
{
    return fromLeft(frame, box.caretRect().midX());
}
