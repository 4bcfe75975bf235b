#include "reader/engine/TJPaginateManager.h"

#include "core/util/QMSafeString.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/text/Framesetter.h"
#include "platform/text/TextLayout.h"
#include "platform/text/Utf16.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace {

// The chapter title stands above the first page's text.
constexpr double kFirstPageTitleSpace = 90;
constexpr double kParagraphSpacing = 5;
constexpr double kKern = 1;

// One forward walk gives every page's byte offset and the paragraph it starts in.
// Paragraphs are the non-empty lines: blank lines (and "\r" of "\r\n") do not count.
void walkPages(TJPaginateManager::Pages& pages)
{
    const std::string& s = pages.text;
    std::size_t byte = 0, units = 0;
    std::int64_t paragraphs = 0;
    bool pieceHasText = false;
    pages.byteStarts.clear();
    pages.firstParagraphs.clear();
    for (const ns::Range& range : pages.ranges) {
        while (byte < s.size()) {
            const std::size_t n = text::utf8CharacterLength(s, byte);
            const std::size_t step = n == 0 ? 1 : n, stepUnits = n == 4 ? 2 : 1;
            if (units + stepUnits > range.location) break;
            if (s[byte] == '\n') {
                if (pieceHasText) ++paragraphs;
                pieceHasText = false;
            } else if (s[byte] != '\r') {
                pieceHasText = true;
            }
            byte += step;
            units += stepUnits;
        }
        pages.byteStarts.push_back(byte);
        // A page that starts right after a line break starts a new paragraph; otherwise
        // it continues the last paragraph counted.
        const std::int64_t counted = paragraphs + (pieceHasText ? 1 : 0);
        const bool atParagraphStart = byte > 0 && s[byte - 1] == '\n';
        pages.firstParagraphs.push_back(counted == 0 ? 0 : atParagraphStart ? counted : counted - 1);
    }
}

} // namespace

void TJPaginateManager::setAttributesWithMutableAttributeString(text::AttributedString& string) const
{
    setAttributes(settings(), string);
}

void TJPaginateManager::setAttributes(const Settings& settings, text::AttributedString& string)
{
    text::TextAttributes attributes;
    // Typeface indexes beyond the table read as the default face; clamp before the
    // narrowing so a huge index cannot wrap onto a real one.
    const int type = static_cast<int>(std::min<std::uint64_t>(settings.fontType, 3));
    attributes.font = UIFontCategory::readerTextFontSize(static_cast<double>(settings.contentFont), type,
                                                         settings.isFanTi);
    attributes.kern = kKern;
    text::ParagraphStyle style;
    style.alignment = text::TextAlignment::Justified;
    style.lineSpacing = static_cast<double>(settings.rowHeight);
    style.paragraphSpacing = kParagraphSpacing;
    attributes.paragraphStyle = style;
    string.addAttributes(attributes, {0, string.length()});
}

void TJPaginateManager::paginateChapter(std::shared_ptr<QMEveryChapter> chapter)
{
    if (!chapter) {
        m_chapter = nullptr;
        m_pages = {};
        return;
    }
    std::string text = QMSafeString(chapter->chapter_content);
    setPages(std::move(chapter), paginate(settings(), std::move(text)));
}

void TJPaginateManager::setPages(std::shared_ptr<QMEveryChapter> chapter, Pages pages)
{
    m_chapter = std::move(chapter);
    m_pages = std::move(pages);
}

TJPaginateManager::Pages TJPaginateManager::paginate(const Settings& settings, std::string text)
{
    Pages pages;
    pages.text = std::move(text);
    if (pages.text.empty()) {
        // One empty page, so the chapter still has a row that can say it has no text.
        pages.ranges.push_back({0, 0});
        pages.byteStarts.push_back(0);
        pages.firstParagraphs.push_back(0);
        return pages;
    }

    text::AttributedString attributed(pages.text);
    setAttributes(settings, attributed);
    const text::Framesetter setter(attributed);
    const std::size_t length = setter.length();
    pages.length = length;
    const double width = std::max(0.0, settings.textReaderSize.width);

    std::size_t start = 0;
    while (start < length) {
        const double height = std::max(0.0, settings.textReaderSize.height - (start == 0 ? kFirstPageTitleSpace : 0));
        const text::Frame frame = setter.frameForRange(start, {0, 0, width, height});
        const ns::Range visible = frame.visibleRange();
        if (visible.length == 0 || visible.max() <= start) {
            // The box takes not even one line: asking again would give the same empty
            // frame for ever. The rest becomes the last page, so the pages still cover
            // the text and stored positions inside it keep a page.
            pages.ranges.push_back({start, length - start});
            break;
        }
        pages.ranges.push_back({start, visible.max() - start});
        start = visible.max();
    }

    walkPages(pages);
    return pages;
}

