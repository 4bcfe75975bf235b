#pragma once
// Hands a share record to its target by its share type: QQ friend (100) and QZone (103)
// through a new QQ share object, WeChat friend chat (101) and timeline (102), Weibo
// (104), and the link (105) copied to the general pasteboard. Any other type does
// nothing. Stateless; main queue only.
#include "frame/share/TJShareInfo.h"
#include "platform/foundation/MainQueueChecker.h"

#include <memory>

class TJShareManager {
public:
    static void tj_shareInfo(const std::shared_ptr<TJShareInfo>& info);
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJShareManager"};
};
