/*
 * Exercises a table view against a small in-memory model that is both its data source and its
 * delegate. Most tests change the model, tell the table through a reload or a row update, and then
 * compare the cells in view with the model's text and the table's own row rectangles. The model
 * has to change before the table is told, because the table asks it for the new counts.
 * Animations, flicks and swipes run on a clock that moves when a test calls advance(). Rows are 44
 * pt high unless a test supplies heights, and most expected offsets are worked out from that.
 */
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "tests/platform/ui/ListsTest.h"

#include <cmath>
#include <numbers>

using namespace ui;

namespace {

// TableRows named "s.r", kept in step with the table by the tests; it also writes down
// what the table tells it.
class TableRows : public TableViewDataSource, public TableViewDelegate {
public:
    // The text is fixed when the row is made and travels with it. After row 3 is deleted, row 3
    // shows "0.4", which tells a moved row from a refilled one.
    std::vector<std::vector<std::string>> rows;
    std::function<double(const IndexPath&)> height;
    double headerHeight = -1;
    std::vector<IndexPath> selected;
    std::vector<IndexPath> displayed;
    std::vector<TableViewRowAction> actions;
    int actionRequests = 0;
    std::vector<std::string> scrollCalls;

    TableRows(int sections, int perSection)
    {
        for (int s = 0; s < sections; ++s) {
            rows.emplace_back();
            for (int r = 0; r < perSection; ++r) rows.back().push_back(std::to_string(s) + "." + std::to_string(r));
        }
    }

    int numberOfSectionsInTableView(TableView&) override { return static_cast<int>(rows.size()); }
    int numberOfRowsInSection(TableView&, int s) override { return static_cast<int>(rows[s].size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& p) override
    {
        auto cell = table.dequeueReusableCell("Row", p);
        // A dequeued cell may still hold the text of the row it showed before, so the text is set
        // on each request.
        cell->textLabel()->setText(rows[p.section][p.row]);
        return cell;
    }
    // A negative height leaves the choice to the table, which uses 44 pt for rows in these tests.
    double heightForRowAtIndexPath(TableView&, const IndexPath& p) override { return height ? height(p) : -1; }
    double heightForHeaderInSection(TableView&, int) override { return headerHeight; }
    std::shared_ptr<View> viewForHeaderInSection(TableView&, int s) override
    {
        // With the default of -1 or a height of zero there is no header view; even 0.01 is enough
        // to get one.
        if (headerHeight <= 0) return nullptr;
        auto v = View::create();
        v->setTag(1000 + s);
        return v;
    }
    void willDisplayCell(TableView&, const std::shared_ptr<TableViewCell>&, const IndexPath& p) override { displayed.push_back(p); }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& p) override { selected.push_back(p); }
    std::vector<TableViewRowAction> editActionsForRowAtIndexPath(TableView&, const IndexPath&) override
    {
        // Counts the requests even when the list returned is empty, so a test can tell "not asked"
        // from "asked and got nothing".
        ++actionRequests;
        return actions;
    }
    void scrollViewDidEndDragging(ScrollView&, bool) override { scrollCalls.push_back("didEndDragging"); }
    void scrollViewDidEndDecelerating(ScrollView&) override { scrollCalls.push_back("didEndDecelerating"); }
};

// Holds the model, the table and the count of cells built by the registered factory. A test that
// needs another model type, another cell class or extra registrations sets up the table itself
// instead of calling make().
class Tables : public test::ListsTest {
protected:
    void make(int sections, int perSection, Rect frame = {0, 0, 375, 667}, TableViewStyle style = TableViewStyle::Plain)
    {
        model = std::make_shared<TableRows>(sections, perSection);
        table = TableView::create(frame, style);
        // The cell class is registered before the data source is set and layout runs, so the first
        // "Row" request already goes through the counting factory.
        table->registerClass("Row", [this] {
            ++made;
            return TableViewCell::create(TableViewCellStyle::Default, "Row");
        });
        table->setDataSource(model);
        table->setDelegate(model);
        window->addSubview(table);
        window->layoutIfNeeded();
    }
    // The table shows, for every row in view, the row of the model.
    void expectInStep()
    {
        // An ASSERT in a helper leaves only the helper, so the test that called it carries on
        // after a failure here.
        for (int s = 0; s < static_cast<int>(model->rows.size()); ++s) {
            ASSERT_EQ(table->numberOfRowsInSection(s), static_cast<int>(model->rows[s].size()));
        }
        auto paths = table->indexPathsForVisibleRows();
        // At least one row must be in view, otherwise the loop below would pass without checking a
        // thing. A test that empties the table has to check that by other means.
        ASSERT_FALSE(paths.empty());
        for (auto& p : paths) {
            auto cell = table->cellForRowAtIndexPath(p);
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->textLabel()->text(), model->rows[p.section][p.row]) << p.section << "." << p.row;
            // frame() is compared and not presentationFrame(), so this holds in the middle of an
            // animation too: the frame is already the final one.
            EXPECT_EQ(cell->frame(), table->rectForRowAtIndexPath(p));
        }
    }
    // Texts of the cells that are subviews of the table, in view or on their way out.
    size_t cellSubviews() const
    {
        // Returns a count, adding one for each subview that casts to a cell. Headers and other
        // subviews are left out, but cells still fading after a deletion are counted, which makes
        // the result larger than visibleCells().
        size_t n = 0;
        for (auto& v : table->subviews()) n += std::dynamic_pointer_cast<TableViewCell>(v) != nullptr;
        return n;
    }

