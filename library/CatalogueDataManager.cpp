#include "library/CatalogueDataManager.h"

#include "core/dal/QMChapterDAL.h"
#include "core/model/QMUserBase.h"
#include "core/util/QMSafeString.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/PropertyList.h"

#include <memory>

using nlohmann::json;

void CatalogueDataManager::getDataFromServerSuccess(Success success, Failure failure) const
{
    requestChapterPage(book_id, chapter_index, chapter_id, std::move(success), std::move(failure));
}

void CatalogueDataManager::runOnSerialQueueMadeForTheCall(const char* label, std::function<void()> task)
{
    auto queue = ns::DispatchQueue::serial(label);
    // The task holds its queue; the queue lets go of itself once the task has run.
    queue->async([queue, task = std::move(task)] { task(); });
}

void CatalogueDataManager::requestChapterPage(const std::string& bookId, std::int64_t chapterIndex,
                                              const std::optional<std::string>& chapterId, Success success,
                                              Failure failure)
{
    const auto reader = QMUserBase::shareInstance();
    json parameters = {{"account", QMSafeString(reader->account)},
                       {"login_token", QMSafeString(reader->login_token)},
                       {"book_id", bookId},
                       {"chapter_index", QMIntegerString(chapterIndex)},
                       {"count", kPageCount}};
    if (chapterId) parameters["chapter_id"] = *chapterId;
    QMWebInstance::shareInstance()->asynPostWithDict(
        parameters, kChapterListPath,
        [bookId, success = std::move(success)](const json& data) {
            runOnSerialQueueMadeForTheCall(kQueueLabel, [bookId, success, data] {
                const bool needRestore =
                    data.is_object() && data.contains("need_restore") && ns::boolValue(data["need_restore"]);
                if (needRestore) QMChapterDAL::deleteAllChapterWith(bookId);
                const json list = data.is_object() ? data.value("chapter_list", json::array()) : json::array();
                auto chapters = QMEveryChapter::modelArrayWithJSON(list);
                ns::dispatchAsyncMain([success, chapters = std::move(chapters), needRestore] {
                    QMChapterDAL::updateCoreModelArray(chapters);
                    if (success) success(chapters, needRestore);
                });
            });
        },
        [failure = std::move(failure)](const QMRequestFailure& reason) {
            if (failure) failure(reason);
        });
}
