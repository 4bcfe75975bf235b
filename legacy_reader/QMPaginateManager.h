#pragma once
// The earlier reader's paginator: lays a whole chapter out with one framesetter, frame
// by frame in the text box of a page, and keeps each page's range (UTF-16 units). The
// first page is 130 points shorter: the page view draws the large chapter title there,
// with the same attributes and boxes. Answers the page questions of the reader screen
// and the page view: a page's text and range, the paragraphs that end before a page,
// the page on which a text lies.
//
// A text box too small for one line makes a frame that takes nothing: pagination then
// ends with the pages made so far. Plain object; main thread only.
#include "core/model/QMEveryChapter.h"
#include "platform/foundation/Range.h"
#include "platform/text/AttributedString.h"
#include "platform/ui/base/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QMPaginateManager {
public:
    using Ptr = std::shared_ptr<QMPaginateManager>;

    // Room left above a chapter's first page for its large title.
    static constexpr double kFirstPageTitleSpace = 130;
    static constexpr double kParagraphSpacing = 5;
    static constexpr double kKern = 1;

    std::shared_ptr<QMEveryChapter> chapter;
    std::uint64_t contentFont = 0;
    std::int64_t rowHeight = 0;
    ui::Size textReaderSize;

    // Rebuilds the pages from `chapter`'s text and the three settings above.
    void paginateChapter();
    // The default font at contentFont, kern 1, justified, line spacing rowHeight and
    // paragraph spacing 5, over the whole text.
    void setAttributesWithMutableAttributeString(text::AttributedString& string) const;
    // The attributes above for a given size and spacing (the page view draws with them).
    static text::TextAttributes attributes(std::uint64_t font, std::int64_t rowHeight);

    // The chapter text in the range; "" when the range passes the text's end.
    std::string subStringWithRange(ns::Range range) const;
    std::size_t pageCount() const { return m_rangeArr.size(); }
    // "" for a page that does not exist.
    std::string stringOfPage(std::size_t page) const;
    // {0, 0} for a page that does not exist.
    ns::Range rangOfPage(std::size_t page) const;
    // The number of the chapter's non-empty paragraphs that end before the page.
    std::int64_t firstParagraphIndex(std::size_t page) const;
    // The page on which the text's first occurrence lies (0 when it does not occur).
    std::size_t pageOfStirng(std::string_view string) const;
    // The text's first occurrence; {0, 0} when it does not occur or is empty.
    ns::Range rangeOfString(std::string_view string) const;
    std::size_t pageOfRange(ns::Range range) const;
    // The page that holds the character at `location` (0 when it lies past the text).
    std::size_t pageOfLocation(std::size_t location) const;

    const std::vector<ns::Range>& rangeArr() const { return m_rangeArr; }

    // The count of non-empty paragraphs that end within `before` (the text ahead of a
    // page): a last piece not ended by a line break runs on into the page and is left out.
    static std::int64_t paragraphsEndingIn(std::string_view before);

private:
    std::string m_text; // the text the pages were cut from
    std::vector<ns::Range> m_rangeArr;
};
