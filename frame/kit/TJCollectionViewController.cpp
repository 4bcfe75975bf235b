/*
 * Creates a collection view on first read, with this screen as its data source and delegate, and
 * adds it to the screen's view on load. Cells and section headers are dequeued under the
 * identifiers registered at creation, so the two must stay in step.
 */
#include "frame/kit/TJCollectionViewController.h"

#include "frame/kit/TJBaseCollectionViewCell.h"
#include "frame/kit/TJCollectionHeaderView.h"
#include "platform/ui/CollectionViewFlowLayout.h"

void TJCollectionViewController::viewDidLoad()
{
    SubBaseViewController::viewDidLoad();
    // This read creates the collection view at the latest, sized to the current bounds; the
    // flexible mask lets it follow later size changes.
    const auto& collection = collectionView();
    collection->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    view()->addSubview(collection);
}

const std::shared_ptr<ui::CollectionView>& TJCollectionViewController::collectionView()
{
    // A view given through setCollectionView() skips this block, so whoever sets it also supplies
    // its source, delegate and registrations.
    if (!m_collectionView) {
        m_collectionView = ui::CollectionView::create(view()->bounds(), ui::CollectionViewFlowLayout::create());
        // This needs a controller already owned by a shared_ptr. The pointers made from it share
        // that ownership while pointing at the base class each setter expects.
        auto self = shared_from_this();
        m_collectionView->setDataSource(
            std::shared_ptr<ui::CollectionViewDataSource>(self, static_cast<ui::CollectionViewDataSource*>(this)));
        m_collectionView->setDelegate(std::shared_ptr<ui::CollectionViewDelegate>(self, static_cast<ui::CollectionViewDelegate*>(this)));
        m_collectionView->setBackgroundColor(ui::Color::white());
        m_collectionView->setAllowsMultipleSelection(true);
        m_collectionView->registerClass<TJBaseCollectionViewCell>(kCellIdentifier);
        m_collectionView->registerSupplementaryView(ui::kCollectionElementKindSectionHeader, kHeaderIdentifier,
                                                    [] { return std::make_shared<TJCollectionHeaderView>(); });
    }
    return m_collectionView;
}

std::shared_ptr<ui::CollectionViewCell> TJCollectionViewController::cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                                           const ui::IndexPath& indexPath)
{
    return collectionView.dequeueReusableCell(kCellIdentifier, indexPath);
}

std::shared_ptr<ui::CollectionReusableView> TJCollectionViewController::viewForSupplementaryElementOfKind(
    ui::CollectionView& collectionView, const std::string& kind, const ui::IndexPath& indexPath)
{
    // Only a section-header view is registered, so other kinds return before the dequeue.
    if (kind != ui::kCollectionElementKindSectionHeader) return nullptr;
    return collectionView.dequeueReusableSupplementaryView(kind, kHeaderIdentifier, indexPath);
}