    std::shared_ptr<TableRows> model;
    std::shared_ptr<TableView> table;
    int made = 0;
};

// Turned views carry rounding from sin and cos of a quarter turn.
void expectNear(Rect a, Rect b)
{
    EXPECT_NEAR(a.origin.x, b.origin.x, 1e-6);
    EXPECT_NEAR(a.origin.y, b.origin.y, 1e-6);
    EXPECT_NEAR(a.size.width, b.size.width, 1e-6);
    EXPECT_NEAR(a.size.height, b.size.height, 1e-6);
}

std::vector<IndexPath> rowsOf(int section, int from, int to)
{
    // Both ends are included, so rowsOf(0, 0, 15) gives 16 paths.
    std::vector<IndexPath> paths;
    for (int r = from; r <= to; ++r) paths.push_back({section, r});
    return paths;
}

} // namespace

TEST_F(Tables, CellsAreMadeOnlyForTheRowsInViewAndReused)
{
    make(1, 300);
    // 667 / 44: rows 0..15 are in view.
    EXPECT_EQ(table->indexPathsForVisibleRows(), rowsOf(0, 0, 15));
    EXPECT_EQ(made, 16);
    EXPECT_EQ(table->contentSize().height, 300 * 44);
    // Seventeen cells can be needed at once when only a sliver of the top row shows. At offset
    // 1358 row 30 has 6 pt left and the bottom edge, 2025, falls just inside row 46, so rows 30 to
    // 46 are in view.
    for (double y = 0; y <= 300 * 44 - 667; y += 97) table->setContentOffset({0, y});
    EXPECT_LE(made, 17) << "scrolling reuses the cells of the rows that left";
    EXPECT_EQ(cellSubviews(), table->visibleCells().size());

    // 4400 is the top of row 100, and the bottom edge at 5067 lies inside row 115. No layout call
    // follows, so the cells must be current as soon as the offset is set.
    table->setContentOffset({0, 4400});
    EXPECT_EQ(table->indexPathsForVisibleRows(), rowsOf(0, 100, 115)) << "right after the offset moved";
    expectInStep();
    auto cell = table->cellForRowAtIndexPath({0, 100});
    EXPECT_EQ(table->indexPathForCell(*cell), (IndexPath{0, 100}));
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 10})) << "a row out of view has no cell";
}

