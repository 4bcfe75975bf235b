/*
 * Drives a screen of three paged lists under a row of titles, and checks that tapping a title or
 * swiping the pager selects the same page and loads it only while it has no rows. The screen
 * records its selection callbacks in shownIndexes, and each list records the page numbers it was
 * asked for in requests. The tests play the server by calling answer on a list, and let time
 * advance past an animation before they read where the line or the pager came to rest.
 */
#include "tests/frame/kit/KitScreenFixture.h"
#include "tests/frame/kit/PagedListTestPage.h"

#include "frame/kit/DefaultColor.h"
#include "frame/kit/TJMoreViewController.h"
#include "tests/support/ScrollBarProbe.h"

#include <gtest/gtest.h>

namespace test {

namespace {

class RankingScreen : public TJMoreViewController {
public:
    void viewDidLoad() override
    {
        TJMoreViewController::viewDidLoad();
        setNavigationBarTitle("排行");
        setHeaderTitles<PagedListTestPage>({"男生", "女生", "出版"});
        // Setting the titles selects title 0 without reaching this callback, so the screen calls
        // it once itself. Without the call page 0 would get no request and shownIndexes would
        // start empty.
        headerBtnDidClicked();
    }
    void headerBtnDidClicked() override
    {
        // The base class does the loading; the override only notes the index afterwards.
        TJMoreViewController::headerBtnDidClicked();
        shownIndexes.push_back(currentIndex());
    }
    // An index past the last page throws from at(), and a page of another type comes back as null.
    std::shared_ptr<PagedListTestPage> pageAt(size_t i) const
    {
        return std::dynamic_pointer_cast<PagedListTestPage>(dataArray().at(i));
    }
    std::vector<long> shownIndexes;
};

} // namespace

class TJMoreViewControllerTest : public KitScreenFixture {
protected:
    // GoogleTest builds a new fixture for each test, so each one starts with page 0 asked for but
    // not yet answered.
    TJMoreViewControllerTest()
    {
        screen = std::make_shared<RankingScreen>();
        show(screen);
    }
    // Titles are found by tag: title 0 has tag 100 and title 2 has tag 102.
    std::shared_ptr<ui::Button> titleButton(int i) const
    {
        return std::dynamic_pointer_cast<ui::Button>(screen->menuManager()->menuView()->viewWithTag(100 + i));
    }
    std::shared_ptr<RankingScreen> screen;
};

TEST_F(TJMoreViewControllerTest, BuildsTitlesAndPagesAndLoadsTheFirst)
{
    const auto& menu = screen->menuManager();
    EXPECT_EQ(screen->titleCount(), 3);
    ASSERT_EQ(screen->dataArray().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        auto button = titleButton(i);
        ASSERT_TRUE(button);
        // Three titles share the 375-point width, 125 each, so title 2 starts at 250 while its
        // page starts at 750.
        EXPECT_EQ(button->frame(), (ui::Rect{{125.0 * i, 0}, {125, 38}}));
        EXPECT_EQ(button->isSelected(), i == 0);
        EXPECT_EQ(screen->pageAt(i)->view()->frame().origin.x, 375.0 * i);
        EXPECT_EQ(screen->pageAt(i)->parentViewController(), screen);
    }
    EXPECT_EQ(menu->selectedBtn(), titleButton(0));
    EXPECT_EQ(menu->menuView()->frame(), (ui::Rect{{0, 0}, {375, 38}}));
    EXPECT_TRUE(menu->menuScrollView()->isPagingEnabled());
    EXPECT_EQ(menu->menuScrollView()->contentSize().width, 375 * 3);
    // The initial selection of title 0 reached nobody; the screen's own call loaded page 0.
    EXPECT_EQ(screen->shownIndexes, (std::vector<long>{0}));
    EXPECT_EQ(screen->pageAt(0)->requests, (std::vector<int>{0}));
    EXPECT_TRUE(screen->pageAt(1)->requests.empty());

    // The line slides to its title, so its frame is final only after kLineDuration; the extra 0.05
    // is margin.
    advance(TJMenuManager::kLineDuration + 0.05);
    const auto& line = menu->moveLine();
    EXPECT_EQ(line->backgroundColor(), DefaultColor::defaultGreenColor());
    EXPECT_DOUBLE_EQ(line->frame().size.height, 3);
    EXPECT_DOUBLE_EQ(line->center().x, titleButton(0)->center().x);
    // The line is as wide as the title's text, not as the 125-point button it is centred on.
    EXPECT_DOUBLE_EQ(line->frame().size.width, TJMenuManager::calculateWidthWithTitle("男生"));
}

TEST_F(TJMoreViewControllerTest, TappingATitleSwitchesAndLoadsOnlyEmptyPages)
{
    // Page 0 needs rows before it is left, or coming back to it would count as opening an empty
    // page and ask again.
    screen->pageAt(0)->answer(0, 10);
    EXPECT_TRUE(driver->tap("女生"));
    EXPECT_EQ(screen->currentIndex(), 1);
    EXPECT_EQ(screen->menuManager()->menuScrollView()->contentOffset().x, 375);
    EXPECT_TRUE(titleButton(1)->isSelected());
    EXPECT_FALSE(titleButton(0)->isSelected());
    // The 0 here is the list's own first page number, not the index of the title.
    EXPECT_EQ(screen->pageAt(1)->requests, (std::vector<int>{0}));
    screen->pageAt(1)->answer(0, 10);
    advance(TJMenuManager::kLineDuration + 0.05);
    EXPECT_DOUBLE_EQ(screen->menuManager()->moveLine()->center().x, titleButton(1)->center().x);

    // The selected title again: nothing happens.
    EXPECT_TRUE(driver->tapView(titleButton(1)));
    EXPECT_EQ(screen->shownIndexes, (std::vector<long>{0, 1}));

    // Back to a page with rows: shown as it is.
    EXPECT_TRUE(driver->tapView(titleButton(0)));
    EXPECT_EQ(screen->currentIndex(), 0);
    EXPECT_EQ(screen->pageAt(0)->requests, (std::vector<int>{0}));
}

TEST_F(TJMoreViewControllerTest, SwipingSwitchesPages)
{
    screen->pageAt(0)->answer(0, 10);
    const auto& pager = screen->menuManager()->menuScrollView();
    // A swipe to the left brings in the page on the right, so the offset grows from 0 to 375.
    EXPECT_TRUE(driver->swipe(render::SwipeDirection::Left, pager));
    advance(1.0);
    EXPECT_EQ(pager->contentOffset().x, 375);
    EXPECT_EQ(screen->currentIndex(), 1);
    EXPECT_TRUE(titleButton(1)->isSelected());
    EXPECT_EQ(screen->pageAt(1)->requests, (std::vector<int>{0}));

    EXPECT_TRUE(driver->swipe(render::SwipeDirection::Right, pager));
    advance(1.0);
    EXPECT_EQ(pager->contentOffset().x, 0);
    EXPECT_EQ(screen->currentIndex(), 0);
    EXPECT_EQ(screen->pageAt(0)->requests, (std::vector<int>{0}));

    // A drag too short to change the page selects nothing new.
    const auto shown = screen->shownIndexes;
    const auto rect = driver->visibleRect(pager);
    // 40 points is well under half of the 375-point page, so the pager springs back to offset 0.
    EXPECT_TRUE(driver->drag({rect.midX(), rect.midY()}, {rect.midX() - 40, rect.midY()}));
    advance(1.0);
    EXPECT_EQ(pager->contentOffset().x, 0);
    // The list was copied before the drag, so a callback during it would make the two differ.
    EXPECT_EQ(screen->shownIndexes, shown);
}

// The pages and their pager are built without a bar to show: whatever a page holds, none
// runs down the right edge as the screen comes on or as a title turns the page, and the
// pager's content is its pages (as high as the pager), so it never moves up and down.
TEST_F(TJMoreViewControllerTest, NoScrollBarAsAPageComesOnScreen)
{
    struct Case {
        const char* what;
        int rows;
    };
    for (const auto& c : std::vector<Case>{{"an empty page", 0}, {"one row", 1}, {"a page longer than the screen", 10}}) {
        SCOPED_TRACE(c.what);
        // Each case replaces the fixture's screen, so no rows or offset carry over from the case
        // before.
        screen = std::make_shared<RankingScreen>();
        show(screen);
        screen->pageAt(0)->answer(0, c.rows);
        // Page 1 is answered before it is first shown, so the tap below brings it on with its rows
        // already there.
        screen->pageAt(1)->answer(0, c.rows);
        const auto& pager = screen->menuManager()->menuScrollView();
        window->layoutIfNeeded();
        EXPECT_LE(pager->contentSize().height, pager->bounds().size.height);
        const ui::Rect pages = driver->visibleRect(pager);
        EXPECT_EQ(scrollBarPoints(PixelProbe::ofWindow(*window), pages), 0u) << "as the screen comes on";
        ASSERT_TRUE(driver->tap("女生"));
        EXPECT_EQ(scrollBarPoints(PixelProbe::ofWindow(*window), pages), 0u) << "as a title turns the page";
        // Waits longer than an indicator flash before the next case puts up its screen.
        advance(ui::ScrollView::kIndicatorFlash + 0.1);
    }
}

} // namespace test
