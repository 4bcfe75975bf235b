/*
 * Shows a data source's rows in a scroll view, with cells just for the rows in view.
 * computeGeometry asks for counts and heights and stores running offsets in m_sections; lookups,
 * scrolling and updateVisibleViews work from those. Data changes must be announced through the
 * reload, insert or delete methods, which bring m_sections and the keys of m_visible back into
 * line. Cells that leave go to m_pool and return through dequeueReusableCell. Loading is lazy:
 * ensureLoaded runs reloadData on first need. A sideways pan on an editable row drives the m_swipe
 * state instead of scrolling.
 */
#include "platform/ui/TableView.h"

#include "platform/text/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TapIntent.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
// A release faster than this (points per second) opens or closes a swiped row whatever its reveal.
constexpr double kSwipeFlickSpeed = 300;
constexpr double kSwipeButtonPadding = 15;

// A negative or non-finite height stands for "use the default"; 0 is a real height and gives a row
// that takes no space.
double validHeight(double height, double fallback)
{
    return std::isfinite(height) && height >= 0 ? height : fallback;
}
} // namespace

TableView::TableView(Rect frame, TableViewStyle style)
    : ScrollView(frame), m_style(style),
      m_sectionHeaderHeight(style == TableViewStyle::Grouped ? 35 : 28),
      m_sectionFooterHeight(style == TableViewStyle::Grouped ? 17 : 28)
{
    setAlwaysBounceVertical(true);
    setBackgroundColor(style == TableViewStyle::Grouped ? Color::hex(0xEFEFF4) : Color::white());
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource)
{
    kMainQueue.check();
    m_dataSource = std::move(dataSource);
    // Marks the geometry as stale; the next layout or query reloads through ensureLoaded.
    m_loaded = false;
    setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate)
{
    kMainQueue.check();
    m_tableDelegate = delegate;
    // The base class gets the same object, so scroll events and row events reach one delegate. An
    // expired pointer leaves both without one.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
    m_loaded = false;
    setNeedsLayout();
}

void TableView::setSeparatorStyle(TableViewSeparatorStyle style)
{
    kMainQueue.check();
    m_separatorStyle = style;
    // Only cells in view are restyled here; a cell that comes in later gets the current settings
    // from configureCell in updateVisibleViews.
    for (auto& [path, cell] : m_visible) configureCell(cell);
}

void TableView::setSeparatorColor(Color color)
{
    kMainQueue.check();
    m_separatorColor = color;
    for (auto& [path, cell] : m_visible) configureCell(cell);
}

void TableView::setSeparatorInsetLeft(double inset)
{
    kMainQueue.check();
    m_separatorInsetLeft = inset;
    for (auto& [path, cell] : m_visible) configureCell(cell);
}

void TableView::setSeparatorInsetRight(double inset)
{
    kMainQueue.check();
    m_separatorInsetRight = inset;
    for (auto& [path, cell] : m_visible) configureCell(cell);
}

void TableView::setTableHeaderView(std::shared_ptr<View> view)
{
    kMainQueue.check();
    if (m_tableHeaderView) m_tableHeaderView->removeFromSuperview();
    m_tableHeaderView = std::move(view);
    // The header's height shifts every row, so offsets and cells are redone at once. Before the
    // first load this is left to reloadData.
    if (m_loaded) {
        computeGeometry();
        layoutTableHeaderFooter();
        updateVisibleViews();
    }
    setNeedsLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> view)
{
    kMainQueue.check();
    if (m_tableFooterView) m_tableFooterView->removeFromSuperview();
    m_tableFooterView = std::move(view);
    // The footer lies below all rows, so the content height changes but no cell moves.
    if (m_loaded) {
        computeGeometry();
        layoutTableHeaderFooter();
    }
    setNeedsLayout();
}

// ---- reuse ------------------------------------------------------------------

void TableView::registerClass(const std::string& identifier, CellFactory factory)
{
    kMainQueue.check();
    m_factories[identifier] = std::move(factory);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier)
{
    kMainQueue.check();
    auto& pool = m_pool[identifier];
    if (!pool.empty()) {
        // The cell pooled last is taken first, and it leaves the pool before it is handed out, so
        // one cell can't serve two rows.
        auto cell = pool.back();
        pool.pop_back();
        TapIntent::noteReused(*cell);
        cell->prepareForReuse();
        return cell;
    }
    auto it = m_factories.find(identifier);
    if (it == m_factories.end() || !it->second) return nullptr;
    auto cell = it->second();
    if (!cell) return nullptr;
    // Counts newly made cells, not reused ones.
    ++m_createdCells;
    // Without an identifier recycle couldn't put the cell into a pool. One set by the factory is
    // kept.
    if (cell->reuseIdentifier().empty()) cell->setReuseIdentifier(identifier);
    return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier, const IndexPath&)
{
    kMainQueue.check();
    // Unlike the form without a path, this one doesn't return null: with nothing pooled and no
    // working factory it makes a default cell under the identifier.
    if (auto cell = dequeueReusableCell(identifier)) return cell;
    ++m_createdCells;
    return TableViewCell::create(TableViewCellStyle::Default, identifier);
}

void TableView::registerHeaderFooterClass(const std::string& identifier, HeaderFooterFactory factory)
{
    kMainQueue.check();
    m_headerFactories[identifier] = std::move(factory);
}

std::shared_ptr<TableViewHeaderFooterView> TableView::dequeueReusableHeaderFooterView(const std::string& identifier)
{
    kMainQueue.check();
    auto& pool = m_headerPool[identifier];
    if (!pool.empty()) {
        auto view = pool.back();
        pool.pop_back();
        TapIntent::noteReused(*view);
        view->prepareForReuse();
        return view;
    }
    auto it = m_headerFactories.find(identifier);
    if (it == m_headerFactories.end() || !it->second) return nullptr;
    auto view = it->second();
    // The same rule as for cells: dropSectionView pools only views that carry an identifier.
    if (view && view->reuseIdentifier().empty()) view->setReuseIdentifier(identifier);
    return view;
}

// ---- geometry -----------------------------------------------------------------

void TableView::ensureLoaded()
{
    if (!m_loaded) reloadData();
}