TEST_F(Tables, ReloadDataShowsTheNewRows)
{
    make(1, 50);
    table->setContentOffset({0, 440});
    model->rows[0] = {"a", "b", "c"};
    for (int i = 0; i < 20; ++i) model->rows[0].push_back("x" + std::to_string(i));
    // The 23 new rows are 1012 pt high, which puts the furthest normal offset at 345, below the
    // 440 set earlier. The reload must cope with content that shrank under the current position.
    table->reloadData();
    EXPECT_EQ(table->contentSize().height, 23 * 44);
    expectInStep();
    EXPECT_LE(made, 17);

    model->rows[0].clear();
    table->reloadData();
    EXPECT_TRUE(table->indexPathsForVisibleRows().empty());
    EXPECT_EQ(cellSubviews(), 0u);
}

TEST_F(Tables, DeletedRowsGoByTheClockAndTheRestMoveUp)
{
    make(1, 40);
    table->setContentOffset({0, 44});
    // The end of the range is exclusive, so this removes rows 2 and 3. Offset 44 puts rows 1 to 16
    // in view, so both have cells that can fade.
    model->rows[0].erase(model->rows[0].begin() + 2, model->rows[0].begin() + 4);
    table->deleteRows({{0, 2}, {0, 3}}, TableViewRowAnimation::Fade);
    expectInStep();
    size_t inView = table->visibleCells().size();
    EXPECT_EQ(cellSubviews(), inView + 2) << "the deleted rows fade out";
    advance(TableView::kUpdateAnimationDuration / 2);
    EXPECT_EQ(cellSubviews(), inView + 2);
    advance(1);
    EXPECT_EQ(cellSubviews(), inView);
    expectInStep();

    // Slide to the left: the row travels out sideways.
    auto leaving = table->cellForRowAtIndexPath({0, 5});
    // The cell was fetched before the deletion because the path {0, 5} names the following row
    // afterwards.
    model->rows[0].erase(model->rows[0].begin() + 5);
    table->deleteRows({{0, 5}}, TableViewRowAnimation::Left);
    advance(TableView::kUpdateAnimationDuration / 2);
    // Halfway through, the position on screen is read from presentationFrame(), which follows the
    // animation.
    EXPECT_LT(leaving->presentationFrame().origin.x, -10);
    advance(1);
    EXPECT_FALSE(leaving->superview());
    expectInStep();
}

TEST_F(Tables, AnUpdateThatDisagreesWithTheDataSourceReloads)
{
    make(1, 30);
    // The table is told of a deletion the data source never made, and of a row out of range.
    table->deleteRows({{0, 1}}, TableViewRowAnimation::Fade);
    expectInStep();
    // The model now holds 31 rows, so the count fits one insertion, but index 99 does not exist.
    // The table must still end up showing the model's rows.
    model->rows[0].push_back("new");
    table->insertRows({{0, 99}}, TableViewRowAnimation::Fade);
    expectInStep();
    advance(1);
    expectInStep();
}

TEST_F(Tables, InsertedRowsPushTheOthersDown)
{
    make(1, 30);
    model->rows[0].insert(model->rows[0].begin(), "top");
    // Inserted into the list that already has "top", so "fifth" lands between "0.3" and "0.4". The
    // paths given to insertRows are therefore positions after the update, while those given to
    // deleteRows are positions before it.
    model->rows[0].insert(model->rows[0].begin() + 5, "fifth");
    table->insertRows({{0, 0}, {0, 5}}, TableViewRowAnimation::Fade);
    expectInStep();
    // The clock has not moved yet, so the new cell is still at the start of its fade.
    EXPECT_LT(table->cellForRowAtIndexPath({0, 0})->presentationAlpha(), 0.1) << "fades in";
    advance(1);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->presentationAlpha(), 1);
    expectInStep();
    EXPECT_EQ(table->numberOfRowsInSection(0), 32);
}

TEST_F(Tables, ReloadOneRowOrSectionRefillsOnlyThat)
{
    make(2, 5);
    // Ten rows take 440 of the 667 pt, so each of them stays in view. Getting the same cell
    // pointer back later shows that this row was not rebuilt.
    auto other = table->cellForRowAtIndexPath({0, 1});
    model->rows[0][2] = "changed";
    table->reloadRows({{0, 2}}, TableViewRowAnimation::None);
    expectInStep();
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1}), other);
    model->rows[1][0] = "again";
    table->reloadSections({1}, TableViewRowAnimation::Fade);
    advance(1);
    expectInStep();
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1}), other);
}

