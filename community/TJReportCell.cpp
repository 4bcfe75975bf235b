/*
 * Shows a report reason as two single-line labels and an optional selection mark. A refill sets
 * the texts and asks for layout, which then measures those texts to size the labels.
 */
#include "community/TJReportCell.h"

#include "frame/comment/QMCommunityIcons.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/ui/ImageView.h"

#include <algorithm>

namespace {

// Measures the text on one line in a 10000-point space, then caps the width: 120 points stay 120,
// while 340 become 300. The font size passed in has to match the label's own font.
double oneLineWidth(const std::string& text, unsigned fontSize, double height)
{
    return std::min(TJReportCell::kMaxLabelWidth, QMHandle::getSizeWithTitle(text, ui::Size{10000, height}, 0, fontSize).width);
}

} // namespace

TJReportCell::TJReportCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TJBaseCell(style, std::move(reuseIdentifier))
{
    m_titleLabel = ui::Label::create();
    m_titleLabel->setFont(UIFontCategory::defaultFontWithSize(15));
    m_titleLabel->setNumberOfLines(1);
    contentView()->addSubview(m_titleLabel);
    m_contentLabel = ui::Label::create();
    m_contentLabel->setFont(UIFontCategory::defaultFontWithSize(11));
    m_contentLabel->setTextColor(DefaultColor::defaultTextColor());
    m_contentLabel->setNumberOfLines(1);
    contentView()->addSubview(m_contentLabel);
}

void TJReportCell::refreshCellWithTitle(const std::string& title, const std::string& content, bool selected)
{
    m_titleLabel->setText(title);
    m_contentLabel->setText(content);
    if (selected) {
        auto mark = std::make_shared<ui::ImageView>(QMCommunityIcons::imageNamed(kSelectedImageName));
        mark->sizeToFit();
        setAccessoryView(mark);
    } else {
        // Needed on reuse, or a row that was chosen before would keep its mark.
        setAccessoryView(nullptr);
    }
    setNeedsLayout();
}

void TJReportCell::layoutSubviews()
{
    TJBaseCell::layoutSubviews();
    m_titleLabel->setFrame(ui::Rect{15, 12, oneLineWidth(m_titleLabel->text(), 15, 16), 16});
    // The title ends at 12 + 16 = 28, so the explanation runs from 34 to 46.
    m_contentLabel->setFrame(
        ui::Rect{15, m_titleLabel->frame().maxY() + 6, oneLineWidth(m_contentLabel->text(), 11, 12), 12});
}
