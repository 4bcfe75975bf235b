#include "platform/kits/PushService.h"

#include "platform/foundation/NotificationCenter.h"

namespace kits {

namespace {

struct State {
    std::optional<unsigned> types;
    std::optional<PushService::Setup> setup;
    std::optional<std::string> deviceToken;
    std::set<std::string> tags;
    std::optional<std::string> alias;
    std::vector<nlohmann::json> handled;
    PushService::Handler handler;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

void PushService::registerForRemoteNotificationTypes(unsigned types) { state().types = types; }
std::optional<unsigned> PushService::registeredTypes() { return state().types; }

void PushService::setupWithOption(const nlohmann::json& launchOptions, std::string_view appKey,
                                  std::string_view channel, bool production)
{
    state().setup = Setup{launchOptions, std::string(appKey), std::string(channel), production};
}

std::optional<PushService::Setup> PushService::setup() { return state().setup; }

void PushService::registerDeviceToken(std::string_view deviceToken) { state().deviceToken = std::string(deviceToken); }
std::optional<std::string> PushService::deviceToken() { return state().deviceToken; }

void PushService::setTags(const std::set<std::string>& tags, std::string_view alias,
                          const std::function<void(int code)>& callback)
{
    state().tags = tags;
    state().alias = std::string(alias);
    if (callback) callback(0);
}

std::set<std::string> PushService::tags() { return state().tags; }
std::optional<std::string> PushService::alias() { return state().alias; }

void PushService::handleRemoteNotification(const nlohmann::json& payload) { state().handled.push_back(payload); }
std::vector<nlohmann::json> PushService::handledPayloads() { return state().handled; }

void PushService::setRemoteNotificationHandler(Handler handler) { state().handler = std::move(handler); }

bool PushService::deliverRemoteNotification(const nlohmann::json& payload)
{
    // A copy: the handler may replace itself.
    Handler handler = state().handler;
    if (!handler) return false;
    handler(payload);
    return true;
}

void PushService::deliverCustomMessage(const nlohmann::json& message)
{
    ns::NotificationCenter::defaultCenter().post(kNetworkDidReceiveMessageNotification, nullptr, message);
}

void PushService::reset() { state() = State{}; }

} // namespace kits
