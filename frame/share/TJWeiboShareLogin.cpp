/*
 * Sends a share record to the Weibo app once three checks of that app pass, and otherwise shows an
 * alert. The outcome arrives separately, in tj_WeiboResponse.
 */
#include "frame/share/TJWeiboShareLogin.h"

#include "frame/kit/QMHandle.h"
#include "frame/kit/TJCustomAlertView.h"
#include "frame/share/TJShareInfo.h"

using Weibo = kits::WeiboKit;

void TJWeiboShareLogin::tj_WeiboShareInfo(const std::shared_ptr<TJShareInfo>& info)
{
    if (!info) return;
    // The first failing check picks the message, so a missing app is reported as missing and not
    // as unable to share.
    const char* refused = !Weibo::isWeiboAppInstalled()   ? kMissingMessage
                          : !Weibo::isCanSSOInWeiboApp()   ? kNoSSOMessage
                          : !Weibo::isCanShareInWeiboApp() ? kNoShareMessage
                                                         : nullptr;
    if (refused) {
        TJCustomAlertView::showTitle(kAlertTitle, refused, {kAlertButton}, {});
        return;
    }
    (void)Weibo::sendRequest(messageToShare(*info));
}

kits::WeiboKit::Message TJWeiboShareLogin::messageToShare(const TJShareInfo& info)
{
    // Title T, content C and link L become T, a line break, then CL.
    return {info.title + "\n" + info.content + info.shareURL, info.imageData};
}

void TJWeiboShareLogin::tj_WeiboRequest(const kits::WeiboKit::Request&) {}

void TJWeiboShareLogin::tj_WeiboResponse(const kits::WeiboKit::Response& response)
{
    // Any other status ends without a message.
    if (response.statusCode == 0) QMHandle::showAlertViewWith(kShareSucceededToast);
}