double TableView::headerHeightFor(int section, bool hasView, bool hasTitle)
{
    // A delegate's height of 0 or more wins, and 0 removes the header. Otherwise a grouped table
    // gives the section the default height, while a plain one does so only if there is something
    // to show.
    auto d = tableDelegate();
    double h = d ? d->heightForHeaderInSection(*this, section) : -1;
    if (std::isfinite(h) && h >= 0) return h;
    if (m_style == TableViewStyle::Grouped || hasView || hasTitle) return m_sectionHeaderHeight;
    return 0;
}

double TableView::footerHeightFor(int section, bool hasView, bool hasTitle)
{
    auto d = tableDelegate();
    double h = d ? d->heightForFooterInSection(*this, section) : -1;
    if (std::isfinite(h) && h >= 0) return h;
    if (m_style == TableViewStyle::Grouped || hasView || hasTitle) return m_sectionFooterHeight;
    return 0;
}

// Stacks everything downwards from the table header: with a 28-point section header and three rows
// of 44, the rows start at 28, 72 and 116 and the footer at 160. It doesn't touch the cells, so
// callers follow it with updateVisibleViews where rows can move.
void TableView::computeGeometry()
{
    auto ds = dataSource();
    auto d = tableDelegate();
    m_sections.clear();
    m_tableHeaderHeight = m_tableHeaderView ? m_tableHeaderView->frame().height() : 0;
    double y = m_tableHeaderHeight;
    // Without a data source there are no sections, so the loop below can use ds unchecked.
    int sections = ds ? std::max(0, ds->numberOfSectionsInTableView(*this)) : 0;
    m_sections.reserve(sections);
    for (int s = 0; s < sections; ++s) {
        SectionGeometry g;
        g.top = y;
        g.headerHeight = headerHeightFor(s, false, !ds->titleForHeaderInSection(*this, s).empty());
        y += g.headerHeight;
        int rows = std::max(0, ds->numberOfRowsInSection(*this, s));
        g.rowTops.reserve(rows);
        g.rowHeights.reserve(rows);
        for (int r = 0; r < rows; ++r) {
            // No delegate gives -1, which validHeight turns into m_rowHeight.
            double h = d ? d->heightForRowAtIndexPath(*this, {s, r}) : -1;
            h = validHeight(h, m_rowHeight);
            g.rowTops.push_back(y);
            g.rowHeights.push_back(h);
            y += h;
        }
        g.footerHeight = footerHeightFor(s, false, !ds->titleForFooterInSection(*this, s).empty());
        y += g.footerHeight;
        m_sections.push_back(std::move(g));
    }
    if (m_tableFooterView) y += m_tableFooterView->frame().height();
    setContentSize({bounds().size.width, y});
}

int TableView::numberOfSections()
{
    kMainQueue.check();
    ensureLoaded();
    return static_cast<int>(m_sections.size());
}

int TableView::numberOfRowsInSection(int section)
{
    kMainQueue.check();
    ensureLoaded();
    // Queries for a section or row that doesn't exist answer 0 or an empty rectangle.
    if (section < 0 || section >= static_cast<int>(m_sections.size())) return 0;
    return static_cast<int>(m_sections[section].rowHeights.size());
}

Rect TableView::rectForSection(int section)
{
    kMainQueue.check();
    ensureLoaded();
    if (section < 0 || section >= static_cast<int>(m_sections.size())) return {};
    auto& g = m_sections[section];
    return {0, g.top, bounds().size.width, g.bottom() - g.top};
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& indexPath)
{
    kMainQueue.check();
    ensureLoaded();
    if (indexPath.section < 0 || indexPath.section >= static_cast<int>(m_sections.size())) return {};
    auto& g = m_sections[indexPath.section];
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(g.rowTops.size())) return {};
    return {0, g.rowTops[indexPath.row], bounds().size.width, g.rowHeights[indexPath.row]};
}

Rect TableView::rectForHeaderInSection(int section)
{
    kMainQueue.check();
    ensureLoaded();
    if (section < 0 || section >= static_cast<int>(m_sections.size())) return {};
    auto& g = m_sections[section];
    return {0, g.top, bounds().size.width, g.headerHeight};
}

Rect TableView::rectForFooterInSection(int section)
{
    kMainQueue.check();
    ensureLoaded();
    if (section < 0 || section >= static_cast<int>(m_sections.size())) return {};
    auto& g = m_sections[section];
    return {0, g.rowsBottom(), bounds().size.width, g.footerHeight};
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point)
{
    kMainQueue.check();
    ensureLoaded();
    for (int s = 0; s < static_cast<int>(m_sections.size()); ++s) {
        auto& g = m_sections[s];
        // The top edge belongs to the rows and the bottom edge doesn't, so a point on the line
        // between two rows falls in the lower one. Points on a header or footer match no row.
        if (point.y < g.rowsTop() || point.y >= g.rowsBottom()) continue;
        // Finds the first row that starts below the point; the row before it is the candidate.
        // With tops at 28, 72 and 116, y = 80 stops at 116 and gives row 1.
        auto it = std::upper_bound(g.rowTops.begin(), g.rowTops.end(), point.y);
        if (it == g.rowTops.begin()) continue;
        int r = static_cast<int>(it - g.rowTops.begin()) - 1;
        // Rows of no height hold no point: step back to the row that does.
        while (r >= 0 && g.rowTops[r] + g.rowHeights[r] <= point.y) --r;
        if (r >= 0) return IndexPath{s, r};
    }
    return std::nullopt;
}

std::vector<IndexPath> TableView::indexPathsForRowsInRect(Rect rect)
{
    kMainQueue.check();
    ensureLoaded();
    std::vector<IndexPath> paths;
    double lo = rect.minY(), hi = rect.maxY();
    // Only the vertical extent matters from here on, as rows span the full width. The paths come
    // out ordered by section and row, which updateVisibleViews needs for its binary search.
    if (rect.isEmpty()) return paths;
    for (int s = 0; s < static_cast<int>(m_sections.size()); ++s) {
        auto& g = m_sections[s];
        if (g.rowsBottom() <= lo || g.rowsTop() >= hi) continue;
        // The first row whose bottom is below `lo`.
        auto it = std::upper_bound(g.rowTops.begin(), g.rowTops.end(), lo);
        // The row that starts at or above `lo`, or row 0 if `lo` lies above them all.
        int r = it == g.rowTops.begin() ? 0 : static_cast<int>(it - g.rowTops.begin()) - 1;
        for (; r < static_cast<int>(g.rowTops.size()) && g.rowTops[r] < hi; ++r) {
            // Rows without height get no cell, and a row that merely touches the edge is left out:
            // with tops at 28, 72 and 116, the range 72 to 116 yields row 1 alone.
            if (g.rowHeights[r] <= 0 || g.rowTops[r] + g.rowHeights[r] <= lo) continue;
            paths.push_back({s, r});
        }
    }
    return paths;
}

