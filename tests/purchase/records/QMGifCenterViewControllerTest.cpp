// The gift centre's shell: two tabs that change nothing and a redemption code field
// that only edits text.
#include "platform/ui/TextField.h"
#include "purchase/records/QMGifCenterViewController.h"
#include "tests/purchase/PurchaseFixture.h"

#include <gtest/gtest.h>

namespace {

using QMGifCenterViewControllerTest = purchasetest::PurchaseFixture;

TEST_F(QMGifCenterViewControllerTest, HasTwoTabsAndACodeFieldThatSendsNothing)
{
    // A plain screen goes in first, so the gift centre is pushed on top of something, as in normal
    // use.
    show(std::make_shared<SubBaseViewController>());
    auto gifts = std::make_shared<QMGifCenterViewController>();
    navigation->pushViewController(gifts, ui::Animated::No);
    driver->wait(0.3);
    EXPECT_TRUE(driver->expectText("礼品中心"));
    EXPECT_TRUE(driver->expectText("礼品卡"));
    EXPECT_TRUE(driver->expectText("代金券"));
    ASSERT_TRUE(gifts->giftTextField);
    EXPECT_TRUE(driver->isVisible(gifts->giftTextField));
    EXPECT_EQ(gifts->giftTextField->placeholder(), "请输入礼品兑换码");
    // The field starts at 10 + 21 + 15 = 46 from the left of its parent.
    EXPECT_EQ(gifts->giftTextField->frame().origin.x, 10 + 21 + 15);

    ASSERT_TRUE(driver->tap("代金券"));
    driver->wait(0.5);
    // The flag stays true after a tap on the voucher tab, so the tap selects no other page.
    EXPECT_TRUE(gifts->isGift);
    EXPECT_TRUE(driver->isVisible(gifts->giftTextField)) << "the gift card page stays";

    ASSERT_TRUE(driver->tapView(gifts->giftTextField));
    ASSERT_TRUE(driver->type("GIFT2026"));
    ASSERT_TRUE(driver->pressReturn());
    driver->wait(0.5);
    EXPECT_EQ(gifts->giftTextField->text(), "GIFT2026");
    // Called without a path, the count takes in requests to every address, so neither opening the
    // page, switching tabs nor pressing return sent one.
    EXPECT_EQ(server.requestCount(), 0u) << "nothing is sent";
}

} // namespace
