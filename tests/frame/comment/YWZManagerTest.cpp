/*
 * Checks the kaomoji picker from its list to the pick. Entries are measured into squares, a
 * quarter of the panel wide, and ordered within their category; the grid then places them in rows
 * of four and pages of three rows, with a strip of tabs to switch category and a delegate to
 * receive the tapped text. Some tests load the bundle's list, others swap in hand-built categories
 * whose square counts are given, so the layout can be checked without text measuring. The picker
 * is a shared instance, so a test that needs a fresh load has to reset it first.
 */
#include "frame/comment/YWZManager.h"
#include "tests/community/CommunityFixture.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using test::RecordingKaomojiClient;

constexpr double kPanelWidth = 375;
constexpr double S = 375.0 / 4; // a square's width on the test screen

YWZModel item(const std::string& content, std::int64_t squares)
{
    YWZModel model;
    model.title = content;
    model.content = content;
    model.numberOfSquare = squares;
    return model;
}

class YWZManagerTest : public test::CommunityFixture {
protected:
    // A picker showing categories built by hand (each a list of square counts).
    std::shared_ptr<YWZManager> pickerWith(const std::vector<std::vector<std::int64_t>>& categories)
    {
        // The normal load comes first and loadCategories then replaces its result; the other way
        // round the bundle's list would overwrite the hand-built one.
        auto picker = loadedPicker();
        YWZManager::Loaded loaded;
        int n = 0;
        for (const auto& widths : categories) {
            std::vector<YWZModel> items;
            for (auto w : widths) items.push_back(item("k" + std::to_string(n++), w));
            loaded.totleArray.push_back(YWZManager::arrangeCategory(items));
            // The size is read before the push, so tabs are named from 类0 and "类2" is the third.
            loaded.keyArray.push_back("类" + std::to_string(loaded.keyArray.size()));
        }
        picker->loadCategories(std::move(loaded));
        return picker;
    }
    // Frames are in the scrolling content's coordinates: x keeps growing past 375 on the second
    // page. The order is that of placement, which can differ from the model's.
    static std::vector<ui::Rect> frames(const std::shared_ptr<YWZManager>& picker)
    {
        std::vector<ui::Rect> result;
        for (const auto& square : picker->squares()) result.push_back(square->frame());
        return result;
    }
    static std::vector<std::int64_t> widths(const YWZManager::Category& category)
    {
        std::vector<std::int64_t> result;
        for (const auto& model : category) result.push_back(model.numberOfSquare);
        return result;
    }
    // The panel in the window, as a client places it.
    void showPanel(const std::shared_ptr<YWZManager>& picker) { window->addSubview(picker->bottomView()); }
};

TEST_F(YWZManagerTest, AKaomojiSpansTheSquaresItsWidthNeeds)
{
    struct Case {
        double width;
        std::int64_t squares;
    };
    // The limit uses the cut 93, not the 93.75 a square is drawn with: 93 still takes one square,
    // 93.1 takes two, and 373 takes five although the panel is 375 wide.
    const double s = 93; // 375 / 4 cut to whole points
    for (const Case& c : {Case{0, 1}, Case{10, 1}, Case{s, 1}, Case{s + 0.1, 2}, Case{2 * s, 2}, Case{2 * s + 0.5, 3},
                          Case{4 * s, 4}, Case{4 * s + 1, 5}})
        EXPECT_EQ(YWZManager::squaresForWidth(c.width, kPanelWidth), c.squares) << c.width;
    EXPECT_EQ(YWZManager::getLengthForContent("a"), 1);
    EXPECT_GT(YWZManager::getLengthForContent(std::string(80, 'W')), 4);
}

