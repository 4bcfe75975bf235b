/*
 * Runs one pop-up menu class in its two modes and checks its rows, its reports and how it closes.
 * With isTitleView set, the menu takes shelves, adds a management row, has no backdrop and stays
 * open after a choice. Without it, the menu takes plain titles, reports a number for the chosen
 * one and fades out over a backdrop. The fixture builds either kind with a recording delegate, and
 * a test then calls show and taps by text.
 */
#include "frame/kit/RQTitleView.h"
#include "tests/frame/kit/OverlayFixture.h"

#include "frame/kit/DefaultColor.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <gtest/gtest.h>

namespace {

// Holds the arguments of one report. The title is copied because the callback receives it only by
// reference.
struct ShelfChoice {
    size_t index;
    std::string title;
    bool isLast;
};

class RecordingShelfDelegate : public RQShelfDelegate {
public:
    void didSelectAtIndex(size_t index, const std::string& title, bool isLastobject) override
    {
        choices.push_back({index, title, isLastobject});
    }
    std::vector<ShelfChoice> choices;
};

class RecordingMoreDelegate : public MoreDelegate {
public:
    void didSelectIndexType(unsigned type) override { types.push_back(type); }
    std::vector<unsigned> types;
};

class RQTitleViewTest : public test::OverlayFixture {
protected:
    // The shelf switcher as the shelf tab makes it: 130 wide, centred, top 67.
    std::shared_ptr<RQTitleView> shelfMenu(const std::vector<std::string>& names)
    {
        // Each name takes 40, and the extra 50 holds the added row and 10 at the top: three names
        // give 40 * 3 + 50 = 170.
        auto menu = RQTitleView::create(
            ui::Rect{(375 - 130) / 2.0, 67, 130, 40.0 * static_cast<double>(names.size()) + 50});
        // The mode is set before the data goes in, because the management row belongs to this mode
        // only.
        menu->isTitleView = true;
        menu->delegate = shelfDelegate;
        std::vector<std::shared_ptr<BookShelf>> shelves;
        // The second argument is the position counted from 1, as text, so none of these shelves
        // shares the management row's id.
        for (size_t i = 0; i < names.size(); ++i)
            shelves.push_back(std::make_shared<BookShelf>(names[i], std::to_string(i + 1)));
        menu->setDataSource(shelves);
        return menu;
    }
    // The action menu as the earlier reader makes it: right edge 10 from the screen's.
    std::shared_ptr<RQTitleView> actionMenu(const std::vector<std::string>& titles)
    {
        // The left edge is 375 - 10 - 130 = 235. No row is added in this mode, so the height is 40
        // per title plus 10 at the top.
        auto menu = RQTitleView::create(
            ui::Rect{375 - 10 - 130, 67, 130, 40.0 * static_cast<double>(titles.size()) + 10});
        menu->moreDelegate = moreDelegate;
        menu->setDataSource(titles);
        return menu;
    }
    // Collects the label texts from top to bottom. A row without a cell is skipped, so the result
    // can be shorter than the row count.
    std::vector<std::string> rowTexts(const std::shared_ptr<RQTitleView>& menu)
    {
        std::vector<std::string> texts;
        for (int row = 0; row < menu->tableView->numberOfRowsInSection(0); ++row) {
            auto cell = menu->tableView->cellForRowAtIndexPath({0, row});
            if (!cell) continue;
            for (const auto& view : cell->contentView()->subviews())
                if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) texts.push_back(label->text());
        }
        return texts;
    }

    std::shared_ptr<RecordingShelfDelegate> shelfDelegate = std::make_shared<RecordingShelfDelegate>();
    std::shared_ptr<RecordingMoreDelegate> moreDelegate = std::make_shared<RecordingMoreDelegate>();
};

TEST_F(RQTitleViewTest, TheShelfSwitcherListsTheShelvesThenShelfManagement)
{
    auto menu = shelfMenu({"默认书架", "武侠", "言情"});
    EXPECT_FALSE(menu->isAppear());
    menu->show();
    EXPECT_TRUE(menu->isAppear());
    ASSERT_TRUE(onWindow(menu));
    EXPECT_EQ(menu->backView, nullptr); // no backdrop in this mode
    EXPECT_EQ(menu->dateArray.size(), 4u);
    EXPECT_EQ(rowTexts(menu), (std::vector<std::string>{"默认书架", "武侠", "言情", "书架管理"}));
    // std::get throws if the entry holds another type, so this line also checks that the added row
    // is stored as a shelf.
    auto last = std::get<std::shared_ptr<BookShelf>>(menu->dateArray.back());
    EXPECT_EQ(last->shelf_id, "ShelfManager");
    // The table starts 10 down and keeps 160, which is four rows of 40.
    EXPECT_EQ(menu->tableView->frame(), (ui::Rect{0, 10, 130, 170 - 10}));
    ASSERT_TRUE(menu->menuImageView->image());
    EXPECT_TRUE(menu->menuImageView->image()->isStretchable());
    expectScreenshot("shelf-menu", {"默认书架", "书架管理"});
}

