#pragma once
// Cuts frames from one attributed text, for pagination and for labels. Made once per
// text; the text is laid out once per width (the last width is kept), and each frame
// takes whole lines from that layout, so consecutive frames that each start where the
// previous one ended tile the text exactly. Main thread (or one thread at a time).
//
//   text::Framesetter setter(attributed);
//   std::size_t start = 0;
//   while (start < setter.length()) {
//       auto frame = setter.frameForRange(start, {0, 0, 345, 560});
//       if (frame.visibleRange().length == 0) break; // box too small for one line
//       start = frame.visibleRange().max();
//   }
#include "platform/text/Frame.h"

namespace text {

class Framesetter {
public:
    // `maximumNumberOfLines` > 0 limits every frame to that many lines (labels); see
    // TextLayout::make for tail truncation.
    explicit Framesetter(AttributedString text, int maximumNumberOfLines = 0);

    const AttributedString& attributedString() const { return m_text; }
    std::size_t length() const { return m_text.length(); }

    // The lines from `startIndex` (UTF-16; clamped to the text, moved off a surrogate
    // pair's second half) that fit in `rect`. A rectangle with no width or too short
    // for one line gives an empty visible range at `startIndex`.
    Frame frameForRange(std::size_t startIndex, const ui::Rect& rect) const;
    Frame frame(const ui::Rect& rect) const { return frameForRange(0, rect); }

    // The size the text from `startIndex` takes within `constraints` (width 0 or less:
    // unbounded; height 0 or less: unbounded): the widest line and the lines' height,
    // without the spacing after the last line.
    ui::Size suggestFrameSize(const ui::Size& constraints, std::size_t startIndex = 0) const;

private:
    std::shared_ptr<const TextLayout> layoutForWidth(double width) const;

    AttributedString m_text;
    int m_maximumNumberOfLines = 0;
    mutable std::shared_ptr<const TextLayout> m_layout; // the last width's layout
};

} // namespace text
