#pragma once
// A list of rows in sections on a ScrollView. The data source gives the counts and the
// cells, the delegate the heights, section headers and footers, selection, display and
// swipe buttons. Only the rows in view have cells: a row that leaves the view gives its
// cell back to the reuse pool of its identifier, and dequeueReusableCell hands pooled
// cells out again (or makes one from the registered factory). Rows can be reloaded,
// inserted and deleted with an animation that runs by the clock; in the plain style a
// section's header stays at the top while its rows pass under it. A left swipe on a row
// whose buttons the delegate gives reveals them; a tap on one runs its action, a tap
// anywhere else in the table closes the row. Data source and delegate are held weakly.
// Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewHeaderFooterView.h"
#include "platform/ui/TableViewRowAction.h"

#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ui {

class TableView;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewRowAnimation { None, Fade, Right, Left, Top, Bottom, Middle, Automatic };
enum class TableViewSeparatorStyle { None, SingleLine };

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int numberOfRowsInSection(TableView&, int section) = 0;
    // The cell for a row; an empty answer shows an empty row.
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath&) = 0;
    virtual std::string titleForHeaderInSection(TableView&, int /*section*/) { return {}; }
    virtual std::string titleForFooterInSection(TableView&, int /*section*/) { return {}; }
    // Whether the row may be swiped open.
    virtual bool canEditRowAtIndexPath(TableView&, const IndexPath&) { return true; }
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    // Negative: the table's rowHeight.
    virtual double heightForRowAtIndexPath(TableView&, const IndexPath&) { return -1; }
    // Negative: the table's default for the section (0 in a plain table without a title or view).
    virtual double heightForHeaderInSection(TableView&, int /*section*/) { return -1; }
    virtual double heightForFooterInSection(TableView&, int /*section*/) { return -1; }
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView&, int /*section*/) { return nullptr; }
    virtual std::shared_ptr<View> viewForFooterInSection(TableView&, int /*section*/) { return nullptr; }
    virtual void willDisplayCell(TableView&, const std::shared_ptr<TableViewCell>&, const IndexPath&) {}
    virtual void didEndDisplayingCell(TableView&, const std::shared_ptr<TableViewCell>&, const IndexPath&) {}
    virtual void didSelectRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual void didDeselectRowAtIndexPath(TableView&, const IndexPath&) {}
    // The buttons a left swipe reveals on the row, asked on every swipe; none: no swipe.
    virtual std::vector<TableViewRowAction> editActionsForRowAtIndexPath(TableView&, const IndexPath&) { return {}; }
};

class TableView : public ScrollView {
public:
    using Ptr = std::shared_ptr<TableView>;
    using CellFactory = std::function<std::shared_ptr<TableViewCell>()>;
    using HeaderFooterFactory = std::function<std::shared_ptr<TableViewHeaderFooterView>()>;

    static constexpr double kDefaultRowHeight = 44;
    static constexpr double kSwipeAnimationDuration = 0.25;
    static constexpr double kUpdateAnimationDuration = 0.3;

    explicit TableView(Rect frame = {}, TableViewStyle style = TableViewStyle::Plain);
    static Ptr create(Rect frame = {}, TableViewStyle style = TableViewStyle::Plain)
    {
        kMainQueue.check();
        return std::make_shared<TableView>(frame, style);
    }

