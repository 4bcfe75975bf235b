#pragma once
// The owner of a TJDanmuData (the reading screen): hears of the offline state and of a
// chapter's short comment list. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include <map>
#include <memory>
#include <string>
#include <vector>

class TJDanmuNumber;
class TJSimplifyTsukkomi;

class TJDanmuDataDelegate {
public:
    virtual ~TJDanmuDataDelegate() = default;
    // A request for a chapter's data found the network unreachable.
    virtual void netWorkIsDisabled() = 0;
    // Never sent by TJDanmuData: the counts reach the caller through its callback.
    virtual void didReceiveDanmuNumberOfChapter(
        const std::string& chapterId,
        const std::shared_ptr<std::map<std::string, std::shared_ptr<TJDanmuNumber>>>& numberDict) = 0;
    // A chapter's short list, from memory or just fetched.
    virtual void didReceiveDanmuTotalDataOfChapter(
        const std::string& chapterId, const std::vector<std::shared_ptr<TJSimplifyTsukkomi>>& totalData) = 0;
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJDanmuDataDelegate"};
};
