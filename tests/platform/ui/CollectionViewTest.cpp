/*
 * Lays out, scrolls and taps a collection view in a test window, then checks item frames, live
 * cells and the calls made to the delegate. Grid is both data source and delegate: tests change
 * its numbers, call reloadData and read back the events it logged. Each tile's label carries its
 * section and row, so a reused cell with the wrong content can be told. Item frames are in content
 * coordinates, and centreOf turns them into window points for taps.
 */
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "tests/platform/ui/PagesTest.h"

#include <map>
#include <string>
#include <vector>

using namespace ui;

namespace {

class TileCell : public CollectionViewCell {
public:
    TileCell()
    {
        label = Label::create();
        contentView()->addSubview(label);
    }
    void prepareForReuse() override
    {
        // The base class resets its own state first. The label is then emptied, so that a reused
        // tile cannot show the text of the item it served before.
        CollectionViewCell::prepareForReuse();
        label->setText("");
        ++reuses;
    }
    std::shared_ptr<Label> label;
    int reuses = 0;
};

// Data source and delegate that write down what they are asked and told.
class Grid : public CollectionViewDataSource, public CollectionViewDelegate {
public:
    // One entry for each section, holding its number of items; the length of the vector is the
    // number of sections.
    std::vector<int> counts{20};
    std::vector<std::string> events;
    std::map<int, Size> sizes; // per item of section 0
    std::optional<Size> header;
    bool refuseSelection = false;

    int numberOfSectionsInCollectionView(CollectionView&) override { return static_cast<int>(counts.size()); }
    int numberOfItemsInSection(CollectionView&, int section) override { return counts.at(static_cast<size_t>(section)); }
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& view, const IndexPath& ip) override
    {
        // The cast is unchecked. It holds because the fixture registers TileCell, and nothing
        // else, under "Tile".
        auto cell = std::static_pointer_cast<TileCell>(view.dequeueReusableCell("Tile", ip));
        cell->label->setText(name(ip));
        return cell;
    }
    std::shared_ptr<CollectionReusableView> viewForSupplementaryElementOfKind(CollectionView& view, const std::string& kind,
                                                                              const IndexPath& ip) override
    {
        auto v = view.dequeueReusableSupplementaryView(kind, "Header", ip);
        // The identifier lets a test find the headers among the collection's subviews, where they
        // are mixed with the cells.
        v->setAccessibilityIdentifier("header " + std::to_string(ip.section));
        return v;
    }
    bool shouldSelectItemAtIndexPath(CollectionView&, const IndexPath&) override { return !refuseSelection; }
    void didSelectItemAtIndexPath(CollectionView&, const IndexPath& ip) override { events.push_back("select " + name(ip)); }
    void didDeselectItemAtIndexPath(CollectionView&, const IndexPath& ip) override { events.push_back("deselect " + name(ip)); }
    void willDisplayCell(CollectionView&, const std::shared_ptr<CollectionViewCell>&, const IndexPath& ip) override
    {
        events.push_back("display " + name(ip));
    }
    // An empty result leaves the size to the layout's itemSize. Looking with count first keeps the
    // map from gaining an empty size for each row asked about.
    std::optional<Size> sizeForItemAtIndexPath(CollectionView&, const IndexPath& ip) override
    {
        if (ip.section == 0 && sizes.count(ip.row)) return sizes[ip.row];
        return std::nullopt;
    }
    std::optional<Size> referenceSizeForHeaderInSection(CollectionView&, int) override { return header; }

    static std::string name(const IndexPath& ip) { return std::to_string(ip.section) + "." + std::to_string(ip.row); }
};

