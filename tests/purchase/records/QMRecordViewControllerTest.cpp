// The recharge records against the fake book server: the request with its trailing
// "?" and the reader's login, each row's money, channel and relative time, the empty
// text after a pull that brings nothing and its removal when rows come back, a failed
// pull keeping the list.
#include "core/util/QMDateManager.h"
#include "purchase/records/QMRecordTableViewCell.h"
#include "purchase/records/QMRecordViewController.h"
#include "tests/purchase/PurchaseFixture.h"
#include "tests/support/WidestValues.h"

#include <gtest/gtest.h>

using test::FakeAnswer;

namespace {

// Gives a time that lies the given number of seconds before now, as text in the server's form. The
// expected "刚刚" or "3小时前" therefore holds whenever the test runs.
std::string timeAgo(double seconds)
{
    return QMDateManager::convertDateToString(ns::now() - seconds, true);
}

// Wraps the items in the list field that the screen reads; an empty vector gives a list that is
// present but has no rows.
nlohmann::json records(const std::vector<nlohmann::json>& items)
{
    return {{"recharge_record_list", items}};
}

class QMRecordViewControllerTest : public purchasetest::PurchaseFixture {
protected:
    // Returns right after the push, before the first answer is in, so callers have to wait for
    // dataArray or for the request themselves.
    std::shared_ptr<QMRecordViewController> openRecords()
    {
        show(std::make_shared<SubBaseViewController>());
        auto screen = std::make_shared<QMRecordViewController>();
        navigation->pushViewController(screen, ui::Animated::No);
        return screen;
    }
    std::vector<std::shared_ptr<QMRecordTableViewCell>> rows() const
    {
        return driver->findAllByClass<QMRecordTableViewCell>();
    }
    bool emptyTextShown(const std::shared_ptr<QMRecordViewController>& screen) const
    {
        // The view may not exist before it is first needed, so it is checked for null first. The
        // text must be found on the screen as well, since a view that is not hidden could still
        // lack it.
        return screen->noRecordView && !screen->noRecordView->isHidden() &&
               driver->findByText(QMRecordViewController::kEmptyText) != nullptr;
    }
    // The caller passes the number of requests seen so far, and the pull counts as sent once the
    // server has more. After the opening request that number is 1, so the helper waits for the
    // second. Only then does it wait for the header to stop, which shows that the answer was
    // handled.
    void pull(const std::shared_ptr<QMRecordViewController>& screen, size_t requestsBefore)
    {
        screen->refreshHeader()->beginRefreshing();
        ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount("recharge/get_recharge_record_list") > requestsBefore; }, 3));
        ASSERT_TRUE(driver->waitUntil([&] { return !screen->refreshHeader()->isRefreshing(); }, 5));
    }
};

