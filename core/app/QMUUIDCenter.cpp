#include "core/app/QMUUIDCenter.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/UUID.h"
#include "platform/security/Keychain.h"

#include <optional>

namespace {

// The stored text when there is a non-empty one.
std::optional<std::string> storedIdentifier()
{
    auto stored = sec::Keychain::get(QMUUIDCenter::keychainService(), QMUUIDCenter::kKeychainAccount);
    if (!stored || stored->empty()) return std::nullopt;
    return stored;
}

} // namespace

std::string QMUUIDCenter::keychainService()
{
    return ns::Bundle::main().identifier();
}

std::string QMUUIDCenter::uuid()
{
    std::string identifier(ns::Device::current().isPad() ? kTabletPrefix : kPhonePrefix);
    identifier += ns::UUID::make();
    return identifier;
}

std::string QMUUIDCenter::getUUID()
{
    if (auto stored = storedIdentifier()) return *stored;
    std::string identifier = uuid();
    const std::string service = keychainService();
    // An item that is there but empty or damaged is written over rather than left to
    // refuse every later store.
    if (sec::Keychain::add(service, kKeychainAccount, identifier) == sec::KeychainStatus::DuplicateItem)
        (void)sec::Keychain::update(service, kKeychainAccount, identifier);
    return identifier;
}

bool QMUUIDCenter::isFirstLogined()
{
    return !storedIdentifier().has_value();
}

bool QMUUIDCenter::deleteUUID()
{
    return sec::Keychain::deleteItem(keychainService(), kKeychainAccount) == sec::KeychainStatus::Success;
}