TEST_F(YWZManagerTest, ACategoryIsOrderedSoThatRowsFill)
{
    struct Case {
        std::vector<std::int64_t> in;
        std::vector<std::int64_t> out;
    };
    // The 4s come first, then pairs of 3 and 1, then the 2s, then what is left. In the last case
    // the 4 fills a row, two 3 + 1 pairs fill two more, the 2 follows, and the third 3, with no 1
    // left for it, goes to the end.
    const Case cases[] = {
        {{1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}},
        {{3, 3, 3, 1}, {3, 1, 3, 3}},
        {{2, 3, 3}, {2, 3, 3}},
        {{1, 4, 2, 3, 1, 1}, {4, 3, 1, 2, 1, 1}},
        {{3, 1, 3, 2, 4, 3, 1}, {4, 3, 1, 3, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        std::vector<YWZModel> items;
        for (auto w : c.in) items.push_back(item("x", w));
        EXPECT_EQ(widths(YWZManager::arrangeCategory(items)), c.out);
    }
}

TEST_F(YWZManagerTest, SquaresFillRowsOfFourAndPagesOfTwelve)
{
    auto picker = pickerWith({{1, 1, 1, 1, 1}, std::vector<std::int64_t>(13, 1)});
    EXPECT_EQ(frames(picker), (std::vector<ui::Rect>{{0, 0, S, 54}, {S, 0, S, 54}, {2 * S, 0, S, 54},
                                                      {3 * S, 0, S, 54}, {0, 54, S, 54}}));
    EXPECT_EQ(picker->pageControl()->numberOfPages(), 1);
    // The height is three rows of 54 even though these items need two, so it stays the same from
    // tab to tab.
    EXPECT_EQ(picker->scrollView()->contentSize(), (ui::Size{kPanelWidth, 162}));

    picker->showYWZWithSelectedTitle(1);
    auto placed = frames(picker);
    ASSERT_EQ(placed.size(), 13u);
    // Index 11 is the last of page one: row 11 / 4 = 2 gives y = 108, column 11 % 4 = 3 gives x =
    // 281.25.
    EXPECT_EQ(placed[11], (ui::Rect{3 * S, 108, S, 54}));
    EXPECT_EQ(placed[12], (ui::Rect{kPanelWidth, 0, S, 54})); // the second page
    EXPECT_EQ(picker->pageControl()->numberOfPages(), 2);
    EXPECT_EQ(picker->pageControl()->currentPage(), 0);
    EXPECT_EQ(picker->scrollView()->contentSize(), (ui::Size{2 * kPanelWidth, 162}));
}

TEST_F(YWZManagerTest, WideItemsStartNewRowsWhenNothingFillsTheGap)
{
    // (3, 1) share row 1; the two other 3-square items each start a row.
    auto picker = pickerWith({{3, 3, 3, 1}, {2, 3, 3}});
    EXPECT_EQ(frames(picker), (std::vector<ui::Rect>{{0, 0, 3 * S, 54}, {3 * S, 0, S, 54}, {0, 54, 3 * S, 54},
                                                      {0, 108, 3 * S, 54}}));
    // A 2-square item first, then each 3-square item on a row of its own.
    picker->showYWZWithSelectedTitle(1);
    EXPECT_EQ(frames(picker), (std::vector<ui::Rect>{{0, 0, 2 * S, 54}, {0, 54, 3 * S, 54}, {0, 108, 3 * S, 54}}));
    EXPECT_EQ(picker->pageControl()->numberOfPages(), 1);
}

TEST_F(YWZManagerTest, AnItemThatFillsTheRowIsPulledForward)
{
    // 2, 3, then a 2 further on: the later 2 fills row 1 before the 3.
    auto picker = loadedPicker();
    YWZManager::Loaded loaded;
    // Pushed without arrangeCategory, so the reordering seen below is the grid's own: 2 + 3
    // overflows the row of four, the 2 behind it fits.
    loaded.totleArray.push_back({item("a", 2), item("b", 3), item("c", 2)});
    loaded.keyArray.push_back("测试");
    picker->loadCategories(std::move(loaded));
    std::vector<std::string> order;
    for (const auto& square : picker->squares()) order.push_back(square->content());
    EXPECT_EQ(order, (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(frames(picker)[2], (ui::Rect{0, 54, 3 * S, 54}));
}

TEST_F(YWZManagerTest, TheBundleListLoadsOnItsQueueIntoTabsAndAGrid)
{
    auto picker = loadedPicker();
    ASSERT_GE(picker->keyArray().size(), 2u);
    EXPECT_EQ(picker->keyArray().front(), "开心");
    EXPECT_EQ(picker->totleArray().size(), picker->keyArray().size());
    size_t total = 0;
    for (const auto& category : picker->totleArray()) {
        total += category.size();
        for (const auto& model : category) {
            EXPECT_GE(model.numberOfSquare, 1);
            EXPECT_LE(model.numberOfSquare, 4);
            EXPECT_FALSE(model.content.empty());
        }
    }
    EXPECT_GE(total, 36u);
    ASSERT_TRUE(picker->bottomScrollView());
    // 182 + 34 = 216 puts the strip on the panel's lower edge; the panel in turn ends at the
    // screen's 667.
    EXPECT_EQ(picker->bottomScrollView()->frame(), (ui::Rect{0, 182, kPanelWidth, 34}));
    EXPECT_TRUE(picker->bottomScrollView()->tabAtIndex(0)->isSelected());
    EXPECT_EQ(picker->squares().size(), picker->totleArray().front().size());
    EXPECT_EQ(picker->bottomView()->frame(), (ui::Rect{0, 667 - 216, kPanelWidth, 216}));

    showPanel(picker);
    EXPECT_TRUE(driver->expectText("开心"));
    expectScreenshot("kaomoji-panel", {"开心", "(^o^)"});
    // A tab shows its own category from page 0.
    EXPECT_TRUE(driver->tap(picker->keyArray()[1]));
    EXPECT_EQ(picker->squares().size(), picker->totleArray()[1].size());
    EXPECT_EQ(picker->bottomScrollView()->currentIndex(), 1);
    EXPECT_EQ(picker->bottomScrollView()->selectedTitle(), picker->keyArray()[1]);
    EXPECT_FALSE(picker->bottomScrollView()->tabAtIndex(0)->isSelected());
}

TEST_F(YWZManagerTest, AMissingOrMalformedListGivesAnEmptyPanel)
{
    // The resource path belongs to the whole process, so it is kept here and put back after the
    // loop; otherwise later tests would read the sandbox list.
    const auto resources = ns::Bundle::main().resourcesPath();
    const auto dir = ns::Sandbox::dataRoot() / "resources";
    std::filesystem::create_directories(dir / "plist");
    ns::Bundle::main().setResourcesPath(dir);
    for (const char* body : {"", "<plist><string>not a list</string></plist>"}) {
        ASSERT_TRUE(ns::writeFileAtomically(dir / "plist" / "yanwenzi.plist", body));
        // Without the reset, the shared picker would still hold the categories of an earlier load.
        YWZManager::resetSharedInstance();
        auto picker = loadedPicker();
        EXPECT_TRUE(picker->keyArray().empty());
        EXPECT_FALSE(picker->bottomScrollView());
        EXPECT_TRUE(picker->squares().empty());
    }
    ns::Bundle::main().setResourcesPath(resources);

    // A plain string in place of a category is skipped, an empty category stays as a key without
    // items, and inside "杂" the number is skipped while the text entry is kept. The entry's key
    // becomes the title.
    nlohmann::json odd = {{"yanwenzi", nlohmann::json::array({"不是分类", {{"空", nlohmann::json::object()}},
                                                             {{"杂", {{"数字", 3}, {"好", "(^_^)"}}}}})}};
    auto loaded = YWZManager::categoriesFromResource(odd, kPanelWidth);
    EXPECT_EQ(loaded.keyArray, (std::vector<std::string>{"空", "杂"}));
    ASSERT_EQ(loaded.totleArray.size(), 2u);
    EXPECT_TRUE(loaded.totleArray[0].empty());
    ASSERT_EQ(loaded.totleArray[1].size(), 1u);
    EXPECT_EQ(loaded.totleArray[1][0].title, "好");
}

TEST_F(YWZManagerTest, ATooWideKaomojiIsLeftOut)
{
    // 80 wide letters need more than the four squares of a row, so this entry has no place in the
    // grid; its neighbour stays.
    nlohmann::json resource = {{"yanwenzi", {{{"长", {{"长", std::string(80, 'W')}, {"短", "(^o^)"}}}}}}};
    auto loaded = YWZManager::categoriesFromResource(resource, kPanelWidth);
    ASSERT_EQ(loaded.totleArray.size(), 1u);
    ASSERT_EQ(loaded.totleArray[0].size(), 1u);
    EXPECT_EQ(loaded.totleArray[0][0].content, "(^o^)");
}

TEST_F(YWZManagerTest, ChoosingATabScrollsTheStripOnlyWithinItsContent)
{
    // Three tabs do not fill the strip: the last one leaves it where it is.
    auto picker = pickerWith({{1}, {1, 1}, {2}});
    showPanel(picker);
    EXPECT_TRUE(driver->tap("类2"));
    advance(0.5);
    EXPECT_DOUBLE_EQ(picker->bottomScrollView()->scrollView()->contentOffset().x, 0);
    EXPECT_EQ(frames(picker), (std::vector<ui::Rect>{{0, 0, 2 * S, 54}}));

    // Ten tabs (550 pt): the last brings the strip to its end, the first back to 0.
    picker = pickerWith(std::vector<std::vector<std::int64_t>>(10, {1}));
    auto strip = picker->bottomScrollView();
    // At 55 a tab, tab 9 starts at 495, outside the 375 on show, so the strip's handler is called
    // directly instead of tapping.
    strip->didSelectedBtn(strip->tabAtIndex(9));
    advance(0.5);
    EXPECT_DOUBLE_EQ(strip->scrollView()->contentOffset().x, 550 - kPanelWidth);
    EXPECT_EQ(strip->currentIndex(), 9);
    strip->didSelectedBtn(strip->tabAtIndex(0));
    advance(0.5);
    EXPECT_DOUBLE_EQ(strip->scrollView()->contentOffset().x, 0);
}

TEST_F(YWZManagerTest, APickReachesOnlyTheCurrentClient)
{
    auto picker = pickerWith({{1, 1, 1}});
    showPanel(picker);
    auto first = std::make_shared<RecordingKaomojiClient>();
    auto second = std::make_shared<RecordingKaomojiClient>();
    auto squares = picker->squares();
    ASSERT_EQ(squares.size(), 3u);

    EXPECT_TRUE(driver->tapView(squares[0]->tapBtn())); // nobody holds the picker
    picker->setDelegate(first);
    EXPECT_TRUE(driver->tapView(squares[1]->tapBtn()));
    picker->setDelegate(second);
    EXPECT_TRUE(driver->tapView(squares[2]->tapBtn()));
    second.reset(); // a client that went away
    EXPECT_TRUE(driver->tapView(squares[0]->tapBtn()));

    // The first client gets one pick out of four taps: the tap before it was set, the one sent to
    // its successor and the one after that successor was gone must not reach it.
    EXPECT_EQ(first->picked, (std::vector<std::string>{squares[1]->content()}));
    EXPECT_EQ(squares[0]->backgroundColor(), ui::Color::clear());
}

TEST_F(YWZManagerTest, TheDotsFollowThePageTheGridComesToRestOn)
{
    // 20 single squares make two pages, 12 and 8.
    auto picker = pickerWith({std::vector<std::int64_t>(20, 1)});
    showPanel(picker);
    EXPECT_TRUE(driver->swipe(render::SwipeDirection::Left, picker->scrollView()));
    advance(1);
    EXPECT_DOUBLE_EQ(picker->scrollView()->contentOffset().x, kPanelWidth);
    EXPECT_EQ(picker->pageControl()->currentPage(), 1);
}

} // namespace
