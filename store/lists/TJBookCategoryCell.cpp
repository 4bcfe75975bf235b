/*
 * Binds the shared card's nib helpers to this class and resource name, and tags the icon once the
 * base class has made the outlets.
 */
#include "store/lists/TJBookCategoryCell.h"

void TJBookCategoryCell::registerNib()
{
    kMainQueue.check();
    registerCardNib<TJBookCategoryCell>(kNibName);
}

std::shared_ptr<TJBookCategoryCell> TJBookCategoryCell::loadFromNib()
{
    kMainQueue.check();
    return loadCardFromNib<TJBookCategoryCell>(kNibName);
}

void TJBookCategoryCell::makeOutlets()
{
    TJCategoryCardCell::makeOutlets();
    iconImageView()->setAccessibilityIdentifier("category_icon");
}