// ---- what is on screen ----------------------------------------------------------

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells()
{
    kMainQueue.check();
    ensureLoaded();
    // Brings m_visible in line with the current offset first. During an update this returns at
    // once, and the cells placed so far are reported.
    updateVisibleViews();
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (auto& [path, cell] : m_visible) cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows()
{
    kMainQueue.check();
    ensureLoaded();
    updateVisibleViews();
    std::vector<IndexPath> paths;
    for (auto& [path, cell] : m_visible) paths.push_back(path);
    return paths;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath)
{
    kMainQueue.check();
    ensureLoaded();
    updateVisibleViews();
    // Null for a row out of view; no cell is made just to answer.
    auto it = m_visible.find(indexPath);
    return it == m_visible.end() ? nullptr : it->second;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell)
{
    kMainQueue.check();
    // A search by address, short because the map holds only the rows in view.
    for (auto& [path, c] : m_visible) {
        if (c.get() == &cell) return path;
    }
    return std::nullopt;
}

std::shared_ptr<View> TableView::headerViewForSection(int section)
{
    kMainQueue.check();
    auto it = m_headers.find(section);
    return it == m_headers.end() ? nullptr : it->second.view;
}

void TableView::configureCell(const std::shared_ptr<TableViewCell>& cell)
{
    cell->setSeparator(m_separatorStyle != TableViewSeparatorStyle::None, m_separatorColor, m_separatorInsetLeft,
                        m_separatorInsetRight);
}

void TableView::placeCell(const std::shared_ptr<TableViewCell>& cell, Rect rect)
{
    // Setting the frame works only for an untransformed cell; a transformed one is placed by its
    // centre and bounds.
    if (cell->transform().isIdentity()) {
        cell->setFrame(rect);
    } else {
        // A turned cell fills the row on screen: its own size is the row's turned back.
        Rect own = cell->transform().inverted().apply(Rect{0, 0, rect.size.width, rect.size.height});
        cell->setCenter({rect.midX(), rect.midY()});
        Rect b = cell->bounds();
        // For a quarter turn, a 320 x 44 row gives the cell bounds of 44 x 320, which the
        // transform turns back to fill the row.
        b.size = own.size;
        cell->setBounds(b);
    }
    cell->layoutIfNeeded();
}

// Takes a cell out of view and offers it for reuse. The callers remove it from m_visible
// beforehand; otherwise one cell would be both shown and free for another row.
void TableView::recycle(const std::shared_ptr<TableViewCell>& cell, const IndexPath& indexPath, bool notify)
{
    // Puts the cell's offset back and takes out its buttons, so an open swipe doesn't travel with
    // the cell to another row.
    if (cell == m_swipeCell) closeSwipe(false);
    // An animation still running would go on moving or fading the cell in its next row.
    cell->removeAllAnimations();
    cell->removeFromSuperview();
    if (notify) {
        if (auto d = tableDelegate()) d->didEndDisplayingCell(*this, cell, indexPath);
    }
    // Full opacity for the next row, set at once even when the caller is inside an animation.
    View::performWithoutAnimation([&] { cell->setAlpha(1); });
    // A cell without an identifier can't be asked for again, so it is let go.
    if (!cell->reuseIdentifier().empty()) m_pool[cell->reuseIdentifier()].push_back(cell);
}

void TableView::dropSectionView(const std::shared_ptr<View>& view)
{
    view->removeFromSuperview();
    if (auto hf = std::dynamic_pointer_cast<TableViewHeaderFooterView>(view); hf && !hf->reuseIdentifier().empty()) {
        m_headerPool[hf->reuseIdentifier()].push_back(hf);
    }
}

void TableView::recycleAll()
{
    // Moved out first: recycle calls the delegate, which must not find these cells as visible or
    // change the map while it is being walked.
    auto visible = std::move(m_visible);
    m_visible.clear();
    for (auto& [path, cell] : visible) recycle(cell, path);
    for (auto* views : {&m_headers, &m_footers}) {
        for (auto& [section, sv] : *views) dropSectionView(sv.view);
        views->clear();
    }
}

void TableView::animateIn(const std::shared_ptr<TableViewCell>& cell, TableViewRowAnimation animation)
{
    if (animation == TableViewRowAnimation::None) return;
    if (animation == TableViewRowAnimation::Left || animation == TableViewRowAnimation::Right) {
        // Reads the centre as the place to arrive at, so placeCell must have run. The start is set
        // without animation, one cell width to the side, and only the way back is animated.
        Point target = cell->center();
        double shift = animation == TableViewRowAnimation::Left ? -cell->bounds().size.width : cell->bounds().size.width;
        View::performWithoutAnimation([&] { cell->setCenter({target.x + shift, target.y}); });
        View::animate(kUpdateAnimationDuration, [&] { cell->setCenter(target); });
        return;
    }
    View::performWithoutAnimation([&] { cell->setAlpha(0); });
    View::animate(kUpdateAnimationDuration, [&] { cell->setAlpha(1); });
}

void TableView::animateOut(const std::shared_ptr<TableViewCell>& cell, TableViewRowAnimation animation)
{
    // Out of the visible rows already; it stays a subview until it has gone.
    if (auto d = tableDelegate()) {
        if (auto path = indexPathForCell(*cell)) d->didEndDisplayingCell(*this, cell, *path);
    }
    std::weak_ptr<View> weakSelf = weak_from_this();
    std::weak_ptr<TableViewCell> weakCell = cell;
    // Runs when the animation ends, or directly when there is none. Both pointers are weak, since
    // the table or the cell may be gone by then; without the table the cell is still taken out but
    // not pooled.
    auto finish = [weakSelf, weakCell](bool) {
        auto self = std::static_pointer_cast<TableView>(weakSelf.lock());
        auto cell = weakCell.lock();
        if (!cell) return;
        cell->removeFromSuperview();
        // Placing a cell in a new row restores its position but not its opacity or swipe offset,
        // so these are reset here.
        View::performWithoutAnimation([&] {
            cell->setAlpha(1);
            cell->setSwipeOffset(0);
        });
        // The buttons of a row deleted while swiped open go with it.
        for (auto& sub : std::vector<View::Ptr>(cell->subviews())) {
            if (sub != cell->contentView() && sub != cell->accessoryView()) sub->removeFromSuperview();
        }
        if (self && !cell->reuseIdentifier().empty()) self->m_pool[cell->reuseIdentifier()].push_back(cell);
    };
    if (animation == TableViewRowAnimation::None) {
        finish(true);
        return;
    }
    View::animate(kUpdateAnimationDuration, 0, AnimationOptions{}, [&] {
        if (animation == TableViewRowAnimation::Left || animation == TableViewRowAnimation::Right) {
            double shift = animation == TableViewRowAnimation::Left ? -cell->bounds().size.width : cell->bounds().size.width;
            cell->setCenter({cell->center().x + shift, cell->center().y});
        } else {
            cell->setAlpha(0);
        }
    }, finish);
}

// Makes m_visible match the rows in the bounds in three steps: cells whose rows left are recycled,
// cells that stay are placed again, and rows that came in get a cell. `appears` limits the
// entrance animation to the rows it accepts; without it all incoming rows are animated.
void TableView::updateVisibleViews(bool animateMoves, TableViewRowAnimation appear,
                                   const std::function<bool(const IndexPath&)>& appears)
{
    // The data source and delegate called below may ask for cells or move the offset, which leads
    // back here; m_updating turns such a nested call into nothing.
    if (!m_loaded || m_updating) return;
    m_updating = true;
    // Holds the table until the end, in case a callback lets go of its last owner.
    auto keep = weak_from_this().lock(); // none while being built
    auto wanted = indexPathsForRowsInRect(bounds());
    // Rows that left the view give their cells back first, so the new rows reuse them.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        // Relies on `wanted` being sorted, as indexPathsForRowsInRect delivers it.
        if (std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            ++it;
            continue;
        }
        // Cell and path are copied because the erase destroys the entry, and the erase comes
        // before recycle so that the delegate no longer finds the row as visible.
        auto cell = it->second;
        auto path = it->first;
        it = m_visible.erase(it);
        recycle(cell, path);
    }
    auto ds = dataSource();
    for (auto& path : wanted) {
        Rect rect = rectForRowAtIndexPath(path);
        auto found = m_visible.find(path);
        if (found != m_visible.end()) {
            auto cell = found->second;
            // Only a cell whose frame changes is animated: after an insertion the rows below slide
            // down while those above stay still.
            if (animateMoves && cell->frame() != rect) View::animate(kUpdateAnimationDuration, [&] { placeCell(cell, rect); });
            else placeCell(cell, rect);
            continue;
        }
        std::shared_ptr<TableViewCell> cell = ds ? ds->cellForRowAtIndexPath(*this, path) : nullptr;
        // A row without a cell from the data source gets a blank one, so each wanted row has an
        // entry in m_visible.
        if (!cell) cell = TableViewCell::create();
        configureCell(cell);
        // Set either way, because a reused cell may still show the selection of the row it had
        // before.
        cell->setSelected(m_selected == path);
        cell->setHighlighted(false);
        // Inside a caller's animation a reused cell would otherwise travel visibly from its old
        // place.
        View::performWithoutAnimation([&] { placeCell(cell, rect); });
        // At the back, so that section headers cover the rows passing beneath them.
        insertSubview(cell, 0);
        // Entered before the delegate is told, so that willDisplayCell can already look the cell
        // up by its path.
        m_visible[path] = cell;
        if (appear != TableViewRowAnimation::None && (!appears || appears(path))) animateIn(cell, appear);
        if (auto d = tableDelegate()) d->willDisplayCell(*this, cell, path);
    }
    updateSectionViews();
    m_updating = false;
}

