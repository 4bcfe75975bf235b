/*
 * Gives tests a window to show controllers in and a way to compare lifecycle callbacks in order,
 * across several controllers. The constructor clears shared state before it creates the window;
 * the destructor empties the window first and clears again. Controllers made by screen() write
 * into one log, which take() returns and empties, so a test can check one step at a time.
 */
#pragma once
// Fixture of the controller tests: the common fixture, a phone-sized key window, and
// the process-wide controller state (alerts, application, storyboards, nibs) put back.
// RecordingController writes its lifecycle calls into a shared log.
#include "platform/foundation/Device.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/FolvaneTest.h"

#include <memory>
#include <string>
#include <vector>

namespace test {

using Log = std::vector<std::string>;

// Entries read "name.viewDidLoad" but "name.willAppear" without the "view", which expected strings
// must match. The animated flag is not recorded.
class RecordingController : public ui::ViewController {
public:
    RecordingController(std::string name, std::shared_ptr<Log> log) : m_name(std::move(name)), m_log(std::move(log)) {}
    static std::shared_ptr<RecordingController> make(std::string name, std::shared_ptr<Log> log)
    {
        return std::make_shared<RecordingController>(std::move(name), std::move(log));
    }

    void viewDidLoad() override { m_log->push_back(m_name + ".viewDidLoad"); }
    void viewWillAppear(bool) override { m_log->push_back(m_name + ".willAppear"); }
    void viewDidAppear(bool) override { m_log->push_back(m_name + ".didAppear"); }
    void viewWillDisappear(bool) override { m_log->push_back(m_name + ".willDisappear"); }
    void viewDidDisappear(bool) override { m_log->push_back(m_name + ".didDisappear"); }
    bool prefersStatusBarHidden() const override { return hidesStatusBar; }

    const std::string& name() const { return m_name; }
    bool hidesStatusBar = false;

private:
    std::string m_name;
    // Shared with the fixture, so a controller that outlives it can still write its late
    // callbacks.
    std::shared_ptr<Log> m_log;
};

class ControllerTest : public FolvaneTest {
protected:
    ControllerTest()
    {
        ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
        resetState();
        window = ui::Window::create();
        window->makeKeyAndVisible();
    }
    ~ControllerTest() override
    {
        // The root controller goes while the shared services are still in place. A test may have
        // dropped the window itself, hence the check.
        if (window) window->setRootViewController(nullptr);
        resetState();
    }

    static void resetState()
    {
        ui::AlertController::dismissAll();
        ui::Application::shared().reset();
        ui::Storyboard::removeAll();
        ui::Nib::removeAll();
        ui::Animator::shared().reset();
        ui::Keyboard::shared().reset();
        ui::Window::resetKeyWindow();
    }

    std::shared_ptr<RecordingController> screen(const std::string& name) { return RecordingController::make(name, log); }
    // The log since the last call.
    Log take()
    {
        Log taken = *log;
        // Emptied in place and not replaced, because the controllers hold this same object.
        log->clear();
        return taken;
    }

    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<ui::Window> window;
};

} // namespace test
