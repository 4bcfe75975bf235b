#pragma once
// Cuts one chapter's text into pages and answers questions about them: how many, the
// text and character range of each, the page that holds a range or a text, and the
// paragraph a page starts in. The text is laid out once (one framesetter) and each
// page's frame starts where the previous one ended, so the ranges tile the text:
// contiguous, in order, from 0 to the text's length. The first page is 90 points
// shorter (the chapter title stands there). Ranges are UTF-16 units, the form in
// which reading positions and bookmarks are stored ("{location, length}").
//
// Paragraphs are numbered over the non-empty lines of the text only (blank lines do
// not count); the page cells and the paragraph comments use the same numbering.
//
// A chapter whose text is empty or absent has one empty page {0, 0}, so it can show
// a message. When a box is too small to take a single line, pagination ends and the
// rest of the text is the last page rather than asking the same frame again.
//
// Plain object; the inputs are set before paginateChapter. Main thread only, except
// `paginate`, which works on plain values and may run on any thread (it makes its own
// layout objects and keeps none).
#include "core/model/QMEveryChapter.h"
#include "platform/foundation/Range.h"
#include "platform/text/AttributedString.h"
#include "platform/ui/base/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TJPaginateManager {
public:
    using Ptr = std::shared_ptr<TJPaginateManager>;
    static Ptr create() { return std::make_shared<TJPaginateManager>(); }

    TJPaginateManager() = default;

    // Inputs, read by paginateChapter.
    std::uint64_t contentFont = 0; // font size in points
    std::uint64_t fontType = 0;    // typeface index (0 LanTing, 1 Heiti, 2 ShuSong)
    bool isFanTi = false;          // traditional-glyph variant of the typeface
    std::int64_t rowHeight = 0;    // extra line spacing in points
    ui::Size textReaderSize;       // the text box of a page

    // The chapter paginated last (none before the first pagination).
    const std::shared_ptr<QMEveryChapter>& chapter() const { return m_chapter; }
    void setChapter(std::shared_ptr<QMEveryChapter> chapter) { m_chapter = std::move(chapter); }

    // Stores the chapter and replaces the pages with those of its text (the text is
    // kept as it was at this call; later edits of the record do not move the pages).
    // No chapter: no pages.
    void paginateChapter(std::shared_ptr<QMEveryChapter> chapter);

    // What pagination needs, copied from the paginator's inputs.
    struct Settings {
        std::uint64_t contentFont = 0;
        std::uint64_t fontType = 0;
        bool isFanTi = false;
        std::int64_t rowHeight = 0;
        ui::Size textReaderSize;
        friend bool operator==(const Settings&, const Settings&) = default;
    };
    Settings settings() const { return {contentFont, fontType, isFanTi, rowHeight, textReaderSize}; }

    // The pages of a text, as plain values: per page its UTF-16 range, the byte offset
    // where it starts and the paragraph it starts in.
    struct Pages {
        std::string text;
        std::size_t length = 0; // UTF-16 units of the text
        std::vector<ns::Range> ranges;
        std::vector<std::size_t> byteStarts;
        std::vector<std::int64_t> firstParagraphs;
    };
    // Cuts the text into pages: laid out once, each frame starting where the previous
    // one ended, the offsets walked forward once. Safe on any thread.
    static Pages paginate(const Settings& settings, std::string text);
    // Stores the chapter with pages made by `paginate` from its text.
    void setPages(std::shared_ptr<QMEveryChapter> chapter, Pages pages);

    // Lays `text` out with `settings` in a box twice the page's height and draws it once
    // into a scratch surface at the screen's `scale`, so that the glyphs are rasterised
    // before a page shows them: the fonts' glyph caches are shared by every thread, and
    // a page drawn later at the same size finds its glyphs ready. Safe on any thread.
    static void warmGlyphs(const Settings& settings, std::string text, double scale);
    // Starts the matching of the faces `text` is set in with `settings` for layouts made
    // later on the calling thread (each thread has fonts of its own), without laying it
    // out. Safe on any thread.
    static void prepareFonts(const Settings& settings, std::string text);

    // The pages in view while the whole chapter is paginated elsewhere: up to `count`
    // pages from the character at `anchor` (the chapter's start when the anchor lies
    // outside the text), laid out from a stretch of text after it only. The text before
    // the anchor has no pages until the whole pagination replaces these.
    void paginateFrom(std::shared_ptr<QMEveryChapter> chapter, std::size_t anchor, std::size_t count);
    // The chapter's first page (it starts the text) and last page (it ends it); with
    // only some pages known, the first and last known need not be either.
    bool isFirstPage(std::size_t page) const;
    bool isLastPage(std::size_t page) const;

    // The reader's text attributes over the whole text: the reader font of
    // contentFont / fontType / isFanTi, kern 1, justified, line spacing rowHeight,
    // paragraph spacing 5.
    void setAttributesWithMutableAttributeString(text::AttributedString& string) const;
    static void setAttributes(const Settings& settings, text::AttributedString& string);

    std::size_t pageCount() const { return m_pages.ranges.size(); }
    // {0, 0} for a page that does not exist.
    ns::Range rangOfPage(std::size_t page) const;
    // The empty text for a page that does not exist.
    std::string stringOfPage(std::size_t page) const;
    // The paginated text within the range; empty when the range ends beyond the text.
    std::string subStringWithRange(ns::Range range) const;
    // 0-based index of the paragraph the page starts in; 0 for a page that does not exist.
    std::int64_t firstParagraphIndex(std::size_t page) const;
    // The first occurrence of the text; {0, 0} when absent or empty.
    ns::Range rangeOfString(std::string_view string) const;
    // The page that best holds the first occurrence of the text (0 when absent).
    std::size_t pageOfStirng(std::string_view string) const;
    // The page of a stored range: its exact page, else the page that holds the range's
    // first character (after a change of font, spacing or box); 0 when the range no
    // longer fits the text.
    std::size_t pageOfRange(ns::Range range) const;

    // The page ranges in their text form, one per page ("{0, 634}").
    std::vector<std::string> rangeArr() const;

private:
    // Bytes of the text within a UTF-16 range, found from the nearest page start.
    std::string_view bytesOfRange(ns::Range range) const;

    std::shared_ptr<QMEveryChapter> m_chapter;
    Pages m_pages; // the text the pages were cut from, and the pages
};