void TJPaginateManager::warmGlyphs(const Settings& settings, std::string text, double scale)
{
    const double width = settings.textReaderSize.width, height = 2 * settings.textReaderSize.height;
    if (text.empty() || !(scale > 0) || !(width > 0) || !(height > 0) || width * scale > 8192 || height * scale > 8192)
        return;
    text::AttributedString attributed(std::move(text));
    setAttributes(settings, attributed);
    const text::Frame frame = text::Framesetter(attributed).frame({0, 0, width, height});
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(std::ceil(width * scale)),
                                                          int(std::ceil(height * scale)));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    frame.draw(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

void TJPaginateManager::prepareFonts(const Settings& settings, std::string text)
{
    text::AttributedString attributed(std::move(text));
    setAttributes(settings, attributed);
    text::TextLayout::prepareFonts(attributed);
}

void TJPaginateManager::paginateFrom(std::shared_ptr<QMEveryChapter> chapter, std::size_t anchor, std::size_t count)
{
    if (!chapter) {
        paginateChapter(nullptr);
        return;
    }
    Pages pages;
    pages.text = QMSafeString(chapter->chapter_content);
    if (pages.text.empty() || count == 0) {
        setPages(std::move(chapter), paginate(settings(), std::move(pages.text)));
        return;
    }
    const std::string& s = pages.text;
    pages.length = text::utf16Length(s);
    if (anchor >= pages.length) anchor = 0;
    const std::size_t from = text::utf8OffsetForUtf16Index(s, anchor);
    anchor = text::utf16IndexForUtf8Offset(s, from);
    const std::string_view rest = std::string_view(s).substr(from);

    // A stretch of about as many characters as the pages hold in full-width glyphs, made
    // longer while a page still runs into its cut end (the lines there could differ from
    // those of the whole text).
    const Settings st = settings();
    const double size = std::max<double>(1, double(st.contentFont));
    const double perPage = std::max(1.0, st.textReaderSize.width / size) * std::max(1.0, st.textReaderSize.height / size);
    std::size_t units = std::size_t(std::min(perPage * double(count + 1), 1e7)) + 64;
    const double width = std::max(0.0, st.textReaderSize.width);
    while (true) {
        const std::size_t cut = text::utf8OffsetForUtf16Index(rest, units);
        const bool whole = cut >= rest.size();
        text::AttributedString attributed{std::string(rest.substr(0, cut))};
        setAttributes(st, attributed);
        const text::Framesetter setter(attributed);
        const std::size_t length = setter.length();
        pages.ranges.clear();
        bool shortStretch = false;
        std::size_t start = 0;
        while (pages.ranges.size() < count && start < length) {
            const double height =
                std::max(0.0, st.textReaderSize.height - (anchor + start == 0 ? kFirstPageTitleSpace : 0));
            const ns::Range visible = setter.frameForRange(start, {0, 0, width, height}).visibleRange();
            if (visible.length == 0 || visible.max() <= start) break;
            if (!whole && visible.max() >= length) {
                shortStretch = true;
                break;
            }
            pages.ranges.push_back({anchor + start, visible.max() - start});
            start = visible.max();
        }
        if (!shortStretch || !pages.ranges.empty()) break;
        units *= 2;
    }
    // A box that takes not even one line: the rest is one page, as in a whole pagination.
    if (pages.ranges.empty()) pages.ranges.push_back({anchor, pages.length - anchor});
    walkPages(pages);
    setPages(std::move(chapter), std::move(pages));
}

bool TJPaginateManager::isFirstPage(std::size_t page) const
{
    return page < m_pages.ranges.size() && m_pages.ranges[page].location == 0;
}

bool TJPaginateManager::isLastPage(std::size_t page) const
{
    return page < m_pages.ranges.size() && m_pages.ranges[page].max() >= m_pages.length;
}

ns::Range TJPaginateManager::rangOfPage(std::size_t page) const
{
    return page < m_pages.ranges.size() ? m_pages.ranges[page] : ns::Range{0, 0};
}

std::string_view TJPaginateManager::bytesOfRange(ns::Range range) const
{
    const std::string& s = m_pages.text;
    if (range.location >= m_pages.length) return {};
    // From the last page that starts at or before the range (else the text's start), forward.
    std::size_t baseByte = 0, baseUnits = 0;
    auto it = std::upper_bound(m_pages.ranges.begin(), m_pages.ranges.end(), range.location,
                               [](std::size_t i, const ns::Range& r) { return i < r.location; });
    if (it != m_pages.ranges.begin()) {
        const std::size_t page = std::size_t(it - m_pages.ranges.begin()) - 1;
        baseByte = m_pages.byteStarts[page];
        baseUnits = m_pages.ranges[page].location;
    }
    const std::string_view rest = std::string_view(s).substr(baseByte);
    const std::size_t from = text::utf8OffsetForUtf16Index(rest, range.location - baseUnits);
    const std::string_view tail = rest.substr(from);
    return tail.substr(0, text::utf8OffsetForUtf16Index(tail, range.length));
}

std::string TJPaginateManager::stringOfPage(std::size_t page) const
{
    if (page >= m_pages.ranges.size()) return {};
    const ns::Range range = m_pages.ranges[page];
    if (range.length == 0) return {};
    const std::size_t from = m_pages.byteStarts[page];
    // The next page starts where this one ends, unless this is the last page known.
    const bool next = page + 1 < m_pages.byteStarts.size() && m_pages.ranges[page + 1].location == range.max();
    const std::size_t to = next ? m_pages.byteStarts[page + 1]
                                : from + text::utf8OffsetForUtf16Index(std::string_view(m_pages.text).substr(from), range.length);
    if (to <= from) return {};
    return m_pages.text.substr(from, to - from);
}

std::string TJPaginateManager::subStringWithRange(ns::Range range) const
{
    const std::size_t length = m_pages.length;
    // Written so that a stored range of absurd numbers cannot overflow.
    if (range.location > length || range.length > length - range.location) return {};
    return std::string(bytesOfRange(range));
}

std::int64_t TJPaginateManager::firstParagraphIndex(std::size_t page) const
{
    return page < m_pages.firstParagraphs.size() ? m_pages.firstParagraphs[page] : 0;
}

ns::Range TJPaginateManager::rangeOfString(std::string_view string) const
{
    if (string.empty()) return {0, 0};
    const std::size_t at = m_pages.text.find(string);
    if (at == std::string::npos) return {0, 0};
    return {text::utf16IndexForUtf8Offset(m_pages.text, at), text::utf16Length(string)};
}

std::size_t TJPaginateManager::pageOfStirng(std::string_view string) const
{
    if (string.empty() || m_pages.ranges.empty() || m_pages.text.find(string) == std::string::npos) return 0;
    const ns::Range occurrence = rangeOfString(string);
    const std::size_t begin = occurrence.location;
    const std::size_t end = occurrence.max();

    std::size_t startPage = 0;
    std::size_t endPage = 0;
    for (std::size_t i = 0; i < m_pages.ranges.size(); ++i) {
        const ns::Range& page = m_pages.ranges[i];
        if (page.location <= begin && begin < page.max()) startPage = i;
        if (page.location < end && end <= page.max()) {
            endPage = i;
            break;
        }
    }
    if (endPage <= startPage) return startPage;
    if (endPage - startPage >= 2) return endPage - 1;
    // Split over two pages: the page that holds more of it; a tie goes to the earlier.
    const std::size_t onStart = m_pages.ranges[startPage].max() - begin;
    const std::size_t onEnd = end - m_pages.ranges[endPage].location;
    return onStart < onEnd ? endPage : startPage;
}

std::size_t TJPaginateManager::pageOfRange(ns::Range range) const
{
    for (std::size_t i = 0; i < m_pages.ranges.size(); ++i) {
        if (m_pages.ranges[i] == range) return i;
    }
    // NOTE: laid out differently since (font, spacing, text box): the page that holds
    // the first character the reader saw, so he goes on where he was. Looking for the
    // page that holds most of the old page's text would skip what stood at its top.
    if (range.location >= m_pages.length) return 0;
    for (std::size_t i = 0; i < m_pages.ranges.size(); ++i) {
        if (m_pages.ranges[i].contains(range.location)) return i;
    }
    return 0;
}

std::vector<std::string> TJPaginateManager::rangeArr() const
{
    std::vector<std::string> texts;
    texts.reserve(m_pages.ranges.size());
    for (const ns::Range& range : m_pages.ranges) texts.push_back(ns::stringFromRange(range));
    return texts;
}
