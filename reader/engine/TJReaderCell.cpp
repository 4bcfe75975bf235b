/*
 * Turns a page's text, or a message, into one table row and turns touches on it into delegate
 * calls. A refresh restyles the page view from the shared settings and hands it the text; the page
 * view answers through didGetLinePoints, which replaces the markers and records guide-line
 * segments that draw strokes later. Whether the page view or the message label has a superview is
 * the state that tells which of the two is showing, and both reloadData and didGetLinePoints rely
 * on it. Settings, counts and firstParagraphIndex are read, not observed, so they must be in place
 * before the refresh.
 */
#include "reader/engine/TJReaderCell.h"

#include "frame/kit/TJRoundButton.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/text/Utf16.h"
#include "platform/ui/base/GraphicsContext.h"
#include "reader/comments/TJDanmuNumber.h"
#include "reader/engine/TJPageGeometry.h"
#include "reader/engine/TJReaderSetter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The title label and the page view both start at y 0, so on a first page the title lies over the
// top 90 points of the page view.
constexpr double kTitleHeight = 90;
constexpr double kTitleScale = 1.5;
constexpr double kMarkerFontSize = 10;
// A touch that ends farther than this from where it began is no tap.
constexpr double kTapSlop = 5;
constexpr const char* kManyComments = "99+";

// Guide line and markers sit in the margin on the count side.
constexpr double kGuideInsetPhone = 20, kGuideInsetPad = 35;
// Each marker inset plus half of kMarkerWidth equals the guide inset (0 + 20 = 20, 15 + 20 = 35),
// which keeps the line running through the markers' centres. Change these values together.
constexpr double kMarkerInsetPhone = 0, kMarkerInsetPad = 15;

ui::Font readerFont(const TJReaderSetter* setter, double scale)
{
    if (!setter) return UIFontCategory::readerTextFontSize(0, 0, false);
    // Clamped while still 64 bits wide, so a huge stored index becomes 3 instead of wrapping in
    // the narrowing to int.
    const int type = static_cast<int>(std::min<std::uint64_t>(setter->fontType, 3));
    return UIFontCategory::readerTextFontSize(static_cast<double>(setter->font) * scale, type, setter->isFanTi);
}

} // namespace

TJReaderCell::TJReaderCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
}

// Only mode 0 gets a rotation. The layout request is needed because layoutSubviews picks the
// cell's size by the mode.
void TJReaderCell::setDirection(std::uint64_t direction)
{
    m_direction = direction;
    // Inside the table turned a quarter anticlockwise, the cell turns back upright.
    setTransform(direction == 0 ? ui::AffineTransform::rotation(std::numbers::pi / 2) : ui::AffineTransform::identity());
    setNeedsLayout();
}

// ---- views ---------------------------------------------------------------------------

const std::shared_ptr<TJReaderView>& TJReaderCell::readerView()
{
    // Not a plain getter: it restyles the view on each call and creates it if absent. Code that
    // must not bring a page view into being tests m_readerView directly.
    if (!m_readerView) m_readerView = TJReaderView::create();
    const TJPageGeometry g = TJPageGeometry::current();
    m_readerView->setFrame({g.textBoxX, 0, g.textBoxWidth, g.textBoxHeight});
    const TJReaderSetter* s = readerSetter.get();
    m_readerView->setBackgroundColor(s ? s->themeColor : std::nullopt);
    m_readerView->contentFont = s ? static_cast<std::int64_t>(s->font) : 0;
    m_readerView->fontType = s ? s->fontType : 0;
    m_readerView->isFanTi = s && s->isFanTi;
    m_readerView->rowHeight = s ? static_cast<double>(s->rowHeight) : 0;
    m_readerView->wordColor = s ? s->wordColor : std::nullopt;
    // shared_from_this needs a cell already owned by a shared_ptr, so this method must not be
    // called from the constructor.
    m_readerView->delegate = std::static_pointer_cast<TJReaderCell>(shared_from_this());
    return m_readerView;
}

