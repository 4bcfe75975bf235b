// The recharge centre against the fake book server: the grid of packages (three a row,
// square tiles on a phone, 140 high on a tablet), what each tile shows, the help panel
// and the scroll size it sets, a tile opening the payment screen for its package, and a
// list that does not come showing the load-failed panel whose retry asks again.
#include "frame/kit/LoadingFailedView.h"
#include "frame/kit/LoadingView.h"
#include "platform/render/Renderer.h"
#include "purchase/recharge/QMRechargeModel.h"
#include "purchase/recharge/QMRechargeViewController.h"
#include "purchase/recharge/RechargeView.h"
#include "tests/purchase/PurchaseFixture.h"

#include <gtest/gtest.h>

using test::FakeAnswer;

namespace {

nlohmann::json package(int rmb, const std::string& bonus, const std::string& productId)
{
    return {{"rmb", rmb},
            {"qmb", std::to_string(rmb * 100)},
            {"bonus_qmb", bonus},
            {"bonus_yp", "0"},
            {"bonus_recommend", "0"},
            {"product_id", productId}};
}

// Seven packages; the first carries a bonus that its tile must not show.
nlohmann::json sevenPackages()
{
    nlohmann::json list = nlohmann::json::array();
    list.push_back(package(6, "300", "first0"));
    list.push_back(package(30, "550", "second1"));
    list.push_back(package(68, "99", "third2"));
    list.push_back(package(128, "2500", "forth3"));
    list.push_back(package(198, "5000", "fifth4"));
    list.push_back(package(328, "10000", "sixth5"));
    list.push_back(package(648, "20000", "seventh6"));
    return {{"recharge_coupon_list", list}};
}

class QMRechargeViewControllerTest : public purchasetest::PurchaseFixture {
protected:
    ~QMRechargeViewControllerTest() override { ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone); }

    void useTablet()
    {
        ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Pad);
        window->setFrame({0, 0, ns::Device::current().screenWidth(), ns::Device::current().screenHeight()});
    }

    std::shared_ptr<QMRechargeViewController> openCentre()
    {
        auto centre = std::make_shared<QMRechargeViewController>();
        show(std::make_shared<SubBaseViewController>());
        navigation->pushViewController(centre, ui::Animated::No);
        return centre;
    }
    bool loaded(const std::shared_ptr<QMRechargeViewController>& centre)
    {
        return driver->waitUntil([&] { return centre->rechargeView() != nullptr; }, 5);
    }
    ui::Color pixelAt(ui::Point point)
    {
        const auto path = ns::Sandbox::dataRoot() / "centre.png";
        EXPECT_TRUE(render::Renderer::saveWindowPNG(*window, path));
        const auto shot = ui::Image::fromFile(path);
        const double scale = ns::Device::current().scale();
        return shot ? shot->pixelAt(static_cast<int>(point.x * scale), static_cast<int>(point.y * scale)) : ui::Color();
    }
};

TEST_F(QMRechargeViewControllerTest, SevenPackagesFillThreeRowsAndEachTileShowsItsPackage)
{
    server.route("recharge/get_recharge_coupon_list", FakeAnswer::success(sevenPackages()));
    auto centre = openCentre();
    ASSERT_TRUE(loaded(centre));
    EXPECT_TRUE(driver->expectText("充值"));

    const auto& tiles = centre->rechargeView()->tiles();
    ASSERT_EQ(tiles.size(), 7u);
    const double w = 375.0 / 3;
    for (size_t i = 0; i < tiles.size(); ++i) {
        const ui::Rect frame = tiles[i]->frame();
        EXPECT_DOUBLE_EQ(frame.origin.x, static_cast<double>(i % 3) * w) << i;
        EXPECT_DOUBLE_EQ(frame.origin.y, static_cast<double>(i / 3) * w) << i;
        EXPECT_DOUBLE_EQ(frame.size.height, w) << "square on a phone";
    }
    EXPECT_DOUBLE_EQ(centre->rechargeView()->frame().size.height, 3 * w) << "tile 6 alone in the third row";

    // The first tile hides its bonus lines and gift whatever its bonus; later ones show them.
    EXPECT_TRUE(tiles[0]->bounsLabel->isHidden());
    EXPECT_TRUE(tiles[0]->bounsQmbLabel->isHidden());
    EXPECT_TRUE(tiles[0]->gifImageView->isHidden());
    EXPECT_EQ(tiles[0]->rmbLabel->text(), "6元");
    EXPECT_EQ(tiles[0]->qmbLabel->text(), "600青芒币");
    EXPECT_FALSE(tiles[1]->bounsLabel->isHidden());
    EXPECT_EQ(tiles[1]->bounsLabel->text(), "送5元");
    EXPECT_EQ(tiles[1]->bounsQmbLabel->text(), "送550青芒币");
    EXPECT_EQ(tiles[2]->bounsLabel->text(), "送0元") << "below 100 is no whole yuan";
    // The price: its number large, the closing "元" small.
    const auto price = tiles[1]->rmbLabel->attributedText();
    ASSERT_TRUE(price);
    EXPECT_EQ(price->attributesAtIndex(0).font->pointSize, 19);
    EXPECT_EQ(price->attributesAtIndex(price->length() - 1).font->pointSize, 9);

    // What the screen shows: the gift 7 from the tile's right and top edges, and the
    // grid's hairline down the first tile's right edge.
    const ui::Rect second = driver->visibleRect(tiles[1]);
    const ui::Color gift = pixelAt({second.maxX() - 7 - 8, second.origin.y + 7 + 12});
    EXPECT_GT(gift.red, 0.8);
    EXPECT_LT(gift.blue, 0.5);
    const ui::Rect first = driver->visibleRect(tiles[0]);
    const ui::Color line = pixelAt({first.maxX() - 0.25, first.origin.y + 20});
    EXPECT_LT(line.red, 0.9) << "a grey hairline, not the white tile";

    // The help panel below the grid names the reader's account; the long panel sets
    // the content size to its bottom.
    const auto tip = centre->tipView();
    EXPECT_DOUBLE_EQ(tip->frame().origin.y, 3 * w + 10);
    EXPECT_NE(tip->notesLabel->text().find("“reader1”"), std::string::npos);
    EXPECT_TRUE(driver->expectText(RechargeTipView::kRightsTitle));
    EXPECT_DOUBLE_EQ(centre->scrollView->contentSize().height, tip->frame().maxY());
    EXPECT_GT(tip->viewHeight, 48);
    EXPECT_LT(tip->viewHeight, tip->frame().size.height);
}

