#pragma once
// A text set into lines for one width: one Pango layout per paragraph (a paragraph
// ends after "\n", "\r\n", "\r" or U+2029), and for each line its UTF-16 range, its
// offset from the left edge (alignment, first-line indent), its width, ascent and
// descent (after the paragraph style's minimum and maximum line height) and the space
// that follows it. Line ranges tile the laid-out text: a paragraph's last line takes
// the line break too. The framesetter and the measurer cut frames from these lines
// without laying the text out again. Immutable once made; held by shared_ptr; one
// thread at a time (Pango objects are not thread-safe).
#include "platform/text/AttributedString.h"

#include <cstdint>
#include <memory>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;

namespace text {

class TextLayout {
    struct Key {};

public:
    struct LineBox {
        ns::Range range;            // UTF-16, in the whole text
        double x = 0;               // left edge of the line from the layout's left edge
        double indent = 0;          // first-line head indent included in x
        double width = 0;           // logical width of the line
        double ascent = 0;          // above the baseline
        double descent = 0;         // below the baseline
        double spacingAfter = 0;    // line spacing, plus paragraph spacing after a paragraph's last line
        bool endsParagraph = false;
        double height() const { return ascent + descent; }
    };

    // Lays out text[start, end) (end beyond the text: to the end) in `width` points; a
    // width of 0 or less (or infinite) breaks lines only at paragraph ends. A start
    // inside a paragraph begins a fresh line there without the first-line indent.
    // `maximumNumberOfLines` > 0 keeps only that many lines; when text is cut and the
    // cut paragraph's line break mode is TruncatingTail, its last kept line ends in "…".
    static std::shared_ptr<const TextLayout> make(const AttributedString& text, double width,
                                                  std::size_t start = 0, std::size_t end = SIZE_MAX,
                                                  int maximumNumberOfLines = 0);

    // Starts the font matching a layout of `text` made later on this thread would wait
    // for, without setting it: Pango matches the faces of a font at a size new to this
    // thread on a thread of its own, and the first layout to use them waits until that
    // is done. Costs this thread little; the matches are kept by this thread's font map.
    static void prepareFonts(const AttributedString& text);

    // A paragraph longer than 4,096 bytes is set in pieces (the lines are the same;
    // only the cost differs), sized from its lines, or with this set, of about this
    // many bytes each. For tests: 0 (the default) sizes them from the lines, else at
    // least 64.
    static void setLongParagraphPieceBytes(std::size_t bytes);
    static std::size_t longParagraphPieceBytesNow();
    // For tests: off, a letter and its marks are shaped in the text's own face and left
    // where that face puts them (on by default).
    static void setSeatsMarks(bool seats);

    const std::vector<LineBox>& lines() const { return m_lines; }
    double width() const { return m_width; }
    ns::Range range() const { return m_range; }
    // Index of the line whose range starts exactly at `index`, or -1.
    long lineStartingAt(std::size_t index) const;
    // Draws line `index` with its left edge at x and its baseline at y in the current
    // user space of `cr`; text without a colour is black.
    void drawLine(cairo_t* cr, std::size_t index, double x, double baseline) const;
    // Where on line `index` an edge of a character stands, from the line's left edge (as
    // drawLine's x): the leading edge of the character at UTF-16 `position` of the whole
    // text, or with `after` the trailing edge of the character before it, the one a caret
    // at `position` follows (in a right-to-left run, that character's left side). A
    // position off the line is taken to its nearer end; nothing stands before a line's
    // start: there, its first character's leading edge.
    double edgeX(std::size_t index, std::size_t position, bool after) const;
    // The UTF-16 position (of the whole text) of the character of line `index` drawn at
    // `x` from the line's left edge; off either end of the line, the character there.
    std::size_t characterAt(std::size_t index, double x) const;
    // Where line `index` puts ink, relative to its left edge and baseline (empty for a
    // line of spaces).
    ui::Rect lineInk(std::size_t index) const;
    // The characters of line `index` that no installed font has a glyph for (they would
    // show as a box, or as nothing for a mark), each once, in their order.
    std::string charactersWithoutGlyph(std::size_t index) const;
    // The letters of line `index` whose marks are drawn off them: a letter followed by
    // marks that sit on it (non-spacing or enclosing) shows each mark's ink centred over
    // the letter's own advance, not beside it or over the next letter. Each letter with
    // its marks once, in their order.
    std::string marksOffTheirLetters(std::size_t index) const;

    TextLayout(Key, const AttributedString& text, double width);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

private:
    struct Paragraph;
    void build(std::size_t start, std::size_t end, int maximumNumberOfLines);

    AttributedString m_text; // keeps attachment images alive while drawing
    double m_width = 0;
    ns::Range m_range;
    PangoContext* m_context = nullptr;
    std::vector<std::unique_ptr<Paragraph>> m_paragraphs;
    std::vector<LineBox> m_lines;
    std::vector<const void*> m_lineSource; // the Pango line drawn for each line box
};

} // namespace text
