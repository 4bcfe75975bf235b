/*
 * Builds a table row from a content view, an optional accessory and marks drawn straight onto the
 * cell. The label and image getters create their view on first use and ask for layout.
 * layoutSubviews attaches what is not yet in the tree and computes the frames, while draw paints
 * the highlight, the built-in accessory and the separator. Both read m_swipeOffset, so content and
 * accessory shift together during a swipe.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/base/GraphicsContext.h"
#include "platform/ui/base/Image.h"

namespace ui {

namespace {
constexpr double kMargin = 15;
constexpr double kBuiltInAccessoryWidth = 33;
const Color kHighlightColor = Color::hex(0xD9D9D9);
} // namespace

// The content view is made here but not added: during construction no shared_ptr owns the cell
// yet, so attachParts adds it at layout.
TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect{0, 0, 320, 44}), m_style(style), m_reuseIdentifier(std::move(reuseIdentifier)),
      m_contentView(View::create(Rect{0, 0, 320, 44}))
{
    setBackgroundColor(Color::white());
}

void TableViewCell::attachParts()
{
    if (m_contentView->superview().get() != this) addSubview(m_contentView);
    // The setter has already overwritten m_accessoryView, so m_attachedAccessory remembers which
    // view is really in the tree and must come out. Setting A and then B before a layout attaches
    // only B.
    if (m_attachedAccessory != m_accessoryView) {
        if (m_attachedAccessory) m_attachedAccessory->removeFromSuperview();
        m_attachedAccessory = m_accessoryView;
        if (m_accessoryView) addSubview(m_accessoryView);
    }
}

std::shared_ptr<Label> TableViewCell::textLabel()
{
    kMainQueue.check();
    if (!m_textLabel) {
        m_textLabel = Label::create();
        m_textLabel->setFont(Font::systemFontOfSize(17));
        m_contentView->addSubview(m_textLabel);
        setNeedsLayout();
    }
    return m_textLabel;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel()
{
    kMainQueue.check();
    if (!m_detailTextLabel) {
        m_detailTextLabel = Label::create();
        bool subtitle = m_style == TableViewCellStyle::Subtitle;
        m_detailTextLabel->setFont(Font::systemFontOfSize(subtitle ? 12 : 17));
        m_detailTextLabel->setTextColor(subtitle ? Color::black() : Color::hex(0x8E8E93));
        if (m_style == TableViewCellStyle::Value1) m_detailTextLabel->setTextAlignment(text::TextAlignment::Right);
        m_contentView->addSubview(m_detailTextLabel);
        setNeedsLayout();
    }
    return m_detailTextLabel;
}

std::shared_ptr<ImageView> TableViewCell::imageView()
{
    kMainQueue.check();
    if (!m_imageView) {
        m_imageView = std::make_shared<ImageView>(Rect{});
        m_contentView->addSubview(m_imageView);
        setNeedsLayout();
    }
    return m_imageView;
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type)
{
    kMainQueue.check();
    m_accessoryType = type;
    setNeedsLayout();
    setNeedsDisplay();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view)
{
    kMainQueue.check();
    m_accessoryView = std::move(view);
    setNeedsLayout();
}

double TableViewCell::accessoryWidth() const
{
    if (m_accessoryView) return m_accessoryView->frame().width() + kMargin;
    return m_accessoryType == TableViewCellAccessoryType::None ? 0 : kBuiltInAccessoryWidth;
}

void TableViewCell::setSelected(bool selected, bool /*animated*/)
{
    kMainQueue.check();
    m_selected = selected;
    setNeedsDisplay();
}

void TableViewCell::setHighlighted(bool highlighted, bool /*animated*/)
{
    kMainQueue.check();
    m_highlighted = highlighted;
    setNeedsDisplay();
}

// Resets selection, highlight, swipe and visibility only. Texts, image, accessory and selection
// style stay from the previous row, so the owner must set them again, even when the new row has
// none.
void TableViewCell::prepareForReuse()
{
    kMainQueue.check();
    m_selected = false;
    m_highlighted = false;
    setSwipeOffset(0);
    setAlpha(1);
    setHidden(false);
}

void TableViewCell::setSeparator(bool visible, Color color, double leftInset, double rightInset)
{
    kMainQueue.check();
    m_separatorVisible = visible;
    m_separatorColor = color;
    m_separatorInset = leftInset;
    m_separatorInsetRight = rightInset;
    setNeedsDisplay();
}

