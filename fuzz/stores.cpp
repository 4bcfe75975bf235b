// The app's plist stores read from a file of any content: the private store
// (TJUserDefaults) and the system user defaults behind TJCacheFlag. The first byte
// chooses the store; the rest is its file. Every stored key reads through every typed
// getter, and a write afterwards keeps every key the file held.
#include "core/TJCacheFlag.h"
#include "core/TJUserDefaults.h"
#include "fuzz/FuzzSandbox.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"

#include "fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

namespace {

void writeFile(const std::filesystem::path& path, std::string_view bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::set<std::string> keysOf(const std::optional<nlohmann::json>& value)
{
    std::set<std::string> keys;
    if (value && value->is_object())
        for (const auto& item : value->items()) keys.insert(item.key());
    return keys;
}

void privateStore(std::string_view bytes)
{
    auto& store = TJUserDefaults::shareInstance();
    const auto path = store.filePath();
    writeFile(path, bytes);
    TJUserDefaults::resetShareInstance();
    const auto before = ns::parsePropertyList(bytes);
    const std::set<std::string> keys = keysOf(before);
    for (const auto& key : keys) {
        (void)store.tj_valueForKey(key);
        (void)store.tj_integerForKey(key);
        (void)store.tj_doubleForKey(key);
        (void)store.tj_boolForKey(key);
    }
    (void)store.tj_integerForKey(TJUserDefaults::kGradeNumber);
    store.tj_setInteger(7, TJUserDefaults::kGradeNumber);

    // A dictionary that was read whole is kept whole by the write.
    if (before && before->is_object()) {
        std::set<std::string> after = keysOf(ns::readPropertyList(path));
        for (const auto& key : keys)
            if (!after.count(key)) fuzz::fail("a write lost a stored key", key);
    }
    store.deleteFile();
}

void systemDefaults(std::string_view bytes)
{
    auto& defaults = ns::UserDefaults::standard();
    const auto path = defaults.filePath();
    writeFile(path, bytes);
    ns::UserDefaults::resetStandard();
    const auto before = ns::parsePropertyList(bytes);
    const std::set<std::string> keys = keysOf(before);
    for (const auto& key : keys) {
        (void)TJCacheFlag::tj_boolForKey(key);
        (void)TJCacheFlag::tj_integerForKey(key);
        (void)TJCacheFlag::tj_doubleForKey(key);
        (void)TJCacheFlag::tj_valueForKey(key);
        (void)TJCacheFlag::tj_boolForAppend(TJCacheFlag::kBuyAppend, key);
        (void)defaults.stringForKey(key);
        (void)defaults.dataForKey(key);
    }
    TJCacheFlag::tj_cacheInteger(7,
                                 TJCacheFlag::kMaxMessageLastId);

    if (before && before->is_object()) {
        std::set<std::string> after = keysOf(ns::readPropertyList(path));
        for (const auto& key : keys)
            if (!after.count(key)) fuzz::fail("a write lost a stored key", key);
    }
    std::error_code ec;
    std::filesystem::remove(path, ec);
    ns::UserDefaults::resetStandard();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    fuzz::sandboxRoot();
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1)
        systemDefaults(rest);
    else
        privateStore(rest);
    return 0;
}
