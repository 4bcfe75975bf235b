/*
 * Routes a share record by its shareType to the QQ, WeChat or Weibo code, or puts its link on the
 * pasteboard. The record is passed on as it is, so it must be filled in before the call.
 */
#include "frame/share/TJShareManager.h"

#include "frame/share/TJQQShareLogin.h"
#include "frame/share/TJWeChatShareLogin.h"
#include "frame/share/TJWeiboShareLogin.h"
#include "platform/foundation/Pasteboard.h"
#include "platform/foundation/RunLoop.h"

void TJShareManager::tj_shareInfo(const std::shared_ptr<TJShareInfo>& info)
{
    kMainQueue.check();
    if (!info) return;
    switch (info->shareType) {
    case TJShareInfo::kQQFriend: TJQQShareLogin::create()->tj_QQShareInfo(info, false); break;
    case TJShareInfo::kWeChatFriend: TJWeChatShareLogin::tj_WeChatShareInfo(info, false); break;
    case TJShareInfo::kWeChatTimeline: TJWeChatShareLogin::tj_WeChatShareInfo(info, true); break;
    // Only the flag separates QZone from a QQ friend.
    case TJShareInfo::kQZone: TJQQShareLogin::create()->tj_QQShareInfo(info, true); break;
    case TJShareInfo::kWeibo: TJWeiboShareLogin::tj_WeiboShareInfo(info); break;
    case TJShareInfo::kCopyLink: ns::Pasteboard::general().setString(info->shareURL); break;
    // Also takes the 0 of a record whose target was not set.
    default: break;
    }
}
