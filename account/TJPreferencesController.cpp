/*
 * Edits a working copy of the reader's preferred categories. packData fills the chosen list from
 * the reader record's comma-separated text and the tiles from the local table; taps then add to or
 * remove from the chosen list, and the confirm button posts it as text. The chosen list decides
 * what is selected, and the tiles only mirror it. The reader record changes only once the server's
 * answer carries the list.
 */
#include "account/TJPreferencesController.h"

#include "account/TJPreferCollectionCell.h"
#include "core/dal/QMCategoryDAL.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/model/QMReaderAnswer.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMFailureShapes.h"
#include "core/net/TJRequestManager.h"
#include "core/util/QMSafeString.h"
#include "platform/foundation/Device.h"
#include "platform/ui/NavigationController.h"

#include <algorithm>

void TJPreferencesController::viewDidLoad()
{
    kMainQueue.check();
    TJCollectionViewController::viewDidLoad();
    setNavigationBarTitle(kTitle);
    setRightBtnWith(kConfirmTitle);
    const auto& collection = collectionView();
    collection->registerNib(TJPreferCollectionCell::kNibName,
                            [] { return std::static_pointer_cast<ui::CollectionViewCell>(TJPreferCollectionCell::loadFromNib()); });
    const double width = ns::Device::current().screenWidth();
    auto layout = collection->collectionViewLayout();
    // Two tiles, the 10 pt gap and the two 15 pt insets fill the width: on a 375 pt screen each
    // tile is 167.5 pt wide.
    layout->itemSize = {(width - 40) / 2, kItemHeight};
    layout->sectionInset = {10, 15, 10, 15};
    layout->minimumLineSpacing = 10;
    layout->minimumInteritemSpacing = 10;
    collection->setCollectionViewLayout(layout);
    packData();
}

// Starts again from the stored preference, so choices not yet saved are dropped.
void TJPreferencesController::packData()
{
    kMainQueue.check();
    m_selectedArray.clear();
    const std::string prefer = QMSafeString(QMUserBase::shareInstance()->category_prefer);
    size_t start = 0;
    // With the comma position capped at the text's size, the last piece is handled like the others
    // and the loop then ends. For "1,,3" the pieces are "1", "" and "3"; the empty one is skipped,
    // and start becomes 5, past the size of 4.
    while (start <= prefer.size()) {
        const size_t comma = std::min(prefer.find(',', start), prefer.size());
        const std::string piece = prefer.substr(start, comma - start);
        start = comma + 1;
        if (piece.empty()) continue;
        // An index for which the lookup gives no category is left out, and so is also missing from
        // the text of the next save.
        if (auto category = QMCategoryDAL::getModelWithIndex(piece)) m_selectedArray.push_back(category);
    }
    m_dataArray = QMCategoryDAL::queryAllCoreModels();
    collectionView()->reloadData();
}

// Compares ids, not pointers, because the chosen categories and the tiles' categories come from
// separate queries and need not be the same objects.
bool TJPreferencesController::preferDataContainCategory(const QMCategory& category) const
{
    kMainQueue.check();
    const std::string id = QMSafeString(category.category_id);
    return std::any_of(m_selectedArray.begin(), m_selectedArray.end(),
                       [&](const auto& chosen) { return QMSafeString(chosen->category_id) == id; });
}

void TJPreferencesController::deleteCancelSelectedCategory(const QMCategory& category)
{
    kMainQueue.check();
    const std::string id = QMSafeString(category.category_id);
    const auto found = std::find_if(m_selectedArray.begin(), m_selectedArray.end(),
                                    [&](const auto& chosen) { return QMSafeString(chosen->category_id) == id; });
    // Erasing the end iterator is undefined, so a category that was not chosen leaves the list as
    // it is.
    if (found != m_selectedArray.end()) m_selectedArray.erase(found);
}

// Selecting and deselecting both lead here, and the chosen list decides the direction. A tile the
// collection view regards as unselected may already be chosen from the stored preference, and its
// first tap must remove it.
void TJPreferencesController::itemDidTouch(const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= m_dataArray.size()) return;
    const auto& category = m_dataArray[indexPath.row];
    // There may be no tile to repaint; the chosen list changes all the same, and willDisplayCell
    // paints the tile from it later.
    auto cell = std::dynamic_pointer_cast<TJPreferCollectionCell>(collectionView()->cellForItemAtIndexPath(indexPath));
    if (preferDataContainCategory(*category)) {
        if (cell) cell->selectedItem(false);
        deleteCancelSelectedCategory(*category);
    } else {
        if (cell) cell->selectedItem(true);
        m_selectedArray.push_back(category);
    }
}

std::shared_ptr<ui::CollectionViewCell> TJPreferencesController::cellForItemAtIndexPath(ui::CollectionView& collection,
                                                                                        const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    auto cell = std::dynamic_pointer_cast<TJPreferCollectionCell>(
        collection.dequeueReusableCell(TJPreferCollectionCell::kNibName, indexPath));
    if (!cell) cell = TJPreferCollectionCell::loadFromNib();
    if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < m_dataArray.size())
        cell->refreshCellWithCategory(*m_dataArray[indexPath.row]);
    return cell;
}

// The mark is set on each display because a reused tile may still show the state of another
// category.
void TJPreferencesController::willDisplayCell(ui::CollectionView&, const std::shared_ptr<ui::CollectionViewCell>& cell,
                                              const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    auto tile = std::dynamic_pointer_cast<TJPreferCollectionCell>(cell);
    if (!tile || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= m_dataArray.size()) return;
    tile->selectedItem(preferDataContainCategory(*m_dataArray[indexPath.row]));
}

// Categories are matched by category_id, but the text carries category_index, the same value
// packData looks up. Choosing index "7" and then "3" gives "7,3"; with nothing chosen the text is
// empty and is still sent.
std::string TJPreferencesController::preferText() const
{
    kMainQueue.check();
    std::string text;
    for (size_t i = 0; i < m_selectedArray.size(); ++i) {
        if (i) text += ",";
        text += QMSafeString(m_selectedArray[i]->category_index);
    }
    return text;
}

void TJPreferencesController::rightBtnClicked()
{
    kMainQueue.check();
    // The screen may be gone when the answer arrives. The weak pointer lets the answer be stored
    // regardless, and only the return to the previous screen is skipped.
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    // One change per intent: a second tap while the request is under way sends nothing.
    m_request.run([&] {
        const nlohmann::json change = {{"category_prefer", preferText()}};
        (void)TJRequestManager::manager()->signalPOSTWithMatchString(kModMyInfoPath, change).subscribeNext(
            [weak](const nlohmann::json& data) {
                // Only the server's own list of ids is stored: an answer without
                // it ("330003" and "330008" arrive as data) empties nothing.
                const QMReaderAnswer answer(data);
                if (!answer.category_prefer) return;
                auto reader = QMUserBase::shareInstance();
                // The shared record is updated first, since the database row is written from it.
                reader->category_prefer = answer.category_prefer;
                QMUserBaseDAL::updateUserBaseWithModel(*reader);
                auto self = std::dynamic_pointer_cast<TJPreferencesController>(weak.lock());
                if (!self) return;
                if (auto nav = self->navigationController()) nav->popViewController(ui::Animated::Yes);
            },
            QMFailureShapes::failed([](const QMRequestFailure&) {}));
    });
}