TEST_F(Tables, ScrollToRowPlacesItAsAsked)
{
    make(1, 300);
    // y is the offset expected for the row. Middle puts the row's centre at half the view height:
    // 4422 - 333.5 = 4088.5. Bottom lines up the lower edges: 4444 - 667 = 3777. Top for row 299
    // would be 13156 but stops at the end of the content, 12533, and Middle for row 0 would be
    // negative and stops at 0.
    struct Case {
        TableViewScrollPosition position;
        int row;
        double y;
    } cases[] = {
        {TableViewScrollPosition::Middle, 100, 100 * 44 + 22 - 667 / 2.0},
        {TableViewScrollPosition::Top, 100, 4400},
        {TableViewScrollPosition::Bottom, 100, 101 * 44 - 667},
        {TableViewScrollPosition::Top, 299, 300 * 44 - 667}, // as far as the content goes
        {TableViewScrollPosition::Middle, 0, 0},
    };
    for (auto& c : cases) {
        table->scrollToRowAtIndexPath({0, c.row}, c.position, false);
        EXPECT_DOUBLE_EQ(table->contentOffset().y, c.y) << c.row;
        EXPECT_TRUE(table->cellForRowAtIndexPath({0, c.row}));
    }
    // The animated scroll gets one second of clock time to arrive at the same kind of target, 2222
    // - 333.5 = 1888.5.
    table->scrollToRowAtIndexPath({0, 50}, TableViewScrollPosition::Middle, true);
    advance(1);
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 50 * 44 + 22 - 667 / 2.0);
    // Row 500 is past the 300 rows and section 3 does not exist. Neither call may move the offset,
    // not even to the nearest valid row.
    table->scrollToRowAtIndexPath({0, 500}, TableViewScrollPosition::Top, false);
    table->scrollToRowAtIndexPath({3, 0}, TableViewScrollPosition::Top, false);
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 50 * 44 + 22 - 667 / 2.0) << "no such row: no scroll";
}

TEST_F(Tables, PlainSectionHeaderStaysAtTheTopOfItsSection)
{
    model = nullptr;
    make(3, 30);
    // make() creates the model and lays out the table without headers, so the new height takes
    // effect only with the reload.
    model->headerHeight = 30;
    table->reloadData();
    double section0Rows = 30 + 30 * 44; // header + rows
    // Looks the header up again on each use, since it can be gone after a scroll.
    auto header0 = [&] { return table->headerViewForSection(0); };
    ASSERT_TRUE(header0());
    EXPECT_EQ(header0()->frame(), (Rect{0, 0, 375, 30}));
    table->setContentOffset({0, 200});
    EXPECT_EQ(header0()->frame().origin.y, 200) << "pinned to the top";
    // Section 1 starts at 1350. At offset 1340 a pinned header would reach down to 1370, so it is
    // held at 1320, where its lower edge meets the next section.
    table->setContentOffset({0, section0Rows - 10});
    EXPECT_EQ(header0()->frame().origin.y, section0Rows - 30) << "pushed up by the next section";
    auto header1 = table->headerViewForSection(1);
    ASSERT_TRUE(header1);
    EXPECT_EQ(header1->frame().origin.y, section0Rows);
    EXPECT_EQ(table->subviews().back(), header1) << "headers stay above the rows";
    table->setContentOffset({0, section0Rows + 700});
    EXPECT_FALSE(header0()) << "out of view";
    // This is the header's resting place at the start of its section, not its pinned position,
    // although the offset is already 700 pt past it.
    EXPECT_EQ(table->rectForHeaderInSection(1), (Rect{0, section0Rows, 375, 30}));
}

