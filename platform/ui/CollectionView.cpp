/*
 * Shows a data source's items as cells in a scroll view, with live views only for what is in
 * sight. computeLayout() asks the data source and delegate for counts and sizes and caches the
 * frames in m_frames. updateVisibleViews() compares these with bounds(), sends views that left to
 * pools and asks the data source for those that came in, which can dequeue from the same pools.
 * m_updating keeps callbacks from starting a second pass within the first. Touches end in
 * userTapped(), which changes m_selected and tells the delegate.
 */
#include "platform/ui/CollectionView.h"

#include "platform/ui/TapIntent.h"

#include <algorithm>

namespace ui {

namespace {

std::string viewKey(const std::string& kind, const std::string& identifier)
{
    // The line break keeps pairs apart: without it "ab" with "c" and "a" with "bc" would share a
    // pool and a factory.
    return kind + "\n" + identifier;
}

} // namespace

// A null layout is replaced here and in setCollectionViewLayout(), so computeLayout() can use
// m_layout without a test.
CollectionView::CollectionView(Rect frame, CollectionViewFlowLayout::Ptr layout)
    : ScrollView(frame)
    , m_layout(layout ? std::move(layout) : CollectionViewFlowLayout::create())
{
}

void CollectionView::setCollectionViewLayout(CollectionViewFlowLayout::Ptr layout)
{
    kMainQueue.check();
    m_layout = layout ? std::move(layout) : CollectionViewFlowLayout::create();
    if (!m_loaded) return;
    computeLayout();
    updateVisibleViews();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource)
{
    kMainQueue.check();
    m_dataSource = std::move(dataSource);
    // A view that is already loaded keeps the frames made from the old source here; reloadData()
    // asks the new one for its counts.
    setNeedsLayout();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate)
{
    kMainQueue.check();
    // The base class gets its own weak pointer for the scroll events. This must precede the move
    // below, which leaves `delegate` empty.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
    m_delegate = std::move(delegate);
}

void CollectionView::setAllowsMultipleSelection(bool allows)
{
    kMainQueue.check();
    m_allowsMultipleSelection = allows;
}

// ---- reuse ----------------------------------------------------------------------------

void CollectionView::registerClass(const std::string& identifier, CellFactory factory)
{
    kMainQueue.check();
    m_factories[identifier] = std::move(factory);
}

void CollectionView::registerSupplementaryView(const std::string& kind, const std::string& identifier, ViewFactory factory)
{
    kMainQueue.check();
    m_viewFactories[viewKey(kind, identifier)] = std::move(factory);
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& identifier, const IndexPath&)
{
    kMainQueue.check();
    std::shared_ptr<CollectionViewCell> cell;
    auto& pool = m_pool[identifier];
    if (!pool.empty()) {
        cell = std::move(pool.back());
        pool.pop_back();
        TapIntent::noteReused(*cell);
        cell->prepareForReuse();
    } else {
        auto factory = m_factories.find(identifier);
        if (factory != m_factories.end() && factory->second) cell = factory->second();
        // An unknown identifier, an empty factory and a factory that returns null all end in a
        // plain cell.
        if (!cell) cell = CollectionViewCell::create();
        ++m_createdCells;
    }
    // recycle() picks the pool by this name, so it must be the one asked for here.
    cell->setReuseIdentifier(identifier);
    return cell;
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryView(const std::string& kind,
                                                                                         const std::string& identifier,
                                                                                         const IndexPath&)
{
    kMainQueue.check();
    std::shared_ptr<CollectionReusableView> view;
    const std::string key = viewKey(kind, identifier);
    auto& pool = m_viewPool[key];
    if (!pool.empty()) {
        view = std::move(pool.back());
        pool.pop_back();
        TapIntent::noteReused(*view);
        view->prepareForReuse();
    } else {
        auto factory = m_viewFactories.find(key);
        if (factory != m_viewFactories.end() && factory->second) view = factory->second();
        if (!view) view = std::make_shared<CollectionReusableView>();
    }
    view->setReuseIdentifier(identifier);
    return view;
}

// ---- data -----------------------------------------------------------------------------

void CollectionView::ensureLoaded()
{
    if (m_loaded) return;
    // Set before the layout, so a data source that asks this view for its counts meanwhile doesn't
    // start the load again.
    m_loaded = true;
    computeLayout();
}

void CollectionView::computeLayout()
{
    // While the flag is up, updateVisibleViews() and boundsSizeDidChange() do no placing or layout
    // of their own, so callbacks can't put cells in place halfway through. The old value is put
    // back at the end, not false, because an outer pass may still need the guard.
    bool wasUpdating = m_updating;
    m_updating = true;
    std::vector<CollectionViewFlowLayout::SectionInput> inputs;
    if (auto ds = dataSource()) {
        auto d = collectionDelegate();
        int sections = std::max(0, ds->numberOfSectionsInCollectionView(*this));
        for (int s = 0; s < sections; ++s) {
            CollectionViewFlowLayout::SectionInput input;
            input.itemCount = std::max(0, ds->numberOfItemsInSection(*this, s));
            if (d) {
                Size fallback = m_layout->itemSize;
                // The delegate may leave an item's size open with nullopt, which then takes the
                // layout's itemSize.
                input.itemSize = [this, d, s, fallback](int item) {
                    return d->sizeForItemAtIndexPath(*this, {s, item}).value_or(fallback);
                };
                input.inset = d->insetForSectionAtIndex(*this, s);
                input.lineSpacing = d->minimumLineSpacingForSectionAtIndex(*this, s);
                input.interitemSpacing = d->minimumInteritemSpacingForSectionAtIndex(*this, s);
                input.headerSize = d->referenceSizeForHeaderInSection(*this, s);
            }
            inputs.push_back(std::move(input));
        }
    }
    m_frames = m_layout->layout(bounds().size, inputs);
    setContentSize(m_frames.contentSize);
    m_updating = wasUpdating;
}

void CollectionView::reloadData()
{
    kMainQueue.check();
    // Done while m_visible still has the old index paths, which the delegate gets in
    // didEndDisplayingCell. The cells land in the pools, ready for updateVisibleViews() below. The
    // selection is dropped too, because after a reload a path may mean another item.
    recycleAll();
    m_selected.clear();
    m_touchItem.reset();
    m_loaded = true;
    computeLayout();
    updateVisibleViews();
}

int CollectionView::numberOfSections()
{
    kMainQueue.check();
    ensureLoaded();
    // Answered from the cached frames, not the data source, so the count agrees with the layout in
    // use.
    return static_cast<int>(m_frames.sections.size());
}

int CollectionView::numberOfItemsInSection(int section)
{
    kMainQueue.check();
    ensureLoaded();
    if (section < 0 || section >= static_cast<int>(m_frames.sections.size())) return 0;
    return static_cast<int>(m_frames.sections[static_cast<size_t>(section)].items.size());
}

// Doesn't load by itself, so callers run ensureLoaded() first. The section is tested before the
// row, as the row test indexes with it.
bool CollectionView::isValid(const IndexPath& indexPath) const
{
    return indexPath.section >= 0 && indexPath.section < static_cast<int>(m_frames.sections.size()) && indexPath.row >= 0 &&
           indexPath.row < static_cast<int>(m_frames.sections[static_cast<size_t>(indexPath.section)].items.size());
}

// ---- geometry and visible cells -------------------------------------------------------

std::optional<Rect> CollectionView::frameForItemAtIndexPath(const IndexPath& indexPath)
{
    kMainQueue.check();
    ensureLoaded();
    if (!isValid(indexPath)) return std::nullopt;
    return m_frames.sections[static_cast<size_t>(indexPath.section)].items[static_cast<size_t>(indexPath.row)];
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point point)
{
    kMainQueue.check();
    ensureLoaded();
    for (size_t s = 0; s < m_frames.sections.size(); ++s) {
        const auto& items = m_frames.sections[s].items;
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].contains(point)) return IndexPath{static_cast<int>(s), static_cast<int>(i)};
        }
    }
    return std::nullopt;
}

