/*
 * Keeps what the app tells the push service in one process-wide state object and hands it back as
 * copies. Registration, set-up, token, tags, alias and handler each replace the earlier value,
 * while handled payloads pile up in order. Delivery runs the other way: a remote payload goes
 * straight to the stored handler, a custom message is posted on the default notification centre.
 * The state has no lock, so every public method checks the main queue first.
 */
#include "platform/kits/PushService.h"

#include "platform/foundation/NotificationCenter.h"

namespace kits {

namespace {

struct PushState {
    // Nothing here means the app never registered, which differs from registering with 0.
    std::optional<unsigned> types;
    std::optional<PushService::Setup> setup;
    std::optional<std::string> deviceToken;
    std::set<std::string> tags;
    std::optional<std::string> alias;
    std::vector<nlohmann::json> handled;
    PushService::Handler handler;
};

PushState& pushState()
{
    static PushState s;
    return s;
}

} // namespace

void PushService::registerForRemoteNotificationTypes(unsigned types) { kMainQueue.check(); pushState().types = types; }
std::optional<unsigned> PushService::registeredTypes() { kMainQueue.check(); return pushState().types; }

void PushService::setupWithOption(const nlohmann::json& launchOptions, std::string_view appKey,
                                  std::string_view channel, bool production)
{
    kMainQueue.check();
    pushState().setup = Setup{launchOptions, std::string(appKey), std::string(channel), production};
}

std::optional<PushService::Setup> PushService::setup() { kMainQueue.check(); return pushState().setup; }

void PushService::registerDeviceToken(std::string_view deviceToken) { kMainQueue.check(); pushState().deviceToken = std::string(deviceToken); }
std::optional<std::string> PushService::deviceToken() { kMainQueue.check(); return pushState().deviceToken; }

void PushService::setTags(const std::set<std::string>& tags, std::string_view alias,
                          const std::function<void(int code)>& callback)
{
    kMainQueue.check();
    pushState().tags = tags;
    pushState().alias = std::string(alias);
    // Runs before setTags returns, but after both values are stored, so the callback can already
    // read the new tags and alias.
    if (callback) callback(0);
}

std::set<std::string> PushService::tags() { kMainQueue.check(); return pushState().tags; }
std::optional<std::string> PushService::alias() { kMainQueue.check(); return pushState().alias; }

// Deliveries are not recorded on their own: a payload shows up in handledPayloads only when the
// app passes it here.
void PushService::handleRemoteNotification(const nlohmann::json& payload) { kMainQueue.check(); pushState().handled.push_back(payload); }
std::vector<nlohmann::json> PushService::handledPayloads() { kMainQueue.check(); return pushState().handled; }

void PushService::setRemoteNotificationHandler(Handler handler) { kMainQueue.check(); pushState().handler = std::move(handler); }

bool PushService::deliverRemoteNotification(const nlohmann::json& payload)
{
    kMainQueue.check();
    // A copy: the handler may replace itself.
    Handler handler = pushState().handler;
    if (!handler) return false;
    handler(payload);
    return true;
}

void PushService::deliverCustomMessage(const nlohmann::json& message)
{
    kMainQueue.check();
    ns::NotificationCenter::defaultCenter().post(kNetworkDidReceiveMessageNotification, nullptr, message);
}

// Also drops the handler, so deliverRemoteNotification returns false until one is set again.
void PushService::reset() { kMainQueue.check(); pushState() = PushState{}; }

} // namespace kits