class CollectionViews : public test::PagesTest {
protected:
    CollectionViews()
    {
        layout = CollectionViewFlowLayout::create();
        // The category grid: two tiles a line.
        layout->itemSize = {(320 - 40) / 2.0, 66};
        // The side insets of 15 and the gap of 10 are the 40 taken off the width above, so two
        // tiles of 140 fill the 320 points exactly. A line takes 66 + 10 = 76 points, the step
        // behind the offsets in the scrolling tests.
        layout->sectionInset = {10, 15, 10, 15};
        layout->minimumLineSpacing = 10;
        layout->minimumInteritemSpacing = 10;
        collection = CollectionView::create({0, 64, 320, 416}, layout);
        // The class has to be registered before the layout below, which makes the collection ask
        // Grid for cells, and Grid dequeues them by this name.
        collection->registerClass<TileCell>("Tile");
        collection->setDataSource(grid);
        collection->setDelegate(grid);
        window->addSubview(collection);
        window->layoutIfNeeded();
        // The first layout has already logged display events for the tiles in view. Clearing them
        // lets each test start from an empty log.
        grid->events.clear();
    }
    // The centre of an item on the window.
    Point centreOf(const IndexPath& ip)
    {
        // value() throws if there is no such item, so a wrong index path ends the test here and
        // does not tap at a made-up point. For the first item at offset 0, the centre (85, 43)
        // becomes (85, 107) on the window, as the collection starts at y 64.
        Rect f = collection->frameForItemAtIndexPath(ip).value();
        Point offset = collection->contentOffset();
        return {collection->frame().origin.x + f.midX() - offset.x, collection->frame().origin.y + f.midY() - offset.y};
    }
    void tapItem(int row) { window->tap(centreOf({0, row})); }
    // Reading also empties the log, so each check sees just what happened since the one before.
    std::vector<std::string> takeEvents()
    {
        auto events = grid->events;
        grid->events.clear();
        return events;
    }

    std::shared_ptr<Grid> grid = std::make_shared<Grid>();
    CollectionViewFlowLayout::Ptr layout;
    CollectionView::Ptr collection;
};

} // namespace

TEST_F(CollectionViews, FlowLayoutPlacesTilesInLinesInsideTheInsets)
{
    // The second tile starts at 15 + 140 + 10 = 165, and the second line at 10 + 66 + 10 = 86. Row
    // 20 is one past the last of the twenty items and has no frame.
    EXPECT_EQ(collection->frameForItemAtIndexPath({0, 0}), (Rect{15, 10, 140, 66}));
    EXPECT_EQ(collection->frameForItemAtIndexPath({0, 1}), (Rect{165, 10, 140, 66}));
    EXPECT_EQ(collection->frameForItemAtIndexPath({0, 2}), (Rect{15, 86, 140, 66}));
    EXPECT_EQ(collection->frameForItemAtIndexPath({0, 20}), std::nullopt);
    // Ten lines of 66 with nine gaps of 10, inside insets of 10.
    EXPECT_EQ(collection->contentSize(), (Size{320, 10 + 10 * 66 + 9 * 10 + 10}));
    // The gap runs from x 155 to 165, so 160 hits neither tile. The point (200, 100) lies in the
    // second tile of the second line, which is row 3.
    EXPECT_EQ(collection->indexPathForItemAtPoint({160, 40}), std::nullopt) << "the gap between tiles is no item";
    EXPECT_EQ(collection->indexPathForItemAtPoint({200, 100}), (IndexPath{0, 3}));
}

TEST_F(CollectionViews, FullLinesSpreadTheirItemsAndTheLastLineKeepsTheMinimumSpacing)
{
    layout->itemSize = {80, 40};
    layout->sectionInset = {0, 10, 0, 10};
    layout->minimumInteritemSpacing = 10;
    layout->minimumLineSpacing = 5;
    grid->counts = {5};
    grid->sizes[4] = {80, 20}; // a short item in the last line
    collection->setCollectionViewLayout(layout);
    collection->reloadData();
    // 300 points a line: three items of 80 fit with 30 between them.
    EXPECT_EQ(collection->frameForItemAtIndexPath({0, 0}), (Rect{10, 0, 80, 40}));
    // A fourth item would need 4 * 80 + 3 * 10 = 350 points, so the line takes three. The 60
    // points they leave are shared between two gaps, and the second item starts at 10 + 80 + 30 =
    // 120.
    EXPECT_EQ(collection->frameForItemAtIndexPath({0, 1}), (Rect{120, 0, 80, 40}));
    EXPECT_EQ(collection->frameForItemAtIndexPath({0, 2}), (Rect{230, 0, 80, 40}));
    // The last line is not full, so its gap stays at the minimum of 10 and the next item starts at
    // 100. The shorter item is set down by (40 - 20) / 2 = 10 from the line's top at 45.
    EXPECT_EQ(collection->frameForItemAtIndexPath({0, 3}), (Rect{10, 45, 80, 40}));
    EXPECT_EQ(collection->frameForItemAtIndexPath({0, 4}), (Rect{100, 55, 80, 20})) << "centred across its line";
    EXPECT_EQ(collection->contentSize().height, 85);

    // An item wider than the line gets a line of its own.
    grid->sizes[1] = {400, 40};
    collection->reloadData();
    // At 400 points the item overflows the 300 available and keeps its full size. The line breaks
    // both before and after it, which leaves item 0 alone above and sends item 2 to y 90.
    EXPECT_EQ(collection->frameForItemAtIndexPath({0, 1}), (Rect{10, 45, 400, 40}));
    EXPECT_EQ(collection->frameForItemAtIndexPath({0, 2}), (Rect{10, 90, 80, 40}));
}

