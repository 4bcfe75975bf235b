#pragma once
// The category grid ("书籍分类"): every stored book category as a card, two to a line;
// a card opens the category's filter page. Reads the stored categories once when it
// loads and makes no request. Owns its collection view. Main queue only.
#include "core/model/QMCategory.h"
#include "frame/kit/TJCollectionViewController.h"
#include "platform/foundation/MainQueueChecker.h"

#include <memory>
#include <vector>

class TJBookCategoryViewController : public TJCollectionViewController {
public:
    static constexpr const char* kTitle = "书籍分类";
    static constexpr const char* kCellIdentifier = "TJBookCategoryCell";
    static constexpr const char* kCategoryEvent = "discover_category";
    static constexpr double kItemHeight = 66;

    void viewDidLoad() override;
    // Loads the categories from the category table and reloads.
    void packData();
    const std::vector<std::shared_ptr<QMCategory>>& dataArray() const { kMainQueue.check(); return m_dataArray; }

    int numberOfItemsInSection(ui::CollectionView&, int) override { kMainQueue.check(); return static_cast<int>(m_dataArray.size()); }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;

    std::string className() const override { return "TJBookCategoryViewController"; }

private:
    std::vector<std::shared_ptr<QMCategory>> m_dataArray;
    static constexpr ns::MainQueueChecker kMainQueue{"TJBookCategoryViewController"};
};
