#pragma once
// Fixture of the view-layer tests: the common fixture plus a phone-sized key window and
// the layer's process-wide state (keyboard, animator, key window) put back.
#include "platform/foundation/Device.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"
#include "tests/support/FolvaneTest.h"

#include <string>
#include <vector>

namespace test {

class UITest : public FolvaneTest {
protected:
    UITest()
    {
        ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
        ui::Keyboard::shared().reset();
        ui::Animator::shared().reset();
        window = ui::Window::create();
        window->makeKeyAndVisible();
    }
    ~UITest() override
    {
        ui::Animator::shared().reset();
        ui::Keyboard::shared().reset();
        ui::Window::resetKeyWindow();
    }

    std::shared_ptr<ui::Window> window;
};

// A view that writes down the touches it hears, and passes them on when asked to.
class RecordingView : public ui::View {
public:
    using ui::View::View;
    bool passOn = false;
    std::vector<std::string> events;

    void touchesBegan(const ui::Touch& t) override { record("began", t); }
    void touchesMoved(const ui::Touch& t) override { record("moved", t); }
    void touchesEnded(const ui::Touch& t) override { record("ended", t); }
    void touchesCancelled(const ui::Touch& t) override { record("cancelled", t); }

private:
    void record(const char* what, const ui::Touch& t)
    {
        events.emplace_back(what);
        if (!passOn) return;
        std::string w = what;
        if (w == "began") View::touchesBegan(t);
        else if (w == "moved") View::touchesMoved(t);
        else if (w == "ended") View::touchesEnded(t);
        else View::touchesCancelled(t);
    }
};

} // namespace test
