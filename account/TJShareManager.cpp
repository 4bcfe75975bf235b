/*
 * Routes a share record by its type, either to the pasteboard or to a list kept for the life of
 * the process.
 */
#include "account/TJShareManager.h"

#include "platform/foundation/Pasteboard.h"

namespace {

std::vector<TJShareInfo>& records()
{
    static std::vector<TJShareInfo> shared;
    return shared;
}

} // namespace

void TJShareManager::tj_shareInfo(const std::shared_ptr<TJShareInfo>& info)
{
    if (!info) return;
    if (info->shareType == TJShareInfo::kCopyLink) {
        ns::Pasteboard::general().setString(info->shareURL);
        return;
    }
    // The range check relies on the targets' constants being consecutive.
    if (info->shareType < TJShareInfo::kQQFriend || info->shareType > TJShareInfo::kWeibo) return;
    // Stores a copy, so later changes to the caller's record do not reach the list.
    records().push_back(*info);
}

std::vector<TJShareInfo> TJShareManager::sharedRecords() { return records(); }

void TJShareManager::reset() { records().clear(); }
