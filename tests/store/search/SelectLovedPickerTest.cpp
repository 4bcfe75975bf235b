// The preference and filter picker: filter mode returns each section's chosen position
// ("" while untouched), keeps one choice per section (also scrolled away and back) and
// draws the chosen option green; preference mode presets the reader's stored categories,
// toggles any number and saves them with the server, also a preferred category no longer
// stored, and stays open when the save fails.
#include "core/dal/QMCategoryDAL.h"
#include "core/dal/QMUserBaseDAL.h"
#include "frame/kit/DefaultColor.h"
#include "store/search/SelectReaderLovedViewController.h"
#include "tests/support/LibraryScreenFixture.h"
#include "tests/support/PixelProbe.h"

#include <gtest/gtest.h>

#include <algorithm>

using test::FakeAnswer;

namespace {

class OrderRecorder : public SelectReaderLovedViewControllerDelegate {
public:
    void sortWithOrderDict(const std::map<std::string, std::string>& orderDict) override { orders.push_back(orderDict); }
    std::vector<std::map<std::string, std::string>> orders;
};

class SelectLovedPickerTest : public test::LibraryScreenFixture {
protected:
    std::shared_ptr<SelectReaderLovedViewController> openPicker(bool favour)
    {
        if (!root) showRoot();
        auto picker = std::make_shared<SelectReaderLovedViewController>();
        picker->setIsFavour(favour);
        picker->setDelegate(recorder);
        navigation->pushViewController(picker, ui::Animated::No);
        driver->wait(0.5);
        return picker;
    }
    static std::map<std::string, std::string> order(std::string sort, std::string word, std::string uptime, std::string other)
    {
        return {{"filter_sort", sort}, {"filter_word", word}, {"filter_uptime", uptime}, {"filter_other", other}};
    }
    static void storeCategories()
    {
        QMCategoryDAL::ModelList list;
        const char* rows[][3] = {{"1", "玄幻", "1"}, {"2", "都市", "1"}, {"3", "言情", "2"}, {"4", "名著", "3"}};
        for (const auto& row : rows) {
            auto category = std::make_shared<QMCategory>();
            category->category_id = std::string("c") + row[0];
            category->category_index = row[0];
            category->category_name = row[1];
            category->category_type = row[2];
            list.push_back(category);
        }
        QMCategoryDAL::updateCoreModelArray(list);
    }
    std::shared_ptr<OrderRecorder> recorder = std::make_shared<OrderRecorder>();
};

TEST_F(SelectLovedPickerTest, FilterModeReturnsEachSectionsPositionAndEmptyWhileUntouched)
{
    auto picker = openPicker(false);
    ASSERT_TRUE(driver->expectText("筛选"));
    EXPECT_EQ(picker->tableView()->frame(), (ui::Rect{0, 0, 375, 603}));
    for (int row = 0; row < 4; ++row)
        EXPECT_DOUBLE_EQ(picker->heightForRowAtIndexPath(*picker->tableView(), {0, row}), row < 3 ? 159 : 111) << row;
    // 字数 fills two rows of three on a phone.
    auto words = picker->sectionViewAtRow(1);
    ASSERT_EQ(words->buttons().size(), 6u);
    EXPECT_EQ(words->buttons()[3]->frame(), (ui::Rect{15, 98.5, 90, 33}));
    EXPECT_EQ(words->buttons()[5]->frame().origin.x, 375 - 15 - 90);

    ASSERT_TRUE(driver->tap("确定"));
    driver->wait(0.5);
    ASSERT_EQ(recorder->orders.size(), 1u);
    EXPECT_EQ(recorder->orders[0], order("", "", "", "")) << "untouched sections are empty, not \"0\"";
    EXPECT_NE(navigation->topViewController(), picker);

    // Every opening starts afresh; "三日内" is position 1, "不限" position 0.
    picker = openPicker(false);
    ASSERT_TRUE(driver->tap("三日内"));
    ASSERT_TRUE(driver->tap("女生小说"));
    EXPECT_EQ(picker->orderDict(), order("2", "", "1", ""));
    auto uptime = picker->sectionViewAtRow(2);
    ASSERT_TRUE(driver->tapView(uptime->buttonTitled("不限")));
    EXPECT_EQ(picker->orderDict(), order("2", "", "0", ""));
    // Tapping the chosen option changes nothing.
    ASSERT_TRUE(driver->tap("女生小说"));
    EXPECT_EQ(picker->orderDict(), order("2", "", "0", ""));
    auto sort = picker->sectionViewAtRow(0);
    ASSERT_EQ(sort->dataArray().size(), 1u);
    EXPECT_EQ(sort->dataArray()[0]->currentTitle(), "女生小说");

    // The chosen option is drawn green with a white title; the others white.
    const auto probe = test::PixelProbe::ofWindow(*window);
    const ui::Rect chosen = driver->visibleRect(sort->buttonTitled("女生小说"));
    const ui::Rect other = driver->visibleRect(sort->buttonTitled("男生小说"));
    EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({chosen.origin.x + 12, chosen.origin.y + 16}),
                                       DefaultColor::defaultGreenColor()))
        << test::PixelProbe::describe(probe.colorAt({chosen.origin.x + 12, chosen.origin.y + 16}));
    EXPECT_TRUE(test::PixelProbe::near(probe.colorAt({other.origin.x + 12, other.origin.y + 16}), ui::Color::white()));
    expectScreenshot("filter-picker", {"只看完本", "男生小说"});

    // A row scrolled away and back shows the choice the picker returns.
    ASSERT_TRUE(driver->tap("只看完本"));
    picker->tableView()->setContentOffset({0, 200});
    driver->wait(0.3);
    picker->tableView()->setContentOffset({0, 0});
    driver->wait(0.3);
    EXPECT_EQ(picker->sectionViewAtRow(3)->dataArray().at(0)->currentTitle(), "只看完本");
    ASSERT_TRUE(driver->tap("确定"));
    driver->wait(1);
    ASSERT_EQ(recorder->orders.size(), 2u);
    EXPECT_EQ(recorder->orders[1], order("2", "", "0", "1"));
}

