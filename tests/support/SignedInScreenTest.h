#pragma once
// The start of a screen test of a signed-in reader against a fake book server: the
// shared request clients point at the fake, the network is Wi-Fi, reader "reader1" is
// logged in (test::signIn), every table exists, the app's services (toasts among them)
// are recorded, and a phone window shows a navigation controller over an empty screen.
// Everything is put back afterwards. For the screen tests (they link the frame).
#include "core/db/QMDataBase.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/Device.h"
#include "platform/render/UIDriver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "tests/support/FakeBookServer.h"
#include "tests/support/FolvaneTest.h"
#include "tests/support/RecordingAppServices.h"
#include "tests/support/SignIn.h"

#include <memory>

namespace test {

class SignedInScreenTest : public FolvaneTest {
protected:
    SignedInScreenTest()
    {
        signIn(server.baseURL());
        ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
        QMDataBase::shareInstance()->creatTable();
        window = ui::Window::create();
        window->makeKeyAndVisible();
        navigation = ui::NavigationController::create(std::make_shared<SubBaseViewController>());
        window->setRootViewController(navigation);
        driver = std::make_unique<render::UIDriver>(window);
        advance(1);
    }

    ~SignedInScreenTest() override
    {
        driver.reset();
        navigation.reset();
        window->setRootViewController(nullptr);
        window.reset();
        runUntilIdle();
        signOut();
    }

    FakeBookServer server;
    RecordingAppServicesScope app;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> navigation;
    std::unique_ptr<render::UIDriver> driver;
};

} // namespace test