TEST_F(RQTitleViewTest, ChoosingAShelfReportsItAndLeavesTheMenuOpen)
{
    auto menu = shelfMenu({"默认书架", "武侠", "言情"});
    menu->show();
    EXPECT_TRUE(driver->tap("武侠"));
    // This second tap can only land if the first one left the menu open.
    EXPECT_TRUE(driver->tap("书架管理"));
    ASSERT_EQ(shelfDelegate->choices.size(), 2u);
    EXPECT_EQ(shelfDelegate->choices[0].index, 1u);
    EXPECT_EQ(shelfDelegate->choices[0].title, "武侠");
    EXPECT_FALSE(shelfDelegate->choices[0].isLast);
    // The management row comes after the three shelves, so its index equals their number. The last
    // flag tells it apart from a shelf.
    EXPECT_EQ(shelfDelegate->choices[1].index, 3u);
    EXPECT_EQ(shelfDelegate->choices[1].title, "书架管理");
    EXPECT_TRUE(shelfDelegate->choices[1].isLast);
    // Well past the 0.3 that the action menu is given to fade, so a delayed close would have
    // happened by now.
    advance(1);
    EXPECT_TRUE(onWindow(menu));
    EXPECT_TRUE(menu->isAppear());
    EXPECT_FALSE(menu->tableView->indexPathForSelectedRow());
}

TEST_F(RQTitleViewTest, EveryRowButTheLastHasASeparatorLine)
{
    auto menu = shelfMenu({"一", "二"});
    menu->show();
    // Two shelves and the management row make three rows, and rows 0 and 1 are expected to have a
    // line.
    for (int row = 0; row < 3; ++row) {
        auto cell = menu->tableView->cellForRowAtIndexPath({0, row});
        ASSERT_TRUE(cell);
        int lines = 0;
        for (const auto& view : cell->contentView()->subviews()) {
            // Whatever is not a label is counted as a line, which works because the rows are not
            // pressed here and show no highlight.
            if (std::dynamic_pointer_cast<ui::Label>(view)) continue;
            ++lines;
            // Inset by 11 on both sides, 11 + 108 + 11 = 130, and on the bottom edge of the row,
            // 39.5 + 0.5 = 40.
            EXPECT_EQ(view->frame(), (ui::Rect{11, 39.5, 108, 0.5}));
            EXPECT_EQ(view->backgroundColor(), ui::Color::white());
        }
        EXPECT_EQ(lines, row < 2 ? 1 : 0) << "row " << row;
    }
}

TEST_F(RQTitleViewTest, APressedRowShowsTheHighlightBehindItsText)
{
    auto menu = shelfMenu({"一", "二"});
    menu->show();
    auto cell = menu->tableView->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(cell);
    const ui::Rect onScreen = driver->visibleRect(cell);
    // The touch begins without ending, which holds the row in its pressed state for the checks.
    window->sendTouchBegan({onScreen.midX(), onScreen.midY()});
    // The first subview is drawn rearmost, so finding the image there proves that it lies behind
    // the text.
    auto pressed = std::dynamic_pointer_cast<ui::ImageView>(cell->contentView()->subviews().front());
    ASSERT_TRUE(pressed);
    // One point smaller on all sides than the 130 by 40 row.
    EXPECT_EQ(pressed->frame(), (ui::Rect{1, 1, 128, 38}));
    EXPECT_EQ(pressed->image()->pixelAt(0, 0), DefaultColor::defaultButtonHighLightedColor());
    window->sendTouchEnded({onScreen.midX(), onScreen.midY()});
    // Letting go must take the image view out again, not merely hide it.
    for (const auto& view : cell->contentView()->subviews()) EXPECT_FALSE(std::dynamic_pointer_cast<ui::ImageView>(view));
}

