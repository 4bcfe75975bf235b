// The category filter page under its drop-down menu: the first request, each panel
// opened, chosen and applied with the conditions growing across panels, a group set
// back to its no-limit option leaving its key out, a change not applied staying out of
// the next pull-up, the tag panel without tags and with tags that came later, the tag
// chips' wrapping on a phone and a tablet, and a refused answer ending the refresh.
#include "core/util/QMValueKinds.h"
#include "core/model/QMCategory.h"
#include "frame/kit/DefaultColor.h"
#include "platform/foundation/Device.h"
#include "platform/kits/Analytics.h"
#include "store/detail/QMBookDetailViewController.h"
#include "store/lists/TJCategoryFilterViewController.h"
#include "store/lists/TJFilterConditionCell.h"
#include "store/lists/TJFilterTagsCell.h"
#include "tests/support/LibraryScreenFixture.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

using nlohmann::json;
using test::FakeAnswer;

namespace {

const char* const kPath = TJCategoryFilterViewController::kFilterSearchPath;
const char* const kConditionKeys[] = {"tags", "order", "filter_word", "up_status", "is_paid", "filter_uptime"};

// `count` books from place `first` on; the book at place i has the id 100 + i.
json books(int first, int count)
{
    json list = json::array();
    for (int i = first; i < first + count; ++i)
        list.push_back({{"book_id", std::to_string(100 + i)},
                        {"book_name", "书" + std::to_string(i)},
                        {"author_name", "佚名"},
                        {"last_chapter_info", {{"chapter_title", "第" + std::to_string(i) + "章"}}}});
    return list;
}

json tagList(const std::vector<std::string>& tags)
{
    json list = json::array();
    for (const auto& tag : tags) list.push_back({{"tag_name", tag}});
    return list;
}

class CategoryFilterScreenTest : public test::LibraryScreenFixture {
protected:
    CategoryFilterScreenTest() { kits::Analytics::reset(); }

    // Pages of ten books (page n holds books 10n…), with `tags` on every answer.
    void serve(std::vector<std::string> tags = {"玄幻", "热血", "穿越"})
    {
        server.route(kPath, [tags](const test::FakeRequest& request) {
            const int page = std::stoi(request.field("page"));
            return FakeAnswer::success({{"book_list", books(page * 10, 10)}, {"tag_list", tagList(tags)}});
        });
    }

    std::shared_ptr<TJCategoryFilterViewController> open()
    {
        showRoot();
        auto category = std::make_shared<QMCategory>();
        category->category_index = "3";
        category->category_name = "玄幻奇幻";
        screen = std::make_shared<TJCategoryFilterViewController>();
        screen->setCategory(category);
        navigation->pushViewController(screen, ui::Animated::Yes);
        EXPECT_TRUE(driver->waitUntil([&] { return screen->bookArray().size() == 10; }, 5));
        driver->wait(0.5);
        return screen;
    }

    // Waits for the request number `count` to the list and gives it.
    test::FakeRequest request(size_t count)
    {
        EXPECT_TRUE(driver->waitUntil([&] { return server.requestCount(kPath) >= count && !screen->isLoading(); }, 5))
            << count;
        driver->wait(0.5);
        const auto all = server.requestsTo(kPath);
        return all.size() >= count ? all[count - 1] : test::FakeRequest();
    }

    // The condition fields a request carried.
    static std::map<std::string, std::string> conditions(const test::FakeRequest& request)
    {
        std::map<std::string, std::string> found;
        for (const char* key : kConditionKeys)
            if (request.hasField(key)) found[key] = request.field(key);
        return found;
    }

    void openPanel(const std::string& title)
    {
        ASSERT_TRUE(driver->tap(title));
        driver->wait(0.5);
        ASSERT_TRUE(screen->filterMenu()->isOpen());
    }

    // The chip of option `option` in filter group `group` (the filter panel is open).
    std::shared_ptr<ui::View> optionChip(int group, int option)
    {
        auto cell = screen->filterMenu()->tableView()->cellForRowAtIndexPath({0, group});
        return cell ? cell->contentView()->viewWithTag(option) : nullptr;
    }
    void tapOption(int group, int option)
    {
        auto chip = optionChip(group, option);
        ASSERT_TRUE(chip) << group << "/" << option;
        ASSERT_TRUE(driver->tapView(chip));
        driver->wait(0.2);
    }

