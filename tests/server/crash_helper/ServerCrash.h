#pragma once
// What the demo server's crash test and its helper program share: the service over a
// state folder (on a fixed clock, so both see the same day), the one device's login
// and the grants the test stops.
#include "server/DemoLibrary.h"
#include "server/DemoRoutes.h"
#include "server/DemoService.h"
#include "server/ReaderStore.h"

#include <filesystem>
#include <memory>
#include <string>

namespace servercrash {

inline constexpr int64_t kNow = 1'750'000'000;
inline constexpr const char* kShareTask = "103";
inline constexpr const char* kSignInTask = "201";

inline std::unique_ptr<server::DemoService> openService(const std::filesystem::path& stateDir)
{
    std::string error;
    auto readers = server::ReaderStore::open(stateDir, error);
    if (!readers) return nullptr;
    const std::vector<server::FortuneSource> sources = {{"c1", "书", "佚名", "1", "诗", "简介", 9001, "一句\n%\n二句\n"}};
    return std::make_unique<server::DemoService>(
        std::make_shared<const server::DemoLibrary>(server::DemoLibrary::fromSources(sources)), std::move(readers),
        [] { return kNow; });
}

// Registers the device's reader, or logs it in again: its "account" and "login_token".
inline server::DemoService::Fields login(server::DemoService& service)
{
    const server::Envelope reply = service.handle("signup/auto_reg", {{"uuid", "crash-device"}, {"gender", "1"}});
    return {{"account", reply.data["reader_info"].value("account", "")}, {"login_token", reply.data.value("login_token", "")}};
}

// The grant `what` ("gift", "share" or "signin") for the reader of `who`.
inline server::Envelope grant(server::DemoService& service, server::DemoService::Fields who, const std::string& what)
{
    if (what == "gift") {
        who["gift_code"] = std::string(server::kDemoGiftCode);
        return service.handle("reader/use_gift_code", who);
    }
    who["task_type"] = what == "share" ? kShareTask : kSignInTask;
    return service.handle(what == "share" ? "reader/get_personal_task_bonus" : "reader/get_daily_task_bonus", who);
}

} // namespace servercrash
