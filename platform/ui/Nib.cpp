/*
 * Keeps a process-wide map from names to factories and builds views by running the factory on each
 * load. load() goes through loadAll() and takes the first view, so both share one failure path: a
 * message in lastError and on stderr, and an empty result.
 */
#include "platform/ui/Nib.h"

#include <cstdio>
#include <map>

namespace ui {

namespace {

struct NibRegistry {
    std::map<std::string, Nib::Factory> factories;
    std::string lastError;
};

NibRegistry& registry()
{
    static NibRegistry r;
    return r;
}

} // namespace

void Nib::registerNib(const std::string& name, Factory factory)
{
    kMainQueue.check();
    // An empty factory unregisters the name, so a name that exists() reports has a callable
    // factory.
    if (!factory) {
        registry().factories.erase(name);
        return;
    }
    registry().factories[name] = std::move(factory);
}

bool Nib::exists(const std::string& name)
{
    kMainQueue.check();
    return registry().factories.contains(name);
}

std::vector<View::Ptr> Nib::loadAll(const std::string& name)
{
    kMainQueue.check();
    auto& r = registry();
    auto it = r.factories.find(name);
    if (it == r.factories.end()) {
        r.lastError = "Nib: no nib named \"" + name + "\"";
        std::fprintf(stderr, "%s\n", r.lastError.c_str());
        return {};
    }
    auto factory = it->second; // the factory may register more nibs while it runs
    auto views = factory();
    std::erase(views, nullptr);
    if (views.empty()) {
        r.lastError = "Nib: nib \"" + name + "\" has no top-level view";
        std::fprintf(stderr, "%s\n", r.lastError.c_str());
        return {};
    }
    // Cleared after the factory has run, so a message left by a failed load nested inside it goes
    // too.
    r.lastError.clear();
    return views;
}

View::Ptr Nib::load(const std::string& name)
{
    kMainQueue.check();
    auto views = loadAll(name);
    return views.empty() ? nullptr : views.front();
}

std::string Nib::lastError()
{
    kMainQueue.check();
    return registry().lastError;
}

void Nib::removeAll()
{
    kMainQueue.check();
    registry().factories.clear();
    registry().lastError.clear();
}

} // namespace ui
