#pragma once
// Hands a share record to its target. For now the least the reader needs until the
// QQ, WeChat and Weibo share glue lands: the link target (105) copies the record's
// link to the general pasteboard; every other known target (100 to 104) is kept, in
// order, as the kits' stand-ins keep what they were given, so that what was shared can
// be read back. Any other type does nothing. Main queue only.
#include "account/TJShareInfo.h"

#include <memory>
#include <vector>

class TJShareManager {
public:
    static void tj_shareInfo(const std::shared_ptr<TJShareInfo>& info);

    // Copies of the records handed to a share target, oldest first.
    static std::vector<TJShareInfo> sharedRecords();
    static void reset();
};