const std::shared_ptr<ui::Label>& TJReaderCell::titleLabel()
{
    if (!m_titleLabel) m_titleLabel = ui::Label::create();
    const TJPageGeometry g = TJPageGeometry::current();
    m_titleLabel->setFrame({g.textBoxX, 0, g.textBoxWidth, kTitleHeight});
    m_titleLabel->setNumberOfLines(0);
    m_titleLabel->setFont(readerFont(readerSetter.get(), kTitleScale));
    // Without a word colour the label keeps the colour it had, unlike the page view, whose colour
    // is reset to none.
    if (readerSetter && readerSetter->wordColor) m_titleLabel->setTextColor(*readerSetter->wordColor);
    return m_titleLabel;
}

const std::shared_ptr<ui::Label>& TJReaderCell::messageLabel()
{
    if (!m_messageLabel) m_messageLabel = ui::Label::create();
    const TJPageGeometry g = TJPageGeometry::current();
    // The message gets the upper two thirds of the text box: 400 points of a 600-point box.
    m_messageLabel->setFrame({g.textBoxX, 0, g.textBoxWidth, g.textBoxHeight * 2 / 3});
    m_messageLabel->setNumberOfLines(0);
    m_messageLabel->setTextAlignment(text::TextAlignment::Center);
    m_messageLabel->setFont(readerFont(readerSetter.get(), 1));
    if (readerSetter && readerSetter->wordColor) m_messageLabel->setTextColor(*readerSetter->wordColor);
    return m_messageLabel;
}

void TJReaderCell::applyTheme()
{
    setBackgroundColor(readerSetter ? readerSetter->themeColor : std::nullopt);
}

// ---- showing ---------------------------------------------------------------------------

void TJReaderCell::refreshCellWithContentText(const std::string& text, const std::string& title, bool isFirstPage,
                                              bool isLastPage)
{
    applyTheme();
    const auto& content = contentView();

    const auto& page = readerView();
    // The flags go in before the text, so whatever setContent works out from them belongs to this
    // page and not to the one the reused cell showed before.
    page->isFirstPage = isFirstPage;
    page->isLastPage = isLastPage;
    page->setContent(text);
    if (page->superview() != content) content->addSubview(page);

    const auto& titleView = titleLabel();
    titleView->setText(title);
    // On later pages the title is hidden but keeps its text, because reloadData reads the title
    // back from this label.
    titleView->setHidden(!isFirstPage);
    if (titleView->superview() != content) content->addSubview(titleView);

    // Taking the label off its parent also ends the message state; otherwise reloadData would go
    // on showing the message.
    if (m_messageLabel) m_messageLabel->removeFromSuperview();
    setNeedsLayout();
}

void TJReaderCell::showErrorMessage(const std::string& message)
{
    applyTheme();
    // Removed but kept, so the next refresh can put the same view back. Being without a superview,
    // it also makes didGetLinePoints ignore its reports.
    if (m_readerView) m_readerView->removeFromSuperview();
    if (m_titleLabel) m_titleLabel->removeFromSuperview();
    const auto& label = messageLabel();
    label->setText(message);
    if (label->superview() != contentView()) contentView()->addSubview(label);
    clearMarkers();
}

void TJReaderCell::reloadData()
{
    // A cell that shows a message keeps it: showing the page again would bring back
    // the text of whatever page the reused cell showed before.
    if (m_messageLabel && m_messageLabel->superview()) {
        showErrorMessage(m_messageLabel->text());
        return;
    }
    const auto& page = readerView();
    // Text and title are copied first, since the refresh writes into the same view and label they
    // come from.
    const std::string text = page->content();
    const std::string title = titleLabel()->text();
    refreshCellWithContentText(text, title, page->isFirstPage, page->isLastPage);
}

std::string TJReaderCell::textInHeight(double height) const
{
    return m_readerView ? m_readerView->visiableTextInHeight(height) : std::string();
}

// ---- markers and guide line ----------------------------------------------------------

double TJReaderCell::guideLineX() const
{
    // On a 375-point phone screen the line stands at x 20 with counts on the left and at 355 on
    // the right.
    const TJPageGeometry g = TJPageGeometry::current();
    const double inset = g.isPad ? kGuideInsetPad : kGuideInsetPhone;
    return g.countsOnLeft ? inset : g.screenWidth - inset;
}

double TJReaderCell::markerX() const
{
    const TJPageGeometry g = TJPageGeometry::current();
    if (g.countsOnLeft) return g.isPad ? kMarkerInsetPad : kMarkerInsetPhone;
    return g.screenWidth - (g.isPad ? kMarkerInsetPad : kMarkerInsetPhone) - kMarkerWidth;
}