    bool hasEvent(const std::string& name, const kits::Analytics::Attributes& attributes) const
    {
        for (const auto& event : kits::Analytics::recordedEvents())
            if (event.name == name && event.attributes == attributes) return true;
        return false;
    }

    std::shared_ptr<TJCategoryFilterViewController> screen;
};

TEST_F(CategoryFilterScreenTest, EachPanelAppliedAddsItsConditionsToTheFirstPage)
{
    serve();
    open();
    const auto first = request(1);
    EXPECT_EQ(first.field("category_index"), "3");
    EXPECT_EQ(first.field("count"), "10");
    EXPECT_EQ(first.field("page"), "0");
    EXPECT_EQ(first.field("account"), "reader1");
    EXPECT_TRUE(conditions(first).empty());
    EXPECT_TRUE(driver->expectText("玄幻奇幻"));
    EXPECT_TRUE(driver->expectText("书0"));

    // The bar: three titles over a white strip 38 points high under the navigation bar.
    auto probe = test::PixelProbe::ofWindow(*window);
    EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({2, 64 + 19}), ui::Color::white()));

    // Tags: two chosen in this order, then applied.
    openPanel("标签");
    EXPECT_DOUBLE_EQ(screen->filterMenu()->frame().size.height, 38 + 15 + 25 + 15 + 55);
    ASSERT_TRUE(driver->tap("热血"));
    ASSERT_TRUE(driver->tap("玄幻"));
    driver->wait(0.3);
    // A chosen chip is green with white text.
    const auto chip = screen->filterMenu()->tagsArray()[1]->frame;
    probe = test::PixelProbe::ofWindow(*window);
    EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({chip.origin.x + 4, 64 + 38 + chip.midY()}), DefaultColor::defaultGreenColor()));
    // Below the panel the list is dimmed by the backdrop.
    const ui::Color dimmed = probe.colorAt({2, 64 + screen->filterMenu()->frame().size.height + 20});
    EXPECT_LT(dimmed.red, 0.6) << test::PixelProbe::describe(dimmed);
    expectScreenshot("filter-tags-panel", {"玄幻", "完成"});
    ASSERT_TRUE(driver->tap("完成"));
    auto applied = request(2);
    EXPECT_EQ(applied.field("page"), "0");
    EXPECT_EQ(json::parse(applied.field("tags")), json::parse(R"([{"tag":"热血","filter":"1"},{"tag":"玄幻","filter":"1"}])"));
    EXPECT_FALSE(screen->filterMenu()->isOpen());
    EXPECT_TRUE(hasEvent("discover_category_filter", {{"标签", "热血,玄幻"}, {"人气排序", "总点击排序"}}));

    // The order: one row tapped applies at once, beside the tags.
    openPanel("排序");
    EXPECT_DOUBLE_EQ(screen->filterMenu()->frame().size.height, 38 + 264);
    ASSERT_TRUE(driver->tap("更新时间排序"));
    applied = request(3);
    EXPECT_EQ(conditions(applied).size(), 2u);
    EXPECT_EQ(applied.field("order"), "uptime");
    EXPECT_TRUE(applied.hasField("tags"));

    // The filter groups, one option each, then the other options of two groups.
    struct Case {
        std::vector<std::pair<int, int>> taps; // group, option
        std::map<std::string, std::string> expected;
    };
    const Case cases[] = {
        {{{1, 2}, {2, 2}, {0, 3}, {3, 4}}, {{"up_status", "1"}, {"is_paid", "1"}, {"filter_word", "3"}, {"filter_uptime", "4"}}},
        {{{1, 1}, {2, 1}}, {{"up_status", "0"}, {"is_paid", "0"}, {"filter_word", "3"}, {"filter_uptime", "4"}}},
        // Back to "全部" and "不限": their keys leave, the others stay.
        {{{1, 0}, {2, 0}}, {{"filter_word", "3"}, {"filter_uptime", "4"}}},
        // The chosen option tapped again: the group has no choice and no key.
        {{{0, 3}}, {{"filter_uptime", "4"}}},
    };
    size_t count = 3;
    for (const auto& c : cases) {
        openPanel("筛选");
        for (const auto& [group, option] : c.taps) tapOption(group, option);
        ASSERT_TRUE(driver->tap("完成"));
        applied = request(++count);
        EXPECT_EQ(applied.field("page"), "0") << count;
        auto sent = conditions(applied);
        EXPECT_EQ(sent.erase("order"), 1u) << count;
        EXPECT_EQ(sent.erase("tags"), 1u) << count;
        EXPECT_EQ(sent, c.expected) << count;
    }
    EXPECT_TRUE(hasEvent("discover_category_filter",
                         {{"标签", "热血,玄幻"}, {"人气排序", "更新时间排序"}, {"更新时间", "一月内"}}));

    // A row opens the book's detail page.
    ASSERT_TRUE(driver->tap("书1"));
    driver->wait(1);
    auto detail = std::dynamic_pointer_cast<QMBookDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->bookID(), "101");
}

