#pragma once
// Fixture of the drawing tests: the common fixture plus a phone-sized key window, with
// the view layer's process-wide state (animator, keyboard, key window) put back.
#include "platform/foundation/Device.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"
#include "platform/ui/base/Image.h"
#include "tests/support/FolvaneTest.h"

#include <gtest/gtest.h>

namespace test {

class RenderTest : public FolvaneTest {
protected:
    RenderTest()
    {
        ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
        ui::Keyboard::shared().reset();
        ui::Animator::shared().reset();
        window = ui::Window::create();
        window->makeKeyAndVisible();
    }
    ~RenderTest() override
    {
        ui::Animator::shared().reset();
        ui::Keyboard::shared().reset();
        ui::Window::resetKeyWindow();
    }

    static void expectColor(ui::Color actual, ui::Color expected, double tolerance = 2.0 / 255)
    {
        EXPECT_NEAR(actual.red, expected.red, tolerance);
        EXPECT_NEAR(actual.green, expected.green, tolerance);
        EXPECT_NEAR(actual.blue, expected.blue, tolerance);
        EXPECT_NEAR(actual.alpha, expected.alpha, tolerance);
    }

    std::shared_ptr<ui::Window> window;
};

} // namespace test
