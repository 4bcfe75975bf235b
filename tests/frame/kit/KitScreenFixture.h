#pragma once
// The fixture of the base-screen tests: a phone screen, a key window and a UI driver;
// screens go in through a navigation controller made the window's root. Screenshots go
// into the test's temporary data root.
#include "tests/support/FolvaneTest.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/Sandbox.h"
#include "platform/render/UIDriver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/base/Image.h"

#include <filesystem>
#include <memory>
#include <string>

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

    // Saves a screenshot and checks the PNG has the screen's pixel size.
    void expectScreenshot(const std::string& name)
    {
        const std::filesystem::path path = ns::Sandbox::dataRoot() / "shots" / (name + ".png");
        std::filesystem::create_directories(path.parent_path());
        auto result = driver->screenshot(path);
        ASSERT_TRUE(result.ok) << result.message;
        ASSERT_TRUE(std::filesystem::exists(path));
        auto image = ui::Image::fromData(ns::readFile(path).value_or(""));
        ASSERT_TRUE(image);
        const auto& device = ns::Device::current();
        EXPECT_EQ(image->pixelWidth(), static_cast<int>(device.screenWidth() * device.scale()));
        EXPECT_EQ(image->pixelHeight(), static_cast<int>(device.screenHeight() * device.scale()));
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> navigation;
    std::unique_ptr<render::UIDriver> driver;
};

} // namespace test