TEST_F(QMRecordViewControllerTest, RowsShowTheMoneyTheChannelAndHowLongAgo)
{
    // The three rows mix the forms a server may send: the amount as text, as a number and as null,
    // the last one also without a time.
    server.route("recharge/get_recharge_record_list",
                 FakeAnswer::success(records({
                     {{"recharge_id", "1"}, {"qmb", "100"}, {"recharge_type", "1"}, {"ctime", timeAgo(10)}},
                     {{"recharge_id", "2"}, {"qmb", 3300}, {"recharge_type", "5"}, {"ctime", timeAgo(3 * 3600)}},
                     {{"recharge_id", "3"}, {"qmb", nullptr}, {"recharge_type", "3"}},
                 })));
    auto screen = openRecords();
    ASSERT_TRUE(driver->waitUntil([&] { return screen->dataArray.size() == 3; }, 5));
    driver->wait(0.1);
    EXPECT_TRUE(driver->expectText("充值记录"));

    const auto request = server.lastRequestTo("recharge/get_recharge_record_list");
    ASSERT_TRUE(request) << "the path with its trailing \"?\" reaches the server as the path";
    EXPECT_EQ(request->field("account"), "reader1");
    EXPECT_EQ(request->field("login_token"), "token1");

    struct Row {
        std::string money, channel, time;
    };
    // "100" and 3300 print alike. The null amount leaves "充值青芒币" with no figure, type "3" has no
    // channel text, and a missing time leaves its label empty. 3 * 3600 seconds reads as "3小时前".
    const std::vector<Row> expected = {
        {"充值100青芒币", "APP Store 充值", "刚刚"}, {"充值3300青芒币", "支付宝充值", "3小时前"}, {"充值青芒币", "", ""}};
    auto cells = rows();
    ASSERT_EQ(cells.size(), expected.size());
    // The cells are sorted from top to bottom before they are compared, so the test does not
    // depend on the order in which the finder returns them.
    std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a->frame().origin.y < b->frame().origin.y; });
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cells[i]->rechargeMoneyLabel->text(), expected[i].money);
        EXPECT_EQ(cells[i]->rechargeFromLabel->text(), expected[i].channel);
        EXPECT_EQ(cells[i]->rechargeTimeLabel->text(), expected[i].time);
        EXPECT_DOUBLE_EQ(cells[i]->frame().size.height, 55);
        // The channel sits 10 right of the money, the time 6 below it.
        const ui::Rect money = cells[i]->rechargeMoneyLabel->frame();
        EXPECT_DOUBLE_EQ(money.origin.x, 15);
        EXPECT_DOUBLE_EQ(money.origin.y, 14);
        // The money label is as wide as its text, which need not be a whole number, so this
        // position is compared with a small tolerance.
        EXPECT_NEAR(cells[i]->rechargeFromLabel->frame().origin.x, money.maxX() + 10, 0.01);
        EXPECT_DOUBLE_EQ(cells[i]->rechargeTimeLabel->frame().origin.y, money.maxY() + 6);
    }
    EXPECT_FALSE(emptyTextShown(screen));
}

// Amounts of 2^63 - 1, as text and as numbers: every digit shows, nothing is cut or
// drawn over anything else.
TEST_F(QMRecordViewControllerTest, TheWidestAmountsShowWhole)
{
    // The whole screen is opened anew for each form, since text and numbers are parsed differently
    // but must look the same.
    for (auto counts : {test::WidestCounts::Text, test::WidestCounts::Number}) {
        std::vector<nlohmann::json> items;
        for (int i = 1; i <= 3; ++i)
            items.push_back({{"recharge_id", std::to_string(i)}, {"qmb", "1"}, {"recharge_type", std::to_string(i)},
                             {"ctime", timeAgo(10)}});
        server.route("recharge/get_recharge_record_list", FakeAnswer::success(test::widened(records(items), counts)));
        auto screen = openRecords();
        ASSERT_TRUE(driver->waitUntil([&] { return screen->dataArray.size() == 3; }, 5));
        driver->wait(0.1);
        EXPECT_TRUE(driver->expectText(std::string("充值") + test::kWidestCount + "青芒币"));
        for (const auto& problem : driver->wholeScreenProblems()) ADD_FAILURE() << problem;
        // Leaves the page and lets the change settle, so the search in the next round finds only
        // that round's rows.
        navigation->popViewController(ui::Animated::No);
        driver->wait(0.5);
    }
}

TEST_F(QMRecordViewControllerTest, APullThatBringsNothingSaysSoAndRowsComingBackHideIt)
{
    // The same answer is served at the start and again at the end, so the list goes from one row
    // to none and back to one.
    const nlohmann::json one = records({{{"recharge_id", "1"}, {"qmb", "600"}, {"recharge_type", "1"}, {"ctime", timeAgo(5)}}});
    server.route("recharge/get_recharge_record_list", FakeAnswer::success(one));
    auto screen = openRecords();
    ASSERT_TRUE(driver->waitUntil([&] { return screen->dataArray.size() == 1; }, 5));
    EXPECT_FALSE(emptyTextShown(screen));

    // A failed pull keeps the list.
    server.route("recharge/get_recharge_record_list", FakeAnswer::raw("").withStatus(500));
    // Opening the page made one request, so the pull waits for the second. Its status is 500, and
    // the row already loaded must survive.
    pull(screen, 1);
    EXPECT_EQ(screen->dataArray.size(), 1u);
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_FALSE(emptyTextShown(screen));

    // An empty list (and a missing one) clears the rows and says so.
    for (const nlohmann::json& nothing : {records({}), nlohmann::json::object()}) {
        server.route("recharge/get_recharge_record_list", FakeAnswer::success(nothing));
        // The count is read before the pull begins, so the helper waits for a request made by this
        // pull and not by an earlier one.
        pull(screen, server.requestCount("recharge/get_recharge_record_list"));
        EXPECT_TRUE(screen->dataArray.empty());
        driver->wait(0.1);
        EXPECT_TRUE(rows().empty());
        // The first time round this shows the text appearing, the second time that it stays when
        // the list field is missing altogether.
        EXPECT_TRUE(emptyTextShown(screen));
    }

    server.route("recharge/get_recharge_record_list", FakeAnswer::success(one));
    pull(screen, server.requestCount("recharge/get_recharge_record_list"));
    EXPECT_EQ(screen->dataArray.size(), 1u);
    // The text must go as soon as there are rows again, or it would lie over them.
    EXPECT_FALSE(emptyTextShown(screen));
}

} // namespace

