#include "reader/comments/TJDanmuData.h"

#include "core/model/QMTsukkomi.h"
#include "platform/foundation/RunLoop.h"
#include "reader/comments/TJDanmuNumber.h"
#include "reader/comments/TJSimplifyTsukkomi.h"

#include "core/dal/QMChapterDAL.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMWebInstance.h"
#include "reader/comments/QMTsukkomiAnswer.h"
#include "core/util/QMCounts.h"
#include "core/util/QMSafeString.h"

namespace {

using json = nlohmann::json;

} // namespace

std::shared_ptr<QMWebInstance> TJDanmuData::client() const
{
    return m_client ? m_client : QMWebInstance::shareInstance();
}

void TJDanmuData::checkReceiveDanmuDataFromServerWithChapterId(const std::string& chapterId,
                                                               Amount didReceivedAmountOfChapter)
{
    kMainQueue.check();
    if (!client()->isConnected()) {
        // Remembered data is not offered while offline: the next request asks again.
        if (auto owner = delegate.lock()) owner->netWorkIsDisabled();
        return;
    }
    if (!checkLocalnumberData(chapterId, didReceivedAmountOfChapter))
        downloadParteDataWithChapterId(chapterId, std::move(didReceivedAmountOfChapter));
    if (openState && !checkLocalTotalData(chapterId)) downloadTotalDataWithChapterId(chapterId, 0);
}

bool TJDanmuData::checkLocalnumberData(const std::string& chapterId, const Amount& amount)
{
    kMainQueue.check();
    auto it = m_numberDict.find(chapterId);
    if (it == m_numberDict.end()) return false;
    if (amount) amount(it->second);
    return true;
}

bool TJDanmuData::checkLocalTotalData(const std::string& chapterId)
{
    kMainQueue.check();
    auto it = m_totalDict.find(chapterId);
    if (it == m_totalDict.end()) return false;
    // Held by value here: the delegate may change the dictionary while it listens.
    auto list = it->second;
    if (auto owner = delegate.lock()) owner->didReceiveDanmuTotalDataOfChapter(chapterId, *list);
    return true;
}

void TJDanmuData::downloadParteDataWithChapterId(const std::string& chapterId, Amount amount)
{
    kMainQueue.check();
    json params = json::object();
    params["chapter_id"] = chapterId;
    client()->asynPostWithDict(
        params, kTsukkomiNumPath,
        [weak = weak_from_this(), chapterId, amount = std::move(amount)](const json& data) {
            auto self = weak.lock();
            if (!self) return;
            auto numbers = std::make_shared<NumberDict>();
            std::int64_t sum = 0;
            const QMTsukkomiAnswer answer(data);
            for (const json& item : QMTsukkomiAnswer::items(answer.tsukkomi_num_info)) {
                if (!item.is_object()) continue;
                auto number = TJDanmuNumber::modelWithJSON(item);
                // A count that is no count reads as "" and adds nothing; sound counts may
                // pass 64 bits together, and the sum then stays at the largest.
                sum = QMAddCounts(sum, number->tsukkomiNum());
                (*numbers)[QMSafeString(number->paragraph_index)] = number;
            }
            self->m_numberDict[chapterId] = numbers;
            (void)QMChapterDAL::updateTsukkomiAmount(QMIntegerString(sum), chapterId, true);
            if (amount) amount(numbers);
        },
        // A failed request is dropped without a word: nothing is remembered, so the
        // next request for the chapter asks again.
        [](const QMRequestFailure&) {});
}

void TJDanmuData::downloadTotalDataWithChapterId(const std::string& chapterId, std::int64_t page)
{
    kMainQueue.check();
    json params = json::object();
    params["chapter_id"] = chapterId;
    params["count"] = kShortListCount;
    params["page"] = page;
    client()->asynPostWithDict(
        params, kShortTsukkomiListPath,
        [weak = weak_from_this(), chapterId](const json& data) {
            auto self = weak.lock();
            if (!self) return;
            auto& list = self->m_totalDict[chapterId];
            if (list)
                list->clear();
            else
                list = std::make_shared<TotalList>();
            const QMTsukkomiAnswer answer(data);
            const std::int64_t total = QMTsukkomiAnswer::count(answer.total_num).value_or(0);
            for (const json& item : QMTsukkomiAnswer::items(answer.tsukkomi_list))
                if (item.is_object()) list->push_back(TJSimplifyTsukkomi::modelWithJSON(item));
            const TotalList copy = *list;
            if (auto owner = self->delegate.lock()) owner->didReceiveDanmuTotalDataOfChapter(chapterId, copy);
            (void)QMChapterDAL::updateTsukkomiAmount(QMIntegerString(total), chapterId, true);
        },
        [](const QMRequestFailure&) {});
}

void TJDanmuData::storeNewDanmuDataWithModel(const QMTsukkomi& model)
{
    kMainQueue.check();
    const std::string chapterId = QMSafeString(model.chapter_id);
    auto simple = TJSimplifyTsukkomi::tsukkomiWithLongModel(model);

    // Only a list fetched from the server takes the new comment. A one-item list made
    // here would stand in for the chapter's real list, which would then never be
    // fetched; without a list the comment arrives with that fetch anyway.
    if (auto it = m_totalDict.find(chapterId); it != m_totalDict.end())
        it->second->insert(it->second->begin(), simple);

    if (auto it = m_numberDict.find(chapterId); it != m_numberDict.end()) {
        const std::string key = QMIntegerString(model.paragraph_index);
        auto& numbers = *it->second;
        if (auto number = numbers.find(key); number != numbers.end() && number->second) {
            const std::int64_t count = number->second->tsukkomiNum();
            number->second->tsukkomi_num = QMIntegerString(QMAddCounts(count, 1));
        } else {
            numbers[key] = std::make_shared<TJDanmuNumber>(key, "1");
        }
    }

    (void)QMChapterDAL::updateTsukkomiAmount("1", chapterId, false);
}
