/*
 * Shows a title in a capsule that fills the content view, and swaps the label's fill and clipping
 * between a selected and a normal look. Font, border and alignment are set once in the
 * constructor; the frame and radius are renewed at each layout.
 */
#include "frame/kit/TJCornerCollectionViewCell.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/UIFontCategory.h"

TJCornerCollectionViewCell::TJCornerCollectionViewCell(ui::Rect frame)
    : TJBaseCollectionViewCell(frame)
{
    setBackgroundColor(ui::Color::white());
    titleLabel = ui::Label::create({0, 0, frame.width(), frame.height()});
    titleLabel->setTextAlignment(text::TextAlignment::Center);
    titleLabel->setFont(UIFontCategory::defaultFontWithSize(kFontSize));
    titleLabel->setBorderColor(DefaultColor::defaultBoarderColor());
    titleLabel->setBorderWidth(kBorderWidth);
    titleLabel->setCornerRadius(frame.height() / 2);
    contentView()->addSubview(titleLabel);
}

void TJCornerCollectionViewCell::layoutSubviews()
{
    kMainQueue.check();
    TJBaseCollectionViewCell::layoutSubviews();
    titleLabel->setFrame(contentView()->bounds());
    // Follows setFrame because it reads the new height: 30 points give a radius of 15, a full half
    // circle at each end.
    titleLabel->setCornerRadius(titleLabel->bounds().size.height / 2);
}

void TJCornerCollectionViewCell::didSelectItem()
{
    kMainQueue.check();
    titleLabel->setBackgroundColor(DefaultColor::defaultGreenColor());
    titleLabel->setClipsToBounds(true);
}

void TJCornerCollectionViewCell::didDeselectItme()
{
    kMainQueue.check();
    titleLabel->setBackgroundColor(ui::Color::white());
    // The cell behind is white too, so the unclipped corners of a white fill do not show.
    titleLabel->setClipsToBounds(false);
}
