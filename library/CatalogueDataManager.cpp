#include "library/CatalogueDataManager.h"

#include "core/dal/QMChapterDAL.h"
#include "core/model/QMUserBase.h"
#include "core/util/QMSafeString.h"
#include "library/QMChapterListAnswer.h"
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

std::optional<QMEveryChapter::List> CatalogueDataManager::chaptersOfTheirKinds(const json& list)
{
    if (!list.is_array()) return std::nullopt;
    QMEveryChapter::List chapters;
    for (const json& item : list) {
        if (!item.is_object()) return std::nullopt;
        auto chapter = QMEveryChapter::modelWithJSON(item);
        // The kinds let an absent id pass; a chapter must still name itself.
        if (!chapter->valuesOfTheirKinds(item) || QMSafeString(chapter->chapter_id).empty()) return std::nullopt;
        chapters.push_back(std::move(chapter));
    }
    return chapters;
}

void CatalogueDataManager::requestChapterPage(const std::string& bookId, std::int64_t chapterIndex,
                                              const std::optional<std::string>& chapterId, Success success,
                                              Failure failure)
{
    json parameters = {{"book_id", bookId},
                       {"chapter_index", QMIntegerString(chapterIndex)},
                       {"count", kPageCount}};
    if (chapterId) parameters["chapter_id"] = *chapterId;
    QMWebInstance::shareInstance()->asynPostWithDict(
        parameters, kChapterListPath,
        [bookId, success = std::move(success), failure](const json& data) {
            runOnSerialQueueMadeForTheCall(kQueueLabel, [bookId, success, failure, data] {
                // NOTE: a list with an item that is no chapter of its kinds is refused
                // whole, as no list is: taking the rest would rebuild the book without
                // that chapter.
                const QMChapterListAnswer answer(data);
                QMEveryChapter::List chapters =
                    chaptersOfTheirKinds(answer.chapter_list).value_or(QMEveryChapter::List());
                // NOTE: a rebuild replaces the book's chapters in one transaction, and
                // only with chapters to put in their place: an answer without any keeps
                // the stored chapters, and so does a write that fails (a failure).
                const bool needRestore = !chapters.empty() && answer.needsRestore();
                if (needRestore && !QMChapterDAL::replaceAllChapterWith(bookId, chapters)) {
                    ns::dispatchAsyncMain([failure] {
                        if (failure) failure(QMRequestFailure::nothing());
                    });
                    return;
                }
                ns::dispatchAsyncMain([success, chapters = std::move(chapters), needRestore] {
                    if (!needRestore) QMChapterDAL::updateCoreModelArray(chapters);
                    if (success) success(chapters, needRestore);
                });
            });
        },
        [failure](const QMRequestFailure& reason) {
            if (failure) failure(reason);
        });
}