void TableViewCell::setSwipeOffset(double offset)
{
    kMainQueue.check();
    if (offset == m_swipeOffset) return;
    m_swipeOffset = offset;
    // The accessory drawn at the cell's edge moves with it.
    setNeedsDisplay();
    setNeedsLayout();
    layoutIfNeeded();
}

void TableViewCell::layoutSubviews()
{
    kMainQueue.check();
    attachParts();
    Size size = bounds().size;
    double accessory = accessoryWidth();
    // A 320 point wide cell with a built-in accessory gives the content 287 points. The swipe
    // offset moves the left edge below zero but leaves the width alone, so labels keep their size
    // during a swipe.
    m_contentView->setFrame({-m_swipeOffset, 0, std::max(0.0, size.width - accessory), size.height});
    if (m_accessoryView) {
        Rect f = m_accessoryView->frame();
        m_accessoryView->setFrame({size.width - kMargin - f.width() - m_swipeOffset, (size.height - f.height()) / 2,
                                   f.width(), f.height()});
    }
    Size content = m_contentView->bounds().size;
    double x = kMargin;
    // An image view without an image takes no room and the text starts at kMargin; a 30 point wide
    // image moves the text to 60.
    if (m_imageView && m_imageView->image()) {
        Size s = m_imageView->image()->size();
        m_imageView->setFrame({kMargin, (content.height - s.height) / 2, s.width, s.height});
        x += s.width + kMargin;
    }
    double width = std::max(0.0, content.width - x - kMargin);
    bool hasDetail = m_detailTextLabel && !m_detailTextLabel->text().empty();
    if (m_style == TableViewCellStyle::Subtitle && hasDetail) {
        if (m_textLabel) m_textLabel->setFrame({x, content.height / 2 - 22, width, 22});
        m_detailTextLabel->setFrame({x, content.height / 2, width, 18});
    } else if ((m_style == TableViewCellStyle::Value1 || m_style == TableViewCellStyle::Value2) && hasDetail) {
        if (m_textLabel) m_textLabel->setFrame({x, 0, width / 2, content.height});
        m_detailTextLabel->setFrame({x + width / 2, 0, width / 2, content.height});
    } else {
        if (m_textLabel) m_textLabel->setFrame({x, 0, width, content.height});
        // Default style or an empty detail text: the detail label shrinks to nothing and the title
        // gets the full width.
        if (m_detailTextLabel) m_detailTextLabel->setFrame({x, 0, 0, 0});
    }
}

void TableViewCell::draw(GraphicsContext& context, Rect /*rect*/)
{
    kMainQueue.check();
    Rect b = bounds();
    // Painted first, so the accessory and separator stay visible on top.
    if ((m_selected || m_highlighted) && m_selectionStyle != TableViewCellSelectionStyle::None) {
        context.fillRect(b, kHighlightColor);
    }
    if (!m_accessoryView && m_accessoryType != TableViewCellAccessoryType::None) {
        // At 320 by 44 without a swipe, cx is 301 and cy 22, which puts the arrow's tip at 304 and
        // the checkmark's right end at 305.
        double cx = b.maxX() - kMargin - 4 - m_swipeOffset, cy = b.midY();
        StrokeStyle style;
        style.width = 2;
        style.cap = LineCap::Round;
        style.join = LineJoin::Round;
        if (m_accessoryType == TableViewCellAccessoryType::DisclosureIndicator) {
            style.color = Color::hex(0xC7C7CC);
            context.strokePolyline({{cx - 4, cy - 7}, {cx + 3, cy}, {cx - 4, cy + 7}}, style);
        } else {
            style.color = Color::hex(0x007AFF);
            context.strokePolyline({{cx - 10, cy}, {cx - 5, cy + 5}, {cx + 4, cy - 6}}, style);
        }
    }
    if (m_separatorVisible) {
        // Half a hairline up from the bottom edge keeps the full stroke inside the bounds. The
        // swipe offset is not applied, so the line stays put while the content slides.
        double y = b.maxY() - context.hairlineWidth() / 2;
        context.strokeHairline({b.minX() + m_separatorInset, y}, {b.maxX() - m_separatorInsetRight, y}, m_separatorColor);
    }
}

} // namespace ui