TEST_F(Tables, ReusableHeadersComeBackFromThePool)
{
    struct Headed : TableRows {
        using TableRows::TableRows;
        int made = 0;
        std::shared_ptr<View> viewForHeaderInSection(TableView& table, int s) override
        {
            auto header = table.dequeueReusableHeaderFooterView("Header");
            // A header from the pool may carry another section's title, so the text has to be
            // written each time.
            header->textLabel()->setText("section " + std::to_string(s));
            return header;
        }
        double heightForHeaderInSection(TableView&, int) override { return 33; }
    };
    auto headed = std::make_shared<Headed>(20, 5);
    int headersMade = 0;
    table = TableView::create(Rect{0, 0, 375, 667});
    table->registerHeaderFooterClass("Header", [&] {
        ++headersMade;
        return std::make_shared<TableViewHeaderFooterView>();
    });
    table->setDataSource(headed);
    table->setDelegate(headed);
    window->addSubview(table);
    window->layoutIfNeeded();
    // The content is 20 * 253 = 5060 pt high, so the last step stops at 4350. The view then
    // reaches down to 5017, past the start of section 19 at 4807, and its header is in view.
    for (double y = 0; y < table->contentSize().height - 667; y += 50) table->setContentOffset({0, y});
    EXPECT_LE(headersMade, 4) << "one section spans 253 pt: at most four in view at once";
    auto last = std::dynamic_pointer_cast<TableViewHeaderFooterView>(table->headerViewForSection(19));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->textLabel()->text(), "section 19");
    // The factory gives the header no identifier, so the table must have set the registered one.
    EXPECT_EQ(last->reuseIdentifier(), "Header");
}

TEST_F(Tables, GroupedHeadersOfAHundredthOfAPoint)
{
    model = std::make_shared<TableRows>(2, 3);
    model->headerHeight = 0.01;
    table = TableView::create(Rect{0, 0, 375, 667}, TableViewStyle::Grouped);
    table->setDataSource(model);
    table->setDelegate(model);
    window->addSubview(table);
    window->layoutIfNeeded();
    // Footers fall back to the grouped default; headers are as thin as asked.
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({0, 0}).origin.y, 0.01);
    // Section 0 takes its header, three rows and a 17 pt footer: 0.01 + 132 + 17 = 149.01. The
    // second thin header then puts the row at 149.02.
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({1, 0}).origin.y, 0.01 + 3 * 44 + 17 + 0.01);
    EXPECT_EQ(table->visibleCells().size(), 6u);
    EXPECT_EQ(table->visibleCells()[0]->reuseIdentifier(), "Row") << "unregistered identifiers still give a cell";
}

TEST_F(Tables, VariableRowHeights)
{
    model = nullptr;
    make(1, 100);
    model->height = [](const IndexPath& p) { return 20.0 + (p.row % 3) * 10; }; // 20, 30, 40, ...
    table->reloadData();
    // Each group of three rows is 90 pt high. A hundred rows make 33 groups and one more row of
    // 20, so 2990.
    EXPECT_EQ(table->contentSize().height, 33 * 90 + 20);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 4}), (Rect{0, 110, 375, 30}));
    // Row 3 covers 90 to 110 and row 4 starts at exactly 110. A point on the shared edge belongs
    // to the lower row.
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 109.5}), (IndexPath{0, 3}));
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 110}), (IndexPath{0, 4}));
    EXPECT_FALSE(table->indexPathForRowAtPoint({10, 5000}));
    table->setContentOffset({0, 900});
    auto paths = table->indexPathsForVisibleRows();
    // Offset 900 is ten groups of 90, which is the top of row 30.
    EXPECT_EQ(paths.front(), (IndexPath{0, 30}));
    EXPECT_EQ(table->rectForRowAtIndexPath(paths.back()).maxY() >= 900 + 667, true);
    expectInStep();
}

TEST_F(Tables, TapSelectsTheRowUnderTheFinger)
{
    make(1, 30);
    // y is 98, inside row 2, which covers 88 to 132.
    window->tap({100, 44 * 2 + 10});
    EXPECT_EQ(model->selected, (std::vector<IndexPath>{{0, 2}}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 2})->isSelected());
    table->deselectRowAtIndexPath({0, 2}, true);
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 2})->isSelected());
    EXPECT_FALSE(table->indexPathForSelectedRow());
    table->selectRowAtIndexPath({0, 99}, false, TableViewScrollPosition::None);
    EXPECT_FALSE(table->indexPathForSelectedRow()) << "no such row";
    // A drag is no tap.
    window->drag({100, 300}, {100, 200});
    EXPECT_EQ(model->selected.size(), 1u);
    // A tap on a list still running after a flick stops it and selects nothing.
    flick({100, 600}, {100, 300});
    // The tap below tests stopping only if the list is still moving; on a resting list it would
    // select a row.
    ASSERT_TRUE(table->isDecelerating());
    window->tap({100, 300});
    EXPECT_FALSE(table->isDecelerating());
    double stopped = table->contentOffset().y;
    advance(1);
    EXPECT_EQ(table->contentOffset().y, stopped);
    EXPECT_EQ(model->selected.size(), 1u);
}

