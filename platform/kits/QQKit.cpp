/*
 * Plays the QQ app's side of a login or a share against one shared state. A login object's
 * authorize turns the configured answer into a return link and queues it; once the app's link
 * handling passes that link to handleOpenURL, it is matched by app id and the waiting login object
 * tells its delegate. Shares are stored and answered by a link as well, one that carries no login
 * result. A login object must therefore exist before anything can be shared, and must stay alive
 * until its link comes back.
 */
#include "platform/kits/QQKit.h"

#include "platform/kits/ReturnLink.h"

namespace kits {

namespace {

struct QQState {
    bool qqInstalled = true;
    bool qqSSO = true;
    bool qzoneInstalled = true;
    bool qzoneSSO = true;
    QQKit::LoginAnswer loginAnswer = QQKit::LoginAnswer::Granted;
    std::string openId = "qq-demo-openid";
    std::vector<std::string> handled;
    std::vector<QQKit::NewsMessage> sent;
    // The login object that asked last, and the app id of the last one made.
    std::weak_ptr<QQKit::OAuth> waiting;
    // Kept apart from the login object, so sendNews still has an id after that object is gone. The
    // latest create wins.
    std::string appId;
};

QQState& qqState()
{
    static QQState shared;
    return shared;
}

// These words travel in the link and are compared again in OAuth::answer, so the two places must
// change together. The return after the switch covers a value outside the enum.
const char* resultText(QQKit::LoginAnswer answer)
{
    switch (answer) {
    case QQKit::LoginAnswer::Granted: return "login";
    case QQKit::LoginAnswer::NoToken: return "notoken";
    case QQKit::LoginAnswer::Cancelled: return "cancel";
    case QQKit::LoginAnswer::Failed: return "fail";
    case QQKit::LoginAnswer::NoNetwork: return "nonetwork";
    }
    return "fail";
}

} // namespace

QQKit::OAuth::OAuth(std::string appId, std::weak_ptr<OAuthDelegate> delegate)
    : m_appId(std::move(appId))
    , m_delegate(std::move(delegate))
{
}

std::shared_ptr<QQKit::OAuth> QQKit::OAuth::create(std::string appId, std::weak_ptr<OAuthDelegate> delegate)
{
    auto oauth = std::make_shared<OAuth>(std::move(appId), std::move(delegate));
    qqState().appId = oauth->m_appId;
    return oauth;
}

bool QQKit::OAuth::authorize(const std::vector<std::string>& permissions, bool)
{
    if (m_appId.empty() || !isQQInstalled()) return false;
    m_permissions = permissions;
    // Only one login waits at a time: a second authorize takes the place of the first, whose
    // delegate then hears nothing. The pointer is weak, so a login object released meanwhile is
    // simply not answered.
    qqState().waiting = weak_from_this();
    std::string link = "tencent" + m_appId + "://qzapp/mqzone/0?result=" + resultText(qqState().loginAnswer);
    if (qqState().loginAnswer == LoginAnswer::Granted || qqState().loginAnswer == LoginAnswer::NoToken)
        link += "&openid=" + ReturnLink::percentEncoded(qqState().openId);
    if (qqState().loginAnswer == LoginAnswer::Granted) link += "&access_token=qq-demo-token";
    ReturnLink::openLater(std::move(link));
    return true;
}

// A login without a token also ends in tencentDidLogin, with an empty accessToken(), so the
// delegate has to look at the token itself. The ids are stored before the call for that reason. An
// unknown result counts as not logged in and not cancelled.
void QQKit::OAuth::answer(std::string_view result, std::string openId, std::string accessToken)
{
    auto delegate = m_delegate.lock();
    if (result == "login" || result == "notoken") {
        m_openId = std::move(openId);
        m_accessToken = std::move(accessToken);
        if (delegate) delegate->tencentDidLogin();
    } else if (result == "nonetwork") {
        if (delegate) delegate->tencentDidNotNetWork();
    } else if (delegate) {
        delegate->tencentDidNotLogin(result == "cancel");
    }
}

bool QQKit::isQQInstalled() { kMainQueue.check(); return qqState().qqInstalled; }
bool QQKit::isQQSupportSSOLogin() { kMainQueue.check(); return qqState().qqInstalled && qqState().qqSSO; }
bool QQKit::isQZoneInstalled() { kMainQueue.check(); return qqState().qzoneInstalled; }
bool QQKit::isQZoneSupportSSOLogin() { kMainQueue.check(); return qqState().qzoneInstalled && qqState().qzoneSSO; }

bool QQKit::sendNews(const NewsMessage& message)
{
    kMainQueue.check();
    // Either app can take a message for QZone, but one for QQ needs QQ itself.
    const bool reachable = message.toQZone ? isQQInstalled() || isQZoneInstalled() : isQQInstalled();
    if (!reachable || qqState().appId.empty()) return false;
    qqState().sent.push_back(message);
    // With no "result" in it, this link is recorded by handleOpenURL but leaves a waiting login
    // untouched.
    ReturnLink::openLater("tencent" + qqState().appId + "://response_from_qq?source=qq&error=0");
    return true;
}

std::vector<QQKit::NewsMessage> QQKit::sentMessages() { kMainQueue.check(); return qqState().sent; }

bool QQKit::handleOpenURL(std::string_view url, std::string_view appId)
{
    kMainQueue.check();
    if (appId.empty()) return false;
    auto link = ReturnLink::parse(url);
    if (!link || link->scheme != "tencent" + std::string(appId)) return false;
    qqState().handled.emplace_back(url);
    if (auto result = link->value("result")) {
        auto waiting = qqState().waiting.lock();
        // A link that fits the caller's app id but not the waiting object's is still accepted and
        // recorded; the login goes on waiting.
        if (waiting && waiting->appId() == appId) {
            // Cleared before the answer, so a delegate that calls authorize again from its
            // callback keeps its new place, and a repeated link is not answered twice.
            qqState().waiting.reset();
            waiting->answer(*result, link->value("openid").value_or(""), link->value("access_token").value_or(""));
        }
    }
    return true;
}

std::vector<std::string> QQKit::handledURLs() { kMainQueue.check(); return qqState().handled; }

void QQKit::setQQInstalled(bool installed) { kMainQueue.check(); qqState().qqInstalled = installed; }
void QQKit::setQQSupportsSSO(bool supports) { kMainQueue.check(); qqState().qqSSO = supports; }
void QQKit::setQZoneInstalled(bool installed) { kMainQueue.check(); qqState().qzoneInstalled = installed; }
void QQKit::setQZoneSupportsSSO(bool supports) { kMainQueue.check(); qqState().qzoneSSO = supports; }

void QQKit::setLoginAnswer(LoginAnswer answer, std::string openId)
{
    kMainQueue.check();
    qqState().loginAnswer = answer;
    qqState().openId = std::move(openId);
}

// A login link still queued will find no one waiting, and sendNews returns false until another
// login object is made.
void QQKit::reset() { kMainQueue.check(); qqState() = QQState(); }

} // namespace kits