TEST_F(QMRechargeViewControllerTest, BonusTextsReadTheBonusAsWholeYuan)
{
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
        {"550", "送5元"}, {"99", "送0元"}, {"100", "送1元"}, {"0", "送0元"}, {"", "送0元"}, {std::nullopt, "送0元"},
        {"abc", "送0元"}, {"-250", "送-2元"}};
    for (const auto& [bonus, text] : cases) {
        QMRechargeModel model;
        model.bonus_qmb = bonus;
        EXPECT_EQ(RechargeView::bonusYuanText(model.bonusQmb()), text) << bonus.value_or("(none)");
    }
}

TEST_F(QMRechargeViewControllerTest, OnATabletTilesAre140HighAndAShortPanelLeavesTheContentSize)
{
    useTablet();
    nlohmann::json two = {{"recharge_coupon_list", {package(6, "0", "first0"), package(30, "300", "second1")}}};
    server.route("recharge/get_recharge_coupon_list", FakeAnswer::success(two));
    auto centre = openCentre();
    ASSERT_TRUE(loaded(centre));
    const auto& tiles = centre->rechargeView()->tiles();
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_DOUBLE_EQ(tiles[1]->frame().size.height, 140);
    EXPECT_DOUBLE_EQ(tiles[1]->frame().size.width, 768.0 / 3);
    EXPECT_DOUBLE_EQ(centre->rechargeView()->frame().size.height, 140);
    // The badge stays centred on the grown tile; the price uses the tablet's sizes.
    const ui::Rect badge = tiles[1]->bounsLabel->frame();
    EXPECT_NEAR(badge.origin.x + badge.size.width / 2, 768.0 / 6, 1);
    EXPECT_EQ(tiles[1]->rmbLabel->attributedText()->attributesAtIndex(0).font->pointSize, 24);
    // The panel ends above the screen less the bar: the content size is left alone.
    ASSERT_LT(centre->tipView()->frame().maxY(), 1024 - 64);
    EXPECT_EQ(centre->scrollView->contentSize().height, 0);
}

TEST_F(QMRechargeViewControllerTest, ATileOpensThePaymentScreenForItsPackage)
{
    server.route("recharge/get_recharge_coupon_list", FakeAnswer::success(sevenPackages()));
    auto centre = openCentre();
    ASSERT_TRUE(loaded(centre));
    ASSERT_TRUE(driver->tap("68元"));
    ASSERT_TRUE(driver->waitUntil([&] { return navigation->topViewController() != centre; }, 2));
    auto payment = std::dynamic_pointer_cast<TJPaymentController>(navigation->topViewController());
    ASSERT_TRUE(payment);
    EXPECT_EQ(payment->productId, "third2");
    EXPECT_TRUE(driver->expectText("AppStore", 1));
}

