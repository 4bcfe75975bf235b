#include "core/net/QMPendingChangesStore.h"

#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <mutex>
#include <string>

using nlohmann::json;

namespace {

std::recursive_mutex& storeMutex()
{
    static auto* mutex = new std::recursive_mutex();
    return *mutex;
}

// The whole store: an empty object when there is no file; nothing when the file cannot
// be read as an object.
std::optional<json> readAll()
{
    const auto bytes = ns::readFile(QMPendingChangesStore::filePath());
    if (!bytes) {
        std::error_code ec;
        // A file there that cannot be read is damaged, not missing.
        if (std::filesystem::exists(QMPendingChangesStore::filePath(), ec)) return std::nullopt;
        return json::object();
    }
    json all = json::parse(*bytes, nullptr, false);
    if (!all.is_object()) return std::nullopt;
    return all;
}

void writeAll(const json& all)
{
    (void)ns::writeFileAtomically(QMPendingChangesStore::filePath(),
                                  all.dump(-1, ' ', false, json::error_handler_t::replace));
}

} // namespace

std::filesystem::path QMPendingChangesStore::filePath()
{
    return ns::Sandbox::dataRoot() / "Library" / kDirectoryName / kFileName;
}

std::optional<json> QMPendingChangesStore::valueForKey(std::string_view key)
{
    const std::lock_guard lock(storeMutex());
    const auto all = readAll();
    if (!all) return json(kUnreadable);
    const auto it = all->find(key);
    if (it == all->end()) return std::nullopt;
    return *it;
}

void QMPendingChangesStore::setValue(const std::optional<json>& value, std::string_view key)
{
    const std::lock_guard lock(storeMutex());
    const auto read = readAll();
    const bool damaged = !read;
    json all = read.value_or(json::object());
    if (damaged) {
        // What the damaged file held under its known keys is not known.
        for (const auto known : {kChangesKey, kCastsKey}) all[std::string(known)] = kUnreadable;
    }
    if (value && !value->is_null())
        all[std::string(key)] = *value;
    else
        all.erase(std::string(key));
    writeAll(all);
}

void QMPendingChangesStore::moveFromDefaults()
{
    const std::lock_guard lock(storeMutex());
    auto& defaults = ns::UserDefaults::standard();
    for (const auto key : {kChangesKey, kCastsKey}) {
        const auto kept = defaults.objectForKey(key);
        if (!kept) continue;
        const auto held = valueForKey(key);
        if (!held) {
            setValue(*kept, key);
        } else if (held->is_array() && kept->is_array()) {
            json joined = *held;
            for (const auto& entry : *kept)
                if (std::find(joined.begin(), joined.end(), entry) == joined.end()) joined.push_back(entry);
            if (joined != *held) setValue(joined, key);
        }
        // They leave the user defaults only once the store holds them all: a write that
        // failed, or a damaged file, keeps them there for the next start to move.
        const auto now = valueForKey(key);
        const auto holds = [&now](const json& entry) { return std::find(now->begin(), now->end(), entry) != now->end(); };
        const bool taken = now && (kept->is_array() ? now->is_array() && std::all_of(kept->begin(), kept->end(), holds)
                                                    : *now == *kept);
        if (!taken) continue;
        defaults.removeObjectForKey(key);
        (void)defaults.synchronize();
    }
}