TEST_F(SelectLovedPickerTest, PreferenceModeSavesTheChosenCategoriesAlsoOnesNoLongerStored)
{
    storeCategories();
    auto reader = QMUserBase::shareInstance();
    reader->category_prefer = "2,9";
    QMUserBaseDAL::updateUserBaseWithModel(*reader);
    server.routeSequence("reader/mod_my_info",
                         {FakeAnswer::failure("300500", "保存失败"),
                          FakeAnswer::success({{"reader_info", {{"category_prefer", {"9", "2", "3"}}}}})});

    auto picker = openPicker(true);
    ASSERT_TRUE(driver->expectText("偏好"));
    for (const char* section : {"男生小说", "女生小说", "经典小说"}) EXPECT_TRUE(driver->expectText(section)) << section;
    auto male = picker->sectionViewAtRow(0);
    ASSERT_EQ(male->dataArray().size(), 1u) << "the stored preference is preset";
    EXPECT_EQ(male->dataArray()[0]->currentTitle(), "都市");
    EXPECT_EQ(picker->dateArray(), (std::vector<std::string>{"2", "9"}));

    // Twice on a preset category: chosen again, now at the end; a third one joins.
    ASSERT_TRUE(driver->tap("都市"));
    EXPECT_TRUE(male->dataArray().empty());
    ASSERT_TRUE(driver->tap("都市"));
    ASSERT_TRUE(driver->tap("言情"));
    EXPECT_EQ(picker->dateArray(), (std::vector<std::string>{"9", "2", "3"}));

    // A failed save is told and leaves the screen open with the choices as made, 确定
    // ready for another try.
    ASSERT_TRUE(driver->tap("确定"));
    ASSERT_TRUE(driver->waitUntil(
        [&] {
            const auto told = app->toastMessages();
            return std::find(told.begin(), told.end(), "保存失败") != told.end();
        },
        5));
    EXPECT_EQ(navigation->topViewController(), picker);
    EXPECT_EQ(picker->dateArray(), (std::vector<std::string>{"9", "2", "3"}));

    // Another try is a new tap, once the toast has been read.
    driver->wait(1);
    ASSERT_TRUE(driver->tap("确定"));
    ASSERT_TRUE(driver->waitUntil([&] { return navigation->topViewController() != picker; }, 5));
    driver->wait(1);
    const auto request = server.lastRequestTo("reader/mod_my_info");
    EXPECT_EQ(request->field("category_prefer"), "9,2,3");
    EXPECT_EQ(request->field("account"), "reader1");
    EXPECT_EQ(request->field("login_token"), "token1");
    EXPECT_EQ(reader->category_prefer, "9,2,3");
    auto stored = QMUserBaseDAL::getUserInfomationFromDB();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->category_prefer, "9,2,3");
    EXPECT_TRUE(recorder->orders.empty()) << "preference mode answers no filter";
}

TEST_F(SelectLovedPickerTest, ADoubleTapOnConfirmSavesOnceWhileTheAnswerIsHeldBack)
{
    storeCategories();
    QMUserBase::shareInstance()->category_prefer = "1";
    server.route("reader/mod_my_info", FakeAnswer::success({{"reader_info", {{"category_prefer", {"1", "3"}}}}})
                                           .withDelay(std::chrono::seconds(3)));
    auto picker = openPicker(true);
    ASSERT_TRUE(driver->tap("言情"));
    ASSERT_TRUE(driver->tap("确定"));
    ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount("reader/mod_my_info") == 1; }, 2));
    ASSERT_TRUE(driver->tap("确定"));
    ASSERT_TRUE(driver->waitUntil([&] { return navigation->topViewController() != picker; }, 5));
    driver->wait(1);
    EXPECT_EQ(server.requestCount("reader/mod_my_info"), 1) << "a second tap while saving sends nothing";
    EXPECT_EQ(QMUserBase::shareInstance()->category_prefer, "1,3");
}

TEST_F(SelectLovedPickerTest, AnEmptyPreferenceOpensWithNothingChosen)
{
    storeCategories();
    QMUserBase::shareInstance()->category_prefer = "";
    server.route("reader/mod_my_info", FakeAnswer::success({{"reader_info", {{"category_prefer", {"4"}}}}}));
    auto picker = openPicker(true);
    for (int row = 0; row < 3; ++row) EXPECT_TRUE(picker->sectionViewAtRow(row)->dataArray().empty()) << row;
    ASSERT_TRUE(driver->tap("名著"));
    // The one empty value of an empty preference stays and is sent back.
    EXPECT_EQ(picker->dateArray(), (std::vector<std::string>{"", "4"}));
    ASSERT_TRUE(driver->tap("确定"));
    ASSERT_TRUE(driver->waitUntil([&] { return navigation->topViewController() != picker; }, 5));
    driver->wait(1);
    EXPECT_EQ(server.lastRequestTo("reader/mod_my_info")->field("category_prefer"), ",4");
    EXPECT_EQ(QMUserBase::shareInstance()->category_prefer, "4");
}

} // namespace