TEST_F(CategoryFilterScreenTest, APullUpSendsTheLastAppliedConditionsAndAsksAgainAfterAFailure)
{
    serve();
    open();
    openPanel("筛选");
    tapOption(1, 2); // 完本
    ASSERT_TRUE(driver->tap("完成"));
    request(2);
    ASSERT_TRUE(driver->waitUntil([&] { return screen->page() == 1; }, 5));

    // Changed in the menu but not applied: the menu drops the key, the page keeps it.
    openPanel("筛选");
    tapOption(1, 1); // 连载
    EXPECT_FALSE(screen->filterMenu()->filterDict().contains("up_status"));
    ASSERT_TRUE(driver->tapName("filter_menu_backdrop"));
    driver->wait(0.5);
    EXPECT_FALSE(screen->filterMenu()->isOpen());
    EXPECT_DOUBLE_EQ(screen->filterMenu()->frame().size.height, 38);

    screen->footer()->beginRefreshing();
    auto pullUp = request(3);
    EXPECT_EQ(pullUp.field("page"), "1");
    EXPECT_EQ(pullUp.field("up_status"), "1");
    ASSERT_TRUE(driver->waitUntil([&] { return screen->bookArray().size() == 20; }, 5));

    // A failed page is asked for again; the rows stay.
    server.routeSequence(kPath, {FakeAnswer::raw("").withStatus(500), FakeAnswer::success({{"book_list", books(20, 10)}})});
    screen->footer()->beginRefreshing();
    EXPECT_EQ(request(4).field("page"), "2");
    ASSERT_TRUE(driver->waitUntil([&] { return !screen->footer()->isRefreshing(); }, 5));
    EXPECT_EQ(screen->bookArray().size(), 20u);
    screen->footer()->beginRefreshing();
    EXPECT_EQ(request(5).field("page"), "2");
    ASSERT_TRUE(driver->waitUntil([&] { return screen->bookArray().size() == 30; }, 5));
    EXPECT_EQ(screen->page(), 3);
}

TEST_F(CategoryFilterScreenTest, WithoutTagsTheTagPanelIsAnEmptyRowUntilTagsArrive)
{
    serve({});
    open();
    openPanel("标签");
    EXPECT_DOUBLE_EQ(screen->filterMenu()->tableView()->rectForRowAtIndexPath({0, 0}).size.height, 15);
    EXPECT_DOUBLE_EQ(screen->filterMenu()->frame().size.height, 38 + 15 + 55);
    ASSERT_TRUE(driver->tap("完成"));
    EXPECT_EQ(request(2).field("tags"), "[]");

    // The next answer brings tags: the panel builds its chips from them.
    serve({"都市"});
    screen->header()->beginRefreshing();
    request(3);
    ASSERT_TRUE(driver->waitUntil([&] { return !screen->tagsArray().empty(); }, 5));
    openPanel("标签");
    ASSERT_EQ(screen->filterMenu()->tagsArray().size(), 1u);
    EXPECT_TRUE(driver->expectText("都市"));
    // The tags of a later answer do not replace them.
    serve({"历史"});
    screen->header()->beginRefreshing();
    request(4);
    EXPECT_EQ(screen->tagsArray(), std::vector<std::string>{"都市"});
}

// A tag's name is a name of its kind: one with a control character or longer than a name
// may be makes no chip, the others keep their order.
TEST_F(CategoryFilterScreenTest, TagNamesNotOfTheirKindMakeNoChip)
{
    // One character on screen, past the names' bound.
    std::string accents = "a";
    for (std::size_t i = 0; i < kQMLongestName; ++i) accents += "\u0301";
    serve({"都市", std::string("玄幻\0x", 8), "热血\x1b", accents, "历史"});
    open();
    ASSERT_TRUE(driver->waitUntil([&] { return !screen->tagsArray().empty(); }, 5));
    EXPECT_EQ(screen->tagsArray(), (std::vector<std::string>{"都市", "历史"}));
}

