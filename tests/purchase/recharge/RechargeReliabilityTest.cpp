// A purchase the demo server credited but the app never finished (the app died in
// between): after a restart on the same data root it is offered again, the server
// answers that nothing is new, and it is finished, credited once.
#include "core/QMCipher.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/kits/PaymentQueue.h"
#include "platform/ui/AlertController.h"
#include "purchase/recharge/QMTrantionCompleteViewController.h"
#include "purchase/recharge/TJPaymentController.h"
#include "server/DemoRoutes.h"
#include "tests/frame/kit/DemoServerScreenFixture.h"
#include "tests/purchase/PurchaseFixture.h"

#include <gtest/gtest.h>

namespace {

class RechargeReliabilityTest : public test::DemoServerScreenFixture {
protected:
    RechargeReliabilityTest()
    {
        kits::StoreSimulation::reset();
        purchasetest::sellTheSixPackages();
    }
    ~RechargeReliabilityTest() override
    {
        TJPaymentController::setBeforeFinishHookForTesting({});
        ui::AlertController::dismissAll();
        kits::StoreSimulation::reset();
    }

    std::shared_ptr<TJPaymentController> openPayment()
    {
        show(std::make_shared<SubBaseViewController>());
        auto payment = std::make_shared<TJPaymentController>();
        payment->setProductId("first0");
        navigation->pushViewController(payment, ui::Animated::No);
        driver->wait(0.5);
        return payment;
    }

    std::string balance() const
    {
        return server::readerBalance(demo->service(), QMUserBase::shareInstance()->reader_id.value_or(""));
    }
};

TEST_F(RechargeReliabilityTest, ACreditedPurchaseLeftUnfinishedIsCreditedOnce)
{
    registerDevice();
    const long long start = std::stoll(balance());

    bool died = false;
    TJPaymentController::setBeforeFinishHookForTesting([&] {
        died = true;
        return false;
    });
    openPayment();
    ASSERT_TRUE(driver->tap("AppStore"));
    driver->wait(0.2);
    ASSERT_TRUE(driver->waitUntil([] { return ui::AlertController::topAlert() != nullptr; }, 2));
    ASSERT_TRUE(driver->tap("购买"));
    ASSERT_TRUE(driver->waitUntil([&] { return died; }, 5));
    EXPECT_EQ(balance(), std::to_string(start + 600)) << "the server credited it";
    ASSERT_EQ(kits::PaymentQueue::defaultQueue()->transactions().size(), 1u);

    // The app dies: screen and store go; the data root stays.
    TJPaymentController::setBeforeFinishHookForTesting({});
    ui::AlertController::dismissAll();
    window->setRootViewController(nullptr);
    navigation.reset();
    runUntilIdle();
    kits::PaymentQueue::resetDefaultQueue();

    auto payment = openPayment();
    ASSERT_TRUE(driver->tap("AppStore"));
    driver->wait(0.2);
    ASSERT_TRUE(driver->waitUntil([] { return purchasetest::alertShows(TJPaymentController::kRecoverMessage); }, 2));
    ASSERT_TRUE(driver->tap("确定"));
    // The server's tip that nothing is new shows as the screen's toast.
    ASSERT_TRUE(driver->waitUntil([&] { return driver->findByText("该订单已充值，请勿重复提交") != nullptr; }, 5));
    EXPECT_FALSE(driver->findByText("充值成功"));
    ASSERT_TRUE(driver->waitUntil([&] { return kits::PaymentQueue::defaultQueue()->transactions().empty(); }, 5))
        << "finished on the server's answer";
    ASSERT_TRUE(driver->waitUntil([&] { return payment->view()->isUserInteractionEnabled(); }, 5));
    EXPECT_EQ(balance(), std::to_string(start + 600)) << "credited once";
    EXPECT_FALSE(std::dynamic_pointer_cast<QMTrantionCompleteViewController>(navigation->topViewController()));
}

} // namespace
