/*
 * Keeps a small record per view (reuse count, busy holds, stand-alone flag) in one process-wide
 * table keyed by the view's address. The writers make a record on demand through entryOf, while
 * the queries use find, which adds nothing, and walk from the view up its superviews. Main-queue
 * checks guard the table; just the hold counter is atomic, as a hold may end on another thread.
 */
#include "platform/ui/TapIntent.h"

#include "platform/ui/View.h"

#include <atomic>
#include <unordered_map>

namespace ui {

namespace {

struct Entry {
    std::weak_ptr<const View> view;
    unsigned reused = 0;
    std::shared_ptr<std::atomic<int>> holds;
    bool standsAlone = false;
};

// By address: an entry whose view is gone belongs to no view that lives now.
std::unordered_map<const View*, Entry>& entries()
{
    static auto* table = new std::unordered_map<const View*, Entry>();
    return *table;
}

const Entry* find(const View& view)
{
    auto& table = entries();
    auto it = table.find(&view);
    if (it == table.end() || it->second.view.expired()) return nullptr;
    return &it->second;
}

Entry& entryOf(const View& view)
{
    auto& table = entries();
    static size_t pruneAt = 256;
    // Dead entries go in sweeps, not one by one: if 200 live entries remain after a sweep, the
    // next waits until the table holds 400.
    if (table.size() >= pruneAt) {
        std::erase_if(table, [](const auto& item) { return item.second.view.expired(); });
        pruneAt = std::max<size_t>(256, table.size() * 2);
    }
    auto& entry = table[&view];
    // A new record's empty weak pointer counts as expired too, so a view at a destroyed view's
    // address starts from zero instead of inheriting its state.
    if (entry.view.expired()) entry = Entry{view.weak_from_this(), 0, nullptr, false};
    return entry;
}

} // namespace

void TapIntent::noteReused(const View& view)
{
    kMainQueue.check();
    ++entryOf(view).reused;
}

unsigned TapIntent::reuseCountAlong(const View& view)
{
    kMainQueue.check();
    unsigned total = 0;
    if (auto entry = find(view)) total += entry->reused;
    for (auto v = view.superview(); v; v = v->superview())
        if (auto entry = find(*v)) total += entry->reused;
    return total;
}

void TapIntent::setEachTapStandsAlone(const View& view)
{
    kMainQueue.check();
    entryOf(view).standsAlone = true;
}

bool TapIntent::eachTapStandsAloneAlong(const View& view)
{
    kMainQueue.check();
    for (auto v = view.shared_from_this(); v; v = v->superview())
        if (auto entry = find(*v); entry && entry->standsAlone) return true;
    return false;
}

std::shared_ptr<void> TapIntent::busyHold(const View& view)
{
    kMainQueue.check();
    auto& entry = entryOf(view);
    if (!entry.holds) entry.holds = std::make_shared<std::atomic<int>>(0);
    auto holds = entry.holds;
    // The deleter owns the counter, which may outlive its entry. Copies of a hold share one
    // decrement; two busyHold calls need two releases.
    ++*holds;
    // Not null: a null hold would read as no hold at all.
    return std::shared_ptr<void>(holds.get(), [holds](void*) { --*holds; });
}

bool TapIntent::isBusyAlong(const View& view)
{
    kMainQueue.check();
    auto busy = [](const View& v) {
        auto entry = find(v);
        return entry && entry->holds && entry->holds->load() > 0;
    };
    if (busy(view)) return true;
    for (auto v = view.superview(); v; v = v->superview())
        if (busy(*v)) return true;
    return false;
}

} // namespace ui
