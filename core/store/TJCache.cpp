/*
 * Turns a cache key into a text file path and writes or reads the whole text there. Both
 * directions build the path the same way, so a text is found again only under the identical key.
 */
#include "core/store/TJCache.h"

#include "core/store/TJCachePath.h"
#include "platform/foundation/Sandbox.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFileExtension = ".txt";

} // namespace

fs::path TJCache::cacheDirectory()
{
    return ns::Sandbox::cachesDirectory() / kDirectoryName;
}

bool TJCache::tj_cacheJSONString(std::string_view jsonString, std::string_view cacheKey)
{
    const fs::path folder = cacheDirectory();
    auto path = TJCachePath::child(folder, cacheKey, kFileExtension);
    // A refused key returns before the folder is made, so it leaves nothing on disk.
    if (!path)
        return false;
    if (!ns::createPrivateDirectories(folder))
        return false;
    return ns::writeFileAtomically(*path, jsonString);
}

std::optional<std::string> TJCache::tj_JSONStringForCacheKey(std::string_view cacheKey)
{
    auto path = TJCachePath::child(cacheDirectory(), cacheKey, kFileExtension);
    if (!path)
        return std::nullopt;
    return TJCachePath::readUTF8(*path);
}
