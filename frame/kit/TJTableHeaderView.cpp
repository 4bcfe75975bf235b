/*
 * Builds two bands and a title inside the content view once, then places them from the content
 * size at each layout. Subclasses move the title by overriding titleFrame and leave the rest of
 * the layout alone. The top colour has no field of its own; it is read from and written to the
 * band.
 */
#include "frame/kit/TJTableHeaderView.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/TJBaseCell.h"
#include "frame/kit/UIFontCategory.h"

#include <algorithm>

TJTableHeaderView::TJTableHeaderView(std::string reuseIdentifier)
    : ui::TableViewHeaderFooterView(std::move(reuseIdentifier))
{
    contentView()->setBackgroundColor(ui::Color::white());

    topView = TJSeparatedView::defaultSeparatedView();
    contentView()->addSubview(topView);

    titleLabel = ui::Label::create();
    titleLabel->setFont(UIFontCategory::defaultFontWithSize(kTitleFontSize));
    titleLabel->setTextColor(DefaultColor::defaultGreenColor());
    contentView()->addSubview(titleLabel);

    bottomView = std::make_shared<TJSeparatedView>();
    // Added last, so it lies over the title, whose frame reaches the bottom edge.
    contentView()->addSubview(bottomView);
}

std::optional<ui::Color> TJTableHeaderView::topColor() const
{
    kMainQueue.check();
    return topView->backgroundColor();
}

void TJTableHeaderView::setTopColor(std::optional<ui::Color> color)
{
    kMainQueue.check();
    topView->setBackgroundColor(color);
}

void TJTableHeaderView::refreshHeaderViewWithTopColor(std::optional<ui::Color> color, const std::string& title)
{
    kMainQueue.check();
    // No colour falls back to the default grey here, whereas setTopColor hands an empty value on
    // to the band.
    topView->setBackgroundColor(color.value_or(DefaultColor::defaultBackgroundColor()));
    titleLabel->setText(title);
}

ui::Rect TJTableHeaderView::titleFrame(ui::Size content) const
{
    const double margin = TJBaseCell::sideMargin();
    // A content height of 40 gives the title 10 to 40. Both sizes stop at 0 when the content is
    // smaller than the margins or the top offset.
    return {margin, kTitleTop, std::max(0.0, content.width - 2 * margin), std::max(0.0, content.height - kTitleTop)};
}

void TJTableHeaderView::layoutSubviews()
{
    kMainQueue.check();
    ui::TableViewHeaderFooterView::layoutSubviews();
    const ui::Size content = contentView()->bounds().size;
    // Only the width follows the content; the band keeps the height it already has, 10 from its
    // factory.
    topView->setFrame({0, 0, content.width, topView->frame().height()});
    titleLabel->setFrame(titleFrame(content));
    bottomView->setFrame({0, content.height - kBottomBandHeight, content.width, kBottomBandHeight});
}
