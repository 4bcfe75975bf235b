// What reaches the app from outside while it runs: links that open it (the login
// kits' return links and the app's own link, whose data is cipher text) and push
// payloads (JSON, as the push service hands them over). The first byte chooses:
// 0, the rest is a link as it stands; 1, the rest is the app's own link's data,
// enciphered first so that the deciphered text is reached; 2, the rest is a push
// payload's JSON text. A reader is logged in; no screen is on the window, so a link
// that passes every check stops before opening one.
#include "app/AppDelegate.h"
#include "core/QMCipher.h"
#include "core/QMConfig.h"
#include "core/QMKitKeys.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMUserBase.h"
#include "fuzz/FuzzSandbox.h"
#include "platform/kits/PushService.h"
#include "platform/kits/WeChatKit.h"
#include "platform/kits/WeiboKit.h"
#include "platform/ui/Window.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace {

AppDelegate& delegate()
{
    static const std::shared_ptr<AppDelegate> made = [] {
        fuzz::sandboxRoot();
        QMDataBase::shareInstance()->creatTable();
        kits::WeChatKit::registerApp(kWeChatAppID());
        kits::WeiboKit::registerApp(kWeiboAppKey());
        QMUserBase reader;
        reader.account = "reader7";
        reader.login_token = "token7";
        QMUserBase::shareInstance()->setuserBaseWith(reader);
        return std::make_shared<AppDelegate>(ui::Window::create());
    }();
    return *made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    AppDelegate& app = delegate();
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
    case 0:
        (void)app.handleOpenURL(rest);
        break;
    case 1:
        (void)app.handleOpenURL(std::string(AppDelegate::kAppURLScheme) + "://open?data=" +
                                QMEncipherText(rest, kAESPassPhrase()));
        break;
    default: {
        // As the app takes a payload handed to it (--push): a JSON object, else nothing.
        const auto payload = nlohmann::json::parse(rest, nullptr, false);
        if (!payload.is_discarded() && payload.is_object()) app.didReceiveRemoteNotification(payload);
        kits::PushService::reset(); // the kit keeps every payload it was handed
        break;
    }
    }
    return 0;
}