TEST_F(Tables, SwipeRevealsTheButtonsAndATapOnOneRunsIt)
{
    make(1, 30);
    std::vector<IndexPath> handled;
    TableViewRowAction remove;
    remove.width = 68;
    remove.image = Image::solidColor(Color::white(), {20, 20});
    remove.backgroundColor = Color::hex(0xFF0000);
    remove.handler = [&](const IndexPath& p) {
        handled.push_back(p);
        // The handler removes the row from the model first and then tells the table, so the counts
        // agree when the table asks.
        model->rows[0].erase(model->rows[0].begin() + p.row);
        table->deleteRows({p}, TableViewRowAnimation::Left);
    };
    model->actions = {remove};
    double y = 44 * 3 + 22;
    // The finger travels 120 pt, more than the 68 pt button. The content still settles at exactly
    // -68.
    window->drag({300, y}, {180, y});
    advance(1);
    EXPECT_EQ(model->actionRequests, 1);
    ASSERT_EQ(table->swipedOpenRow(), (IndexPath{0, 3}));
    auto buttons = table->swipeActionButtons();
    ASSERT_EQ(buttons.size(), 1u);
    Rect inWindow = buttons[0]->convertRectToView(buttons[0]->bounds(), nullptr);
    EXPECT_EQ(inWindow, (Rect{375 - 68, 44 * 3, 68, 44}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3})->contentView()->frame().origin.x, -68);
    EXPECT_EQ(table->contentOffset().y, 0) << "a sideways swipe does not scroll";
    EXPECT_TRUE(model->selected.empty());

    window->tap({inWindow.midX(), inWindow.midY()});
    EXPECT_EQ(handled, (std::vector<IndexPath>{{0, 3}}));
    // The row counts as closed at once, before the clock moves, though the delete animation is
    // still to run.
    EXPECT_FALSE(table->swipedOpenRow());
    advance(1);
    expectInStep();
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3})->textLabel()->text(), "0.4");
    // The content offset of the swiped row must not carry over to the row that takes its place.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3})->contentView()->frame().origin.x, 0);
}

TEST_F(Tables, AnOpenRowClosesOnATapElsewhereWithoutSelecting)
{
    make(1, 30);
    TableViewRowAction action;
    action.title = "删除";
    // Fails the test if a tap meant only to close the row reaches the button.
    action.handler = [](const IndexPath&) { ADD_FAILURE() << "not tapped"; };
    model->actions = {action};
    window->drag({300, 22}, {150, 22});
    advance(1);
    ASSERT_TRUE(table->swipedOpenRow());
    EXPECT_GT(table->swipeActionButtons()[0]->bounds().size.width, 30) << "fitted to the title";
    window->tap({100, 300});
    advance(1);
    EXPECT_FALSE(table->swipedOpenRow());
    EXPECT_TRUE(model->selected.empty());
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->contentView()->frame().origin.x, 0);

    // A swipe on another row closes the open one and opens that.
    window->drag({300, 22}, {150, 22});
    // The clock does not move between the two swipes, so the second one arrives while the first
    // row may still be settling.
    window->drag({300, 66}, {150, 66});
    advance(1);
    EXPECT_EQ(table->swipedOpenRow(), (IndexPath{0, 1}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->contentView()->frame().origin.x, 0);
    window->tap({100, 300});
    advance(1);

    // A short swipe springs back; a right swipe reveals nothing; no actions: no swipe.
    window->drag({300, 22}, {280, 22});
    advance(1);
    EXPECT_FALSE(table->swipedOpenRow());
    window->drag({100, 22}, {300, 22});
    EXPECT_FALSE(table->swipedOpenRow());
    model->actions.clear();
    window->drag({300, 22}, {100, 22});
    EXPECT_FALSE(table->swipedOpenRow());
    // Two swipes on row 0, one on row 1, the short one and the last one with no actions make five.
    // The swipe to the right does not ask.
    EXPECT_EQ(model->actionRequests, 5) << "asked on every left swipe";
}

