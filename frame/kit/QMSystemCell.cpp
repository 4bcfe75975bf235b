/*
 * Lays out a row from right to left in priority: the arrow is placed first, the title is fitted
 * before it, and the value gets what remains. The frames set at construction are provisional,
 * since each layout pass computes them again. Subclasses can change the edges or the label sizes
 * through the virtual hooks without rewriting the row.
 */
#include "frame/kit/QMSystemCell.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"

#include <algorithm>

QMSystemCell::QMSystemCell(ui::TableViewCellStyle, std::string reuseIdentifier)
    : TJBaseCell(ui::TableViewCellStyle::Value1, std::move(reuseIdentifier))
{
    const double rowHeight = bounds().size.height;
    titleLabel = ui::Label::create({sideMargin(), 0, kLabelWidth, rowHeight});
    titleLabel->setFont(UIFontCategory::defaultFontWithSize(kTitleFontSize));
    contentView()->addSubview(titleLabel);

    contentLabel = ui::Label::create({0, 0, kLabelWidth, rowHeight});
    contentLabel->setTextAlignment(text::TextAlignment::Right);
    contentLabel->setFont(UIFontCategory::defaultFontWithSize(kContentFontSize));
    contentLabel->setTextColor(DefaultColor::defaultTextColor());
    contentView()->addSubview(contentLabel);

    arrawImageView = ui::ImageView::create(ui::Image::imageNamed(kArrowImageName));
    arrawImageView->setFrame({0, 0, kArrowSize, kArrowSize});
    contentView()->addSubview(arrawImageView);
}

void QMSystemCell::refreshLeftLabel(const std::string& leftLabel, const std::string& rightLabel)
{
    kMainQueue.check();
    titleLabel->setText(leftLabel);
    contentLabel->setText(rightLabel);
    // From now on labels are measured by their text. The flag is never cleared, so empty texts are
    // measured too.
    m_textsSized = true;
    setNeedsLayout();
}

ui::Size QMSystemCell::labelSize(const ui::Label& label) const
{
    if (!m_textsSized) return {kLabelWidth, contentView()->bounds().size.height};
    return label.sizeThatFits({0, 0});
}

double QMSystemCell::titleLeftEdge() const
{
    return sideMargin();
}

double QMSystemCell::contentRightEdge() const
{
    // Reads the arrow's current frame, so the arrow must be placed before this is called.
    return arrawImageView->frame().origin.x;
}

void QMSystemCell::layoutSubviews()
{
    kMainQueue.check();
    // Runs first so that the content view's bounds are up to date when the row is measured.
    TJBaseCell::layoutSubviews();
    layoutRow(contentView()->bounds().size);
}

void QMSystemCell::layoutRow(ui::Size content)
{
    const double margin = sideMargin();
    arrawImageView->setFrame(
        {content.width - margin - kArrowSize, (content.height - kArrowSize) / 2, kArrowSize, kArrowSize});

    // The title, then the value in what is left between it and the row's end: a value
    // wider than that is cut there (its label ends it in "…"), never drawn over the title.
    const double right = contentRightEdge();
    ui::Size title = labelSize(*titleLabel);
    title.width = std::min(title.width, std::max(0.0, right - titleLeftEdge()));
    titleLabel->setFrame({titleLeftEdge(), (content.height - title.height) / 2, title.width, title.height});

    ui::Size value = labelSize(*contentLabel);
    // With 320 points of content and a margin of 15, the right edge is 290. A title 60 wide ends
    // at 75, which leaves 205 after the gap; a value 240 wide is cut to 205 and starts at 85. A
    // title that fills the row makes the room negative, hence the floor of zero.
    const double room = right - (titleLeftEdge() + title.width + kValueGap);
    value.width = std::min(value.width, std::max(0.0, room));
    contentLabel->setFrame({right - value.width, (content.height - value.height) / 2, value.width, value.height});
}