std::shared_ptr<View> TableView::makeSectionView(int section, bool header)
{
    auto d = tableDelegate();
    std::shared_ptr<View> view = d ? (header ? d->viewForHeaderInSection(*this, section) : d->viewForFooterInSection(*this, section))
                                   : nullptr;
    // The delegate's view wins over the data source's title. With neither, the result is null and
    // the space stays empty.
    if (view) return view;
    auto ds = dataSource();
    std::string title = ds ? (header ? ds->titleForHeaderInSection(*this, section) : ds->titleForFooterInSection(*this, section))
                           : std::string();
    if (title.empty()) return nullptr;
    auto titled = std::make_shared<TableViewHeaderFooterView>();
    titled->textLabel()->setText(title);
    // The rows of a plain table pass under the pinned header and would show through without a
    // background.
    if (m_style == TableViewStyle::Plain) titled->setBackgroundColor(Color::hex(0xF7F7F7));
    return titled;
}

void TableView::updateSectionViews()
{
    Rect visible = bounds();
    double width = visible.size.width;
    // The top of the area left free by the inset, in content coordinates.
    double pinned = contentOffset().y + contentInset().top;
    for (bool header : {true, false}) {
        auto& views = header ? m_headers : m_footers;
        for (int s = 0; s < static_cast<int>(m_sections.size()); ++s) {
            auto& g = m_sections[s];
            double height = header ? g.headerHeight : g.footerHeight;
            // Tests the whole section, not just the header's own place, because a pinned header
            // must stay while its rows are still in view.
            bool shown = height > 0 && g.bottom() > visible.minY() && g.top < visible.maxY();
            auto it = views.find(s);
            if (!shown) {
                if (it != views.end()) {
                    dropSectionView(it->second.view);
                    views.erase(it);
                }
                continue;
            }
            if (it == views.end()) {
                auto view = makeSectionView(s, header);
                if (!view) continue;
                addSubview(view);
                it = views.emplace(s, SectionView{view}).first;
            }
            double y = header ? g.top : g.rowsBottom();
            // With a section top of 100, a 28-point header and rows ending at 260: at an offset of
            // 50 the header stands at 100, at 180 it stays at 180, and at 250 the end of the rows
            // has pushed it back to 232.
            if (header && m_style == TableViewStyle::Plain) {
                // Stays at the top while the section's rows pass under it.
                y = std::max(g.top, std::min(pinned, g.rowsBottom() - height));
                bringSubviewToFront(it->second.view);
            }
            it->second.view->setFrame({0, y, width, height});
        }
    }
}

