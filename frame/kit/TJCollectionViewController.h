#pragma once
// A base screen with a ready collection view (flow layout) filling its view: white,
// multiple selection, the screen as data source and delegate; no items until a subclass
// supplies them. Owns its collection view. Main thread.
#include "frame/kit/SubBaseViewController.h"
#include "platform/ui/CollectionView.h"

class TJCollectionViewController : public SubBaseViewController,
                                   public ui::CollectionViewDataSource,
                                   public ui::CollectionViewDelegate {
public:
    void viewDidLoad() override;
    // Made on first read.
    const std::shared_ptr<ui::CollectionView>& collectionView();
    void setCollectionView(std::shared_ptr<ui::CollectionView> view) { m_collectionView = std::move(view); }

    static constexpr const char* kCellIdentifier = "TJBaseCollectionViewCell";
    static constexpr const char* kHeaderIdentifier = "TJCollectionHeaderView";

    int numberOfItemsInSection(ui::CollectionView&, int) override { return 0; }
    // A dequeued "TJBaseCollectionViewCell"; subclasses supply their own cells.
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    // For the section-header kind a dequeued "TJCollectionHeaderView"; nothing for another.
    std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElementOfKind(ui::CollectionView& collectionView,
                                                                                  const std::string& kind,
                                                                                  const ui::IndexPath& indexPath) override;

    std::string className() const override { return "TJCollectionViewController"; }

private:
    std::shared_ptr<ui::CollectionView> m_collectionView;
};
