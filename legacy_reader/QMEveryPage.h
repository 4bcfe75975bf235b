#pragma once
// A second paginator of the earlier reader that works through a chapter in windows of
// at most 50,000 characters (UTF-16 units), laying out one window at a time, and keeps
// each page's start offset in the chapter. The first page is 168 points shorter. A
// page cut off by a window's end is laid out again at the start of the next window.
// Nothing in the app makes one; it is kept with its own answers.
//
// A box too small for one line, or one page longer than a whole window, ends the
// pagination with the pages made so far (the last one running to the chapter's end).
// Plain object; main thread only.
#include "core/model/QMEveryChapter.h"
#include "platform/foundation/Range.h"
#include "platform/text/TextAttributes.h"
#include "platform/ui/base/Geometry.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

class QMEveryPage {
public:
    static constexpr std::size_t kWindowLength = 50'000;
    static constexpr double kFirstPageTitleSpace = 168;
    // The location of the range of a page that does not exist.
    static constexpr std::size_t kNotFound = std::numeric_limits<std::size_t>::max();

    std::uint64_t contentFont = 0;
    ui::Size textReaderSize;

    const std::shared_ptr<QMEveryChapter>& chapter() const { return m_chapter; }
    // Stores the chapter and paginates it at once.
    void setChapter(std::shared_ptr<QMEveryChapter> chapter);
    void paginate();

    // The chapter text from `range.location`, cut at the text's end; "" for kNotFound or
    // a location at or past the end.
    std::string subStringWithRange(ns::Range range) const;
    // The default font at `font` points, justified, line and paragraph spacing each half
    // the point size.
    static text::TextAttributes stringAttrWithFont(std::uint64_t font);
    std::size_t pageCount() const { return pageOffsets.size(); }
    std::string stringOfPage(std::size_t page) const;
    std::int64_t firstParagraphIndex(std::size_t page) const;
    // {kNotFound, 0} past the last page.
    ns::Range rangOfPage(std::size_t page) const;

    // Each page's first character in the chapter text.
    std::vector<std::uint64_t> pageOffsets;

private:
    std::shared_ptr<QMEveryChapter> m_chapter;
    std::string m_text;
    std::size_t m_length = 0; // UTF-16 units of m_text
};
