#pragma once
// Fixture of the driver tests: the common fixture, a phone-sized key window with a
// white root view, and a driver on it.
#include "platform/foundation/Device.h"
#include "platform/render/UIDriver.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "tests/support/FolvaneTest.h"

#include <memory>
#include <string>

namespace test {

class DriverTest : public FolvaneTest {
protected:
    DriverTest()
    {
        ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
        window = ui::Window::create();
        window->makeKeyAndVisible();
        root = ui::View::create();
        root->setBackgroundColor(ui::Color::white());
        window->setRootView(root);
    }

    // A label showing `text` at `frame`, added to `parent` (the root view when empty).
    std::shared_ptr<ui::Label> addLabel(const std::string& text, ui::Rect frame, ui::View::Ptr parent = nullptr)
    {
        auto label = ui::Label::create(frame);
        label->setText(text);
        (parent ? parent : root)->addSubview(label);
        return label;
    }

    std::shared_ptr<ui::Window> window;
    ui::View::Ptr root;
    render::UIDriver driver{nullptr};

    void SetUp() override { driver = render::UIDriver(window); }
};

} // namespace test
