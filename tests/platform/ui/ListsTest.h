#pragma once
// Fixture of the scroll and list tests: the common fixture plus a phone-sized key window,
// with the view layer's process-wide state put back, and a way to move a finger with the
// clock running between steps (so a release has a speed).
#include "platform/foundation/Device.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"
#include "tests/support/FolvaneTest.h"

#include <string>
#include <vector>

namespace test {

class ListsTest : public FolvaneTest {
protected:
    ListsTest()
    {
        ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
        ui::Keyboard::shared().reset();
        ui::Animator::shared().reset();
        window = ui::Window::create();
        window->makeKeyAndVisible();
    }
    ~ListsTest() override
    {
        ui::Animator::shared().reset();
        ui::Keyboard::shared().reset();
        ui::Window::resetKeyWindow();
    }

    // A finger from `from` to `to` in `steps` moves, `stepSeconds` of the clock apart.
    void flick(ui::Point from, ui::Point to, int steps = 5, double stepSeconds = 0.016)
    {
        window->sendTouchBegan(from);
        for (int i = 1; i <= steps; ++i) {
            clock->advance(stepSeconds);
            double f = double(i) / steps;
            window->sendTouchMoved({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
        }
        window->sendTouchEnded(to);
    }

    std::shared_ptr<ui::Window> window;
};

} // namespace test
