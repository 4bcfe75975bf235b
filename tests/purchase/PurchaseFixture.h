#pragma once
// The fixture of the recharge tests: a phone window with a UI driver, the fake book
// server the request clients point at, a logged-in reader with every table, a recorder
// of toasts, and the store stand-in selling the six packages. The payment screen goes
// on a navigation stack above a plain root screen.
#include "core/db/QMDataBase.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/kits/AlipayKit.h"
#include "platform/kits/PaymentQueue.h"
#include "platform/ui/AlertController.h"
#include "purchase/recharge/TJIAPManager.h"
#include "purchase/recharge/TJPaymentController.h"
#include "tests/frame/kit/KitScreenFixture.h"
#include "tests/support/FakeBookServer.h"
#include "tests/support/RecordingAppServices.h"
#include "tests/support/SignIn.h"

#include <algorithm>
#include <memory>
#include <string>

namespace purchasetest {

inline void sellTheSixPackages()
{
    std::vector<kits::Product> products;
    int price = 6;
    for (const auto& id : TJIAPManager::defaultProductIdentifiers()) {
        products.push_back({id, id + " 青芒币", "¥" + std::to_string(price)});
        price *= 2;
    }
    products.push_back({"seventh6", "不在六个套餐中", "¥1"});
    kits::StoreSimulation::setProducts(products);
}

// Whether the alert on top shows `message`.
inline bool alertShows(const std::string& message)
{
    auto top = ui::AlertController::topAlert();
    return top && top->message() == message;
}

class PurchaseFixture : public test::KitScreenFixture {
protected:
    PurchaseFixture()
    {
        kits::StoreSimulation::reset();
        kits::AlipayKit::reset();
        sellTheSixPackages();
        auto& reader = test::signIn(server.baseURL());
        reader.reader_id = "77";
        reader.reader_name = "青芒读者";
        reader.rest_qmb = "200";
        QMDataBase::resetShareInstance();
        QMDataBase::shareInstance()->creatTable();
        driver->setFindTimeout(2);
    }
    ~PurchaseFixture() override
    {
        TJPaymentController::setBeforeFinishHookForTesting({});
        // A push or an alert still animating holds its views through its completion;
        // it ends before the screens go, or the views and screens would never be freed.
        driver->wait(1);
        ui::AlertController::dismissAll();
        window->setRootViewController(nullptr);
        runUntilIdle();
        kits::StoreSimulation::reset();
        kits::AlipayKit::reset();
        QMDataBase::resetShareInstance();
        test::signOut();
    }

    // A payment screen for `productId` pushed over a plain root.
    std::shared_ptr<TJPaymentController> openPayment(const std::string& productId = "first0")
    {
        if (!navigation) show(std::make_shared<SubBaseViewController>());
        auto payment = std::make_shared<TJPaymentController>();
        payment->setProductId(productId);
        navigation->pushViewController(payment, ui::Animated::No);
        driver->wait(0.5);
        return payment;
    }

    // The screen restarted: the app's screens and the store's memory are gone; only the
    // data root stays.
    void restart()
    {
        ui::AlertController::dismissAll();
        window->setRootViewController(nullptr);
        navigation.reset();
        runUntilIdle();
        kits::PaymentQueue::resetDefaultQueue();
    }

    static std::shared_ptr<kits::PaymentQueue> queue() { return kits::PaymentQueue::defaultQueue(); }
    static size_t queued() { return queue()->transactions().size(); }

    bool toastShown(const std::string& message) const
    {
        // The request client's toasts go through the app's services; the screens' own
        // toasts are views on the key window.
        const auto all = app->toastMessages();
        return std::find(all.begin(), all.end(), message) != all.end() || driver->findByText(message) != nullptr;
    }
    bool waitForToast(const std::string& message, double seconds = 5)
    {
        return driver->waitUntil([&] { return toastShown(message); }, seconds);
    }
    // The view takes touches again (no store run or verification under way).
    bool screenFreed(const std::shared_ptr<TJPaymentController>& payment, double seconds = 5)
    {
        return driver->waitUntil([&] { return payment->view()->isUserInteractionEnabled(); }, seconds);
    }

    test::FakeBookServer server;
    test::RecordingAppServicesScope app;
};

} // namespace purchasetest