TEST_F(QMRechargeViewControllerTest, AListThatDoesNotComeShowsTheFailedPanelWhoseRetryAsksAgain)
{
    struct Case {
        const char* what;
        FakeAnswer answer;
    };
    const std::vector<Case> cases = {
        {"transport", FakeAnswer::raw("").withStatus(500)},
        {"refused code", FakeAnswer::failure("300000", "服务器开小差了")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.route("recharge/get_recharge_coupon_list", c.answer);
        auto centre = openCentre();
        ASSERT_TRUE(driver->waitUntil([&] { return driver->findByText(LoadingFailedView::kFailureText) != nullptr; }, 5));
        EXPECT_FALSE(centre->rechargeView());
        EXPECT_TRUE(driver->waitUntil([&] { return driver->findByText(LoadingView::kDefaultMessage) == nullptr; }, 1))
            << "the loading panel fades away";

        server.route("recharge/get_recharge_coupon_list", FakeAnswer::success(sevenPackages()));
        ASSERT_TRUE(driver->tap(LoadingFailedView::kRetryText));
        ASSERT_TRUE(loaded(centre));
        EXPECT_EQ(centre->rechargeView()->tiles().size(), 7u);
        EXPECT_FALSE(driver->findByText(LoadingFailedView::kFailureText));
        EXPECT_EQ(server.requestCount("recharge/get_recharge_coupon_list"), 2u);
        server.clearRequests();
    }
}

TEST_F(QMRechargeViewControllerTest, NoListUnderAPassingCodeGivesAnEmptyGridAboveThePanel)
{
    server.route("recharge/get_recharge_coupon_list", FakeAnswer::failure("330003", "无套餐"));
    auto centre = openCentre();
    ASSERT_TRUE(loaded(centre));
    EXPECT_TRUE(centre->rechargeView()->tiles().empty());
    EXPECT_EQ(centre->rechargeView()->frame().size.height, 0);
    EXPECT_DOUBLE_EQ(centre->tipView()->frame().origin.y, 10);
}

TEST_F(QMRechargeViewControllerTest, BadListsShowWhatCanBeRead)
{
    struct Case {
        const char* what;
        nlohmann::json data;
        size_t tiles;
    };
    const std::vector<Case> cases = {
        {"data a text", "not a list", 0},
        {"list an object", {{"recharge_coupon_list", {{"rmb", "6"}}}}, 0},
        {"items of every kind", {{"recharge_coupon_list", {1, "x", nullptr, {{"rmb", nullptr}, {"qmb", {1, 2}}, {"product_id", "5"}}}}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.route("recharge/get_recharge_coupon_list", FakeAnswer::success(c.data));
        auto centre = openCentre();
        ASSERT_TRUE(loaded(centre));
        ASSERT_EQ(centre->rechargeView()->tiles().size(), c.tiles);
        if (c.tiles == 1) {
            EXPECT_EQ(centre->rechargeView()->tiles()[0]->rmbLabel->text(), "元");
            EXPECT_EQ(centre->dataArray[0].product_id, "5");
            EXPECT_FALSE(centre->dataArray[0].qmb);
        }
    }
}

// A package is bought by its store product identifier: one that is no identifier (a
// number, a control character, a space, a list) names no package, so its item makes no
// tile and no tap can send it; an amount not of its kind shows as none, and the sound
// package beside them still opens the payment for its own identifier.
TEST_F(QMRechargeViewControllerTest, APackageWithoutAnIdentifierMakesNoTileAndAmountsAreReadByKind)
{
    struct Case {
        const char* what;
        nlohmann::json productId;
        bool tile;
    };
    const std::vector<Case> cases = {
        {"sound", "first0", true},
        {"a number", 5, false},
        {"a NUL inside", std::string("second1\0x", 9), false},
        {"a space inside", "third2 x", false},
        {"a list", {"forth3"}, false},
        {"none", nullptr, true},
    };
    nlohmann::json list = nlohmann::json::array();
    for (const auto& c : cases) {
        nlohmann::json item = package(6, "300", "");
        item["product_id"] = c.productId;
        list.push_back(item);
    }
    list[0]["rmb"] = "6";
    list[5]["rmb"] = -6;
    list[5]["qmb"] = 12.5;
    list[5]["bonus_qmb"] = std::string("3\x01", 2);
    server.route("recharge/get_recharge_coupon_list", FakeAnswer::success({{"recharge_coupon_list", list}}));
    auto centre = openCentre();
    ASSERT_TRUE(loaded(centre));
    const auto& tiles = centre->rechargeView()->tiles();
    ASSERT_EQ(tiles.size(), 2u);
    ASSERT_EQ(centre->dataArray.size(), 2u);
    EXPECT_EQ(centre->dataArray[0].product_id, "first0");
    EXPECT_FALSE(centre->dataArray[1].product_id);
    EXPECT_EQ(tiles[1]->rmbLabel->text(), "元");
    EXPECT_EQ(tiles[1]->qmbLabel->text(), "青芒币");
    EXPECT_EQ(tiles[1]->bounsQmbLabel->text(), "送青芒币");

    ASSERT_TRUE(driver->tap("6元"));
    ASSERT_TRUE(driver->waitUntil([&] { return std::dynamic_pointer_cast<TJPaymentController>(navigation->topViewController()) != nullptr; }, 3));
    EXPECT_EQ(std::dynamic_pointer_cast<TJPaymentController>(navigation->topViewController())->productId, "first0");
}

} // namespace
