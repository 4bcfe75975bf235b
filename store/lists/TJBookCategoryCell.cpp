#include "store/lists/TJBookCategoryCell.h"

void TJBookCategoryCell::registerNib()
{
    registerCardNib<TJBookCategoryCell>(kNibName);
}

std::shared_ptr<TJBookCategoryCell> TJBookCategoryCell::loadFromNib()
{
    return loadCardFromNib<TJBookCategoryCell>(kNibName);
}

void TJBookCategoryCell::makeOutlets()
{
    TJCategoryCardCell::makeOutlets();
    iconImageView()->setAccessibilityIdentifier("category_icon");
}