namespace {

// Each value is read by its kind: one not of its kind shows as none, beside the sound
// row it damages nothing of; an item that is no record makes no row.
TEST_F(QMRecordViewControllerTest, ValuesNotOfTheirKindsShowAsNone)
{
    struct Case {
        const char* what;
        nlohmann::json item; // no object: the item makes no row
        std::string money, channel;
    };
    // Amount and channel fail apart from each other: -5 or 5.5 empties the figure but keeps the
    // channel, and "5x" is not read as 5 but empties the channel alone. The length 3 keeps the NUL
    // inside the text; without it the value would be a plain "10". The last three items are no
    // objects and get no row.
    const std::vector<Case> cases = {
        {"sound", {{"recharge_id", "a-1"}, {"qmb", "600"}, {"recharge_type", 5}}, "充值600青芒币", "支付宝充值"},
        {"negative currency", {{"qmb", -5}, {"recharge_type", "1"}}, "充值青芒币", "APP Store 充值"},
        {"currency with a NUL", {{"qmb", std::string("10\0", 3)}, {"recharge_type", "1"}}, "充值青芒币", "APP Store 充值"},
        {"currency as a fraction", {{"qmb", 5.5}, {"recharge_type", "1"}}, "充值青芒币", "APP Store 充值"},
        {"channel with a tail", {{"qmb", "100"}, {"recharge_type", "5x"}}, "充值100青芒币", ""},
        {"channel as a list", {{"qmb", "100"}, {"recharge_type", {5}}}, "充值100青芒币", ""},
        {"an item that is a number", 7, "", ""},
        {"an item that is a text", "x", "", ""},
        {"an item that is null", nullptr, "", ""},
    };
    std::vector<nlohmann::json> items;
    for (const auto& c : cases) items.push_back(c.item);
    server.route("recharge/get_recharge_record_list", FakeAnswer::success(records(items)));
    auto screen = openRecords();
    // The request is waited for first and the rows after it, so a failure tells whether the page
    // never asked or never used the answer.
    ASSERT_TRUE(driver->waitUntil([&] { return server.requestCount("recharge/get_recharge_record_list") == 1; }, 5));
    ASSERT_TRUE(driver->waitUntil([&] { return !screen->dataArray.empty(); }, 5));
    driver->wait(0.1);
    auto cells = rows();
    std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a->frame().origin.y < b->frame().origin.y; });
    size_t row = 0;
    for (const auto& c : cases) {
        // Items that are no objects are passed over without moving the row index on. The nine
        // cases thus meet six cells, and each record is compared with its own cell.
        if (!c.item.is_object()) continue;
        SCOPED_TRACE(c.what);
        // Stops the test if a record produced no row, before the index would run past the end of
        // the cells.
        ASSERT_LT(row, cells.size());
        EXPECT_EQ(cells[row]->rechargeMoneyLabel->text(), c.money);
        EXPECT_EQ(cells[row]->rechargeFromLabel->text(), c.channel);
        ++row;
    }
    EXPECT_EQ(cells.size(), row) << "an item that is no record makes no row";
    EXPECT_EQ(screen->dataArray.size(), row);
}

} // namespace
