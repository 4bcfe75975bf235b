#pragma once
// Per chapter, the paragraph-comment data of the reading screen: each paragraph's
// comment count (drawn at the paragraph ends) and the chapter's short comment list
// (up to 500, fed to the bullet comments). Fetched once per chapter and kept for the
// screen's life; the reader's own new comments are recorded without asking the server.
// Owned by the reading screen, which is its delegate. Main queue only; requests go
// through the callback request client and answer on the main queue.
#include "core/net/QMServerPaths.h"
#include "platform/foundation/MainQueueChecker.h"
#include "reader/comments/TJDanmuDataDelegate.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QMTsukkomi;
class QMWebInstance;
class TJDanmuNumber;
class TJSimplifyTsukkomi;

class TJDanmuData : public std::enable_shared_from_this<TJDanmuData> {
public:
    // paragraph index (decimal text) -> that paragraph's count.
    using NumberDict = std::map<std::string, std::shared_ptr<TJDanmuNumber>>;
    using NumberDictPtr = std::shared_ptr<NumberDict>;
    using TotalList = std::vector<std::shared_ptr<TJSimplifyTsukkomi>>;
    using Amount = std::function<void(const NumberDictPtr& numberDict)>;

    static constexpr std::string_view kTsukkomiNumPath = QMServerPaths::kTsukkomiNum;
    static constexpr std::string_view kShortTsukkomiListPath = QMServerPaths::kShortTsukkomiList;
    // At most this many comments of a chapter ever fly.
    static constexpr std::int64_t kShortListCount = 500;

    // Requests go through QMWebInstance::shareInstance(), or `client` when given (tests).
    TJDanmuData() = default;
    explicit TJDanmuData(std::shared_ptr<QMWebInstance> client) : m_client(std::move(client)) {}

    std::weak_ptr<TJDanmuDataDelegate> delegate;
    // Bullet comments are on: only then is the short list fetched or offered.
    bool openState = false;

    // The entry point: offline, only netWorkIsDisabled. Else the counts from memory
    // (the callback at once) or fetched; then, while openState, the short list from
    // memory (the delegate at once) or fetched.
    void checkReceiveDanmuDataFromServerWithChapterId(const std::string& chapterId, Amount didReceivedAmountOfChapter);
    // True when the chapter's counts are held; `amount` (if any) then gets them at once.
    bool checkLocalnumberData(const std::string& chapterId, const Amount& amount);
    // True when the chapter's short list is held; the delegate then gets it at once.
    bool checkLocalTotalData(const std::string& chapterId);
    // POST "chapter/get_tsukkomi_num"; on success the counts replace the chapter's, the
    // chapter's stored total becomes their sum and `amount` gets them. Failure: nothing.
    void downloadParteDataWithChapterId(const std::string& chapterId, Amount amount);
    // POST "chapter/get_short_tsukkomi_list" (count 500, `page`); on success the list
    // replaces the chapter's, the delegate gets a copy and the chapter's stored total
    // becomes "total_num". Failure: nothing.
    void downloadTotalDataWithChapterId(const std::string& chapterId, std::int64_t page);
    // Records a comment the reader has just posted: at the front of the chapter's list
    // when that list is held (a chapter whose list was never fetched gets none, so its
    // real list is still fetched later), one more in its paragraph's count when the
    // counts are held, and one more in the chapter's stored total.
    void storeNewDanmuDataWithModel(const QMTsukkomi& model);

    // What is remembered, for the reading screen and tests.
    const std::map<std::string, std::shared_ptr<TotalList>>& totalDict() const { kMainQueue.check(); return m_totalDict; }
    const std::map<std::string, NumberDictPtr>& numberDict() const { kMainQueue.check(); return m_numberDict; }

private:
    std::shared_ptr<QMWebInstance> client() const;

    std::shared_ptr<QMWebInstance> m_client;
    std::map<std::string, std::shared_ptr<TotalList>> m_totalDict;
    std::map<std::string, NumberDictPtr> m_numberDict;
    static constexpr ns::MainQueueChecker kMainQueue{"TJDanmuData"};
};
