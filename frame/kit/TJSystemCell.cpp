/*
 * Creates the icon, title, value and arrow in the constructor, attaches them at layout and places
 * them by hand in refreshLeftLabel. That method works from the screen width and the given height,
 * not from the row's bounds, and layout does not move the parts, so it must be called again when
 * the content or height changes. Positions form a chain: the icon places the title, the title's
 * end places the value, and the arrow or the margin limits the value on the right.
 */
#include "frame/kit/TJSystemCell.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"
#include "platform/text/TextMeasurer.h"

#include <algorithm>

TJSystemCell::TJSystemCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TJBaseCell(style, std::move(reuseIdentifier))
{
    createSubViews();
}

void TJSystemCell::createSubViews()
{
    kMainQueue.check();
    leftImageView = ui::ImageView::create();

    leftLabel = ui::Label::create();
    leftLabel->setTextColor(ui::Color::black());
    leftLabel->setFont(UIFontCategory::defaultFontWithSize(kTitleFontSize));

    rightLabel = ui::Label::create();
    rightLabel->setTextColor(DefaultColor::defaultTextColor());
    rightLabel->setFont(UIFontCategory::defaultFontWithSize(kValueFontSize));
    rightLabel->setTextAlignment(text::TextAlignment::Right);

    arrawImageView = ui::ImageView::create(ui::Image::imageNamed(kArrowImageName));
}

void TJSystemCell::layoutSubviews()
{
    kMainQueue.check();
    TJBaseCell::layoutSubviews();
    // A view joins a tree only once its owner is held, so the parts join here, above the
    // content view.
    for (const auto& part : {std::static_pointer_cast<ui::View>(leftImageView), std::static_pointer_cast<ui::View>(leftLabel),
                             std::static_pointer_cast<ui::View>(rightLabel), std::static_pointer_cast<ui::View>(arrawImageView)}) {
        // Layout runs many times; a part already in this row is skipped.
        if (part->superview().get() != this) addSubview(part);
    }
}

void TJSystemCell::refreshLeftLabel(const std::string& leftLabelText, const std::string& leftImageString,
                                    double leftImageWidth, const std::string& rightLabelText, double cellHeight,
                                    bool arrawImageViewHidden)
{
    kMainQueue.check();
    const double margin = sideMargin();
    const double screenWidth = ns::Device::current().screenWidth();

    if (!leftLabelText.empty()) {
        // The icon is a square centred vertically: width 20 in a row of 44 spans 12 to 32.
        leftImageView->setFrame({margin, cellHeight / 2 - leftImageWidth / 2, leftImageWidth, leftImageWidth});
        if (!leftImageString.empty()) leftImageView->setImage(ui::Image::imageNamed(leftImageString));
    }

    const double textWidth =
        text::TextMeasurer::measure(leftLabelText, UIFontCategory::defaultFontWithSize(kTitleFontSize), 0).size.width;
    const ui::Rect icon = leftImageView->frame();
    // An icon of width 0 counts as none, and the title starts at the margin. With a margin of 15
    // and an icon of 20 it starts at 45.
    const double titleX = icon.width() > 0 ? icon.maxX() + kIconGap : margin;
    // The title takes its measured width up to the cap: 60 stays 60, 130 becomes 100. The value's
    // start depends on this width.
    leftLabel->setFrame({titleX, 0, std::min(textWidth, kMaxTitleWidth), cellHeight});
    leftLabel->setText(leftLabelText);

    const ui::Rect arrow{screenWidth - margin - kArrowSize, cellHeight / 2 - kArrowSize / 2, kArrowSize, kArrowSize};
    if (!rightLabelText.empty()) {
        const double x = leftLabel->frame().maxX() + kValueGap;
        const double right = arrawImageViewHidden ? screenWidth - margin : arrow.minX();
        // On a 375-pt screen with a margin of 15 the arrow starts at 345; a title ending at 115
        // puts the value at 155, 190 wide. The lower limit of 0 keeps the width from going
        // negative when no room is left.
        rightLabel->setFrame({x, 0, std::max(0.0, right - x), cellHeight});
        rightLabel->setText(rightLabelText);
    } else if (arrawImageViewHidden) {
        rightLabel->setFrame({});
        // With neither value nor arrow the title needs no cap, so this frame replaces the one set
        // above and runs from margin to margin.
        leftLabel->setFrame({margin, 0, screenWidth - 2 * margin, cellHeight});
    }

    arrawImageView->setHidden(arrawImageViewHidden);
    arrawImageView->setFrame(arrawImageViewHidden ? ui::Rect{} : arrow);
}