TEST_F(CollectionViews, SectionsStartWithTheirHeaders)
{
    grid->counts = {3, 1};
    // The width of 0 does not matter in a vertical flow: the header still spans the full 320
    // points, as its frame shows below.
    grid->header = Size{0, 30};
    // The registration must come before the reload, since Grid dequeues its headers by this kind
    // and name.
    collection->registerSupplementaryView(kCollectionElementKindSectionHeader, "Header",
                                          [] { return std::make_shared<CollectionReusableView>(); });
    collection->reloadData();
    window->layoutIfNeeded();
    // Section 0: header 0..30, inset 10, two lines (66 + 10 + 66), inset 10 = 192.
    EXPECT_EQ(collection->frameForItemAtIndexPath({0, 0}), (Rect{15, 40, 140, 66}));
    EXPECT_EQ(collection->frameForItemAtIndexPath({1, 0}), (Rect{15, 192 + 30 + 10, 140, 66}));
    std::vector<std::string> headers;
    for (const auto& v : collection->subviews()) {
        // rfind from position 0 matches only at the start of the string, so this picks out the
        // identifiers that begin with "header" and passes over the cells.
        if (v->accessibilityIdentifier().rfind("header", 0) == 0) {
            headers.push_back(v->accessibilityIdentifier());
            if (v->accessibilityIdentifier() == "header 1") {
                EXPECT_EQ(v->frame(), (Rect{0, 192, 320, 30}));
            }
        }
    }
    EXPECT_EQ(headers.size(), 2u);
}

TEST_F(CollectionViews, HorizontalFlowFillsColumns)
{
    // In a horizontal flow a line is a column: the line spacing lies between columns and the
    // interitem spacing runs down them.
    layout->scrollDirection = CollectionViewScrollDirection::Horizontal;
    layout->itemSize = {100, 200};
    layout->sectionInset = {8, 0, 8, 0};
    layout->minimumLineSpacing = 10;
    layout->minimumInteritemSpacing = 0;
    grid->counts = {5};
    collection->setCollectionViewLayout(layout);
    collection->reloadData();
    // 400 points of column: two items a column.
    EXPECT_EQ(collection->frameForItemAtIndexPath({0, 0}), (Rect{0, 8, 100, 200}));
    EXPECT_EQ(collection->frameForItemAtIndexPath({0, 1}), (Rect{0, 208, 100, 200}));
    EXPECT_EQ(collection->frameForItemAtIndexPath({0, 2}), (Rect{110, 8, 100, 200}));
    // Five items make three columns, the last holding one item, so the width is 3 * 100 + 2 * 10 =
    // 320. The height is that of the view.
    EXPECT_EQ(collection->contentSize(), (Size{100 * 3 + 10 * 2, 416}));
}

TEST_F(CollectionViews, OnlyItemsInViewHaveCellsAndCellsAreReused)
{
    grid->counts = {300};
    collection->reloadData();
    window->layoutIfNeeded();
    // 416 points show lines 0..5 (line 5 starts at 10 + 5 * 76 = 390).
    auto visible = collection->indexPathsForVisibleItems();
    ASSERT_EQ(visible.size(), 12u);
    EXPECT_EQ(visible.front(), (IndexPath{0, 0}));
    EXPECT_EQ(visible.back(), (IndexPath{0, 11}));
    // Taken after the first screen is filled, as the measure for how many cells the scrolling may
    // add.
    size_t made = collection->createdCellCount();

    // Steps of 50 are shorter than a line of 76, so lines come and go little by little, as in real
    // scrolling, and the pool is put to use.
    for (int step = 1; step <= 40; ++step) collection->setContentOffset({0, step * 50.0});
    visible = collection->indexPathsForVisibleItems();
    // Offset 2000: the lines that meet 2000..2416, the first starting at 10 + 26 * 76 = 1986.
    ASSERT_FALSE(visible.empty());
    EXPECT_EQ(visible.front(), (IndexPath{0, 52}));
    EXPECT_EQ(visible.back(), (IndexPath{0, 63}));
    for (const auto& cell : collection->visibleCells()) {
        auto tile = std::static_pointer_cast<TileCell>(cell);
        EXPECT_EQ(tile->label->text(), Grid::name(*collection->indexPathForCell(*cell)));
        EXPECT_EQ(cell->superview(), collection);
    }
    // The allowance of 2 is one more line of tiles, since at some offsets the view meets seven
    // lines and not six.
    EXPECT_LE(collection->createdCellCount(), made + 2) << "cells come back from the pool";
    EXPECT_EQ(collection->cellForItemAtIndexPath({0, 0}), nullptr);
}

