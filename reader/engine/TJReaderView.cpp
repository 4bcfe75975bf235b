#include "reader/engine/TJReaderView.h"

#include "platform/text/Framesetter.h"
#include "platform/text/Utf16.h"
#include "reader/engine/TJPaginateManager.h"

#include <algorithm>

namespace {

constexpr double kFirstPageTitleSpace = 90;

// Whether the text of a line is nothing but line-break characters.
bool isBlankLine(const std::string& line)
{
    return std::all_of(line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; });
}

} // namespace

TJReaderView::TJReaderView(ui::Rect frame) : ui::View(frame) {}

void TJReaderView::setContent(std::string content)
{
    m_content = std::move(content);
    m_layoutStale = true;
    setNeedsLayout();
    setNeedsDisplay();
}

void TJReaderView::setAttributesWithMutableAttributeString(text::AttributedString& string) const
{
    // The paginator's attributes exactly, so the page shows the lines it counted.
    TJPaginateManager paginator;
    paginator.contentFont = static_cast<std::uint64_t>(std::max<std::int64_t>(0, contentFont));
    paginator.fontType = fontType;
    paginator.isFanTi = isFanTi;
    paginator.rowHeight = static_cast<std::int64_t>(rowHeight);
    paginator.setAttributesWithMutableAttributeString(string);
    if (wordColor) {
        text::TextAttributes colour;
        colour.foregroundColor = *wordColor;
        string.addAttributes(colour, {0, string.length()});
    }
}

ui::Rect TJReaderView::textRect() const
{
    const ui::Size size = bounds().size;
    const double width = std::max(0.0, size.width);
    if (isFirstPage) return {0, kFirstPageTitleSpace, width, std::max(0.0, size.height - kFirstPageTitleSpace)};
    return {0, 0, width, std::max(0.0, size.height)};
}

void TJReaderView::layoutPage()
{
    m_layoutStale = false;
    m_ctFrame = text::Frame();
    if (m_content.empty()) return;
    text::AttributedString attributed(m_content);
    setAttributesWithMutableAttributeString(attributed);
    m_ctFrame = text::Framesetter(std::move(attributed)).frame(textRect());
    lastLineOfParagraphPointY();
}

void TJReaderView::layoutSubviews()
{
    // Every layout (a new text, a new size) lays the page out afresh.
    layoutPage();
    setNeedsDisplay();
}

void TJReaderView::draw(ui::GraphicsContext& context, ui::Rect)
{
    if (m_content.empty()) return;
    if (m_layoutStale) {
        // Drawn before a layout pass: lay out for drawing only. The markers follow at
        // the next layout; changing the cell's views while it is being drawn is not safe.
        text::AttributedString attributed(m_content);
        setAttributesWithMutableAttributeString(attributed);
        m_ctFrame = text::Framesetter(std::move(attributed)).frame(textRect());
    }
    m_ctFrame.draw(context);
}

std::string TJReaderView::visiableTextInHeight(double height) const
{
    const auto& lines = m_ctFrame.lines();
    if (lines.empty()) return {};
    const double limit = bounds().size.height - height;
    std::size_t start = 0;
    for (const auto& line : lines) {
        if (line.origin.y + line.descent >= limit) {
            start = line.range.location;
            break;
        }
    }
    const std::size_t length = text::utf16Length(m_content);
    if (start >= length) return {};
    return text::utf16Substring(m_content, {start, length - start});
}

void TJReaderView::lastLineOfParagraphPointY()
{
    const auto& lines = m_ctFrame.lines();
    if (lines.empty()) return;
    const std::size_t length = text::utf16Length(m_content);
    std::vector<ui::Point> points;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& line = lines[i];
        const bool chapterEnd = isLastPage && i + 1 == lines.size();
        const std::size_t after = std::min(line.range.max(), length);
        const bool endsWithBreak =
            after > 0 && m_content[text::utf8OffsetForUtf16Index(m_content, after - 1)] == '\n';
        if (!chapterEnd && !endsWithBreak) continue;
        // A blank line is no paragraph: the paragraph numbers count only lines with text.
        if (isBlankLine(text::utf16Substring(m_content, line.range))) continue;
        points.push_back({line.origin.x, line.origin.y - line.ascent});
    }
    if (auto d = delegate.lock()) d->didGetLinePoints(points);
}
