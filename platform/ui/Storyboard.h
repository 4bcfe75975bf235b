#pragma once
// The storyboard stand-in: a named set of scenes registered in code, each a factory
// that makes a fresh screen for its identifier, and an optional initial scene.
// `Storyboard::named("Main")->instantiateViewControllerWithIdentifier("TJRootController")`.
// Unknown storyboards and identifiers give nothing and a message, never a crash.
// Registry is process-wide; main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace ui {

class Storyboard {
public:
    using Ptr = std::shared_ptr<Storyboard>;
    using Factory = std::function<ViewController::Ptr()>;

    // Registers (or replaces) the scene `identifier` of the storyboard `name`, which is
    // made on first registration.
    static void registerScene(const std::string& name, const std::string& identifier, Factory factory);
    static void setInitialScene(const std::string& name, const std::string& identifier);
    // The storyboard of that name; empty (and a message) when none was registered.
    static Ptr named(const std::string& name);
    // Tests: forgets every storyboard.
    static void removeAll();
    // The message of the last failed lookup ("" after a success).
    static std::string lastError();

    const std::string& name() const { kMainQueue.check(); return m_name; }
    bool hasScene(const std::string& identifier) const { kMainQueue.check(); return m_scenes.contains(identifier); }
    // A fresh screen of that scene; empty (and a message) for an unknown identifier.
    ViewController::Ptr instantiateViewControllerWithIdentifier(const std::string& identifier) const;
    ViewController::Ptr instantiateInitialViewController() const;

    explicit Storyboard(std::string name) : m_name(std::move(name)) {}

private:
    std::string m_name;
    std::map<std::string, Factory> m_scenes;
    std::string m_initial;
    static constexpr ns::MainQueueChecker kMainQueue{"Storyboard"};
};

} // namespace ui
