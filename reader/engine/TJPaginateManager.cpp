#include "reader/engine/TJPaginateManager.h"

#include "frame/kit/UIFontCategory.h"
#include "frame/util/QMSafeString.h"
#include "platform/text/Framesetter.h"
#include "platform/text/Utf16.h"

#include <algorithm>

namespace {

// The chapter title stands above the first page's text.
constexpr double kFirstPageTitleSpace = 90;
constexpr double kParagraphSpacing = 5;
constexpr double kKern = 1;

} // namespace

void TJPaginateManager::setAttributesWithMutableAttributeString(text::AttributedString& string) const
{
    text::TextAttributes attributes;
    // Typeface indexes beyond the table read as the default face; clamp before the
    // narrowing so a huge index cannot wrap onto a real one.
    const int type = static_cast<int>(std::min<std::uint64_t>(fontType, 3));
    attributes.font = UIFontCategory::readerTextFontSize(static_cast<double>(contentFont), type, isFanTi);
    attributes.kern = kKern;
    text::ParagraphStyle style;
    style.alignment = text::TextAlignment::Justified;
    style.lineSpacing = static_cast<double>(rowHeight);
    style.paragraphSpacing = kParagraphSpacing;
    attributes.paragraphStyle = style;
    string.addAttributes(attributes, {0, string.length()});
}

void TJPaginateManager::paginateChapter(std::shared_ptr<QMEveryChapter> chapter)
{
    m_chapter = std::move(chapter);
    m_ranges.clear();
    m_text.clear();
    if (!m_chapter) return;

    m_text = QMSafeString(m_chapter->chapter_content);
    if (m_text.empty()) {
        // One empty page, so the chapter still has a row that can say it has no text.
        m_ranges.push_back({0, 0});
        return;
    }

    text::AttributedString attributed(m_text);
    setAttributesWithMutableAttributeString(attributed);
    const text::Framesetter setter(attributed);
    const std::size_t length = setter.length();
    const double width = std::max(0.0, textReaderSize.width);

    std::size_t start = 0;
    while (start < length) {
        const double height = std::max(0.0, textReaderSize.height - (start == 0 ? kFirstPageTitleSpace : 0));
        const text::Frame frame = setter.frameForRange(start, {0, 0, width, height});
        const ns::Range visible = frame.visibleRange();
        if (visible.length == 0 || visible.max() <= start) {
            // The box takes not even one line: asking again would give the same empty
            // frame for ever. The rest becomes the last page, so the pages still cover
            // the text and stored positions inside it keep a page.
            m_ranges.push_back({start, length - start});
            break;
        }
        m_ranges.push_back({start, visible.max() - start});
        start = visible.max();
    }
}

ns::Range TJPaginateManager::rangOfPage(std::size_t page) const
{
    return page < m_ranges.size() ? m_ranges[page] : ns::Range{0, 0};
}

std::string TJPaginateManager::stringOfPage(std::size_t page) const
{
    if (page >= m_ranges.size()) return {};
    return text::utf16Substring(m_text, m_ranges[page]);
}

std::string TJPaginateManager::subStringWithRange(ns::Range range) const
{
    const std::size_t length = text::utf16Length(m_text);
    // Written so that a stored range of absurd numbers cannot overflow.
    if (range.location > length || range.length > length - range.location) return {};
    return text::utf16Substring(m_text, range);
}

std::int64_t TJPaginateManager::firstParagraphIndex(std::size_t page) const
{
    if (page >= m_ranges.size()) return 0;
    const std::string before = text::utf16Substring(m_text, {0, m_ranges[page].location});
    if (before.empty()) return 0;

    // Paragraphs are the non-empty lines: blank lines (and "\r" of "\r\n") do not count.
    std::int64_t paragraphs = 0;
    bool pieceHasText = false;
    for (char c : before) {
        if (c == '\n') {
            if (pieceHasText) ++paragraphs;
            pieceHasText = false;
        } else if (c != '\r') {
            pieceHasText = true;
        }
    }
    if (pieceHasText) ++paragraphs;

    if (paragraphs == 0) return 0;
    // A page that starts right after a line break starts a new paragraph; otherwise it
    // continues the last paragraph counted.
    return before.back() == '\n' ? paragraphs : paragraphs - 1;
}

ns::Range TJPaginateManager::rangeOfString(std::string_view string) const
{
    if (string.empty()) return {0, 0};
    const std::size_t at = m_text.find(string);
    if (at == std::string::npos) return {0, 0};
    return {text::utf16IndexForUtf8Offset(m_text, at), text::utf16Length(string)};
}

std::size_t TJPaginateManager::pageOfStirng(std::string_view string) const
{
    if (string.empty() || m_ranges.empty() || m_text.find(string) == std::string::npos) return 0;
    const ns::Range occurrence = rangeOfString(string);
    const std::size_t begin = occurrence.location;
    const std::size_t end = occurrence.max();

    std::size_t startPage = 0;
    std::size_t endPage = 0;
    for (std::size_t i = 0; i < m_ranges.size(); ++i) {
        const ns::Range& page = m_ranges[i];
        if (page.location <= begin && begin < page.max()) startPage = i;
        if (page.location < end && end <= page.max()) {
            endPage = i;
            break;
        }
    }
    if (endPage <= startPage) return startPage;
    if (endPage - startPage >= 2) return endPage - 1;
    // Split over two pages: the page that holds more of it; a tie goes to the earlier.
    const std::size_t onStart = m_ranges[startPage].max() - begin;
    const std::size_t onEnd = end - m_ranges[endPage].location;
    return onStart < onEnd ? endPage : startPage;
}

std::size_t TJPaginateManager::pageOfRange(ns::Range range) const
{
    for (std::size_t i = 0; i < m_ranges.size(); ++i) {
        if (m_ranges[i] == range) return i;
    }
    // NOTE: laid out differently since (font, spacing, text box): the page that holds
    // the first character the reader saw, so he goes on where he was. Looking for the
    // page that holds most of the old page's text would skip what stood at its top.
    if (range.location >= text::utf16Length(m_text)) return 0;
    for (std::size_t i = 0; i < m_ranges.size(); ++i) {
        if (m_ranges[i].contains(range.location)) return i;
    }
    return 0;
}

std::vector<std::string> TJPaginateManager::rangeArr() const
{
    std::vector<std::string> texts;
    texts.reserve(m_ranges.size());
    for (const ns::Range& range : m_ranges) texts.push_back(ns::stringFromRange(range));
    return texts;
}
