/*
 * Keeps a cell's content view attached and filling the cell, and asks for a redraw whenever a flag
 * is set.
 */
#include "platform/ui/CollectionViewCell.h"

namespace ui {

CollectionViewCell::CollectionViewCell(Rect frame)
    : CollectionReusableView(frame)
    , m_contentView(View::create({0, 0, frame.width(), frame.height()}))
{
}

void CollectionViewCell::attachContentView()
{
    // The check makes repeated calls harmless, so both a move to a superview and a layout pass may
    // call this.
    if (m_contentView->superview().get() != this) insertSubview(m_contentView, 0);
}

void CollectionViewCell::didMoveToSuperview()
{
    kMainQueue.check();
    attachContentView();
}

void CollectionViewCell::layoutSubviews()
{
    kMainQueue.check();
    attachContentView();
    m_contentView->setFrame({0, 0, bounds().width(), bounds().height()});
}

void CollectionViewCell::setSelected(bool selected)
{
    kMainQueue.check();
    m_selected = selected;
    setNeedsDisplay();
}

void CollectionViewCell::setHighlighted(bool highlighted)
{
    kMainQueue.check();
    m_highlighted = highlighted;
    setNeedsDisplay();
}

void CollectionViewCell::prepareForReuse()
{
    kMainQueue.check();
    // Goes through the virtual setters, so a subclass that shows the flags resets its look too.
    setSelected(false);
    setHighlighted(false);
}

} // namespace ui
