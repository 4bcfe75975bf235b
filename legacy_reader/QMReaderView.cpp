/*
 * Draws one page of the earlier reader and turns touches on it into delegate calls. The setters
 * store their value and mark the view; the next layout pass then rebuilds everything at once: text
 * frame, top labels, paragraph markers and the pieces of the side line. Markers are numbered on
 * from the paragraph index the page was given, and that number links a marker to its comment
 * count, its tag and its text. The text and the side line are painted in draw from what the
 * rebuild left behind, while labels and markers are subviews.
 */
#include "legacy_reader/QMReaderView.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIFactory.h"
#include "core/util/QMValueKinds.h"
#include "frame/kit/UIFontCategory.h"
#include "legacy_reader/QMPaginateManager.h"
#include "platform/text/Framesetter.h"
#include "platform/text/TextMeasurer.h"
#include "platform/text/Utf16.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/base/GraphicsContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kTextTop = 40;
constexpr double kTopLabelY = 10;
constexpr double kTopLabelHeight = 21;
constexpr double kTopLabelFont = 11;
constexpr double kNovelNameMaxWidth = 130;
constexpr double kChapterTitleMaxWidth = 110;
constexpr double kTitleScale = 1.5;
constexpr double kLargeTitleMiddleY = 105;
constexpr double kPenTop = 30;
constexpr double kBadgeSize = 18;
constexpr double kDotSize = 10;

// Rounded up so that a fraction of a point does not cut the text, then capped: with a cap of 130,
// a width of 57.2 gives 58 and one of 180.4 gives 130.
double fittedWidth(const std::string& text, const ui::Font& font, double most)
{
    return std::min(most, std::ceil(text::TextMeasurer::measure(text, font, 0).size.width));
}

// An empty text is blank too; spaces count as text.
bool isBlank(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; });
}

// The dictionary is keyed by the paragraph number in decimal, so paragraph 8 is looked up as "8".
// A missing key counts as 0, which gives the marker a plain dot.
std::int64_t countOf(const QMReaderView::TsukkomiDict& dict, std::int64_t paragraph)
{
    const auto found = dict.find(std::to_string(paragraph));
    return found == dict.end() ? 0 : static_cast<std::int64_t>(found->second.size());
}

} // namespace

QMReaderView::QMReaderView(ui::Rect frame) : ui::View(frame)
{
    setUserInteractionEnabled(true);
}

// Views that should react to taps must be made here, because the constructor attaches no
// recogniser. The callback holds the view weakly: the view owns the recogniser, and a strong
// pointer back would keep both alive for ever.
QMReaderView::Ptr QMReaderView::create(ui::Rect frame)
{
    auto view = std::make_shared<QMReaderView>(frame);
    view->m_tapGR = ui::TapGestureRecognizer::create([weak = std::weak_ptr<QMReaderView>(view)](ui::GestureRecognizer& recognizer) {
        if (auto self = weak.lock()) self->didTap(recognizer.locationInView(self));
    });
    view->addGestureRecognizer(view->m_tapGR);
    return view;
}

// Several setters called in a row cost one rebuild, since each just raises the same flag and the
// work waits for layoutSubviews.
void QMReaderView::markForDrawing()
{
    m_needsDrawing = true;
    setNeedsLayout();
    setNeedsDisplay();
}

void QMReaderView::setReaderSetter(QMReaderSetter::Ptr setter)
{
    m_readerSetter = std::move(setter);
    markForDrawing();
}

void QMReaderView::setChapterTitle(std::string title)
{
    m_chapterTitle = std::move(title);
    markForDrawing();
}

void QMReaderView::setText(std::string text)
{
    m_text = std::move(text);
    // Each non-empty piece between line breaks, at its first occurrence in the page.
    m_textArray.clear();
    // "ab\n\ncd" gives {0, 2} and {4, 2}; the empty piece between is skipped. Without a further
    // line break `end` becomes the text's size, and `from` then passes it and ends the loop. A
    // repeated paragraph gets the range of its first copy, which reads back as the same text.
    std::size_t from = 0;
    while (from <= m_text.size()) {
        const std::size_t end = std::min(m_text.find('\n', from), m_text.size());
        const std::string_view piece(m_text.data() + from, end - from);
        if (!isBlank(piece)) {
            const std::size_t at = m_text.find(piece);
            m_textArray.push_back({text::utf16IndexForUtf8Offset(m_text, at), text::utf16Length(piece)});
        }
        from = end + 1;
    }
    markForDrawing();
}

