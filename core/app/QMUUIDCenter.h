#pragma once
// The device identifier: a text made once per device and kept in one keychain item
// (service: the bundle identifier, account "user"), so that it outlives the app. The
// book server registers a device account under it and logs that account in again with
// it. Class operations only; main queue.
#include <string>
#include <string_view>

class QMUUIDCenter {
public:
    static constexpr std::string_view kKeychainAccount = "user";
    static constexpr std::string_view kPhonePrefix = "iPhone-";
    static constexpr std::string_view kTabletPrefix = "iPad-";

    // A new identifier, "iPhone-<UUID>" on a phone and "iPad-<UUID>" on a tablet;
    // nothing is stored.
    static std::string uuid();
    // The stored identifier; when there is none (or it is empty) a new one is made,
    // stored and returned. A store that fails still returns the new text, so the next
    // call makes another one.
    static std::string getUUID();
    // True while no identifier is stored on this device (missing or empty item).
    static bool isFirstLogined();
    // Deletes the keychain item; true when an item was deleted.
    static bool deleteUUID();

    // The keychain service of the item: the bundle identifier.
    static std::string keychainService();
};