TEST_F(CategoryFilterScreenTest, ARefusedAnswerEndsTheRefresh)
{
    server.route(kPath, FakeAnswer::failure("300001", "暂不支持该操作"));
    showRoot();
    screen = std::make_shared<TJCategoryFilterViewController>();
    screen->setCategory(std::make_shared<QMCategory>());
    navigation->pushViewController(screen, ui::Animated::Yes);
    request(1);
    ASSERT_TRUE(driver->waitUntil([&] { return !screen->header()->isRefreshing(); }, 5));
    EXPECT_TRUE(screen->bookArray().empty());
}

// Tag chips wrap inside the side margins, one 35-point line after another, and stop
// before an eighth line; a tablet fits more on a line.
TEST_F(CategoryFilterScreenTest, TagChipsWrapWithinSevenLines)
{
    std::vector<std::string> tags;
    for (int i = 0; i < 60; ++i) tags.push_back("标签" + std::to_string(i));
    for (double width : {375.0, 768.0}) {
        const auto chips = TJFilterMenuView::calulateFilterTags(tags, width);
        ASSERT_FALSE(chips.empty());
        double lastY = chips.front()->frame.origin.y;
        double lastRight = 0;
        for (size_t i = 0; i < chips.size(); ++i) {
            const ui::Rect f = chips[i]->frame;
            EXPECT_EQ(chips[i]->indexTag, static_cast<std::int64_t>(i));
            EXPECT_EQ(chips[i]->titleTag, "tags");
            EXPECT_DOUBLE_EQ(f.size.height, 25);
            EXPECT_GE(f.origin.x, 15);
            EXPECT_LE(f.maxX(), width - 15) << width << " chip " << i;
            if (f.origin.y == lastY && i > 0) {
                EXPECT_DOUBLE_EQ(f.origin.x, lastRight + 10);
            } else if (i > 0) {
                EXPECT_DOUBLE_EQ(f.origin.y, lastY + 35);
                EXPECT_DOUBLE_EQ(f.origin.x, 15);
                EXPECT_GT(lastRight + 10 + f.size.width, width - 15) << "it would not have fitted";
            }
            lastY = f.origin.y;
            lastRight = f.maxX();
        }
        EXPECT_DOUBLE_EQ(chips.back()->frame.origin.y, 15 + 35 * 6) << width;
        EXPECT_LT(chips.size(), tags.size()) << "an eighth line gets no chips";
    }
    EXPECT_GT(TJFilterMenuView::calulateFilterTags(tags, 768).size(), TJFilterMenuView::calulateFilterTags(tags, 375).size());

    // The option chips start right of the group name and wrap back there.
    for (double width : {375.0, 768.0})
        for (const auto& group : TJFilterMenuView::calculateFilterModels(width)) {
            EXPECT_TRUE(group.front()->selecteed);
            for (const auto& chip : group) {
                EXPECT_GE(chip->frame.origin.x, 80);
                EXPECT_LE(chip->frame.maxX(), width - 10);
            }
        }
    EXPECT_GT(TJFilterMenuView::calculateFilterModels(375)[0].back()->frame.origin.y, 10) << "字数 wraps on a phone";
    EXPECT_EQ(TJFilterMenuView::calculateFilterModels(768)[0].back()->frame.origin.y, 10);
}

TEST_F(CategoryFilterScreenTest, ATagPanelOnATablet)
{
    ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Pad);
    ns::Device::current().setScreen(768, 1024, 2);
    window = ui::Window::create();
    window->makeKeyAndVisible();
    driver = std::make_unique<render::UIDriver>(window);
    std::vector<std::string> tags;
    for (int i = 0; i < 12; ++i) tags.push_back("标签" + std::to_string(i));
    serve(tags);
    open();
    openPanel("标签");
    const auto& chips = screen->filterMenu()->tagsArray();
    ASSERT_EQ(chips.size(), 12u);
    EXPECT_DOUBLE_EQ(screen->filterMenu()->frame().size.height, 38 + chips.back()->frame.maxY() + 15 + 55);
    // Unchosen chips are white with a grey border, inside the panel.
    const auto chip = chips[11]->frame;
    auto probe = test::PixelProbe::ofWindow(*window);
    EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({chip.midX(), 64 + 38 + chip.origin.y + 3}), ui::Color::white()));
    expectScreenshot("filter-tags-tablet", {"标签0", "筛选"});
}

} // namespace
