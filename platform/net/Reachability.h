#pragma once
// The network-reachability monitor. There is no radio to watch here: the status is a
// setting the app (--network wifi|cellular|none), the environment (FOLVANE_NETWORK) or
// a test chooses, Wi-Fi when none is given. A change posts
// kReachabilityChangedNotification on the default notification centre, on the thread
// that made the change, with the monitor as the object and the new status as a number
// under kReachabilityStatusKey in the user info. Safe from any thread.
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

namespace net {

// The numbers are the ones the request clients hand on: 0 none, 1 cellular, 2 Wi-Fi.
enum class NetworkStatus {
    NotReachable = 0,
    ReachableViaWWAN = 1,
    ReachableViaWiFi = 2,
};

inline constexpr std::string_view kReachabilityChangedNotification = "kReachabilityChangedNotification";
inline constexpr std::string_view kReachabilityStatusKey = "status";
inline constexpr const char* kNetworkEnvironmentVariable = "FOLVANE_NETWORK";

class Reachability : public std::enable_shared_from_this<Reachability> {
public:
    // The process-wide monitor, made on first use with the status of FOLVANE_NETWORK
    // (Wi-Fi when it is unset or not a known word).
    static std::shared_ptr<Reachability> shared();

    // "wifi", "cellular" or "none"; nothing for any other word.
    static std::optional<NetworkStatus> statusForSetting(std::string_view word);
    // The status FOLVANE_NETWORK names, Wi-Fi when it names none.
    static NetworkStatus statusFromEnvironment();

    NetworkStatus currentReachabilityStatus() const;
    bool isReachable() const;
    bool isReachableViaWiFi() const;
    bool isReachableViaWWAN() const;

    // Sets the status; posts the change notification only when it differs.
    void setStatus(NetworkStatus status);
    // Sets the status a setting word names; false (and no change) for an unknown word.
    bool setStatusFromSetting(std::string_view word);

    // A monitor of its own (tests); hold it in a shared_ptr so that it can name itself
    // as the notification's object.
    explicit Reachability(NetworkStatus status);

private:
    mutable std::mutex m_mutex;
    NetworkStatus m_status;
};

} // namespace net
