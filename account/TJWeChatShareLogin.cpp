/*
 * Hands a picture to the WeChat app and tells whether WeChat can take a share at all. The picture
 * path runs the check, then encodes, then sends, and the first step that fails ends it.
 */
#include "account/TJWeChatShareLogin.h"

#include "core/TJUserDefaults.h"
#include "frame/kit/TJCustomAlertView.h"
#include "platform/kits/WeChatShareKit.h"

bool TJWeChatShareLogin::tj_WeChatAppIsInstalled() { return kits::WeChatShareKit::isWXAppInstalled(); }

bool TJWeChatShareLogin::tj_WeChatAppIsSupportAPI() { return kits::WeChatShareKit::isWXAppSupportApi(); }

bool TJWeChatShareLogin::tj_WeChatCheckAuth()
{
    // Stays null while nothing stands in the way. Installation is asked first, so a missing app is
    // not reported as one that is too old.
    const char* message = nullptr;
    if (!tj_WeChatAppIsInstalled())
        message = kNotInstalledMessage;
    else if (!tj_WeChatAppIsSupportAPI())
        message = kTooOldMessage;
    if (!message) return true;
    TJCustomAlertView::showTitle(kAlertTitle, message, {kAlertButton}, {});
    return false;
}

void TJWeChatShareLogin::tj_WeChatShareImage(const ui::Image::Ptr& image)
{
    if (!tj_WeChatCheckAuth()) return;
    // Marks this share as not the app-link one, whose success alone posts the task notification.
    TJUserDefaults::shareInstance().tj_setBool(false, TJUserDefaults::kShareUrlToWXSceneTimeline);
    const auto png = image ? image->pngData() : std::nullopt;
    if (!png) return;
    kits::WeChatShareKit::SendMessageRequest request;
    request.text = kShareTitle;
    request.title = kShareTitle;
    request.description = kShareTitle;
    request.imagePNG = *png;
    request.scene = kits::WeChatShareKit::Scene::Timeline;
    (void)kits::WeChatShareKit::sendReq(request);
}
