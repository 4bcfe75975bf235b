#include "core/TJUserDefaults.h"

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"

using nlohmann::json;

std::string TJUserDefaults::createVersionKey(std::string_view tableName)
{
    kMainQueue.check();
    return std::string(tableName) + "_create_version";
}

TJUserDefaults& TJUserDefaults::shareInstance()
{
    kMainQueue.check();
    static TJUserDefaults store;
    return store;
}

void TJUserDefaults::resetShareInstance()
{
    kMainQueue.check();
    shareInstance().load();
}

TJUserDefaults::TJUserDefaults()
{
    load();
}

void TJUserDefaults::load()
{
    auto directory = ns::Sandbox::cachesDirectory() / kDirectoryName;
    // A folder that cannot be made shows up later as failed writes, which are silent.
    (void)ns::createPrivateDirectories(directory);
    m_filePath = directory / kFileName;
    // NOTE: a file that is present but is no plist dictionary (damaged, or another
    // kind of plist) starts an empty store; keeping no dictionary at all would drop
    // every later write for the rest of the process.
    auto stored = ns::readPropertyList(m_filePath);
    m_dict = stored && stored->is_object() ? std::move(*stored) : json::object();
    // An earlier build may have written a text XML cannot hold; kept, it would make
    // every later rewrite of the whole file fail. Such keys are left out and the file
    // written again, so it is well formed and the other keys stay.
    if (ns::leaveOutKeysWithNoPlistForm(m_dict)) save();
}

void TJUserDefaults::save() const
{
    // The outcome is not reported: the store and the file differ until the next good write.
    (void)ns::writePropertyList(m_filePath, m_dict);
}

void TJUserDefaults::tj_setValue(const std::optional<json>& value, std::string_view key)
{
    kMainQueue.check();
    if (value && !value->is_null()) {
        // NOTE: a value with no plist form would make every later rewrite of the
        // whole file fail, so it is refused and the key keeps what it held.
        if (!ns::isPropertyList(*value) || key.find('\0') != std::string_view::npos)
            return;
        m_dict[std::string(key)] = *value;
    } else if (auto found = m_dict.find(key); found != m_dict.end()) {
        m_dict.erase(found);
    }
    save();
}

std::optional<json> TJUserDefaults::tj_valueForKey(std::string_view key) const
{
    kMainQueue.check();
    auto found = m_dict.find(key);
    if (found == m_dict.end())
        return std::nullopt;
    return *found;
}

void TJUserDefaults::tj_setInteger(std::int64_t value, std::string_view key)
{
    kMainQueue.check();
    tj_setValue(json(value), key);
}

std::int64_t TJUserDefaults::tj_integerForKey(std::string_view key) const
{
    kMainQueue.check();
    auto value = tj_valueForKey(key);
    return value ? ns::integerValue(*value) : 0;
}

void TJUserDefaults::tj_setDouble(double value, std::string_view key)
{
    kMainQueue.check();
    tj_setValue(json(value), key);
}

double TJUserDefaults::tj_doubleForKey(std::string_view key) const
{
    kMainQueue.check();
    auto value = tj_valueForKey(key);
    return value ? ns::doubleValue(*value) : 0.0;
}

void TJUserDefaults::tj_setBool(bool value, std::string_view key)
{
    kMainQueue.check();
    tj_setValue(json(value), key);
}

bool TJUserDefaults::tj_boolForKey(std::string_view key) const
{
    kMainQueue.check();
    auto value = tj_valueForKey(key);
    return value && ns::boolValue(*value);
}

void TJUserDefaults::deleteFile()
{
    kMainQueue.check();
    std::error_code ignored;
    std::filesystem::remove(m_filePath, ignored);
    m_dict = json::object();
}
