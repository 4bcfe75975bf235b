/*
 * Keeps a process-wide table of named storyboards, each mapping scene identifiers to factories,
 * and builds screens from it. Registration creates a board on demand, while lookup never does.
 * Failed lookups return null, print to stderr and leave a message in the registry that the next
 * successful lookup clears.
 */
#include "platform/ui/Storyboard.h"

#include <cstdio>

namespace ui {

namespace {

struct StoryboardRegistry {
    std::map<std::string, Storyboard::Ptr> boards;
    std::string lastError;
};

StoryboardRegistry& registry()
{
    // Built on first use, so code that registers scenes during static initialisation finds it
    // ready.
    static StoryboardRegistry r;
    return r;
}

void fail(std::string message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    // Moved only after printing, since the move may empty the string.
    registry().lastError = std::move(message);
}

Storyboard::Ptr boardMaking(const std::string& name)
{
    // The reference is to the map's own slot, so filling it stores the new board.
    auto& slot = registry().boards[name];
    if (!slot) slot = std::make_shared<Storyboard>(name);
    return slot;
}

} // namespace

void Storyboard::registerScene(const std::string& name, const std::string& identifier, Factory factory)
{
    kMainQueue.check();
    auto board = boardMaking(name);
    // An empty factory removes the scene, though the board itself is still created if it was
    // absent.
    if (factory)
        board->m_scenes[identifier] = std::move(factory);
    else
        board->m_scenes.erase(identifier);
}

void Storyboard::setInitialScene(const std::string& name, const std::string& identifier)
{
    kMainQueue.check();
    // The identifier is not checked here, so the initial scene may be registered later; an unknown
    // one fails when instantiated.
    boardMaking(name)->m_initial = identifier;
}

Storyboard::Ptr Storyboard::named(const std::string& name)
{
    kMainQueue.check();
    auto& boards = registry().boards;
    auto it = boards.find(name);
    if (it == boards.end()) {
        fail("Storyboard: no storyboard named \"" + name + "\"");
        return nullptr;
    }
    registry().lastError.clear();
    return it->second;
}

void Storyboard::removeAll()
{
    kMainQueue.check();
    // Boards that callers still hold stay alive and usable, but named no longer finds them.
    registry().boards.clear();
    registry().lastError.clear();
}

std::string Storyboard::lastError()
{
    kMainQueue.check();
    return registry().lastError;
}

ViewController::Ptr Storyboard::instantiateViewControllerWithIdentifier(const std::string& identifier) const
{
    kMainQueue.check();
    auto it = m_scenes.find(identifier);
    if (it == m_scenes.end()) {
        fail("Storyboard: \"" + m_name + "\" has no scene \"" + identifier + "\"");
        return nullptr;
    }
    auto factory = it->second; // the factory may register scenes while it runs
    auto controller = factory();
    if (!controller) {
        fail("Storyboard: scene \"" + identifier + "\" of \"" + m_name + "\" made nothing");
        return nullptr;
    }
    // Cleared after the factory has run, so a failed lookup inside it leaves no message once this
    // one succeeds.
    registry().lastError.clear();
    return controller;
}

ViewController::Ptr Storyboard::instantiateInitialViewController() const
{
    kMainQueue.check();
    if (m_initial.empty()) {
        fail("Storyboard: \"" + m_name + "\" has no initial scene");
        return nullptr;
    }
    return instantiateViewControllerWithIdentifier(m_initial);
}

} // namespace ui
