/*
 * Stores each secret as an archived JSON object in its own file, whose path is computed afresh
 * from service and account on every call. Each public operation that touches a file derives the
 * path first, then holds one process-wide mutex while it checks for the file and reads, writes or
 * removes it. The object repeats service and account beside the secret, so a read can confirm that
 * the file belongs to the item asked for.
 */
#include "platform/security/Keychain.h"

#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Sandbox.h"

#include <array>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace sec {

namespace {

// One lock for every item keeps check-then-write (add, update) whole.
std::mutex& keychainMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The pair ("ab", "c") is hashed as "2:abc" and ("a", "bc") as "1:abc". Gives nothing when the
// digest fails, which callers report as IOError.
std::optional<fs::path> itemPath(std::string_view service, std::string_view account)
{
    // Length-prefixed so that ("ab", "c") and ("a", "bc") name different items.
    std::string identity = std::to_string(service.size()) + ":" + std::string(service) + std::string(account);
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest {};
    unsigned int length = 0;
    if (EVP_Digest(identity.data(), identity.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
        return std::nullopt;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string name;
    // SHA-256 gives 32 bytes, so the name takes 64 hex digits plus 5 characters for ".item", 69 in
    // all.
    name.reserve(length * 2 + 5);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: byte 0xAF becomes "af".
        name.push_back(kDigits[digest[i] >> 4]);
        name.push_back(kDigits[digest[i] & 0x0F]);
    }
    name += ".item";
    return ns::Sandbox::keychainDirectory() / name;
}

// False has two meanings, so callers must look at `failed` before taking an item as missing. The
// link itself is examined, not its target, so a dangling symbolic link still counts as existing.
bool exists(const fs::path& path, bool& failed)
{
    std::error_code error;
    bool found = fs::exists(fs::symlink_status(path, error));
    failed = error && error != std::errc::no_such_file_or_directory;
    return found;
}

// Replaces whatever the path holds without looking; add and update make their existence checks
// first, and call this with the mutex held.
KeychainStatus writeItem(const fs::path& path, std::string_view service, std::string_view account, std::string_view data)
{
    // The secret is stored as JSON binary because it may hold bytes that are not valid UTF-8,
    // which a JSON string could not carry.
    json item = {
        {"service", std::string(service)},
        {"account", std::string(account)},
        {"data", json::binary(json::binary_t::container_type(data.begin(), data.end()))},
    };
    return ns::KeyedArchive::archiveRootObject(item, path) ? KeychainStatus::Success : KeychainStatus::IOError;
}

} // namespace

KeychainResult Keychain::copyItem(std::string_view service, std::string_view account)
{
    auto path = itemPath(service, account);
    if (!path)
        return {KeychainStatus::IOError, std::nullopt};
    std::lock_guard lock(keychainMutex());
    bool failed = false;
    if (!exists(*path, failed))
        return {failed ? KeychainStatus::IOError : KeychainStatus::ItemNotFound, std::nullopt};

    auto item = ns::KeyedArchive::unarchiveObjectWithFile(*path);
    // The item must say it belongs to this service and account and hold its secret.
    if (!item || !item->is_object())
        return {KeychainStatus::IOError, std::nullopt};
    auto storedService = item->find("service");
    auto storedAccount = item->find("account");
    auto data = item->find("data");
    if (storedService == item->end() || !storedService->is_string()
        || storedService->get_ref<const std::string&>() != service || storedAccount == item->end()
        || !storedAccount->is_string() || storedAccount->get_ref<const std::string&>() != account
        || data == item->end() || !data->is_binary())
        return {KeychainStatus::IOError, std::nullopt};
    const auto& bytes = data->get_binary();
    // Built from a byte range, so zero bytes inside the secret are kept.
    return {KeychainStatus::Success, std::string(bytes.begin(), bytes.end())};
}

// Drops the status: a missing item and a damaged one look the same here, so use copyItem to tell
// them apart.
std::optional<std::string> Keychain::get(std::string_view service, std::string_view account)
{
    return copyItem(service, account).data;
}

KeychainStatus Keychain::add(std::string_view service, std::string_view account, std::string_view data)
{
    auto path = itemPath(service, account);
    if (!path)
        return KeychainStatus::IOError;
    std::lock_guard lock(keychainMutex());
    bool failed = false;
    // Anything found at the path counts as a duplicate, even a damaged item that copyItem would
    // refuse to read.
    if (exists(*path, failed))
        return KeychainStatus::DuplicateItem;
    if (failed)
        return KeychainStatus::IOError;
    return writeItem(*path, service, account, data);
}

KeychainStatus Keychain::update(std::string_view service, std::string_view account, std::string_view data)
{
    auto path = itemPath(service, account);
    if (!path)
        return KeychainStatus::IOError;
    std::lock_guard lock(keychainMutex());
    bool failed = false;
    if (!exists(*path, failed))
        return failed ? KeychainStatus::IOError : KeychainStatus::ItemNotFound;
    return writeItem(*path, service, account, data);
}

KeychainStatus Keychain::deleteItem(std::string_view service, std::string_view account)
{
    auto path = itemPath(service, account);
    if (!path)
        return KeychainStatus::IOError;
    std::lock_guard lock(keychainMutex());
    std::error_code error;
    // remove returns false both for a missing file and for a failure; only the error code tells
    // them apart.
    if (fs::remove(*path, error))
        return KeychainStatus::Success;
    return error ? KeychainStatus::IOError : KeychainStatus::ItemNotFound;
}

} // namespace sec