void TJReaderCell::clearMarkers()
{
    // The content view holds the buttons too, so emptying the array alone would leave them on
    // screen. The guide line vanishes only with the redraw requested below.
    for (const auto& button : m_buttonArray) button->removeFromSuperview();
    m_buttonArray.clear();
    m_lineArray.clear();
    setNeedsDisplay();
}

// Rebuilds markers and segments from nothing at each report. The points must come from top to
// bottom, one for each paragraph end, because the position in the list gives the paragraph number
// and drawLineAtPoint continues from the previous point.
void TJReaderCell::didGetLinePoints(const std::vector<ui::Point>& points)
{
    clearMarkers();
    // A page view taken off for a message reports nothing the cell shows.
    if (!m_readerView || !m_readerView->superview()) return;

    const TJReaderSetter* s = readerSetter.get();
    const double lineX = guideLineX();
    const double buttonX = markerX();
    m_linePoint = {lineX, 0};

    for (std::size_t i = 0; i < points.size(); ++i) {
        // With firstParagraphIndex 4, the first point of the page belongs to paragraph "5". The
        // string is the key into the counts as well as the delegate's argument.
        const std::string paragraph = std::to_string(firstParagraphIndex + static_cast<std::int64_t>(i) + 1);
        std::optional<std::string> count;
        if (m_tsukkomiDict) {
            auto it = m_tsukkomiDict->find(paragraph);
            // No counts yet, no entry and a null entry all leave `count` empty, which selects the
            // small dot.
            if (it != m_tsukkomiDict->end() && it->second) count = it->second->tsukkomi_num;
        }

        const ui::Rect frame{buttonX, points[i].y, kMarkerWidth, kMarkerHeight};
        std::shared_ptr<TJRoundButton> marker;
        if (count) {
            marker = TJRoundButton::buttonWithFrame(frame, kLargeMarkerRadius,
                                                    s && s->largeButtonColor ? *s->largeButtonColor : ui::Color::clear());
            // Decided by the length of the string, not its value: "99" is shown as it is, "100"
            // has three units and becomes "99+".
            marker->setTitle(text::utf16Length(*count) >= 3 ? std::string(kManyComments) : *count);
            marker->setTitleColor(s && s->largeButtonTitileColor ? *s->largeButtonTitileColor : ui::Color::white());
        } else {
            marker = TJRoundButton::buttonWithFrame(frame, kSmallMarkerRadius,
                                                    s && s->buttonColor ? *s->buttonColor : ui::Color::clear());
            marker->setTitleColor(ui::Color::white());
        }
        marker->titleLabel()->setFont(UIFontCategory::defaultFontWithSize(kMarkerFontSize));
        marker->setAccessibilityIdentifier("paragraph-" + paragraph);
        // The cell owns the marker and the marker owns this action, so a strong pointer to the
        // cell would be a cycle that keeps both alive.
        marker->addAction(ui::ControlEventTouchUpInside,
                          [weak = std::weak_ptr<TJReaderCell>(std::static_pointer_cast<TJReaderCell>(shared_from_this())),
                           paragraph](ui::Control&) {
                              auto self = weak.lock();
                              if (!self) return;
                              if (auto d = self->delegate.lock()) d->presentPostTsukkomiViewControllerWithParagraphIndex(paragraph);
                          });
        contentView()->addSubview(marker);
        // Markers are made while the page lays out, after this pass has passed their
        // parent: laid out here, they show their numbers in the very next drawing.
        marker->layoutIfNeeded();
        m_buttonArray.push_back(marker);

        const double centreY = frame.midY();
        // For a point at y 100 the marker's centre is at 110: with a count the line stops at 99
        // and resumes at 121, without one it stops at 103 and resumes at 117.
        drawLineAtPoint({lineX, centreY}, count ? kLargeMarkerGap : kSmallMarkerGap);
    }
    // Closes the line at the bottom of the page view. With no points at all this is a single
    // unbroken segment from the top.
    drawLineAtPoint({lineX, m_readerView->bounds().size.height}, 0);
}

