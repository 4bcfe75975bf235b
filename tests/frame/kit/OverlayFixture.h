#pragma once
// The fixture of the overlay tests (panels, toasts, alerts, menus, pop-ups): a phone
// screen, a key window with a plain root view and a UI driver on it; screenshots go
// into the test's temporary data root and are checked for what they must show. Puts
// the phone screen back afterwards.
#include "tests/support/FolvaneTest.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/Sandbox.h"
#include "platform/render/UIDriver.h"
#include "platform/ui/Window.h"
#include "tests/support/ShotCheck.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace test {

class OverlayFixture : public FolvaneTest {
protected:
    OverlayFixture() { makeWindow(); }
    ~OverlayFixture() override { ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone); }

    // A new key window (after a change of device) with its driver.
    void makeWindow()
    {
        window = ui::Window::create();
        root = ui::View::create(window->bounds());
        root->setBackgroundColor(ui::Color::white());
        window->setRootView(root);
        window->makeKeyAndVisible();
        driver = std::make_unique<render::UIDriver>(window);
    }
    void useScreen(double width, double height, double scale, bool pad = false)
    {
        ns::Device::current().setIdiom(pad ? ns::UserInterfaceIdiom::Pad : ns::UserInterfaceIdiom::Phone);
        ns::Device::current().setScreen(width, height, scale);
        makeWindow();
    }
    bool onWindow(const ui::View::Ptr& view) const { return view && view->superview() == window; }
    // Writes a screenshot and checks it shows what it must (see ShotCheck.h).
    PixelProbe expectScreenshot(const std::string& name, const std::vector<OnShot>& shows)
    {
        return expectShot(*driver, name, shows);
    }

    std::shared_ptr<ui::Window> window;
    ui::View::Ptr root;
    std::unique_ptr<render::UIDriver> driver;
};

} // namespace test
