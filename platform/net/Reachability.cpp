/*
 * Keeps one network status behind a mutex and announces changes through the default notification
 * centre. Setting words, from the environment or a caller, go through one parser. The yes/no
 * queries each take a fresh reading under the lock, so two in a row may see different statuses.
 */
#include "platform/net/Reachability.h"

#include "platform/foundation/NotificationCenter.h"

#include <cstdlib>

namespace net {

std::shared_ptr<Reachability> Reachability::shared()
{
    // The environment is read once, on the first call; later changes to the variable do not reach
    // this monitor.
    static const std::shared_ptr<Reachability> monitor = std::make_shared<Reachability>(statusFromEnvironment());
    return monitor;
}

Reachability::Reachability(NetworkStatus status)
    : m_status(status)
{
}

std::optional<NetworkStatus> Reachability::statusForSetting(std::string_view word)
{
    if (word == "wifi") return NetworkStatus::ReachableViaWiFi;
    if (word == "cellular") return NetworkStatus::ReachableViaWWAN;
    if (word == "none") return NetworkStatus::NotReachable;
    return std::nullopt;
}

NetworkStatus Reachability::statusFromEnvironment()
{
    const char* value = std::getenv(kNetworkEnvironmentVariable);
    // getenv gives null for an unset variable, which must not be turned into a string_view.
    if (!value) return NetworkStatus::ReachableViaWiFi;
    return statusForSetting(value).value_or(NetworkStatus::ReachableViaWiFi);
}

NetworkStatus Reachability::currentReachabilityStatus() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

bool Reachability::isReachable() const
{
    return currentReachabilityStatus() != NetworkStatus::NotReachable;
}

bool Reachability::isReachableViaWiFi() const
{
    return currentReachabilityStatus() == NetworkStatus::ReachableViaWiFi;
}

bool Reachability::isReachableViaWWAN() const
{
    return currentReachabilityStatus() == NetworkStatus::ReachableViaWWAN;
}

void Reachability::setStatus(NetworkStatus status)
{
    {
        std::lock_guard lock(m_mutex);
        // Comparing and storing under one lock means that of several threads setting the same new
        // status at once, one posts.
        if (m_status == status) return;
        m_status = status;
    }
    // Observers run at once and may read the status again: post outside the lock.
    ns::NotificationCenter::defaultCenter().post(std::string(kReachabilityChangedNotification), weak_from_this().lock(),
                                                 nlohmann::json { { kReachabilityStatusKey, static_cast<int>(status) } });
}

bool Reachability::setStatusFromSetting(std::string_view word)
{
    const auto status = statusForSetting(word);
    if (!status) return false;
    setStatus(*status);
    // True means the word was known, even when the status was already set and nothing was posted.
    return true;
}

} // namespace net