void TableView::layoutTableHeaderFooter()
{
    double width = bounds().size.width;
    if (m_tableHeaderView) {
        // Runs on each layout, so the view is added only if it isn't in this table yet.
        if (m_tableHeaderView->superview().get() != this) addSubview(m_tableHeaderView);
        m_tableHeaderView->setFrame({0, 0, width, m_tableHeaderView->frame().height()});
    }
    if (m_tableFooterView) {
        if (m_tableFooterView->superview().get() != this) addSubview(m_tableFooterView);
        double h = m_tableFooterView->frame().height();
        // The footer was the last height added to the content, so its top is found from the end.
        // computeGeometry must have run with this footer set.
        m_tableFooterView->setFrame({0, contentSize().height - h, width, h});
    }
}

void TableView::layoutSubviews()
{
    kMainQueue.check();
    ScrollView::layoutSubviews();
    // Comes before the header and footer are placed, as the footer's position needs the content
    // height.
    ensureLoaded();
    layoutTableHeaderFooter();
    updateVisibleViews();
}

void TableView::contentOffsetDidChange()
{
    // Rows are exchanged as the offset moves, without waiting for a layout pass.
    updateVisibleViews();
}

void TableView::boundsSizeDidChange()
{
    ScrollView::boundsSizeDidChange();
    // Only widths are adapted here. The heights are kept as last computed, so a delegate whose
    // heights depend on the width has to have the table reloaded.
    if (m_loaded && !m_updating) {
        setContentSize({bounds().size.width, contentSize().height});
        updateVisibleViews();
    }
}

// ---- data changes -------------------------------------------------------------------

void TableView::reloadData()
{
    kMainQueue.check();
    // Set before anything else: the row lookups below call ensureLoaded, which would otherwise
    // start reloadData again without end.
    m_loaded = true;
    closeSwipe(false);
    // The old cells reach the pool before the new rows ask for theirs, so the same cells can serve
    // again.
    recycleAll();
    computeGeometry();
    layoutTableHeaderFooter();
    // The selection is kept by position, not content: row 3 stays selected even if it now shows
    // other data, and is cleared only when there is no such row.
    if (m_selected && (m_selected->section >= static_cast<int>(m_sections.size()) ||
                       m_selected->row >= static_cast<int>(m_sections[m_selected->section].rowHeights.size()))) {
        m_selected.reset();
    }
    updateVisibleViews();
}

void TableView::reloadSections(const std::set<int>& sections, TableViewRowAnimation animation)
{
    kMainQueue.check();
    if (!m_loaded) return reloadData();
    // Gathered beforehand, since removing entries from m_visible while walking it would break the
    // loop.
    std::vector<IndexPath> paths;
    for (auto& [path, cell] : m_visible) {
        if (sections.count(path.section)) paths.push_back(path);
    }
    for (int s : sections) {
        for (auto* views : {&m_headers, &m_footers}) {
            if (auto it = views->find(s); it != views->end()) {
                dropSectionView(it->second.view);
                views->erase(it);
            }
        }
    }
    int before = static_cast<int>(m_sections.size());
    computeGeometry();
    // With another number of sections the old paths can't be trusted to mean the same rows, so
    // everything is reloaded.
    if (static_cast<int>(m_sections.size()) != before) return reloadData();
    for (auto& path : paths) {
        auto cell = m_visible[path];
        m_visible.erase(path);
        recycle(cell, path);
    }
    // Only rows of the reloaded sections use the animation; a row that comes into view because
    // heights shrank simply appears.
    updateVisibleViews(false, animation, [&sections](const IndexPath& p) { return sections.count(p.section) > 0; });
}

void TableView::reloadRows(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation)
{
    kMainQueue.check();
    if (!m_loaded) return reloadData();
    int before = static_cast<int>(m_sections.size());
    // The row counts are compared before and after. If the data source added or removed rows, the
    // keys of m_visible would stand for other rows, so a full reload follows.
    std::vector<size_t> rowsBefore;
    for (auto& g : m_sections) rowsBefore.push_back(g.rowHeights.size());
    computeGeometry();
    bool countsKept = static_cast<int>(m_sections.size()) == before;
    for (size_t s = 0; countsKept && s < m_sections.size(); ++s) countsKept = m_sections[s].rowHeights.size() == rowsBefore[s];
    if (!countsKept) return reloadData();
    // A set, so repeated paths count once and the test for the animation below is a quick lookup.
    std::set<IndexPath> reloaded(indexPaths.begin(), indexPaths.end());
    for (auto& path : reloaded) {
        auto it = m_visible.find(path);
        if (it == m_visible.end()) continue;
        auto cell = it->second;
        m_visible.erase(it);
        recycle(cell, path);
    }
    updateVisibleViews(false, animation, [&reloaded](const IndexPath& p) { return reloaded.count(p) > 0; });
}

// The paths name rows as numbered after the insertion, and the data source must already count the
// new rows. Cells in view are kept and moved to their new paths.
void TableView::insertRows(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation)
{
    kMainQueue.check();
    if (!m_loaded) return reloadData();
    auto ds = dataSource();
    int sections = ds ? std::max(0, ds->numberOfSectionsInTableView(*this)) : 0;
    if (sections != static_cast<int>(m_sections.size())) return reloadData();
    std::map<int, std::set<int>> inserted;
    for (auto& p : indexPaths) inserted[p.section].insert(p.row);
    // Old row -> new row per section; a mismatch with the data source reloads instead.
    std::map<int, std::vector<int>> newRowOf;
    for (int s = 0; s < sections; ++s) {
        int oldCount = static_cast<int>(m_sections[s].rowHeights.size());
        int newCount = std::max(0, ds->numberOfRowsInSection(*this, s));
        auto& ins = inserted[s];
        // Three old rows and two inserted ones must make five. A path given twice counts once.
        if (newCount != oldCount + static_cast<int>(ins.size())) return reloadData();
        if (!ins.empty() && (*ins.begin() < 0 || *ins.rbegin() >= newCount)) return reloadData();
        auto& map = newRowOf[s];
        int n = 0;
        // Old rows take the numbers left free, in order: three rows with a new row 1 become 0, 2
        // and 3.
        for (int r = 0; r < oldCount; ++r) {
            while (ins.count(n)) ++n;
            map.push_back(n++);
        }
    }
    auto remap = [&](const IndexPath& p) {
        auto& map = newRowOf[p.section];
        if (p.row < 0 || p.row >= static_cast<int>(map.size())) return p;
        return IndexPath{p.section, map[p.row]};
    };
    // A second map, because renaming in place could overwrite a neighbour: old row 1 becoming 2
    // would hit the cell still stored under 2.
    std::map<IndexPath, std::shared_ptr<TableViewCell>> moved;
    for (auto& [path, cell] : m_visible) moved[remap(path)] = cell;
    m_visible = std::move(moved);
    if (m_selected) m_selected = remap(*m_selected);
    // An open swipe follows its row, so its buttons act on the same data as before.
    if (m_swipeRow) m_swipeRow = remap(*m_swipeRow);
    // The keys already have the new numbering here, so updateVisibleViews finds the old cells
    // under their new paths and slides them instead of building them again.
    computeGeometry();
    updateVisibleViews(animation != TableViewRowAnimation::None, animation,
                       [&inserted](const IndexPath& p) { return inserted[p.section].count(p.row) > 0; });
}