void CollectionView::updateVisibleViews()
{
    if (!m_loaded || m_updating) return;
    m_updating = true;
    // Data source and delegate calls below may drop the last outside reference to the view; this
    // one keeps it alive to the end.
    auto keep = shared_from_this();
    const Rect visible = bounds();
    auto ds = dataSource();
    auto d = collectionDelegate();

    std::vector<IndexPath> wanted;
    std::set<int> wantedHeaders;
    for (size_t s = 0; s < m_frames.sections.size(); ++s) {
        const auto& section = m_frames.sections[s];
        if (section.header && section.header->intersects(visible)) wantedHeaders.insert(static_cast<int>(s));
        for (size_t i = 0; i < section.items.size(); ++i) {
            // Filled by rising section, then row, which gives the sorted order that binary_search
            // below relies on.
            if (section.items[i].intersects(visible)) wanted.push_back({static_cast<int>(s), static_cast<int>(i)});
        }
    }

    // Cells that left the view go back to their pools first, so the new ones reuse them.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (!std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            // Copied and erased before recycle(): the map entry dies, and the delegate called
            // there should no longer find the cell among the visible ones.
            auto cell = it->second;
            auto indexPath = it->first;
            it = m_visible.erase(it);
            recycle(cell, indexPath);
        } else {
            ++it;
        }
    }
    for (auto it = m_headers.begin(); it != m_headers.end();) {
        if (!wantedHeaders.count(it->first)) {
            it->second->removeFromSuperview();
            m_viewPool[viewKey(kCollectionElementKindSectionHeader, it->second->reuseIdentifier())].push_back(it->second);
            it = m_headers.erase(it);
        } else {
            ++it;
        }
    }

    for (const auto& indexPath : wanted) {
        Rect frame = m_frames.sections[static_cast<size_t>(indexPath.section)].items[static_cast<size_t>(indexPath.row)];
        // A cell that stays in sight is only moved, not filled again; changed data shows after
        // reloadData().
        if (auto found = m_visible.find(indexPath); found != m_visible.end()) {
            found->second->setFrame(frame);
            continue;
        }
        if (!ds) break;
        auto cell = ds->cellForItemAtIndexPath(*this, indexPath);
        // Without a cell the place stays empty, and as nothing is recorded the data source is
        // asked again on the next pass.
        if (!cell) continue;
        cell->setFrame(frame);
        // A pooled cell may still carry the flags of its last item. Selection comes from
        // m_selected, so it survives scrolling out of sight and back.
        cell->setHidden(false);
        cell->setHighlighted(false);
        cell->setSelected(m_selected.count(indexPath) != 0);
        if (cell->superview().get() != this) addSubview(cell);
        m_visible[indexPath] = cell;
        // Told last, when the cell is in m_visible and in the view, so indexPathForCell() already
        // finds it.
        if (d) d->willDisplayCell(*this, cell, indexPath);
    }
    for (int section : wantedHeaders) {
        Rect frame = *m_frames.sections[static_cast<size_t>(section)].header;
        if (auto found = m_headers.find(section); found != m_headers.end()) {
            found->second->setFrame(frame);
            continue;
        }
        if (!ds) break;
        auto header = ds->viewForSupplementaryElementOfKind(*this, kCollectionElementKindSectionHeader, {section, 0});
        if (!header) continue;
        header->setFrame(frame);
        if (header->superview().get() != this) addSubview(header);
        m_headers[section] = header;
    }
    m_updating = false;
}

