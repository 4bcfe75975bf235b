#pragma once
// A grid of items in sections on a ScrollView, placed by a flow layout. The data source
// gives the counts, the cells and the section headers; the delegate hears selection and
// display and may give per-item sizes, insets and spacings. Only the items in view have
// cells: an item that leaves the view gives its cell back to the pool of its reuse
// identifier, and dequeueReusableCell hands pooled cells out again (or makes one from
// the registered factory). A tap selects an item (single selection: the earlier one is
// deselected); with multiple selection a tap on a selected item deselects it. Data
// source and delegate are held weakly. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/CollectionReusableView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ui {

class CollectionView;

// The kind of supplementary view a flow layout places: the section header.
inline constexpr const char* kCollectionElementKindSectionHeader = "CollectionElementKindSectionHeader";

// Index paths of a collection view name an item by its `row`.
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSectionsInCollectionView(CollectionView&) { return 1; }
    virtual int numberOfItemsInSection(CollectionView&, int section) = 0;
    // The cell of an item; an empty answer leaves the item's place empty.
    virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView&, const IndexPath&) = 0;
    // The header of a section (kind kCollectionElementKindSectionHeader, row 0), shown
    // when the section's header size is not 0.
    virtual std::shared_ptr<CollectionReusableView> viewForSupplementaryElementOfKind(CollectionView&, const std::string& /*kind*/,
                                                                                      const IndexPath&)
    {
        return nullptr;
    }
};

class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual bool shouldSelectItemAtIndexPath(CollectionView&, const IndexPath&) { return true; }
    virtual void didSelectItemAtIndexPath(CollectionView&, const IndexPath&) {}
    virtual void didDeselectItemAtIndexPath(CollectionView&, const IndexPath&) {}
    virtual void willDisplayCell(CollectionView&, const std::shared_ptr<CollectionViewCell>&, const IndexPath&) {}
    virtual void didEndDisplayingCell(CollectionView&, const std::shared_ptr<CollectionViewCell>&, const IndexPath&) {}
    // Flow-layout answers; nothing: the layout's own value.
    virtual std::optional<Size> sizeForItemAtIndexPath(CollectionView&, const IndexPath&) { return std::nullopt; }
    virtual std::optional<EdgeInsets> insetForSectionAtIndex(CollectionView&, int /*section*/) { return std::nullopt; }
    virtual std::optional<double> minimumLineSpacingForSectionAtIndex(CollectionView&, int /*section*/) { return std::nullopt; }
    virtual std::optional<double> minimumInteritemSpacingForSectionAtIndex(CollectionView&, int /*section*/) { return std::nullopt; }
    virtual std::optional<Size> referenceSizeForHeaderInSection(CollectionView&, int /*section*/) { return std::nullopt; }
};

class CollectionView : public ScrollView {
public:
    using Ptr = std::shared_ptr<CollectionView>;
    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>()>;
    using ViewFactory = std::function<std::shared_ptr<CollectionReusableView>()>;

    explicit CollectionView(Rect frame = {}, CollectionViewFlowLayout::Ptr layout = nullptr);
    static Ptr create(Rect frame = {}, CollectionViewFlowLayout::Ptr layout = nullptr)
    {
        kMainQueue.check();
        return std::make_shared<CollectionView>(frame, std::move(layout));
    }

    const CollectionViewFlowLayout::Ptr& collectionViewLayout() const { kMainQueue.check(); return m_layout; }
    // Lays the items out again by the new layout.
    void setCollectionViewLayout(CollectionViewFlowLayout::Ptr layout);
    void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
    std::shared_ptr<CollectionViewDataSource> dataSource() const { kMainQueue.check(); return m_dataSource.lock(); }
    // The delegate also hears the scroll view's calls.
    void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);
    std::shared_ptr<CollectionViewDelegate> collectionDelegate() const { kMainQueue.check(); return m_delegate.lock(); }

    // Reuse.
    void registerClass(const std::string& identifier, CellFactory factory);
    void registerNib(const std::string& identifier, CellFactory factory) { kMainQueue.check(); registerClass(identifier, std::move(factory)); }
    template <class Cell>
    void registerClass(const std::string& identifier)
    {
        kMainQueue.check();
        registerClass(identifier, [] { return std::make_shared<Cell>(); });
    }
    void registerSupplementaryView(const std::string& kind, const std::string& identifier, ViewFactory factory);
    // A pooled cell of `identifier` (made ready for reuse), or a new one from its
    // factory, or a plain cell when nothing is registered; always with the identifier.
    std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& identifier, const IndexPath& indexPath);
    std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryView(const std::string& kind, const std::string& identifier,
                                                                           const IndexPath& indexPath);

    // Data. A reload asks the data source again and clears the selection.
    void reloadData();
    int numberOfSections();
    int numberOfItemsInSection(int section);
    // The data source has been asked (the counts above ask it first when not).
    bool hasLoadedData() const { kMainQueue.check(); return m_loaded; }

    // Geometry (content coordinates).
    std::optional<Rect> frameForItemAtIndexPath(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForItemAtPoint(Point point);

    // What is on screen, up to date right after any scroll.
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleItems();
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell);
    void scrollToItemAtIndexPath(const IndexPath& indexPath, bool animated);

    // Selection. Selecting or deselecting in code tells the delegate nothing.
    bool allowsSelection() const { kMainQueue.check(); return m_allowsSelection; }
    void setAllowsSelection(bool allows) { kMainQueue.check(); m_allowsSelection = allows; }
    bool allowsMultipleSelection() const { kMainQueue.check(); return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows);
    std::vector<IndexPath> indexPathsForSelectedItems() const { kMainQueue.check(); return {m_selected.begin(), m_selected.end()}; }
    void selectItemAtIndexPath(const IndexPath& indexPath, bool animated);
    void deselectItemAtIndexPath(const IndexPath& indexPath, bool animated);

    void layoutSubviews() override;
    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;
    std::string className() const override { return "CollectionView"; }

    // Tests: how many cells the collection view made through factories.
    size_t createdCellCount() const { kMainQueue.check(); return m_createdCells; }

protected:
    void contentOffsetDidChange() override;
    void boundsSizeDidChange() override;

private:
    void ensureLoaded();
    void computeLayout();
    bool isValid(const IndexPath& indexPath) const;
    // Makes the cells of the items in view and gives the others back to the pool.
    void updateVisibleViews();
    void recycle(const std::shared_ptr<CollectionViewCell>& cell, const IndexPath& indexPath);
    void recycleAll();
    void userTapped(const IndexPath& indexPath);

    CollectionViewFlowLayout::Ptr m_layout;
    std::weak_ptr<CollectionViewDataSource> m_dataSource;
    std::weak_ptr<CollectionViewDelegate> m_delegate;

    std::map<std::string, CellFactory> m_factories;
    std::map<std::string, std::vector<std::shared_ptr<CollectionViewCell>>> m_pool;
    std::map<std::string, ViewFactory> m_viewFactories; // by kind + "\n" + identifier
    std::map<std::string, std::vector<std::shared_ptr<CollectionReusableView>>> m_viewPool;
    size_t m_createdCells = 0;

    bool m_loaded = false;
    bool m_updating = false;
    CollectionViewFlowLayout::Result m_frames;
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> m_visible;
    std::map<int, std::shared_ptr<CollectionReusableView>> m_headers;

    bool m_allowsSelection = true;
    bool m_allowsMultipleSelection = false;
    std::set<IndexPath> m_selected;
    std::optional<IndexPath> m_touchItem;
    static constexpr ns::MainQueueChecker kMainQueue{"CollectionView"};
};

} // namespace ui
