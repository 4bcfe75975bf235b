#include "frame/share/TJWeChatShareLogin.h"

#include "core/QMConfig.h"
#include "core/QMKitKeys.h"
#include "core/TJUserDefaults.h"
#include "core/net/QMFailureShapes.h"
#include "core/net/TJRequestManager.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/TJCustomAlertView.h"
#include "frame/share/TJShareCover.h"
#include "frame/share/TJShareImages.h"
#include "frame/share/TJShareInfo.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UUID.h"
#include "platform/kits/WeChatShareKit.h"

namespace {

using WeChat = kits::WeChatShareKit;

// NOTE: the flag says an app-link share is under way. Every other share clears it when
// it is sent, and the first share response clears it too, so that only the app-link
// share's own success completes the timeline task.
void setAppLinkShareUnderWay(bool underWay)
{
    TJUserDefaults::shareInstance().tj_setBool(underWay, TJUserDefaults::kShareUrlToWXSceneTimeline);
}

} // namespace

TJWeChatShareLogin& TJWeChatShareLogin::shareInstance()
{
    // Never destroyed: responses may arrive until the process ends.
    static TJWeChatShareLogin* instance = new TJWeChatShareLogin();
    return *instance;
}

bool TJWeChatShareLogin::tj_WeChatAppIsInstalled() { return WeChat::isWXAppInstalled(); }

bool TJWeChatShareLogin::tj_WeChatAppIsSupportAPI() { return WeChat::isWXAppSupportApi(); }

bool TJWeChatShareLogin::tj_WeChatCheckAuth()
{
    const char* message = nullptr;
    if (!tj_WeChatAppIsInstalled())
        message = kNotInstalledMessage;
    else if (!tj_WeChatAppIsSupportAPI())
        message = kTooOldMessage;
    if (!message) return true;
    TJCustomAlertView::showTitle(kAlertTitle, message, {kAlertButton}, {});
    return false;
}

void TJWeChatShareLogin::tj_WeChatShareInfo(const std::shared_ptr<TJShareInfo>& info, bool timeline)
{
    if (!info || !tj_WeChatCheckAuth()) return;
    setAppLinkShareUnderWay(false);
    WeChat::SendMessageRequest request;
    request.kind = WeChat::MessageKind::WebPage;
    request.webpageURL = info->shareURL;
    request.thumbData = info->imageData;
    if (timeline) {
        // The timeline shows no description: both go into the title.
        request.title = info->title + "\n" + info->content;
    } else {
        request.title = info->title;
        request.description = info->content;
    }
    request.scene = timeline ? WeChat::Scene::Timeline : WeChat::Scene::Session;
    (void)WeChat::sendReq(request);
}

void TJWeChatShareLogin::tj_WeChatShareURLToWXSceneTimeline()
{
    if (!tj_WeChatCheckAuth()) return;
    setAppLinkShareUnderWay(true);
    const auto link = TJUserDefaults::shareInstance().tj_valueForKey(TJUserDefaults::kShareUrl);
    WeChat::SendMessageRequest request;
    request.kind = WeChat::MessageKind::WebPage;
    request.webpageURL = link && link->is_string() ? link->get<std::string>() : std::string();
    request.title = kAppLinkTitle;
    request.thumbData = TJShareCover::jpegData(TJShareImages::imageNamed(TJShareImages::kAppIconName));
    request.scene = WeChat::Scene::Timeline;
    (void)WeChat::sendReq(request);
}

void TJWeChatShareLogin::tj_WeChatShareImage(const ui::Image::Ptr& image)
{
    if (!tj_WeChatCheckAuth()) return;
    setAppLinkShareUnderWay(false);
    const auto png = image ? image->pngData() : std::nullopt;
    if (!png) return;
    WeChat::SendMessageRequest request;
    request.kind = WeChat::MessageKind::Image;
    request.text = kShareTitle;
    request.title = kShareTitle;
    request.description = kShareTitle;
    request.imagePNG = *png;
    request.scene = WeChat::Scene::Timeline;
    (void)WeChat::sendReq(request);
}

void TJWeChatShareLogin::tj_WeChatLogin(std::function<void(const std::string&)> onLogin, std::function<void()> onError)
{
    if (!tj_WeChatCheckAuth()) return;
    login = std::move(onLogin);
    loginError = std::move(onError);
    // A fresh random state per request: a return that does not carry it was not
    // started here (or belongs to an earlier request) and must not log anyone in.
    std::string state;
    for (char c : ns::UUID::make())
        if (c != '-') state.push_back(c);
    m_pendingState = state;
    if (!WeChat::sendAuthReq({kAuthScope, state})) failLogin();
}

void TJWeChatShareLogin::failLogin() const
{
    if (loginError) loginError();
}

void TJWeChatShareLogin::tj_WeChatGetUsersInfoWithCode(const std::optional<std::string>& code)
{
    const nlohmann::json parameters = {{"appid", kWeChatAppID()},
                                       {"secret", kWeChatAppSecret()},
                                       {"code", code.value_or("")},
                                       {"grant_type", "authorization_code"}};
    // The instance lives for the process; the request needs no hold on it. Exactly one
    // callback runs, however the request ends.
    auto answered = std::make_shared<bool>(false);
    auto finish = [answered](std::optional<std::string> openId) {
        if (*answered) return;
        *answered = true;
        auto& self = shareInstance();
        if (!openId) return self.failLogin();
        if (self.login) self.login(*openId);
    };
    (void)TJRequestManager::manager()
        ->signalGETURL(kWeChatTokenURL(), parameters)
        .subscribeNext(
            [finish](const TJURLResult& result) {
                // WeChat's refusals are JSON without "openid": no reader to log in.
                const auto answer = nlohmann::json::parse(result.first, nullptr, false);
                std::optional<std::string> openId;
                if (answer.is_object()) {
                    const auto found = answer.find("openid");
                    if (found != answer.end() && found->is_string() && !found->get<std::string>().empty())
                        openId = found->get<std::string>();
                }
                finish(std::move(openId));
            },
            QMFailureShapes::failed([finish](const QMRequestFailure&) { finish(std::nullopt); }), [finish] { finish(std::nullopt); });
}

void TJWeChatShareLogin::tj_WeChatHandleOnResp(const kits::WeChatKit::Response& response)
{
    if (response.kind == kits::WeChatKit::Response::Kind::Auth) {
        if (!m_pendingState || response.state != *m_pendingState) return;
        m_pendingState.reset();
        if (response.errCode != 0) return failLogin();
        tj_WeChatGetUsersInfoWithCode(response.code);
        return;
    }
    const bool appLinkShare = TJUserDefaults::shareInstance().tj_boolForKey(TJUserDefaults::kShareUrlToWXSceneTimeline);
    if (appLinkShare) setAppLinkShareUnderWay(false);
    if (response.errCode != 0) return;
    QMHandle::showAlertViewWith(kShareSucceededToast);
    if (appLinkShare) ns::NotificationCenter::defaultCenter().post(std::string(kShareTimelineNotification));
}
