/*
 * Runs a QQ login and sends a book link to QQ or QZone. A login stores the caller's three
 * callbacks and then asks for authorisation; the outcome arrives in one of the three tencentDid
 * methods, which calls the matching callback if it is set. A second login on the same object
 * replaces the callbacks of the first.
 */
#include "frame/share/TJQQShareLogin.h"

#include "core/QMKitKeys.h"
#include "frame/kit/TJCustomAlertView.h"
#include "frame/share/TJShareInfo.h"

namespace {

using QQ = kits::QQKit;

void alert(const char* message)
{
    TJCustomAlertView::showTitle(TJQQShareLogin::kAlertTitle, message, {TJQQShareLogin::kAlertButton}, {});
}

} // namespace

std::shared_ptr<TJQQShareLogin> TJQQShareLogin::create() { return std::make_shared<TJQQShareLogin>(); }

bool TJQQShareLogin::handleOpenURL(std::string_view url) { return QQ::handleOpenURL(url, kQQAppID()); }

void TJQQShareLogin::makeOAuth()
{
    // shared_from_this needs an instance held by a shared pointer, as create() returns. The login
    // object is kept and reused by later calls.
    if (!tencentOAuth)
        tencentOAuth = QQ::OAuth::create(kQQAppID(), std::static_pointer_cast<QQ::OAuthDelegate>(shared_from_this()));
}

void TJQQShareLogin::tj_QQGetPermissionDidLogin(std::function<void(const std::string&)> onLogin,
                                                std::function<void(bool)> onError, std::function<void()> onNoNetwork)
{
    login = std::move(onLogin);
    loginError = std::move(onError);
    netWorkError = std::move(onNoNetwork);
    makeOAuth();
    // The callbacks must be stored before this, since a request that cannot start reports its
    // failure at once, as not cancelled.
    if (!tencentOAuth->authorize({"get_user_info", "get_simple_userinfo", "add_share"}, false)) tencentDidNotLogin(false);
}

void TJQQShareLogin::tencentDidLogin()
{
    // Without a token the login did not happen; without an open id there is no reader
    // to send on.
    if (!tencentOAuth || tencentOAuth->accessToken().empty() || tencentOAuth->openId().empty()) {
        if (loginError) loginError(false);
        return;
    }
    if (login) login(tencentOAuth->openId());
}

void TJQQShareLogin::tencentDidNotLogin(bool cancelled)
{
    if (loginError) loginError(cancelled);
}

void TJQQShareLogin::tencentDidNotNetWork()
{
    if (netWorkError) netWorkError();
}

void TJQQShareLogin::tj_QQShareInfo(const std::shared_ptr<TJShareInfo>& info, bool qzone)
{
    if (!info) return;
    if (qzone) {
        // Support in either app is enough for QZone; the alert needs both to lack it.
        if (!QQ::isQQSupportSSOLogin() && !QQ::isQZoneSupportSSOLogin())
            return alert(QQ::isQZoneInstalled() ? kQZoneNoSSOMessage : kQZoneMissingMessage);
    } else if (!QQ::isQQSupportSSOLogin()) {
        return alert(QQ::isQQInstalled() ? kQQNoSSOMessage : kQQMissingMessage);
    }
    makeOAuth();
    // The QQ app answers, but nothing of the answer is used.
    (void)QQ::sendNews({info->shareURL, info->title, info->content, info->imageURL, qzone});
}
