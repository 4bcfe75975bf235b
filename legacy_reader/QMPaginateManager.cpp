/*
 * Cuts a chapter's text into page ranges and answers later questions from those ranges and the
 * text kept with them. The caller sets the chapter, font, spacing and box first and then calls
 * paginateChapter; changing a setting afterwards leaves the old pages in place until it is called
 * again. Texts are held in UTF-8 while ranges count UTF-16 units, so searches convert their
 * results before comparing them with pages.
 */
#include "legacy_reader/QMPaginateManager.h"

#include "core/util/QMSafeString.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/text/Framesetter.h"
#include "platform/text/Utf16.h"

#include <algorithm>

text::TextAttributes QMPaginateManager::attributes(std::uint64_t font, std::int64_t rowHeight)
{
    text::TextAttributes attributes;
    attributes.font = UIFontCategory::defaultFontWithSize(static_cast<double>(font));
    attributes.kern = kKern;
    text::ParagraphStyle style;
    style.alignment = text::TextAlignment::Justified;
    style.lineSpacing = static_cast<double>(rowHeight);
    style.paragraphSpacing = kParagraphSpacing;
    attributes.paragraphStyle = style;
    return attributes;
}

void QMPaginateManager::setAttributesWithMutableAttributeString(text::AttributedString& string) const
{
    string.addAttributes(attributes(contentFont, rowHeight), {0, string.length()});
}

void QMPaginateManager::paginateChapter()
{
    m_rangeArr.clear();
    m_text = chapter ? QMSafeString(chapter->chapter_content) : std::string();
    if (m_text.empty()) return;

    text::AttributedString attributed(m_text);
    setAttributesWithMutableAttributeString(attributed);
    const text::Framesetter setter(attributed);
    const std::size_t length = setter.length();
    const double width = std::max(0.0, textReaderSize.width);

    std::size_t start = 0;
    while (start < length) {
        // With a box 600 points high the first page gets 470 and the later ones 600. The view that
        // draws the page must take off the same amount, or its lines would no longer match the
        // range.
        const double height = std::max(0.0, textReaderSize.height - (start == 0 ? kFirstPageTitleSpace : 0));
        const ns::Range visible = setter.frameForRange(start, {0, 0, width, height}).visibleRange();
        // A box that takes not even one line would give the same empty frame for ever.
        if (visible.length == 0) break;
        m_rangeArr.push_back(visible);
        // The next page starts where this frame stopped, and the length test above guarantees that
        // the loop moves on.
        start = visible.max();
    }
}

std::string QMPaginateManager::subStringWithRange(ns::Range range) const
{
    const std::size_t length = text::utf16Length(m_text);
    // Written so that absurd numbers cannot overflow.
    if (range.location > length || range.length > length - range.location) return {};
    return text::utf16Substring(m_text, range);
}

std::string QMPaginateManager::stringOfPage(std::size_t page) const
{
    return page < m_rangeArr.size() ? text::utf16Substring(m_text, m_rangeArr[page]) : std::string();
}

ns::Range QMPaginateManager::rangOfPage(std::size_t page) const
{
    return page < m_rangeArr.size() ? m_rangeArr[page] : ns::Range{0, 0};
}

std::int64_t QMPaginateManager::paragraphsEndingIn(std::string_view before)
{
    // For "a\n\nb\nc" the pieces with text are a, b and c; the last has no line break, so the
    // answer is 2. For "a\n\nb\n" it is also 2, since b is finished. A line holding just "\r"
    // counts as empty.
    if (before.empty()) return 0;
    std::int64_t pieces = 0;
    bool pieceHasText = false;
    for (char c : before) {
        if (c == '\n') {
            if (pieceHasText) ++pieces;
            pieceHasText = false;
        } else if (c != '\r') {
            pieceHasText = true;
        }
    }
    if (pieceHasText) ++pieces;
    if (pieces == 0) return 0;
    return before.back() == '\n' ? pieces : pieces - 1;
}

std::int64_t QMPaginateManager::firstParagraphIndex(std::size_t page) const
{
    if (page >= m_rangeArr.size()) return 0;
    return paragraphsEndingIn(text::utf16Substring(m_text, {0, m_rangeArr[page].location}));
}

ns::Range QMPaginateManager::rangeOfString(std::string_view string) const
{
    if (string.empty()) return {0, 0};
    const std::size_t at = m_text.find(string);
    if (at == std::string::npos) return {0, 0};
    // The search yields a byte offset, pages count UTF-16 units. In "你好" the second character is
    // found at byte 3 and becomes {1, 1}.
    return {text::utf16IndexForUtf8Offset(m_text, at), text::utf16Length(string)};
}

std::size_t QMPaginateManager::pageOfStirng(std::string_view string) const
{
    if (string.empty() || m_rangeArr.empty() || m_text.find(string) == std::string::npos) return 0;
    const ns::Range occurrence = rangeOfString(string);
    const std::size_t begin = occurrence.location;
    const std::size_t end = occurrence.max();

    std::size_t startPage = 0;
    std::size_t endPage = 0;
    for (std::size_t i = 0; i < m_rangeArr.size(); ++i) {
        const ns::Range& page = m_rangeArr[i];
        if (page.location <= begin && begin < page.max()) startPage = i;
        // The page that holds the text's last character. (Asking for the end strictly
        // inside a page would miss a text that ends right at a page's end.)
        if (page.location < end && end <= page.max()) {
            endPage = i;
            break;
        }
    }
    // Both ends on one page, or no page found for the end, which leaves endPage at 0.
    if (startPage >= endPage) return startPage;
    // A text over three or more pages is placed on the last page it fills completely: from page 3
    // to page 5 the answer is 4.
    if (endPage - startPage >= 2) return endPage - 1;
    const std::size_t onStart = m_rangeArr[startPage].max() - begin;
    const std::size_t onEnd = end - m_rangeArr[endPage].location;
    // Across two pages the larger share wins and a tie goes to the first. With pages {0, 100} and
    // {100, 100}, a text from 90 to 130 has 10 units on the first and 30 on the second, so the
    // second is returned.
    return onStart < onEnd ? endPage : startPage;
}

std::size_t QMPaginateManager::pageOfRange(ns::Range range) const
{
    // A range past the text's end becomes "" and so answers page 0.
    return pageOfStirng(subStringWithRange(range));
}

std::size_t QMPaginateManager::pageOfLocation(std::size_t location) const
{
    for (std::size_t i = 0; i < m_rangeArr.size(); ++i)
        if (m_rangeArr[i].contains(location)) return i;
    return 0;
}
