#include "platform/ui/CollectionViewCell.h"

namespace ui {

CollectionViewCell::CollectionViewCell(Rect frame)
    : CollectionReusableView(frame)
    , m_contentView(View::create({0, 0, frame.width(), frame.height()}))
{
}

void CollectionViewCell::attachContentView()
{
    if (m_contentView->superview().get() != this) insertSubview(m_contentView, 0);
}

void CollectionViewCell::didMoveToSuperview()
{
    attachContentView();
}

void CollectionViewCell::layoutSubviews()
{
    attachContentView();
    m_contentView->setFrame({0, 0, bounds().width(), bounds().height()});
}

void CollectionViewCell::setSelected(bool selected)
{
    m_selected = selected;
    setNeedsDisplay();
}

void CollectionViewCell::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    setNeedsDisplay();
}

void CollectionViewCell::prepareForReuse()
{
    setSelected(false);
    setHighlighted(false);
}

} // namespace ui
