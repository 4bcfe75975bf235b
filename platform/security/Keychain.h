#pragma once
// The keychain: generic-password items found by service and account, each holding
// a secret (bytes or text). Items live under the sandbox's Keychain folder (0700),
// one owner-only file (0600) per item, named by a digest of service and account so
// that no outside text ever becomes part of a path. Outcomes are statuses, never
// exceptions. Safe from any thread.
#include <optional>
#include <string>
#include <string_view>

namespace sec {

enum class KeychainStatus {
    Success,
    DuplicateItem, // add: an item with that service and account exists
    ItemNotFound,  // read, update, delete: no such item
    IOError,       // the item could not be read or written, or its file is damaged
};

struct KeychainResult {
    KeychainStatus status = KeychainStatus::ItemNotFound;
    std::optional<std::string> data; // the secret on Success
};

class Keychain {
public:
    static KeychainResult copyItem(std::string_view service, std::string_view account);
    // The secret, or nothing when the item is missing or unreadable.
    static std::optional<std::string> get(std::string_view service, std::string_view account);
    static KeychainStatus add(std::string_view service, std::string_view account, std::string_view data);
    static KeychainStatus update(std::string_view service, std::string_view account, std::string_view data);
    static KeychainStatus deleteItem(std::string_view service, std::string_view account);
};

} // namespace sec
