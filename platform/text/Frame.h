#pragma once
// The part of a text that fits one rectangle: whole lines from the start index down
// as far as the rectangle's height holds them. The visible range may be empty (a
// rectangle too small for the first line, or nothing left to show): callers that cut
// pages must stop on an empty range rather than ask again. Drawing shows exactly the
// visible lines at the same places every time. Plain value sharing its immutable
// layouts; one thread at a time.
#include "platform/text/TextLayout.h"
#include "platform/ui/base/Geometry.h"

namespace ui { class GraphicsContext; }

namespace text {

class Frame {
public:
    struct Line {
        ui::Point origin; // left end of the baseline, in the rectangle's space (y grows downwards)
        double ascent = 0;
        double descent = 0;
        double width = 0;
        double indent = 0; // first-line head indent, included in origin.x
        ns::Range range;   // UTF-16, in the framesetter's text
        friend bool operator==(const Line&, const Line&) = default;
    };

    Frame() = default;
    const ui::Rect& rect() const { return m_rect; }
    ns::Range visibleRange() const { return m_visible; }
    const std::vector<Line>& lines() const { return m_lines; }
    // Height the visible lines take from the rectangle's top (0 without lines).
    double usedHeight() const;

    // Where each visible line with ink puts it, in the rectangle's space.
    std::vector<ui::Rect> lineInks() const;
    // The characters of the visible lines that no installed font has a glyph for.
    std::string charactersWithoutGlyph() const;
    // The letters of the visible lines whose marks are drawn off them, with their marks.
    std::string marksOffTheirLetters() const;

    // Draws the visible lines in the current user space of the context (points, y down).
    void draw(ui::GraphicsContext& context) const;
    void draw(cairo_t* cr) const;

private:
    friend class Framesetter;
    ui::Rect m_rect;
    ns::Range m_visible;
    std::vector<Line> m_lines;
    std::vector<std::pair<std::shared_ptr<const TextLayout>, std::size_t>> m_sources;
};

} // namespace text