// Here the paths name rows as numbered before the deletion, while the data source must already
// report the smaller counts.
void TableView::deleteRows(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation)
{
    kMainQueue.check();
    if (!m_loaded) return reloadData();
    auto ds = dataSource();
    int sections = ds ? std::max(0, ds->numberOfSectionsInTableView(*this)) : 0;
    if (sections != static_cast<int>(m_sections.size())) return reloadData();
    std::map<int, std::set<int>> deleted;
    for (auto& p : indexPaths) deleted[p.section].insert(p.row);
    std::map<int, std::vector<int>> newRowOf; // -1: deleted
    for (int s = 0; s < sections; ++s) {
        int oldCount = static_cast<int>(m_sections[s].rowHeights.size());
        int newCount = std::max(0, ds->numberOfRowsInSection(*this, s));
        auto& del = deleted[s];
        if (!del.empty() && (*del.begin() < 0 || *del.rbegin() >= oldCount)) return reloadData();
        if (newCount != oldCount - static_cast<int>(del.size())) return reloadData();
        auto& map = newRowOf[s];
        int n = 0;
        // Deleting row 1 of four gives 0, -1, 1, 2.
        for (int r = 0; r < oldCount; ++r) map.push_back(del.count(r) ? -1 : n++);
    }
    auto remap = [&](const IndexPath& p) -> std::optional<IndexPath> {
        auto& map = newRowOf[p.section];
        if (p.row < 0 || p.row >= static_cast<int>(map.size())) return std::nullopt;
        int r = map[p.row];
        if (r < 0) return std::nullopt;
        return IndexPath{p.section, r};
    };
    if (m_swipeRow) {
        if (auto to = remap(*m_swipeRow)) {
            m_swipeRow = to;
        } else {
            // The open row goes with its buttons showing.
            m_swipeRow.reset();
            // Only the table's references are dropped; the buttons stay in the cell until
            // animateOut's last step removes them.
            m_swipeCell.reset();
            m_swipeActionsView.reset();
            m_swipeButtons.clear();
            m_swiping = false;
        }
    }
    std::map<IndexPath, std::shared_ptr<TableViewCell>> moved;
    std::vector<std::shared_ptr<TableViewCell>> leaving;
    for (auto& [path, cell] : m_visible) {
        if (auto to = remap(path)) moved[*to] = cell;
        else leaving.push_back(cell);
    }
    // Must run before m_visible is replaced, because animateOut looks up each cell's old path
    // there to tell the delegate.
    for (auto& cell : leaving) animateOut(cell, animation);
    m_visible = std::move(moved);
    // A deleted row maps to nothing, which clears the selection with it.
    if (m_selected) m_selected = remap(*m_selected);
    computeGeometry();
    updateVisibleViews(animation != TableViewRowAnimation::None);
}

// ---- scrolling to rows and selection ---------------------------------------------

void TableView::scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated)
{
    kMainQueue.check();
    if (!hasRow(indexPath)) return; // no such row: nothing to scroll to
    Rect row = rectForRowAtIndexPath(indexPath);
    Point offset = contentOffset();
    double height = bounds().size.height;
    EdgeInsets inset = contentInset();
    // None asks for the smallest move: nothing for a row fully between the insets, otherwise to
    // the nearer edge.
    if (position == TableViewScrollPosition::None) {
        if (row.minY() < offset.y + inset.top) position = TableViewScrollPosition::Top;
        else if (row.maxY() > offset.y + height - inset.bottom) position = TableViewScrollPosition::Bottom;
        else return;
    }
    double y = offset.y;
    // For a row from 880 to 924 in a 480-point view without insets, Top gives 880, Middle 662 and
    // Bottom 444.
    switch (position) {
    case TableViewScrollPosition::Top: y = row.minY() - inset.top; break;
    case TableViewScrollPosition::Middle: y = row.midY() - height / 2; break;
    case TableViewScrollPosition::Bottom: y = row.maxY() - height + inset.bottom; break;
    case TableViewScrollPosition::None: break;
    }
    // Keeps rows near either end from pulling the content beyond its limits.
    y = std::clamp(y, minimumContentOffset().y, maximumContentOffset().y);
    setContentOffset({offset.x, y}, animated);
}

bool TableView::hasRow(const IndexPath& indexPath)
{
    ensureLoaded();
    return indexPath.section >= 0 && indexPath.section < static_cast<int>(m_sections.size()) && indexPath.row >= 0 &&
           indexPath.row < static_cast<int>(m_sections[indexPath.section].rowHeights.size());
}