// A page cell that turns itself upright inside a table turned a quarter left.
class PageCell : public TableViewCell {
public:
    // A quarter turn one way cancels the table's quarter turn the other way, so the content reads
    // upright on screen.
    PageCell() : TableViewCell(TableViewCellStyle::Default, "Page") { setTransform(AffineTransform::rotation(std::numbers::pi / 2)); }
};

TEST_F(Tables, RotatedTablePagesSideways)
{
    model = std::make_shared<TableRows>(2, 3);
    // A row is as high as the table's bounds, 375, so one row is one page when paging is on.
    model->height = [](const IndexPath&) { return 375.0; };
    table = TableView::create();
    table->setTransform(AffineTransform::rotation(-std::numbers::pi / 2));
    // Frame and bounds have swapped sizes because of the quarter turn: 375 by 500 on screen is 500
    // by 375 inside the table. The transform is set first, and the frame check after layout
    // confirms that the two sizes agree.
    table->setFrame({0, 100, 375, 500});
    table->setBounds({0, 0, 500, 375}); // turned: rows run across the screen
    table->setPagingEnabled(true);
    table->setDecelerationRate(1.0);
    table->registerClass("Row", [] { return std::make_shared<PageCell>(); });
    table->setDataSource(model);
    table->setDelegate(model);
    window->addSubview(table);
    window->layoutIfNeeded();
    expectNear(table->frame(), Rect{0, 100, 375, 500});
    EXPECT_EQ(table->indexPathsForVisibleRows(), (std::vector<IndexPath>{{0, 0}}));
    auto page = table->cellForRowAtIndexPath({0, 0});
    // The row's rectangle in the table is 500 by 375. The cell is turned inside it, so its own
    // bounds are 375 wide and 500 high.
    EXPECT_NEAR(page->bounds().size.width, 375, 1e-6) << "upright, one screen";
    EXPECT_NEAR(page->bounds().size.height, 500, 1e-6);
    expectNear(page->convertRectToView(page->bounds(), nullptr), Rect{0, 100, 375, 500});

    // A leftward flick on screen turns to the next page.
    flick({300, 300}, {200, 300});
    advance(1);
    // The finger moved only 100 pt, yet the offset ends on a whole page. Sideways movement on
    // screen is vertical movement in the table's own coordinates.
    EXPECT_EQ(table->contentOffset(), (Point{0, 375}));
    EXPECT_EQ(table->indexPathsForVisibleRows().back(), (IndexPath{0, 1}));
    EXPECT_EQ(model->scrollCalls, (std::vector<std::string>{"didEndDragging", "didEndDecelerating"}));
    // A rightward one comes back; a slow half-page drag snaps to the nearer page.
    flick({100, 300}, {200, 300});
    advance(1);
    EXPECT_EQ(table->contentOffset().y, 0);
    window->drag({300, 300}, {50, 300}, 8);
    advance(1);
    // 250 of 375 pt is past the middle of the page, so the drag snaps forward to the next one.
    EXPECT_EQ(table->contentOffset().y, 375);
    // Into the next section (chapter) and the displayed pages were announced.
    table->scrollToRowAtIndexPath({1, 0}, TableViewScrollPosition::None, false);
    EXPECT_EQ(table->indexPathsForVisibleRows().back(), (IndexPath{1, 0}));
    // Section 0 has three pages, so this is the fourth. Its cell must have been announced through
    // willDisplayCell during the jump, without any advance of the clock.
    EXPECT_EQ(model->displayed.back(), (IndexPath{1, 0}));
    auto next = table->cellForRowAtIndexPath({1, 0});
    expectNear(next->convertRectToView(next->bounds(), nullptr), Rect{0, 100, 375, 500});
}