// Records a segment only; draw strokes it later. m_linePoint carries the start of the next segment
// from call to call, so didGetLinePoints resets it to the top first.
void TJReaderCell::drawLineAtPoint(ui::Point point, double gap)
{
    m_lineArray.push_back({m_linePoint, {point.x, point.y - gap}});
    m_linePoint = {point.x, point.y + gap};
    setNeedsDisplay();
}

void TJReaderCell::draw(ui::GraphicsContext& context, ui::Rect rect)
{
    ui::TableViewCell::draw(context, rect);
    if (!readerSetter || !readerSetter->lineColor) return;
    ui::StrokeStyle style;
    style.width = kLineWidth;
    style.color = *readerSetter->lineColor;
    style.cap = ui::LineCap::Round;
    for (const auto& segment : m_lineArray) context.strokeLine(segment.from, segment.to, style);
}

// ---- layout ------------------------------------------------------------------------------

void TJReaderCell::layoutSubviews()
{
    // One page: a screen wide and a text box high, upright whichever way the table turns.
    const TJPageGeometry g = TJPageGeometry::current();
    ui::Rect b = bounds();
    // The quarter turn swaps the sides of the table's row, so mode 0 sets both width and height;
    // the other modes keep the width the table gave. The size is set before the base class lays
    // out, so that it works with the final bounds.
    if (m_direction == 0) b.size = {g.screenWidth, g.textBoxHeight};
    else b.size.height = g.textBoxHeight;
    if (!(b == bounds())) setBounds(b);
    ui::TableViewCell::layoutSubviews();
}

// ---- tap mode ----------------------------------------------------------------------------

unsigned TJReaderCell::convertPoint(ui::Point point)
{
    // Zones are thirds of the page view's height: for 600 points they begin at 0, 200 and 400. The
    // first match wins, and a point beside the text box, as in the margin, gives ZoneNone.
    const ui::Size size = readerView()->bounds().size;
    const double w = size.width, h = size.height;
    if (ui::Rect(0, 0, w, h / 3).contains(point)) return ZoneTop;
    if (ui::Rect(0, h / 3, w, h / 3).contains(point)) return ZoneMiddle;
    if (ui::Rect(0, 2 * h / 3, w, h / 3).contains(point)) return ZoneBottom;
    return ZoneNone;
}

namespace {

// The touch in the page view's coordinates; the page view stands at its frame in the
// cell even while a message replaces it.
ui::Point pagePoint(const ui::View& cell, const ui::Touch& touch, ui::Rect pageFrame)
{
    const ui::Point inCell = touch.locationInView(cell.shared_from_this());
    return {inCell.x - pageFrame.origin.x, inCell.y - pageFrame.origin.y};
}

} // namespace

void TJReaderCell::touchesBegan(const ui::Touch& touch)
{
    if (m_direction != 2) {
        ui::TableViewCell::touchesBegan(touch);
        return;
    }
    // Kept in the page view's coordinates, the same ones touchesEnded uses, so the two points can
    // be compared directly.
    m_startPoint = pagePoint(*this, touch, readerView()->frame());
}

void TJReaderCell::touchesEnded(const ui::Touch& touch)
{
    if (m_direction != 2) {
        ui::TableViewCell::touchesEnded(touch);
        return;
    }
    const ui::Point end = pagePoint(*this, touch, readerView()->frame());
    const TJPageGeometry g = TJPageGeometry::current();
    const double x = std::max(0.0, end.x - kTapSlop);
    const double y = std::max(0.0, end.y - kTapSlop);
    // A square around the end point: an end at (100, 200) accepts starts from about (95, 195) to
    // (105, 205). Near the top or left edge it begins at 0 and keeps its size; towards the right
    // and bottom it is cut at the screen size, never below zero.
    const ui::Rect near{x, y, std::max(0.0, std::min(2 * kTapSlop, g.screenWidth - x)),
                        std::max(0.0, std::min(2 * kTapSlop, g.screenHeight - y))};
    if (!near.contains(m_startPoint)) return;

    auto d = delegate.lock();
    if (!d) return;
    switch (convertPoint(end)) {
    case ZoneTop: d->turnOverPreviousPage(); break;
    case ZoneMiddle: d->showTopAndBottomTools(); break;
    case ZoneBottom: d->turnOverNextPage(); break;
    default: break;
    }
}