void QMReaderView::setParagraphIndex(std::int64_t index)
{
    // The number before the page's first marker: with index 7 and three marked paragraphs the
    // markers are 8, 9 and 10.
    m_paragraphIndex = index;
    m_paragraphId = index;
    markForDrawing();
}

void QMReaderView::setIsFirstPage(bool first)
{
    m_isFirstPage = first;
    markForDrawing();
}

void QMReaderView::setIsLastPage(bool last)
{
    m_isLastPage = last;
    markForDrawing();
}

void QMReaderView::setPercentage(double percentage)
{
    // Keeps "nan" and "inf" out of the percentage label.
    m_percentage = std::isfinite(percentage) ? percentage : 0;
    markForDrawing();
}

void QMReaderView::setTsukkomiDict(TsukkomiDict dict)
{
    m_tsukkmoiDict = std::move(dict);
    markForDrawing();
}

double QMReaderView::drawAtStartX() const
{
    return m_readerSetter && m_readerSetter->isDanmuAtLeft ? 40 : 10;
}

ui::Point QMReaderView::drawLinePoint() const
{
    if (m_readerSetter && m_readerSetter->isDanmuAtLeft) return {20, kPenTop};
    return {bounds().size.width - 20, kPenTop};
}

// Must agree with the paginator's box. For a text box 600 high, the first page starts at 40 + 130
// = 170 and is 470 high; other pages start at 40 and keep the full 600.
ui::Rect QMReaderView::textBox() const
{
    const ui::Size size = m_readerSetter ? m_readerSetter->textReadSize : ui::Size{};
    const double top = kTextTop + (m_isFirstPage ? QMPaginateManager::kFirstPageTitleSpace : 0);
    const double height = size.height - (m_isFirstPage ? QMPaginateManager::kFirstPageTitleSpace : 0);
    return {drawAtStartX(), top, std::max(0.0, size.width), std::max(0.0, height)};
}

void QMReaderView::layoutSubviews()
{
    if (m_needsDrawing) drawRect();
}

void QMReaderView::drawRect()
{
    // Cleared first, so that a layout pass caused by the changes below does not start another
    // rebuild.
    m_needsDrawing = false;
    // Walks a copy, because removing a subview changes the list being read.
    for (const auto& subview : std::vector<ui::View::Ptr>(subviews())) subview->removeFromSuperview();
    m_lineLayerArr.clear();
    // The numbering and the pen start afresh on each rebuild; otherwise the markers would count on
    // from the previous drawing.
    m_paragraphId = m_paragraphIndex;
    m_drawPoint = drawLinePoint();
    // With no settings or no text the frame stays empty, so nothing of the former page is painted
    // and no marker is made.
    m_ctFrame = text::Frame();

    if (m_readerSetter && !m_text.empty()) {
        text::AttributedString attributed(m_text);
        text::TextAttributes attributes = QMPaginateManager::attributes(m_readerSetter->font, m_readerSetter->rowHeight);
        if (m_readerSetter->wordColor) attributes.foregroundColor = *m_readerSetter->wordColor;
        attributed.addAttributes(attributes, {0, attributed.length()});
        const ui::Rect box = textBox();
        // Laid out from {0, 0}: line positions are relative to the text box, and both draw and the
        // marker code add the box's origin.
        m_ctFrame = text::Framesetter(std::move(attributed)).frame({0, 0, box.size.width, box.size.height});
    }

    setNovelTitleAndChapterTitle();
    // Needs the frame and the pen set above, as it places a marker and a piece of side line for
    // the paragraphs it finds.
    getSelectedRangeString();
    if (!m_readerSetter || !m_readerSetter->isBarrageOpen) setButton();
    setNeedsDisplay();
}

