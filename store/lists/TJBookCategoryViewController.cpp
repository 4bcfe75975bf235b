/*
 * Shows the stored categories as a two-column grid and opens a filter screen for the one tapped.
 * packData replaces m_dataArray and reloads the grid; after that, both drawing and tapping use the
 * item's row as an index into that array. Both check the index first, so a path outside the array
 * does no harm to either.
 */
#include "store/lists/TJBookCategoryViewController.h"

#include "core/app/TJEventAnalytics.h"
#include "core/dal/QMCategoryDAL.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "platform/foundation/Device.h"
#include "platform/ui/NavigationController.h"
#include "store/lists/TJBookCategoryCell.h"
#include "store/lists/TJCategoryFilterViewController.h"

void TJBookCategoryViewController::viewDidLoad()
{
    kMainQueue.check();
    TJCollectionViewController::viewDidLoad();
    setNavigationBarTitle(kTitle);
    const auto& collection = collectionView();
    collection->setAccessibilityIdentifier("category_grid");
    // The grid calls this factory for new cells; the identifier must be the one
    // cellForItemAtIndexPath dequeues with.
    collection->registerNib(kCellIdentifier, [] { return std::static_pointer_cast<ui::CollectionViewCell>(TJBookCategoryCell::loadFromNib()); });
    collection->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    auto layout = collection->collectionViewLayout();
    const double width = ns::Device::current().screenWidth();
    // The 40 is the two side insets of 15 plus the 10 between the columns. At a width of 375 each
    // card is 167.5 wide, and 15 + 167.5 + 10 + 167.5 + 15 fills the line exactly.
    layout->itemSize = {(width - 40) / 2, kItemHeight};
    layout->sectionInset = {10, 15, 10, 15};
    layout->minimumLineSpacing = 10;
    layout->minimumInteritemSpacing = 10;
    collection->setCollectionViewLayout(layout);
    // Comes last, so the reload finds the cell registered and the layout set.
    packData();
}

void TJBookCategoryViewController::packData()
{
    kMainQueue.check();
    m_dataArray = QMCategoryDAL::queryAllCoreModels();
    collectionView()->reloadData();
}

std::shared_ptr<ui::CollectionViewCell> TJBookCategoryViewController::cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                                             const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    auto cell = collectionView.dequeueReusableCell(kCellIdentifier, indexPath);
    auto card = std::dynamic_pointer_cast<TJBookCategoryCell>(cell);
    // A cell of another class or a row outside the array is returned without being filled.
    if (card && indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < m_dataArray.size())
        card->refreshCellWithCategory(*m_dataArray[static_cast<size_t>(indexPath.row)]);
    return cell;
}

void TJBookCategoryViewController::didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    // Done before the range check, so the selection is cleared even when nothing opens.
    collectionView.deselectItemAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= m_dataArray.size()) return;
    const auto& category = m_dataArray[static_cast<size_t>(indexPath.row)];
    // The event is reported before navigation is looked up, so a tap counts even without a
    // navigation controller.
    TJEventAnalytics::tj_event(kCategoryEvent, {{"list", QMSafeString(category->category_name)}});
    auto filter = std::make_shared<TJCategoryFilterViewController>();
    // The filter screen receives its category before the push, so it is set by the time the screen
    // appears.
    filter->setCategory(category);
    if (auto navigation = navigationController()) navigation->pushViewController(filter, ui::Animated::Yes);
}
