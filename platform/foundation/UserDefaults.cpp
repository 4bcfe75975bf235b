#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Timer.h"

using nlohmann::json;

namespace ns {

namespace {

// The thread the background writes run on, made with the first of them.
std::shared_ptr<DispatchQueue> defaultsWriter(bool make)
{
    static std::mutex mutex;
    static std::shared_ptr<DispatchQueue> queue;
    std::lock_guard lock(mutex);
    if (!queue && make) queue = DispatchQueue::serial("folvane.defaults");
    return queue;
}

} // namespace

UserDefaults& UserDefaults::standard()
{
    static UserDefaults defaults;
    return defaults;
}

void UserDefaults::resetStandard()
{
    standard().load();
}

UserDefaults::UserDefaults()
{
    load();
}

void UserDefaults::load()
{
    // The writes asked before reach the file they were asked for first.
    if (auto writer = defaultsWriter(false)) writer->sync([] {});
    std::lock_guard file(m_fileMutex);
    auto path = Sandbox::preferencesDirectory() / (Bundle::main().identifier() + ".plist");
    // A missing file, or one that is no plist dictionary, starts an empty domain.
    auto stored = readPropertyList(path);
    std::lock_guard lock(m_mutex);
    m_path = std::move(path);
    m_values = stored && stored->is_object() ? std::move(*stored) : json::object();
    // A text an earlier build wrote that XML cannot hold would stop every later save of
    // the whole domain: that key is left out, and the next save writes the file anew.
    m_dirty = leaveOutKeysWithNoPlistForm(m_values);
    // A save still scheduled belongs to what memory held before: nothing is left to save.
    if (m_saveTimer) m_saveTimer->invalidate();
    m_saveTimer.reset();
}

void UserDefaults::changed()
{
    m_dirty = true;
    ++m_version;
    // One save for every change until it runs. A timer that is no longer valid (it
    // ran, or its loop was replaced) is replaced by a new one.
    if (m_saveTimer && m_saveTimer->isValid()) return;
    m_saveTimer = Timer::scheduledTimer(
        kSaveDelay, Repeats::No, [](Timer&) { (void)UserDefaults::standard().synchronize(); }, RunLoop::main());
}

bool UserDefaults::hasPendingSave() const
{
    std::lock_guard lock(m_mutex);
    return m_dirty && m_saveTimer && m_saveTimer->isValid();
}

std::filesystem::path UserDefaults::filePath() const
{
    std::lock_guard lock(m_mutex);
    return m_path;
}

std::optional<json> UserDefaults::objectForKey(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_values.find(key);
    if (found == m_values.end())
        return std::nullopt;
    return *found;
}

bool UserDefaults::boolForKey(std::string_view key) const
{
    auto value = objectForKey(key);
    return value && boolValue(*value);
}

std::int64_t UserDefaults::integerForKey(std::string_view key) const
{
    auto value = objectForKey(key);
    return value ? integerValue(*value) : 0;
}

double UserDefaults::doubleForKey(std::string_view key) const
{
    auto value = objectForKey(key);
    return value ? doubleValue(*value) : 0.0;
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const
{
    auto value = objectForKey(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

std::optional<UserDefaults::Data> UserDefaults::dataForKey(std::string_view key) const
{
    auto value = objectForKey(key);
    if (!value || !value->is_binary())
        return std::nullopt;
    return static_cast<const Data&>(value->get_binary());
}

void UserDefaults::store(std::string_view key, json value)
{
    // A key or text holding U+0000 has no plist form: kept, it would stop every later
    // write of the whole domain, so it is refused and the key keeps what it held.
    if (key.find('\0') != std::string_view::npos || !isPropertyList(value))
        return;
    std::lock_guard lock(m_mutex);
    // The same value again changes nothing, and asks for no save: the reader stores his
    // chapter at every setting change, and each save is a synced write.
    if (const auto found = m_values.find(std::string(key));
        found != m_values.end() && found->type() == value.type() && *found == value)
        return;
    m_values[std::string(key)] = std::move(value);
    changed();
}

void UserDefaults::setBool(bool value, std::string_view key)
{
    store(key, value);
}

void UserDefaults::setInteger(std::int64_t value, std::string_view key)
{
    store(key, value);
}

void UserDefaults::setDouble(double value, std::string_view key)
{
    store(key, value);
}

void UserDefaults::setString(std::string_view value, std::string_view key)
{
    store(key, std::string(value));
}

void UserDefaults::setData(Data value, std::string_view key)
{
    store(key, json::binary(std::move(value)));
}

bool UserDefaults::setObject(const std::optional<json>& value, std::string_view key)
{
    if (!value || value->is_null()) {
        removeObjectForKey(key);
        return true;
    }
    if (!isPropertyList(*value))
        return false;
    store(key, *value);
    return true;
}

void UserDefaults::removeObjectForKey(std::string_view key)
{
    std::lock_guard lock(m_mutex);
    auto found = m_values.find(key);
    if (found == m_values.end())
        return;
    m_values.erase(found);
    changed();
}

json UserDefaults::dictionaryRepresentation() const
{
    std::lock_guard lock(m_mutex);
    return m_values;
}

std::vector<std::string> UserDefaults::allKeys() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> keys;
    keys.reserve(m_values.size());
    for (const auto& item : m_values.items())
        keys.push_back(item.key());
    return keys;
}

void UserDefaults::removeAllObjects()
{
    std::lock_guard lock(m_mutex);
    if (m_values.empty())
        return;
    m_values = json::object();
    changed();
}

bool UserDefaults::synchronize()
{
    std::lock_guard file(m_fileMutex);
    std::filesystem::path path;
    json values;
    std::uint64_t version = 0;
    {
        std::lock_guard lock(m_mutex);
        if (!m_dirty)
            return true;
        path = m_path;
        values = m_values;
        version = m_version;
    }
    if (!writePropertyList(path, values))
        return false;
    std::lock_guard lock(m_mutex);
    if (m_version == version && m_path == path)
        m_dirty = false;
    return true;
}

void UserDefaults::synchronizeInBackground()
{
    defaultsWriter(true)->async([] { (void)UserDefaults::standard().synchronize(); });
}

} // namespace ns
