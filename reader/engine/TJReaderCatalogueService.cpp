/*
 * Runs three catalogue requests for a reading screen: a book's volume list, one volume's changed
 * chapters and one chapter. Each method subscribes to a TJCatalogueManager request, stores the
 * result and only then calls the success block; an error, or a completion without a value, goes to
 * the failure block. The callbacks of one subscription share a Once, so the first to fire settles
 * the request and later ones do nothing. The returned Disposable lets the caller give the request
 * up.
 */
#include "reader/engine/TJReaderCatalogueService.h"

#include "core/dal/QMChapterDAL.h"
#include "core/net/QMFailureShapes.h"
#include "library/TJCatalogueManager.h"
#include "platform/signal/Scheduler.h"

#include <atomic>

namespace {

// Guards one request: the engine's blocks run exactly once, also when a signal
// completes without a value.
struct Once {
    std::atomic<bool> done = false;
    // exchange returns the old value, so the first caller gets true and later ones false, even
    // when two callbacks race on different threads.
    bool take() { return !done.exchange(true); }
};

// The path only goes into the message; it is read as a C string, so it must end in a null
// character.
QMRequestFailure noAnswer(const char* path)
{
    return QMRequestFailure::ofLocal({TJCatalogueManager::kErrorDomain, TJCatalogueManager::kErrorMissingData,
                                      std::string("no answer to ") + path, nullptr});
}

} // namespace

sig::Disposable TJReaderCatalogueService::updateDivisionComplete(const std::string& bookId,
                                                      TJPageControllerDelegate::DivisionListBlock complete,
                                                      TJPageControllerDelegate::FailureBlock failuer)
{
    auto once = std::make_shared<Once>();
    return TJCatalogueManager::requestBookDivisionWithBookId(bookId).subscribeNext(
        [once, bookId, complete, failuer](const QMDivision::List& divisions) {
            if (!once->take()) return;
            // The list is stored before the engine hears of it; if storing fails, the request ends
            // as a failure although the server answered.
            if (!TJCatalogueManager::mergeDivisionList(bookId, divisions)) {
                if (failuer)
                    failuer(QMFailureShapes::failure(TJCatalogueManager::notStored(TJCatalogueManager::kDivisionListPath)));
                return;
            }
            if (complete) complete(divisions);
        },
        QMFailureShapes::failed([once, failuer](const QMRequestFailure& failure) {
            if (once->take() && failuer) failuer(failure);
        }),
        [once, failuer] {
            // A completion that follows a value also comes here; take() is then false, so only an
            // empty answer is reported.
            if (once->take() && failuer) failuer(noAnswer(TJCatalogueManager::kDivisionListPath.data()));
        });
}

sig::Disposable TJReaderCatalogueService::catalogueHaveNewChapterWithDivisionId(
    std::shared_ptr<QMDivision> division, TJPageControllerDelegate::DivisionBlock chapterCount,
    TJPageControllerDelegate::FailureBlock failuer)
{
    auto once = std::make_shared<Once>();
    // Disposing the subscription does not reach a merge already handed to the scheduler, so the
    // scheduled steps read this shared flag as well.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    const sig::Disposable subscription = TJCatalogueManager::requestDivisionChapterWithDivision(std::move(division))
        .subscribeNext(
            [once, cancelled, chapterCount](const TJCatalogueManager::DivisionChapters& pair) {
                // Taken before the merge is scheduled, so a completion that arrives while the
                // merge still waits is not reported as a missing answer.
                if (!once->take()) return;
                // The merge writes many rows; it runs off the main thread and hands the
                // volume back there.
                sig::Scheduler::background()->schedule([pair, cancelled, chapterCount] {
                    // A request given up before this point writes nothing; once the merge has
                    // begun it runs to its end.
                    if (cancelled->load()) return;
                    if (pair.first) TJCatalogueManager::mergeDivisionChapters(*pair.first, pair.second);
                    sig::Scheduler::mainThread()->schedule([pair, cancelled, chapterCount] {
                        // Checked again because the request may be given up during the merge: the
                        // rows are then written, but the block is not called.
                        if (!cancelled->load() && chapterCount) chapterCount(pair.first);
                    });
                });
            },
            QMFailureShapes::failed([once, failuer](const QMRequestFailure& failure) {
                if (once->take() && failuer) failuer(failure);
            }),
            [once, failuer] {
                if (once->take() && failuer) failuer(noAnswer(TJCatalogueManager::kUpdatedChapterPath.data()));
            });
    return sig::Disposable::create([subscription, cancelled] {
        cancelled->store(true);
        subscription.dispose();
    });
}

sig::Disposable TJReaderCatalogueService::checkChapterContent(std::shared_ptr<QMEveryChapter> chapter,
                                                   TJPageControllerDelegate::ChapterBlock cache,
                                                   TJPageControllerDelegate::FailureBlock failuer)
{
    if (!chapter) {
        // Here the failure block runs before the method returns, and the caller gets an empty
        // Disposable.
        if (failuer) failuer(noAnswer(TJCatalogueManager::kChapterInfoPath.data()));
        return {};
    }
    auto once = std::make_shared<Once>();
    // Both numbers are copied now, so a change to the caller's record while the request runs does
    // not alter what is stored.
    const std::int64_t readIndex = chapter->read_index;
    const std::int64_t modelId = chapter->modelId;
    return TJCatalogueManager::requestChapterDetailInfo(chapter->chapter_id.value_or(std::string()),
                                                       chapter->book_id.value_or(std::string()))
        .subscribeNext(
            [once, readIndex, modelId, cache, failuer](const std::shared_ptr<QMEveryChapter>& fetched) {
                if (!once->take()) return;
                if (!fetched) {
                    if (failuer) failuer(noAnswer(TJCatalogueManager::kChapterInfoPath.data()));
                    return;
                }
                if (!cache) return;
                // The reading order is the device's own numbering, not the server's;
                // the row keeps its place in the table too.
                fetched->read_index = readIndex;
                fetched->modelId = modelId;
                // Written after both numbers are put back and before the block runs: a chapter
                // asked for with read_index 12 is stored and handed on with 12, whatever the
                // fetched record held.
                QMChapterDAL::updateCoreModel(*fetched);
                cache(fetched);
            },
            QMFailureShapes::failed([once, failuer](const QMRequestFailure& failure) {
                if (once->take() && failuer) failuer(failure);
            }),
            [once, failuer] {
                if (once->take() && failuer) failuer(noAnswer(TJCatalogueManager::kChapterInfoPath.data()));
            });
}