TEST_F(CollectionViews, WillDisplayIsToldForEachCellThatComesIntoView)
{
    grid->counts = {30};
    collection->reloadData();
    window->layoutIfNeeded();
    auto first = takeEvents();
    EXPECT_EQ(first.size(), 12u);
    EXPECT_EQ(first.front(), "display 0.0");
    collection->setContentOffset({0, 76}); // one line up: line 6 comes in
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"display 0.12", "display 0.13"}));
}

TEST_F(CollectionViews, SingleSelectionMovesWithTheTap)
{
    tapItem(0);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"select 0.0"}));
    tapItem(3);
    // The old item is deselected before the new one is selected, and the comparison holds that
    // order fixed.
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"deselect 0.0", "select 0.3"}));
    EXPECT_EQ(collection->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 3}}));
    EXPECT_TRUE(collection->cellForItemAtIndexPath({0, 3})->isSelected());
    EXPECT_FALSE(collection->cellForItemAtIndexPath({0, 0})->isSelected());
    tapItem(3);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"select 0.3"})) << "a tap on the selected item keeps it";
    EXPECT_EQ(collection->indexPathsForSelectedItems().size(), 1u);
}

TEST_F(CollectionViews, MultipleSelectionTogglesOnEachTap)
{
    collection->setAllowsMultipleSelection(true);
    tapItem(0);
    tapItem(1);
    tapItem(0);
    tapItem(4);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"select 0.0", "select 0.1", "deselect 0.0", "select 0.4"}));
    // Row 0 was tapped twice and is out again, leaving the two items tapped once.
    EXPECT_EQ(collection->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 1}, {0, 4}}));
    EXPECT_FALSE(collection->cellForItemAtIndexPath({0, 0})->isSelected());
    EXPECT_TRUE(collection->cellForItemAtIndexPath({0, 4})->isSelected());
}

TEST_F(CollectionViews, SelectionSurvivesScrollingButNotAReload)
{
    grid->counts = {300};
    collection->reloadData();
    window->layoutIfNeeded();
    tapItem(1);
    takeEvents();
    // Far enough away for the tapped item's cell to leave the view, so on the way back a cell has
    // to take up its selection anew.
    collection->setContentOffset({0, 3000});
    collection->setContentOffset({0, 0});
    auto cell = collection->cellForItemAtIndexPath({0, 1});
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->isSelected()) << "a reused cell shows its item's selection";
    // Row 3 must not be selected, which would happen if a pooled cell carried its old state over
    // to another item.
    EXPECT_FALSE(collection->cellForItemAtIndexPath({0, 3})->isSelected());

    grid->counts = {2};
    collection->reloadData();
    // A reload drops the selection even though row 1 still exists among the two items left.
    EXPECT_TRUE(collection->indexPathsForSelectedItems().empty());
    EXPECT_EQ(collection->numberOfItemsInSection(0), 2);
    EXPECT_EQ(collection->visibleCells().size(), 2u);
}

TEST_F(CollectionViews, TapsSelectNothingWhenSelectionIsOffOrRefused)
{
    grid->refuseSelection = true;
    tapItem(0);
    collection->setAllowsSelection(false);
    // The refusal is lifted once selection is off altogether, so each of the two ways to block a
    // tap is tried without the other.
    grid->refuseSelection = false;
    tapItem(1);
    // The collection starts at y 64, so this is the content point (160, 40) between the tiles.
    window->tap({160, 64 + 40}); // the gap between two tiles
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_TRUE(collection->indexPathsForSelectedItems().empty());
}

TEST_F(CollectionViews, ADragScrollsInsteadOfSelecting)
{
    grid->counts = {300};
    collection->reloadData();
    window->layoutIfNeeded();
    takeEvents();
    Point start = centreOf({0, 6});
    window->drag(start, {start.x, start.y - 200}, 10);
    // Gives any movement left after the drag time to settle before the log is read.
    advance(1);
    // Scrolling brings new tiles into view and logs display events, so the log need not be empty;
    // it just must hold no entry that starts with "select".
    for (const auto& e : takeEvents()) EXPECT_EQ(e.rfind("select", 0), std::string::npos) << e;
    EXPECT_GT(collection->contentOffset().y, 100);
}