TEST_F(RQTitleViewTest, TheActionMenuReportsCodesAndClosesItself)
{
    auto menu = actionMenu({"后台下载或更新", "订阅", "进入书评区"});
    menu->show();
    ASSERT_TRUE(menu->backView);
    EXPECT_TRUE(onWindow(menu->backView));
    EXPECT_EQ(menu->backView->frame(), (ui::Rect{0, 0, 375, 667}));
    EXPECT_DOUBLE_EQ(menu->backView->alpha(), 0.5);
    expectScreenshot("action-menu", {"后台下载或更新", "进入书评区"});

    EXPECT_TRUE(driver->tap("订阅"));
    EXPECT_EQ(moreDelegate->types, (std::vector<unsigned>{5}));
    // The report, the flag and the removal of the backdrop are immediate; only the menu itself
    // stays on the window until its fade ends.
    EXPECT_FALSE(menu->isAppear());
    EXPECT_FALSE(onWindow(menu->backView));
    EXPECT_TRUE(onWindow(menu)); // fading
    advance(0.3);
    EXPECT_FALSE(onWindow(menu));

    // The same menu is shown again after closing, and the recorder keeps its entries, so the new
    // code follows the 5.
    menu->show();
    EXPECT_TRUE(driver->tap("进入书评区"));
    EXPECT_EQ(moreDelegate->types, (std::vector<unsigned>{5, 0}));
}

TEST_F(RQTitleViewTest, ABackdropTapClosesTheActionMenu)
{
    auto menu = actionMenu({"打赏"});
    menu->show();
    // With one title the menu covers x from 235 to 365 and y from 67 to 117, so this tap meets the
    // backdrop.
    EXPECT_TRUE(driver->tapAt({20, 600}));
    EXPECT_FALSE(menu->isAppear());
    advance(0.3);
    EXPECT_FALSE(onWindow(menu));
    EXPECT_TRUE(moreDelegate->types.empty());
}

TEST_F(RQTitleViewTest, DismissTwiceIsHarmlessAndAShowDuringTheFadeKeepsTheMenu)
{
    auto menu = actionMenu({"打赏"});
    menu->show();
    menu->dismiss();
    // This call comes during the fade, and the one further down when the menu is already gone;
    // neither may upset the state.
    menu->dismiss();
    advance(0.3);
    EXPECT_FALSE(onWindow(menu));
    menu->dismiss();
    advance(0.3);
    EXPECT_FALSE(onWindow(menu));

    menu->show();
    menu->dismiss();
    // Only part of the 0.3 fade has passed when the menu is shown again.
    advance(0.1);
    menu->show();
    // Waits beyond the time at which the first fade would have ended, since its completion must
    // not remove the menu that was shown meanwhile.
    advance(0.5);
    EXPECT_TRUE(onWindow(menu));
    EXPECT_TRUE(menu->isAppear());
    EXPECT_DOUBLE_EQ(menu->presentationAlpha(), 1);
}

TEST_F(RQTitleViewTest, NewRowsReuseTheTableAndFollowTheMenuSize)
{
    auto menu = actionMenu({"打赏"});
    auto table = menu->tableView;
    // The size is changed before the new rows are set, and both the image and the table must
    // follow: the table gets 90 - 10 = 80, room for two rows.
    menu->setFrame({0, 67, 130, 90});
    menu->setDataSource(std::vector<std::string>{"投推荐票", "投月票"});
    EXPECT_EQ(menu->tableView, table);
    EXPECT_EQ(menu->menuImageView->frame(), (ui::Rect{0, 0, 130, 90}));
    EXPECT_EQ(table->frame(), (ui::Rect{0, 10, 130, 80}));
    menu->show();
    EXPECT_EQ(rowTexts(menu), (std::vector<std::string>{"投推荐票", "投月票"}));
}

TEST_F(RQTitleViewTest, ActionTitlesMapToTheirCodes)
{
    const std::vector<std::pair<std::string, unsigned>> cases{
        {"后台下载或更新", 2}, {"投推荐票", 3}, {"投月票", 4}, {"订阅", 5}, {"打赏", 6},
        {"章节报错", 7},       {"进入书评区", 0}, {"其他", 0}, {"", 0},
    };
    // The other titles have codes from 2 to 7. An unknown or empty title gives 0, the same number
    // as 进入书评区.
    for (const auto& [title, code] : cases) EXPECT_EQ(RQTitleView::getTypeWithTitle(title), code) << title;
}

} // namespace
