#pragma once
// The fixture of the base-screen tests: a phone screen, a key window and a UI driver;
// screens go in through a navigation controller made the window's root. Screenshots go
// into the test's temporary data root and are checked for what they must show.
#include "tests/support/FolvaneTest.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/Sandbox.h"
#include "platform/render/UIDriver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/base/Image.h"
#include "tests/support/ShotCheck.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace test {

class KitScreenFixture : public FolvaneTest {
protected:
    KitScreenFixture()
    {
        ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
        ns::Device::current().setScreen(375, 667, 2);
        window = ui::Window::create();
        window->makeKeyAndVisible();
        driver = std::make_unique<render::UIDriver>(window);
    }

    ~KitScreenFixture() override { ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone); }

    // `screen` as the root of a navigation controller on the window.
    std::shared_ptr<ui::NavigationController> show(const std::shared_ptr<ui::ViewController>& screen)
    {
        navigation = ui::NavigationController::create(screen);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
        return navigation;
    }

    // Writes a screenshot and checks it shows what it must (see ShotCheck.h).
    PixelProbe expectScreenshot(const std::string& name, const std::vector<OnShot>& shows)
    {
        return expectShot(*driver, name, shows);
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> navigation;
    std::unique_ptr<render::UIDriver> driver;
};

} // namespace test