    TableViewStyle style() const { kMainQueue.check(); return m_style; }
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::shared_ptr<TableViewDataSource> dataSource() const { kMainQueue.check(); return m_dataSource.lock(); }
    // The delegate also hears the scroll view's calls.
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);
    std::shared_ptr<TableViewDelegate> tableDelegate() const { kMainQueue.check(); return m_tableDelegate.lock(); }

    double rowHeight() const { kMainQueue.check(); return m_rowHeight; }
    void setRowHeight(double height) { kMainQueue.check(); m_rowHeight = height; }
    // Kept for owners that give one; heights here are always the exact ones.
    double estimatedRowHeight() const { kMainQueue.check(); return m_estimatedRowHeight; }
    void setEstimatedRowHeight(double height) { kMainQueue.check(); m_estimatedRowHeight = height; }
    double sectionHeaderHeight() const { kMainQueue.check(); return m_sectionHeaderHeight; }
    void setSectionHeaderHeight(double height) { kMainQueue.check(); m_sectionHeaderHeight = height; }
    double sectionFooterHeight() const { kMainQueue.check(); return m_sectionFooterHeight; }
    void setSectionFooterHeight(double height) { kMainQueue.check(); m_sectionFooterHeight = height; }

    TableViewSeparatorStyle separatorStyle() const { kMainQueue.check(); return m_separatorStyle; }
    void setSeparatorStyle(TableViewSeparatorStyle style);
    Color separatorColor() const { kMainQueue.check(); return m_separatorColor; }
    void setSeparatorColor(Color color);
    double separatorInsetLeft() const { kMainQueue.check(); return m_separatorInsetLeft; }
    // How far the separators stop short of the rows' right edge (0 by default).
    void setSeparatorInsetRight(double inset);
    double separatorInsetRight() const { kMainQueue.check(); return m_separatorInsetRight; }
    void setSeparatorInsetLeft(double inset);

    // Views above the first section and below the last; their frame height is kept.
    const std::shared_ptr<View>& tableHeaderView() const { kMainQueue.check(); return m_tableHeaderView; }
    void setTableHeaderView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& tableFooterView() const { kMainQueue.check(); return m_tableFooterView; }
    void setTableFooterView(std::shared_ptr<View> view);

    // Reuse.
    void registerClass(const std::string& identifier, CellFactory factory);
    void registerNib(const std::string& identifier, CellFactory factory) { kMainQueue.check(); registerClass(identifier, std::move(factory)); }
    template <class Cell>
    void registerClass(const std::string& identifier)
    {
        kMainQueue.check();
        registerClass(identifier, [identifier] { return std::make_shared<Cell>(TableViewCellStyle::Default, identifier); });
    }
    // A pooled cell of `identifier`, or a new one from its factory; empty when neither.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);
    // Always a cell: a plain one with the identifier when nothing is registered.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier, const IndexPath& indexPath);
    void registerHeaderFooterClass(const std::string& identifier, HeaderFooterFactory factory);
    std::shared_ptr<TableViewHeaderFooterView> dequeueReusableHeaderFooterView(const std::string& identifier);

    // Data.
    void reloadData();
    void reloadSections(const std::set<int>& sections, TableViewRowAnimation animation);
    void reloadRows(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    // The data source has already changed; the counts must agree with the change, or
    // the table reloads everything instead.
    void insertRows(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void deleteRows(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    int numberOfSections();
    int numberOfRowsInSection(int section);
    // The data source has been asked (the counts above ask it first when not).
    bool hasLoadedData() const { kMainQueue.check(); return m_loaded; }

    // Geometry (content coordinates).
    Rect rectForSection(int section);
    Rect rectForRowAtIndexPath(const IndexPath& indexPath);
    Rect rectForHeaderInSection(int section);
    Rect rectForFooterInSection(int section);
    std::optional<IndexPath> indexPathForRowAtPoint(Point point);
    std::vector<IndexPath> indexPathsForRowsInRect(Rect rect);

    // What is on screen, up to date right after any scroll.
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell);
    std::shared_ptr<View> headerViewForSection(int section);

    void scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);

    // Selection.
    bool allowsSelection() const { kMainQueue.check(); return m_allowsSelection; }
    void setAllowsSelection(bool allows) { kMainQueue.check(); m_allowsSelection = allows; }
    std::optional<IndexPath> indexPathForSelectedRow() const { kMainQueue.check(); return m_selected; }
    void selectRowAtIndexPath(const IndexPath& indexPath, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);

    // Swipe.
    std::optional<IndexPath> swipedOpenRow() const { kMainQueue.check(); return m_swipeRow; }
    // Closes a swiped-open row.
    void closeSwipe(bool animated = true);
    // The buttons behind the open row, first action at the right end.
    std::vector<std::shared_ptr<View>> swipeActionButtons() const;

    void layoutSubviews() override;
    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;
    std::string className() const override { return "TableView"; }

    // Tests: how many cells the table made through factories.
    size_t createdCellCount() const { kMainQueue.check(); return m_createdCells; }

protected:
    void contentOffsetDidChange() override;
    void boundsSizeDidChange() override;
    bool shouldBeginPan(Point translation) const override;
    void panBegan(PanGestureRecognizer& pan) override;
    void panChanged(PanGestureRecognizer& pan) override;
    void panEnded(PanGestureRecognizer& pan, bool cancelled) override;

private:
    struct SectionGeometry {
        double top = 0;          // where the header starts
        double headerHeight = 0;
        double footerHeight = 0;
        std::vector<double> rowTops; // absolute
        std::vector<double> rowHeights;
        double rowsTop() const { return top + headerHeight; }
        double rowsBottom() const { return rowHeights.empty() ? rowsTop() : rowTops.back() + rowHeights.back(); }
        double bottom() const { return rowsBottom() + footerHeight; }
    };
    struct SectionView {
        std::shared_ptr<View> view;
    };

    void ensureLoaded();
    bool hasRow(const IndexPath& indexPath);
    void computeGeometry();
    double headerHeightFor(int section, bool hasView, bool hasTitle);
    double footerHeightFor(int section, bool hasView, bool hasTitle);
    // Makes the cells of the rows in view, recycles the others, places headers.
    // `appear` animates the new cells of the rows `appears` names (all when empty).
    void updateVisibleViews(bool animateMoves = false, TableViewRowAnimation appear = TableViewRowAnimation::None,
                            const std::function<bool(const IndexPath&)>& appears = {});
    void placeCell(const std::shared_ptr<TableViewCell>& cell, Rect rect);
    void recycle(const std::shared_ptr<TableViewCell>& cell, const IndexPath& indexPath, bool notify = true);
    void recycleAll();
    void updateSectionViews();
    // Takes a header or footer off the table; a reusable one goes back to its pool.
    void dropSectionView(const std::shared_ptr<View>& view);
    std::shared_ptr<View> makeSectionView(int section, bool header);
    void configureCell(const std::shared_ptr<TableViewCell>& cell);
    void animateOut(const std::shared_ptr<TableViewCell>& cell, TableViewRowAnimation animation);
    void animateIn(const std::shared_ptr<TableViewCell>& cell, TableViewRowAnimation animation);
    void layoutTableHeaderFooter();
    // Swipe.
    bool canSwipeRow(const IndexPath& indexPath) const;
    void openSwipe(const IndexPath& indexPath, const std::shared_ptr<TableViewCell>& cell,
                   std::vector<TableViewRowAction> actions);
    void setSwipeReveal(double reveal, bool animated);
    double swipeWidth() const;

    TableViewStyle m_style;
    std::weak_ptr<TableViewDataSource> m_dataSource;
    std::weak_ptr<TableViewDelegate> m_tableDelegate;
    double m_rowHeight = kDefaultRowHeight;
    double m_estimatedRowHeight = 0;
    double m_sectionHeaderHeight;
    double m_sectionFooterHeight;
    TableViewSeparatorStyle m_separatorStyle = TableViewSeparatorStyle::SingleLine;
    Color m_separatorColor = Color::hex(0xC8C7CC);
    double m_separatorInsetLeft = 15;
    double m_separatorInsetRight = 0;
    std::shared_ptr<View> m_tableHeaderView;
    std::shared_ptr<View> m_tableFooterView;

    std::map<std::string, CellFactory> m_factories;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> m_pool;
    std::map<std::string, HeaderFooterFactory> m_headerFactories;
    std::map<std::string, std::vector<std::shared_ptr<TableViewHeaderFooterView>>> m_headerPool;
    size_t m_createdCells = 0;

    bool m_loaded = false;
    bool m_updating = false;
    double m_tableHeaderHeight = 0;
    std::vector<SectionGeometry> m_sections;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> m_visible;
    std::map<int, SectionView> m_headers;
    std::map<int, SectionView> m_footers;

    bool m_allowsSelection = true;
    std::optional<IndexPath> m_selected;
    std::optional<IndexPath> m_touchRow;
    bool m_touchClosesSwipe = false;

    // Swipe state: the row open (or being swiped), its cell and its buttons.
    bool m_swiping = false;
    std::optional<IndexPath> m_swipeRow;
    std::shared_ptr<TableViewCell> m_swipeCell;
    std::shared_ptr<View> m_swipeActionsView;
    std::vector<std::shared_ptr<View>> m_swipeButtons;
    double m_swipeStartReveal = 0;
    static constexpr ns::MainQueueChecker kMainQueue{"TableView"};
};

} // namespace ui