void QMReaderView::setNovelTitleAndChapterTitle()
{
    const ui::Font small = UIFontCategory::defaultFontWithSize(kTopLabelFont);
    const std::optional<ui::Color> titleColor = m_readerSetter ? m_readerSetter->titleColor : std::nullopt;
    auto topLabel = [&](const std::string& text, double x, double width, text::TextAlignment alignment) {
        auto label = UIFactory::labelWithFrame({x, kTopLabelY, width, kTopLabelHeight}, text,
                                               static_cast<unsigned>(kTopLabelFont), titleColor, alignment);
        addSubview(label);
        return label;
    };

    const std::string novel = "《" + (m_readerSetter ? m_readerSetter->novelName : std::string()) + "》";
    topLabel(novel, 10, fittedWidth(novel, small, kNovelNameMaxWidth), text::TextAlignment::Left);
    topLabel(m_chapterTitle, bounds().size.width / 2, fittedWidth(m_chapterTitle, small, kChapterTitleMaxWidth),
             text::TextAlignment::Left);

    char percent[32];
    // The stored value is a fraction: 0.1234 is shown as "12.34%".
    std::snprintf(percent, sizeof percent, "%.2f%%", m_percentage * 100);
    const double percentWidth = fittedWidth(percent, small, layout::screenWidth());
    // Placed from the right, so the label ends 10 points before the screen's edge whatever its
    // width.
    topLabel(percent, layout::screenWidth() - 10 - percentWidth, percentWidth, text::TextAlignment::Right);

    if (!m_isFirstPage || !m_readerSetter) return;
    const double width = std::max(0.0, m_readerSetter->textReadSize.width);
    const ui::Font large = UIFontCategory::defaultFontWithSize(static_cast<double>(m_readerSetter->font) * kTitleScale);
    const double height = text::TextMeasurer::measure(m_chapterTitle, large, width).size.height;
    // The title is centred on a fixed height: one 40 points high starts at 105 - 20 = 85. It lies
    // in the room that textBox leaves free on a first page.
    auto title = ui::Label::create({drawAtStartX(), kLargeTitleMiddleY - height / 2, width, height + 5});
    title->setNumberOfLines(0);
    title->setFont(large);
    if (m_readerSetter->wordColor) title->setTextColor(*m_readerSetter->wordColor);
    title->setText(m_chapterTitle);
    addSubview(title);
}

void QMReaderView::setButton()
{
    auto button = UIFactory::buttonWithTitle(kOpenBarrageTitle);
    button->setFrame({layout::screenWidth() / 2 - 26, layout::screenHeight() - 16 - 7, 52, 14});
    button->setTitleColor(DefaultColor::defaultGreenColor());
    button->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(10));
    button->setBorderWidth(0.5);
    button->setBorderColor(DefaultColor::defaultGreenColor());
    button->setCornerRadius(7);
    button->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&) { openBarrageView(); });
    addSubview(button);
}

// Looks for the lines that end a paragraph and marks each of them. A paragraph that runs on to the
// next page gets no marker here; the page that holds its end shows it.
void QMReaderView::getSelectedRangeString()
{
    const auto& lines = m_ctFrame.lines();
    const std::size_t length = text::utf16Length(m_text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& line = lines[i];
        // The chapter's last paragraph may have no line break after it, so the final line of the
        // last page is marked whatever it ends with.
        if (m_isLastPage && i + 1 == lines.size()) {
            addViewWilthLinePoint(line);
            break;
        }
        const std::size_t end = std::min(line.range.max(), length);
        // Line ranges count UTF-16 units and m_text is UTF-8, so the index of the line's last
        // character is turned into a byte offset before the look-up.
        const bool endsParagraph = end > 0 && m_text[text::utf8OffsetForUtf16Index(m_text, end - 1)] == '\n';
        // A line of nothing but line breaks gets no number, just as setText keeps no entry for a
        // blank piece; the two must skip alike for a marker to find its text.
        if (endsParagraph && !isBlank(text::utf16Substring(m_text, line.range))) addViewWilthLinePoint(line);
    }
    // Carries the side line from below the last marker to the bottom of the screen; the zero
    // height leaves no gap there.
    if (!lines.empty()) drawLineWithPoint({m_drawPoint.x, layout::screenHeight()}, 0);
}

