#pragma once
// Sharing and the platform logins against the kits' stand-ins: a phone window with a UI
// driver, the kits back to an installed, agreeing state, and their return links routed
// as the application delegate routes them (to TJWeChatShareLogin, TJQQShareLogin and
// TJWeiboShareLogin). A test reads what each kit was handed and what the screen showed.
#include "core/QMKitKeys.h"
#include "frame/kit/QMAlertView.h"
#include "frame/share/TJQQShareLogin.h"
#include "frame/share/TJWeChatShareLogin.h"
#include "frame/share/TJWeiboShareLogin.h"
#include "platform/kits/QQKit.h"
#include "platform/kits/ReturnLink.h"
#include "platform/kits/WeChatKit.h"
#include "platform/kits/WeChatShareKit.h"
#include "platform/kits/WeiboKit.h"
#include "platform/ui/Label.h"
#include "tests/frame/kit/KitScreenFixture.h"
#include "tests/support/Toast.h"

#include <string>
#include <vector>

namespace sharetest {

class ShareFixture : public test::KitScreenFixture {
protected:
    ShareFixture()
    {
        resetKits();
        kits::WeChatKit::registerApp(kWeChatAppID());
        kits::WeiboKit::registerApp(kWeiboAppKey());
        kits::ReturnLink::setOpener([this](const std::string& url) {
            openedLinks.push_back(url);
            if (url.starts_with(kWeChatAppID())) {
                kits::WeChatKit::handleOpenURL(url, [](const kits::WeChatKit::Response& response) {
                    TJWeChatShareLogin::shareInstance().tj_WeChatHandleOnResp(response);
                });
            } else if (url.starts_with("tencent")) {
                TJQQShareLogin::handleOpenURL(url);
            } else if (url.starts_with("wb")) {
                kits::WeiboKit::handleOpenURL(url, TJWeiboShareLogin::tj_WeiboRequest, TJWeiboShareLogin::tj_WeiboResponse);
            }
        });
    }
    ~ShareFixture() override
    {
        passTime(3);
        resetKits();
        QMAlertView::shareInstance()->removeFromSuperview();
    }
    static void resetKits()
    {
        kits::ReturnLink::setOpener({});
        kits::WeChatShareKit::reset();
        kits::WeChatKit::reset();
        kits::QQKit::reset();
        kits::WeiboKit::reset();
    }

    // The texts of the toast on screen; none when no toast shows.
    static std::vector<std::string> toastTexts()
    {
        std::vector<std::string> texts;
        const auto& toast = QMAlertView::shareInstance();
        if (!toast->window()) return texts;
        for (const auto& view : toast->subviews())
            if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) texts.push_back(label->text());
        return texts;
    }
    static bool toastShows(const std::string& text)
    {
        for (const auto& shown : toastTexts())
            if (shown == text) return true;
        return false;
    }

    // Closes the alert that shows `message` with its one button; false when none shows.
    bool dismissAlert(const std::string& message)
    {
        if (!driver->expectText(message, 1)) return false;
        return driver->tap("好").ok && driver->expectNoText(message, 1).ok;
    }

    std::vector<std::string> openedLinks;
};

} // namespace sharetest