// Selecting from code doesn't tell the delegate; only a tap does, in touchesEnded.
void TableView::selectRowAtIndexPath(const IndexPath& indexPath, bool animated, TableViewScrollPosition position)
{
    kMainQueue.check();
    if (!hasRow(indexPath)) return;
    if (m_selected) {
        if (auto cell = cellForRowAtIndexPath(*m_selected)) cell->setSelected(false, animated);
    }
    // Stored before the cell is looked up, since that lookup may create cells, which take their
    // selected state from m_selected.
    m_selected = indexPath;
    if (auto cell = cellForRowAtIndexPath(indexPath)) cell->setSelected(true, animated);
    if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(indexPath, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated)
{
    kMainQueue.check();
    // Another row's selection is left alone.
    if (m_selected == indexPath) m_selected.reset();
    auto it = m_visible.find(indexPath);
    if (it != m_visible.end()) it->second->setSelected(false, animated);
}

// ---- touches: selection and closing an open row ------------------------------------

void TableView::touchesBegan(const Touch& touch)
{
    kMainQueue.check();
    m_touchRow.reset();
    // While a row is open a touch anywhere in the list serves just to close it. The flag carries
    // this to touchesEnded, which does the closing.
    m_touchClosesSwipe = m_swipeRow.has_value();
    if (m_touchClosesSwipe) return;
    if (isDecelerating()) {
        // A finger on a running list stops it; that touch selects nothing.
        stopScrolling();
        return;
    }
    auto self = std::static_pointer_cast<const View>(shared_from_this());
    // Remembered even when selection is off; touchesEnded checks that again before it selects.
    m_touchRow = indexPathForRowAtPoint(touch.locationInView(self));
    if (m_touchRow && m_allowsSelection) {
        if (auto it = m_visible.find(*m_touchRow); it != m_visible.end()) it->second->setHighlighted(true);
    }
}

// A sliding finger changes nothing here; touchesEnded compares the row under it with the one it
// came down on.
void TableView::touchesMoved(const Touch&) {}

void TableView::touchesEnded(const Touch& touch)
{
    kMainQueue.check();
    if (m_touchClosesSwipe) {
        m_touchClosesSwipe = false;
        closeSwipe(true);
        return;
    }
    auto row = m_touchRow;
    m_touchRow.reset();
    if (!row) return;
    if (auto it = m_visible.find(*row); it != m_visible.end()) it->second->setHighlighted(false);
    auto self = std::static_pointer_cast<const View>(shared_from_this());
    // The finger must lift over the row it came down on; sliding off to another row selects
    // nothing.
    if (!m_allowsSelection || indexPathForRowAtPoint(touch.locationInView(self)) != row) return;
    // Keeps the table alive through the delegate calls, which may close the screen that owns it.
    auto keep = shared_from_this();
    auto d = tableDelegate();
    // The old row is deselected and reported before the new one is selected. A tap on the row
    // already selected skips this, but reports the selection again.
    if (m_selected && *m_selected != *row) {
        auto previous = *m_selected;
        deselectRowAtIndexPath(previous, false);
        if (d) d->didDeselectRowAtIndexPath(*this, previous);
    }
    // Set before the delegate hears of it, so that a handler can read the selection or deselect
    // the row straight away.
    m_selected = row;
    if (auto it = m_visible.find(*row); it != m_visible.end()) it->second->setSelected(true);
    if (d) d->didSelectRowAtIndexPath(*this, *row);
}

void TableView::touchesCancelled(const Touch&)
{
    kMainQueue.check();
    m_touchClosesSwipe = false;
    // A cancelled touch takes back the highlight and leaves the selection as it was.
    if (m_touchRow) {
        if (auto it = m_visible.find(*m_touchRow); it != m_visible.end()) it->second->setHighlighted(false);
    }
    m_touchRow.reset();
}

// ---- swipe to reveal ----------------------------------------------------------------

bool TableView::canSwipeRow(const IndexPath& indexPath) const
{
    auto ds = dataSource();
    auto d = tableDelegate();
    // The casts are needed because looking up a cell may load the table or create cells. The
    // delegate must exist, as shouldBeginPan goes on to ask it for the actions without another
    // check.
    return ds && d && const_cast<TableView*>(this)->cellForRowAtIndexPath(indexPath) &&
           ds->canEditRowAtIndexPath(const_cast<TableView&>(*this), indexPath);
}

// Decides between swiping and scrolling when a pan is about to begin. A swipe is signalled to
// panBegan by m_swipeRow being set; in the remaining cases the scroll view decides.
bool TableView::shouldBeginPan(Point translation) const
{
    bool horizontal = std::abs(translation.x) > std::abs(translation.y);
    auto pan = panGestureRecognizer();
    if (horizontal && isScrollEnabled() && pan) {
        auto self = std::static_pointer_cast<const View>(shared_from_this());
        Point now = pan->locationInView(self);
        auto* mutableSelf = const_cast<TableView*>(this);
        // Taking off the distance already moved gives the point where the finger came down: at
        // (200, 110) after moving by (-20, 4) it started at (220, 106).
        auto row = mutableSelf->indexPathForRowAtPoint({now.x - translation.x, now.y - translation.y});
        if (m_swipeRow) {
            if (row == m_swipeRow) return true;
            // A swipe on another row closes the open one first.
            mutableSelf->closeSwipe(true);
        }
        // Only a stroke to the left opens a row. It may be the same stroke that has just closed
        // another one.
        if (translation.x < 0) {
            if (row && canSwipeRow(*row)) {
                // The buttons are built on every swipe.
                auto actions = tableDelegate()->editActionsForRowAtIndexPath(*mutableSelf, *row);
                if (!actions.empty()) {
                    mutableSelf->openSwipe(*row, mutableSelf->cellForRowAtIndexPath(*row), std::move(actions));
                    return true;
                }
            }
        }
    }
    return ScrollView::shouldBeginPan(translation);
}

double TableView::swipeWidth() const
{
    double total = 0;
    for (auto& b : m_swipeButtons) total += b->bounds().size.width;
    return total;
}

void TableView::openSwipe(const IndexPath& indexPath, const std::shared_ptr<TableViewCell>& cell,
                          std::vector<TableViewRowAction> actions)
{
    if (!cell) return;
    m_swipeRow = indexPath;
    m_swipeCell = cell;
    m_swipeActionsView = View::create();
    m_swipeActionsView->setClipsToBounds(true);
    m_swipeActionsView->setAccessibilityIdentifier("swipeActions");
    m_swipeButtons.clear();
    double height = cell->bounds().size.height;
    std::weak_ptr<View> weakSelf = shared_from_this();
    // The first action stands at the right end.
    for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
        auto& action = *it;
        double width = action.width;
        // An action without a width of its own is measured: a title 40 points wide gives 40 + 2 *
        // 15 = 70.
        if (width <= 0) {
            double content = 0;
            if (!action.title.empty())
                content = text::TextMeasurer::measure(action.title, action.titleFont.value_or(Font::systemFontOfSize(15)), 0)
                              .size.width;
            else if (action.image) content = action.image->size().width;
            width = content + 2 * kSwipeButtonPadding;
        }
        auto button = Button::create(Rect{0, 0, width, height});
        if (!action.title.empty()) {
            button->setTitle(action.title);
            button->setTitleColor(Color::white());
            if (action.titleFont) button->titleLabel()->setFont(*action.titleFont);
        }
        if (action.image) button->setImage(action.image);
        button->imageAboveTitleSpacing = action.imageAboveTitleSpacing;
        button->setBackgroundColor(action.resolvedBackgroundColor());
        if (action.backgroundImage) button->setBackgroundImage(action.backgroundImage);
        auto handler = action.handler;
        // The table is held weakly because it owns the buttons. The row is read from m_swipeRow at
        // the moment of the tap, since rows inserted or deleted meanwhile may have changed its
        // number.
        button->addAction(ControlEventTouchUpInside, [weakSelf, handler](Control&) {
            auto self = std::static_pointer_cast<TableView>(weakSelf.lock());
            if (!self || !self->m_swipeRow) return;
            auto row = *self->m_swipeRow;
            if (handler) handler(row);
            // A handler that deleted the row has closed it already.
            if (self->m_swipeRow == row) self->closeSwipe(true);
        });
        m_swipeActionsView->addSubview(button);
        m_swipeButtons.push_back(button);
    }
    // Behind the cell's other subviews, so the strip is uncovered as the content slides aside.
    cell->insertSubview(m_swipeActionsView, 0);
    m_swipeStartReveal = 0;
    setSwipeReveal(0, false);
}

