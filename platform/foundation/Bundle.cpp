/*
 * Answers questions about the app's identity from values fixed at build time, and finds property
 * lists under a resources folder that the environment can redirect.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/PropertyList.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

namespace ns {

Bundle& Bundle::main()
{
    kMainQueue.check();
    // Built on the first call, so FOLVANE_RESOURCES is read once; a later change of the variable
    // has no effect. An empty value counts as unset.
    static Bundle bundle;
    return bundle;
}

Bundle::Bundle()
    : m_version(FOLVANE_BUNDLE_VERSION)
    , m_identifier(FOLVANE_BUNDLE_IDENTIFIER)
    , m_resourcesPath(FOLVANE_RESOURCES_DIR)
{
    // An installed or relocated app points at its resources through the environment.
    if (const char* resources = std::getenv("FOLVANE_RESOURCES"); resources && *resources)
        m_resourcesPath = resources;
}

std::optional<std::string> Bundle::objectForInfoDictionaryKey(std::string_view key) const
{
    kMainQueue.check();
    if (key == "CFBundleVersion") return m_version;
    if (key == "CFBundleIdentifier") return m_identifier;
    if (key == kPlatformVersionKey) return m_platformVersion;
    return std::nullopt;
}

std::optional<nlohmann::json> Bundle::plistResource(std::string_view name) const
{
    kMainQueue.check();
    // The name comes without its extension: "a" reads plist/a.plist under the resources path
    // current at the time of the call.
    return readPropertyList(m_resourcesPath / "plist" / (std::string(name) + ".plist"));
}

} // namespace ns
