/*
 * Keeps the header's title and optional band in step with the flag and the view's size. The
 * constructor makes both parts; attachParts() then runs on a move to a superview, on layout and on
 * a flag change, correcting only what differs from the wanted state.
 */
#include "frame/kit/TJCollectionHeaderView.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/TJBaseCell.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/ui/base/GraphicsContext.h"

#include <algorithm>

TJCollectionHeaderView::TJCollectionHeaderView(ui::Rect frame)
    : ui::CollectionReusableView(frame)
{
    setBackgroundColor(ui::Color::white());
    topView = TJBaseView::defaultHasTwoLinesView();
    titleLabel = ui::Label::create();
    titleLabel->setFont(UIFontCategory::defaultFontWithSize(kTitleFontSize));
    titleLabel->setTextColor(DefaultColor::defaultGreenColor());
    // The flag starts false, so this call gets past the equality test and turns it on; no
    // shared_ptr owns the view yet, so attachParts() returns at once.
    setHasTopSpace(true);
}

void TJCollectionHeaderView::attachParts()
{
    // Before the view is owned it cannot take subviews; the first layout attaches them.
    if (weak_from_this().expired()) return;
    // Comparing superviews lets this run on every layout without adding a part twice.
    if (titleLabel->superview().get() != this) addSubview(titleLabel);
    const bool bandShown = topView->superview().get() == this;
    if (m_hasTopSpace && !bandShown) {
        topView->setFrame({0, 0, bounds().size.width, kBandHeight});
        addSubview(topView);
    } else if (!m_hasTopSpace && bandShown) {
        // The band is only detached; topView still holds it for the next switch to on.
        topView->removeFromSuperview();
    }
}

void TJCollectionHeaderView::setHasTopSpace(bool hasTopSpace)
{
    kMainQueue.check();
    if (hasTopSpace == m_hasTopSpace) return;
    m_hasTopSpace = hasTopSpace;
    attachParts();
    setNeedsLayout();
}

void TJCollectionHeaderView::didMoveToSuperview()
{
    kMainQueue.check();
    ui::CollectionReusableView::didMoveToSuperview();
    attachParts();
}

void TJCollectionHeaderView::layoutSubviews()
{
    kMainQueue.check();
    attachParts();
    const ui::Size size = bounds().size;
    const double margin = TJBaseCell::sideMargin();
    if (m_hasTopSpace) topView->setFrame({0, 0, size.width, kBandHeight});
    // Measured from the bottom, so one formula serves both heights: 43 - 33 = 10 puts the title
    // just under the band, 33 - 33 = 0 at the top.
    titleLabel->setFrame({margin, size.height - kTitleHeight, std::max(0.0, size.width - 2 * margin), kTitleHeight});
    setNeedsDisplay();
}

void TJCollectionHeaderView::draw(ui::GraphicsContext& context, ui::Rect)
{
    kMainQueue.check();
    const ui::Rect b = bounds();
    const double y = b.origin.y + b.size.height;
    ui::StrokeStyle style;
    style.width = kBottomLineWidth;
    style.color = DefaultColor::defaultDrawLineColor();
    context.save();
    context.strokeLine({b.origin.x, y}, {b.origin.x + b.size.width, y}, style);
    context.restore();
}
