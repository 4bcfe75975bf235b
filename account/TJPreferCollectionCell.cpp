/*
 * Adds a selection mark to the category card and keeps the chosen state beside it. The mark is
 * made with the other outlets, starts hidden when the tile wakes, and is then driven by
 * selectedItem.
 */
#include "account/TJPreferCollectionCell.h"

#include "account/TJAccountImages.h"
#include "frame/kit/DefaultColor.h"

void TJPreferCollectionCell::registerNib()
{
    kMainQueue.check();
    registerCardNib<TJPreferCollectionCell>(kNibName);
}

std::shared_ptr<TJPreferCollectionCell> TJPreferCollectionCell::loadFromNib()
{
    kMainQueue.check();
    return loadCardFromNib<TJPreferCollectionCell>(kNibName);
}

void TJPreferCollectionCell::makeOutlets()
{
    TJCategoryCardCell::makeOutlets();
    m_selectedImageView = ui::ImageView::create(TJAccountImages::imageNamed(kSelectedImageName));
    m_selectedImageView->setAccessibilityIdentifier("prefer_selected");
    bottomView()->addSubview(m_selectedImageView);
}

void TJPreferCollectionCell::awakeFromNib()
{
    kMainQueue.check();
    TJCategoryCardCell::awakeFromNib();
    if (!m_selectedImageView) return;
    m_selectedImageView->setHidden(true);
    selectedItem(false);
}

void TJPreferCollectionCell::layoutSubviews()
{
    kMainQueue.check();
    TJCategoryCardCell::layoutSubviews();
    if (!m_selectedImageView) return;
    const ui::Size size = bounds().size;
    // On a 160 x 66 tile the mark lands at x 130, y 23, which leaves 10 pt free at its right.
    m_selectedImageView->setFrame({size.width - 30, (size.height - 20) / 2, 20, 20});
}

void TJPreferCollectionCell::selectedItem(bool selected)
{
    kMainQueue.check();
    // Recorded before the outlet check, so isChosen() is right even while there is no mark to
    // show.
    m_chosen = selected;
    if (!m_selectedImageView) return;
    m_selectedImageView->setHidden(!selected);
    // Both states set width and colour, so a reused tile loses its former look.
    bottomView()->setBorderWidth(selected ? 1.0 : 0.5);
    bottomView()->setBorderColor(selected ? DefaultColor::defaultGreenColor() : DefaultColor::defaultBoarderColor());
}