void TableView::setSwipeReveal(double reveal, bool animated)
{
    if (!m_swipeCell || !m_swipeActionsView) return;
    auto cell = m_swipeCell;
    auto actionsView = m_swipeActionsView;
    // Copies, so that the closure below doesn't depend on the members, which closeSwipe clears.
    auto buttons = m_swipeButtons;
    double total = swipeWidth();
    auto apply = [cell, actionsView, buttons, reveal, total] {
        Size size = cell->bounds().size;
        actionsView->setFrame({size.width - reveal, 0, reveal, size.height});
        // The buttons are aligned to the right end of the strip. With two of 70 points and a
        // reveal of 100 they start at -40 and 30, and clipping hides the first 40 points of the
        // left one.
        double x = reveal - total;
        for (auto& b : buttons) {
            double w = b->bounds().size.width;
            b->setFrame({x, 0, w, size.height});
            x += w;
        }
        cell->setSwipeOffset(reveal);
    };
    if (animated) View::animate(kSwipeAnimationDuration, apply);
    else apply();
}

void TableView::closeSwipe(bool animated)
{
    kMainQueue.check();
    if (!m_swipeRow) return;
    // Kept locally while the members are cleared, so the table already counts as closed during the
    // animation and a second call returns at the check above.
    auto cell = m_swipeCell;
    auto actionsView = m_swipeActionsView;
    m_swipeRow.reset();
    m_swiping = false;
    m_swipeCell.reset();
    m_swipeActionsView.reset();
    m_swipeButtons.clear();
    if (!cell) return;
    auto apply = [cell, actionsView] {
        Size size = cell->bounds().size;
        // The strip shrinks to nothing at the right edge while the content slides back over it.
        if (actionsView) actionsView->setFrame({size.width, 0, 0, size.height});
        cell->setSwipeOffset(0);
    };
    // Weak: a completion that held the view it animates would keep both alive if the
    // animation never ended.
    std::weak_ptr<View> weakActions = actionsView;
    auto done = [weakActions](bool) {
        if (auto view = weakActions.lock()) view->removeFromSuperview();
    };
    if (animated) {
        View::animate(kSwipeAnimationDuration, 0, AnimationOptions{}, apply, done);
    } else {
        apply();
        done(true);
    }
}

std::vector<std::shared_ptr<View>> TableView::swipeActionButtons() const
{
    kMainQueue.check();
    // Stored left to right; the first action is the rightmost.
    return {m_swipeButtons.rbegin(), m_swipeButtons.rend()};
}

void TableView::panBegan(PanGestureRecognizer& pan)
{
    auto self = std::static_pointer_cast<const View>(shared_from_this());
    Point t = pan.translationInView(self);
    // A sideways pan with a row set was claimed in shouldBeginPan, or continues on a row already
    // open.
    if (m_swipeRow && std::abs(t.x) > std::abs(t.y)) {
        m_swiping = true;
        // Starts from the present reveal, so a row that is open follows the finger from where it
        // stands.
        m_swipeStartReveal = m_swipeCell ? m_swipeCell->swipeOffset() : 0;
        panChanged(pan);
        return;
    }
    // Any other pan scrolls the list, and an open row closes as it begins.
    closeSwipe(true);
    ScrollView::panBegan(pan);
}

void TableView::panChanged(PanGestureRecognizer& pan)
{
    if (!m_swiping) return ScrollView::panChanged(pan);
    auto self = std::static_pointer_cast<const View>(shared_from_this());
    // Movement to the left is negative, hence the subtraction: from 0, a move of -60 reveals 60;
    // from 140, a move of +200 stops at 0.
    double reveal = std::clamp(m_swipeStartReveal - pan.translationInView(self).x, 0.0, swipeWidth());
    setSwipeReveal(reveal, false);
}

void TableView::panEnded(PanGestureRecognizer& pan, bool cancelled)
{
    if (!m_swiping) return ScrollView::panEnded(pan, cancelled);
    m_swiping = false;
    auto self = std::static_pointer_cast<const View>(shared_from_this());
    double v = cancelled ? 0 : pan.velocityInView(self).x;
    double reveal = m_swipeCell ? m_swipeCell->swipeOffset() : 0;
    double total = swipeWidth();
    // Speed to the left is negative. With 140 points of buttons, a slow release opens beyond 70;
    // at -400 the row opens even from 10, and at 400 it closes even from 130. A cancelled pan
    // closes the row in either case.
    bool open = v < -kSwipeFlickSpeed || (v <= kSwipeFlickSpeed && reveal > total / 2);
    if (open && !cancelled) setSwipeReveal(total, true);
    else closeSwipe(true);
}

} // namespace ui