void CollectionView::recycle(const std::shared_ptr<CollectionViewCell>& cell, const IndexPath& indexPath)
{
    cell->removeFromSuperview();
    // Forgetting the item here means that a finger lifted after its cell scrolled away makes no
    // tap.
    if (m_touchItem == indexPath) m_touchItem.reset();
    m_pool[cell->reuseIdentifier()].push_back(cell);
    if (auto d = collectionDelegate()) d->didEndDisplayingCell(*this, cell, indexPath);
}

void CollectionView::recycleAll()
{
    // The maps are emptied before the loops, because recycle() calls the delegate, which may look
    // at the visible cells. clear() is needed as a moved-from map has no promised contents.
    auto visible = std::move(m_visible);
    m_visible.clear();
    for (auto& [indexPath, cell] : visible) recycle(cell, indexPath);
    auto headers = std::move(m_headers);
    m_headers.clear();
    for (auto& [section, header] : headers) {
        header->removeFromSuperview();
        m_viewPool[viewKey(kCollectionElementKindSectionHeader, header->reuseIdentifier())].push_back(header);
    }
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells()
{
    kMainQueue.check();
    ensureLoaded();
    updateVisibleViews();
    std::vector<std::shared_ptr<CollectionViewCell>> cells;
    for (const auto& [indexPath, cell] : m_visible) cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems()
{
    kMainQueue.check();
    ensureLoaded();
    updateVisibleViews();
    std::vector<IndexPath> paths;
    for (const auto& [indexPath, cell] : m_visible) paths.push_back(indexPath);
    return paths;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& indexPath)
{
    kMainQueue.check();
    ensureLoaded();
    updateVisibleViews();
    auto found = m_visible.find(indexPath);
    return found == m_visible.end() ? nullptr : found->second;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell)
{
    kMainQueue.check();
    for (const auto& [indexPath, visible] : m_visible) {
        if (visible.get() == &cell) return indexPath;
    }
    return std::nullopt;
}

void CollectionView::scrollToItemAtIndexPath(const IndexPath& indexPath, bool animated)
{
    kMainQueue.check();
    if (auto frame = frameForItemAtIndexPath(indexPath)) scrollRectToVisible(*frame, animated);
}

void CollectionView::layoutSubviews()
{
    kMainQueue.check();
    ScrollView::layoutSubviews();
    ensureLoaded();
    updateVisibleViews();
}

void CollectionView::contentOffsetDidChange()
{
    // Scrolling changes only which frames are in sight, so the layout isn't made again.
    updateVisibleViews();
}

void CollectionView::boundsSizeDidChange()
{
    ScrollView::boundsSizeDidChange();
    if (!m_loaded || m_updating) return;
    // The layout is made from bounds().size, so a new size makes the old frames stale.
    computeLayout();
    updateVisibleViews();
}

// ---- selection ------------------------------------------------------------------------

void CollectionView::selectItemAtIndexPath(const IndexPath& indexPath, bool)
{
    // Selecting from code tells the delegate nothing and doesn't look at m_allowsSelection;
    // userTapped() does both. An item out of sight is only recorded, and shows as selected once
    // its cell is placed.
    kMainQueue.check();
    ensureLoaded();
    if (!isValid(indexPath)) return;
    if (!m_allowsMultipleSelection) {
        for (const auto& other : indexPathsForSelectedItems()) {
            if (other != indexPath) deselectItemAtIndexPath(other, false);
        }
    }
    m_selected.insert(indexPath);
    if (auto found = m_visible.find(indexPath); found != m_visible.end()) found->second->setSelected(true);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& indexPath, bool)
{
    kMainQueue.check();
    m_selected.erase(indexPath);
    if (auto found = m_visible.find(indexPath); found != m_visible.end()) found->second->setSelected(false);
}

// With A selected in single mode, a tap on B asks shouldSelect for B, then reports didDeselect for
// A and didSelect for B. The veto comes first, so a refusal leaves A selected. A second tap on B
// reports didSelect again, while in multiple mode it deselects B.
void CollectionView::userTapped(const IndexPath& indexPath)
{
    if (!m_allowsSelection || !isValid(indexPath)) return;
    auto keep = shared_from_this();
    auto d = collectionDelegate();
    if (m_allowsMultipleSelection && m_selected.count(indexPath)) {
        deselectItemAtIndexPath(indexPath, false);
        if (d) d->didDeselectItemAtIndexPath(*this, indexPath);
        return;
    }
    if (d && !d->shouldSelectItemAtIndexPath(*this, indexPath)) return;
    if (!m_allowsMultipleSelection) {
        for (const auto& other : indexPathsForSelectedItems()) {
            if (other == indexPath) continue;
            deselectItemAtIndexPath(other, false);
            if (d) d->didDeselectItemAtIndexPath(*this, other);
        }
    }
    m_selected.insert(indexPath);
    if (auto found = m_visible.find(indexPath); found != m_visible.end()) found->second->setSelected(true);
    if (d) d->didSelectItemAtIndexPath(*this, indexPath);
}

void CollectionView::touchesBegan(const Touch& touch)
{
    kMainQueue.check();
    auto self = std::static_pointer_cast<const View>(shared_from_this());
    m_touchItem = indexPathForItemAtPoint(touch.locationInView(self));
    if (m_touchItem && m_allowsSelection) {
        if (auto found = m_visible.find(*m_touchItem); found != m_visible.end()) found->second->setHighlighted(true);
    }
}

// The item and its highlight stay as they were; touchesEnded() decides by where the finger is
// lifted.
void CollectionView::touchesMoved(const Touch&) {}

void CollectionView::touchesEnded(const Touch& touch)
{
    kMainQueue.check();
    auto item = m_touchItem;
    m_touchItem.reset();
    if (!item) return;
    if (auto found = m_visible.find(*item); found != m_visible.end()) found->second->setHighlighted(false);
    auto self = std::static_pointer_cast<const View>(shared_from_this());
    // A finger lifted on another item, or outside the items, where the result is nullopt, is no
    // tap.
    if (indexPathForItemAtPoint(touch.locationInView(self)) != item) return;
    userTapped(*item);
}

void CollectionView::touchesCancelled(const Touch&)
{
    kMainQueue.check();
    // Takes back the highlight as touchesEnded() does, but never reaches userTapped(), so the
    // selection stays as it was.
    if (m_touchItem) {
        if (auto found = m_visible.find(*m_touchItem); found != m_visible.end()) found->second->setHighlighted(false);
    }
    m_touchItem.reset();
}

} // namespace ui
