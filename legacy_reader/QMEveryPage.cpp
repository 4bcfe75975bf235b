#include "legacy_reader/QMEveryPage.h"

#include "core/util/QMSafeString.h"
#include "frame/kit/UIFontCategory.h"
#include "legacy_reader/QMPaginateManager.h"
#include "platform/text/Framesetter.h"
#include "platform/text/Utf16.h"

#include <algorithm>

void QMEveryPage::setChapter(std::shared_ptr<QMEveryChapter> chapter)
{
    m_chapter = std::move(chapter);
    paginate();
}

text::TextAttributes QMEveryPage::stringAttrWithFont(std::uint64_t font)
{
    text::TextAttributes attributes;
    attributes.font = UIFontCategory::defaultFontWithSize(static_cast<double>(font));
    text::ParagraphStyle style;
    style.lineSpacing = static_cast<double>(font) / 2;
    style.paragraphSpacing = static_cast<double>(font) / 2;
    style.alignment = text::TextAlignment::Justified;
    attributes.paragraphStyle = style;
    return attributes;
}

void QMEveryPage::paginate()
{
    pageOffsets.clear();
    m_text = m_chapter ? QMSafeString(m_chapter->chapter_content) : std::string();
    m_length = text::utf16Length(m_text);
    if (m_text.empty()) return;

    const text::TextAttributes attributes = stringAttrWithFont(contentFont);
    const double width = std::max(0.0, textReaderSize.width);
    auto windowAt = [&](std::size_t from) {
        return text::Framesetter(
            text::AttributedString(text::utf16Substring(m_text, {from, kWindowLength}), attributes));
    };

    std::size_t f = 0; // the page's start in the chapter
    std::size_t l = 0; // the page's start in the window
    auto setter = std::make_unique<text::Framesetter>(windowAt(0));
    while (true) {
        pageOffsets.push_back(f);
        const double height = std::max(0.0, textReaderSize.height - (f == 0 ? kFirstPageTitleSpace : 0));
        const ns::Range visible = setter->frameForRange(l, {0, 0, width, height}).visibleRange();
        if (visible.length == 0) {
            // The box takes not even one line: asking again would never move on.
            pageOffsets.pop_back();
            break;
        }
        if (visible.max() < setter->length()) {
            f += visible.length;
            l += visible.length;
            continue;
        }
        if (f + visible.length >= m_length) break; // the chapter's end
        if (l == 0) {
            // A page that fills a whole window would be laid out at the same place again
            // and again; it stays the last page.
            break;
        }
        // Cut off by the window's end: lay the page out again in a window that starts there.
        pageOffsets.pop_back();
        setter = std::make_unique<text::Framesetter>(windowAt(f));
        l = 0;
    }
}

std::string QMEveryPage::subStringWithRange(ns::Range range) const
{
    if (range.location == kNotFound || range.location >= m_length) return {};
    const std::size_t length = std::min(range.length, m_length - range.location);
    return text::utf16Substring(m_text, {range.location, length});
}

ns::Range QMEveryPage::rangOfPage(std::size_t page) const
{
    if (page >= pageOffsets.size()) return {kNotFound, 0};
    const std::size_t start = static_cast<std::size_t>(pageOffsets[page]);
    const std::size_t end = page + 1 < pageOffsets.size() ? static_cast<std::size_t>(pageOffsets[page + 1]) : m_length;
    return {start, end > start ? end - start : 0};
}

std::string QMEveryPage::stringOfPage(std::size_t page) const
{
    return subStringWithRange(rangOfPage(page));
}

std::int64_t QMEveryPage::firstParagraphIndex(std::size_t page) const
{
    if (page >= pageOffsets.size()) return 0;
    return QMPaginateManager::paragraphsEndingIn(
        text::utf16Substring(m_text, {0, static_cast<std::size_t>(pageOffsets[page])}));
}