void QMReaderView::addViewWilthLinePoint(const text::Frame::Line& line)
{
    ++m_paragraphId;
    // The line's origin is its baseline, measured downwards in the box. With the box at 40, a
    // baseline at 20, ascent 15 and descent 5, the line's top is 45 and the marker's centre 55.
    const double top = textBox().origin.y + line.origin.y - line.ascent;
    const ui::Point centre{m_drawPoint.x, top + (line.ascent + line.descent) / 2};

    auto marker = ui::Button::create(
        {centre.x - kMarkerWidth / 2, centre.y - kMarkerHeight / 2, kMarkerWidth, kMarkerHeight});
    // addTsukkmoiNumberAtParagraphIndex finds the marker again by this tag, and showMiddleMessage
    // gets the paragraph back by taking off the base.
    marker->setTag(kMarkerTagBase + static_cast<int>(m_paragraphId));
    marker->setAccessibilityIdentifier("paragraph-" + std::to_string(m_paragraphId));
    // Copied into the action, because m_paragraphId has moved on by the time the marker is tapped.
    const int tag = marker->tag();
    marker->addAction(ui::ControlEventTouchUpInside, [this, tag](ui::Control&) { showMiddleMessage(tag); });

    auto mark = ui::Label::create();
    mark->setTag(kBadgeTag);
    // Lets a tap on the dot or badge reach the marker button beneath it.
    mark->setUserInteractionEnabled(false);
    mark->setClipsToBounds(true);
    const std::int64_t count = countOf(m_tsukkmoiDict, m_paragraphId);
    if (count >= 1) {
        styleBadge(*mark, count);
    } else {
        mark->setFrame({(kMarkerWidth - kDotSize) / 2, (kMarkerHeight - kDotSize) / 2, kDotSize, kDotSize});
        mark->setBackgroundColor(m_readerSetter ? m_readerSetter->buttonColor : std::nullopt);
        mark->setCornerRadius(kDotSize / 2);
    }
    marker->addSubview(mark);
    addSubview(marker);

    drawLineWithPoint(centre, kMarkerHeight);
}

void QMReaderView::styleBadge(ui::View& view, std::int64_t count)
{
    // The caller must pass a label; the cast does not check it.
    auto& label = static_cast<ui::Label&>(view);
    label.setFrame({(kMarkerWidth - kBadgeSize) / 2, (kMarkerHeight - kBadgeSize) / 2, kBadgeSize, kBadgeSize});
    label.setBackgroundColor(DefaultColor::defaultGreenColor());
    label.setCornerRadius(kBadgeSize / 2);
    label.setClipsToBounds(true);
    label.setTextAlignment(text::TextAlignment::Center);
    label.setTextColor(ui::Color::white());
    // 99 is still shown as a number; from 100 on the fixed text replaces it, in a smaller font to
    // fit the same circle.
    const bool many = count > 99;
    label.setFont(UIFontCategory::defaultFontWithSize(many ? 9 : 10));
    label.setText(many ? std::string(kManyComments) : std::to_string(count));
}

// Draws from the pen down to the marker's upper edge and puts the pen at its lower edge, which
// leaves a gap for the marker. With the pen at 30, a centre at 100 and a height of 20, the piece
// runs from 30 to 90 and the pen moves to 110.
void QMReaderView::drawLineWithPoint(ui::Point point, double height)
{
    m_lineLayerArr.push_back({m_drawPoint, {point.x, point.y - height / 2}});
    m_drawPoint = {point.x, point.y + height / 2};
    setNeedsDisplay();
}

