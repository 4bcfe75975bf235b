/*
 * Fills a section header or footer with a content view and a grey 14 point label, created on first
 * use and given its frame at layout.
 */
#include "platform/ui/TableViewHeaderFooterView.h"

#include "platform/ui/Label.h"

namespace ui {

TableViewHeaderFooterView::TableViewHeaderFooterView(std::string reuseIdentifier)
    : View(Rect{0, 0, 320, 28}), m_reuseIdentifier(std::move(reuseIdentifier)), m_contentView(View::create(Rect{0, 0, 320, 28}))
{
}

std::shared_ptr<Label> TableViewHeaderFooterView::textLabel()
{
    kMainQueue.check();
    if (!m_textLabel) {
        m_textLabel = Label::create();
        m_textLabel->setFont(Font::systemFontOfSize(14));
        m_textLabel->setTextColor(Color::hex(0x6D6D72));
        m_contentView->addSubview(m_textLabel);
        setNeedsLayout();
    }
    return m_textLabel;
}

void TableViewHeaderFooterView::layoutSubviews()
{
    kMainQueue.check();
    // Index 0 keeps the content view behind subviews the owner added directly before the first
    // layout.
    if (m_contentView->superview().get() != this) insertSubview(m_contentView, 0);
    m_contentView->setFrame({0, 0, bounds().size.width, bounds().size.height});
    // 15 points stay free on each side: a width of 320 leaves 290, and below 30 the label gets
    // zero.
    if (m_textLabel) m_textLabel->setFrame({15, 0, std::max(0.0, bounds().size.width - 30), bounds().size.height});
}

} // namespace ui