// With `add` the count is added to the number on the badge, otherwise it replaces it.
// m_tsukkmoiDict is not touched, so a later rebuild shows the dictionary's count again.
void QMReaderView::addTsukkmoiNumberAtParagraphIndex(std::int64_t paragraph, std::int64_t count, bool add)
{
    layoutIfNeeded(); // the markers of a change made just before are there to be found
    // Only a paragraph marked on this page: a number read from an answer that lies
    // elsewhere (another page, below 1, past what a tag holds) changes no badge.
    if (paragraph <= m_paragraphIndex || paragraph > m_paragraphId) return;
    const auto marker = viewWithTag(kMarkerTagBase + static_cast<int>(paragraph));
    // The search by tag can answer with this view itself, which is no marker.
    if (!marker || marker.get() == this) return;
    const auto badge = std::dynamic_pointer_cast<ui::Label>(marker->viewWithTag(kBadgeTag));
    if (!badge) return;
    std::int64_t shown = 0;
    if (add) {
        const std::string current = badge->text();
        // The fixed text stands for 99, so adding 1 gives 100 and the badge keeps that text.
        shown = current == kManyComments ? 99 : QMTextInteger(current);
    }
    styleBadge(*badge, count + shown);
}

void QMReaderView::updateDrawText()
{
    // The settings record is shared and can change sides without a setter being called here. The
    // pen keeps its x from the last rebuild, so comparing it with the present side shows whether
    // the side line must move; other changed settings are not noticed this way.
    if (m_needsDrawing || m_drawPoint.x == drawLinePoint().x) return;
    markForDrawing();
}

// Answers 1 for the previous page, 2 for the navigation bar, 3 for the next page and 0 for
// nothing. With a text box of 300 by 600, points up to x = 310 count, and y = 100, 300 and 500
// give 1, 2 and 3.
int QMReaderView::convertPoint(ui::Point point) const
{
    const ui::Size box = m_readerSetter ? m_readerSetter->textReadSize : ui::Size{};
    const double width = box.width + 10, third = box.height / 3;
    if (ui::Rect(0, 0, width, third).contains(point)) return 1;
    if (ui::Rect(0, third, width, third).contains(point)) return 2;
    if (ui::Rect(0, 2 * third, width, third).contains(point)) return 3;
    // The strip under the box also turns to the next page, except while bullet comments are on,
    // when a tap there does nothing.
    const double below = bounds().size.height - box.height;
    if (below > 0 && ui::Rect(0, box.height, width, below).contains(point))
        return m_readerSetter && m_readerSetter->isBarrageOpen ? 0 : 3;
    return 0;
}

void QMReaderView::didTap(ui::Point point)
{
    const auto d = delegate.lock();
    if (!d) return;
    switch (convertPoint(point)) {
    case 1: d->turnOverPageBeforeCurrentPage(); break;
    case 2: d->showNavigationBar(); break;
    case 3: d->turnOverPageAfterCurrentPage(); break;
    default: break;
    }
}

void QMReaderView::touchesEnded(const ui::Touch&)
{
    // Reached only by a touch the tap recogniser did not take (a drag, a long press).
    if (const auto d = delegate.lock()) d->showNavigationBar();
}

void QMReaderView::showMiddleMessage(int tag)
{
    const std::int64_t paragraph = tag - kMarkerTagBase;
    // Undoes the numbering: on a page with index 7, marker 8 is entry 0 of m_textArray.
    const std::int64_t entry = paragraph - m_paragraphIndex - 1;
    // A marker numbered beyond the page's paragraph list opens nothing.
    if (entry < 0 || entry >= static_cast<std::int64_t>(m_textArray.size())) return;
    const std::string text = text::utf16Substring(m_text, m_textArray[static_cast<std::size_t>(entry)]);
    if (const auto d = delegate.lock()) d->showMiddleCommentWith(text, paragraph);
}

void QMReaderView::openBarrageView()
{
    if (const auto d = delegate.lock()) d->clickedOpenBarrageView();
}

void QMReaderView::draw(ui::GraphicsContext& context, ui::Rect rect)
{
    ui::View::draw(context, rect);
    const ui::Rect box = textBox();
    context.save();
    // Moves the frame to the text box. The restore below is needed because the side line's points
    // are in the view's own coordinates.
    context.translateBy(box.origin.x, box.origin.y);
    m_ctFrame.draw(context);
    context.restore();
    if (!m_readerSetter || !m_readerSetter->lineColor) return;
    ui::StrokeStyle style;
    style.width = kLineWidth;
    style.color = *m_readerSetter->lineColor;
    style.cap = ui::LineCap::Round;
    for (const auto& segment : m_lineLayerArr) context.strokeLine(segment.from, segment.to, style);
}
