/*
 * Downloads whole books chapter by chapter and keeps the bookkeeping in maps keyed by book id.
 * Starting a book creates a queue and a Run and refreshes the catalogue; the uncached chapters are
 * then fetched in a chain, where the end of one operation queues the next, until the list runs out
 * and the book is settled as done or stopped. Asynchronous answers hold weak references and pass
 * through current(), which drops those of a removed or replaced run. Stopping a book only suspends
 * its queue and keeps the run, while removing or ending it drops both.
 */
#include "library/TJDownloadManager.h"

#include "core/dal/QMChapterDAL.h"
#include "core/net/QMFailureShapes.h"
#include "core/net/QMRequestFailure.h"
#include "core/net/QMWebInstance.h"
#include "core/store/QMCommonManager.h"
#include "core/util/QMSafeString.h"
#include "library/TJCatalogueManager.h"
#include "library/TJDownloadManagerDelegate.h"
#include "library/TJDownloadOperation.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Immortal.h"
#include "platform/signal/Scheduler.h"

namespace {

// Never destroyed: the process ends by stopping the manager (stopForExit), not by
// running its destructor after the services it uses have gone.
std::shared_ptr<TJDownloadManager>& instance()
{
    static ns::Immortal<std::shared_ptr<TJDownloadManager>> manager;
    return manager.get();
}

} // namespace

std::shared_ptr<TJDownloadManager> TJDownloadManager::shareInstance()
{
    auto& manager = instance();
    if (!manager) manager = std::make_shared<TJDownloadManager>();
    return manager;
}

void TJDownloadManager::resetShareInstance()
{
    auto& manager = instance();
    // Cancelled explicitly, because dropping this pointer destroys the manager only if nobody else
    // holds it.
    if (manager) manager->removeAllData();
    manager.reset();
}

void TJDownloadManager::stopForExit()
{
    // Read through instance(), so that exit does not create a manager just to stop it. Cancelling
    // comes before the waits below, otherwise the chain could begin another chapter after them.
    if (const auto& manager = instance()) manager->removeAllData();
    // What was cancelled by flag ends on its own: a chapter store, a merge step.
    TJDownloadOperation::waitForStoresUnderWay();
    sig::Scheduler::drainBackground();
}

TJDownloadManager::~TJDownloadManager()
{
    for (auto& [bookId, run] : m_runs) cancelRun(*run);
}

void TJDownloadManager::addBookToDownloadQueue(const std::string& bookId)
{
    if (QMCommonManager::bookIsCached(bookId)) return;
    auto found = m_downloadDict.find(bookId);
    // No queue means the book was never started, was removed, or has ended: finishBook and
    // stopBook drop the queue too. Such a book begins again with a catalogue refresh, whereas one
    // stopped by cancelDownloadBook still has its queue and resumes below.
    if (found == m_downloadDict.end()) {
        m_downloadDict[bookId] = std::make_shared<ns::OperationQueue>("download." + bookId);
        m_loadingDict[bookId] = kStateStarted;
        auto run = std::make_shared<Run>();
        run->bookId = bookId;
        // Registered before the refresh starts, since current() rejects an answer whose run is not
        // in m_runs.
        m_runs[bookId] = run;
        startCacheWithBookId(run);
        return;
    }
    if (found->second->isSuspended()) {
        // A book stopped during its catalogue refresh is still refreshing.
        m_loadingDict[bookId] = m_chapterDict.count(bookId) ? kStateRunning : kStateStarted;
        found->second->setSuspended(false);
        if (auto target = delegate()) target->tjDownloadDidStartDownloadBook(bookId);
    }
}

void TJDownloadManager::cancelDownloadBook(const std::string& bookId)
{
    auto found = m_downloadDict.find(bookId);
    if (found == m_downloadDict.end()) return;
    // The run is not cancelled, so a chapter in flight still reports and its callback adds the
    // next operation to the suspended queue, where it waits for the resume. If that was the last
    // chapter, finishBook still ends the book.
    found->second->setSuspended(true);
    m_loadingDict[bookId] = kStateStopped;
    if (auto target = delegate()) target->tjDownloadDidCancelDownloadBook(bookId);
}

void TJDownloadManager::removeDownloadBook(const std::string& bookId)
{
    forget(bookId);
    // forget() leaves the counts and the state for books that have merely ended; a removed book
    // loses them as well, so its progress reads 0.
    m_chapterAmountDict.erase(bookId);
    m_cachedAmountDict.erase(bookId);
    m_loadingDict.erase(bookId);
}

void TJDownloadManager::removeAllData()
{
    for (auto& [bookId, run] : m_runs) cancelRun(*run);
    m_runs.clear();
    for (auto& [bookId, queue] : m_downloadDict) queue->setSuspended(true);
    m_downloadDict.clear();
    m_chapterAmountDict.clear();
    m_cachedAmountDict.clear();
    m_loadingDict.clear();
    m_chapterDict.clear();
    m_divisionDict.clear();
}

double TJDownloadManager::progressForBook(const std::string& bookId) const
{
    auto state = m_loadingDict.find(bookId);
    // Tested before the counts: a finished book that had nothing to fetch has a total of 0 and
    // would otherwise read 0.
    if (state != m_loadingDict.end() && state->second == kStateDone) return 1.0;
    auto total = m_chapterAmountDict.find(bookId);
    if (total == m_chapterAmountDict.end() || total->second == 0) return 0;
    auto fetched = m_cachedAmountDict.find(bookId);
    const double done = fetched == m_cachedAmountDict.end() ? 0 : double(fetched->second);
    // With 10 chapters to fetch and 1 failed, the book ends at 9 / 10 = 0.9. Started again, it
    // keeps showing 0.9 until the refresh completes and startFetching resets the counts.
    return done / double(total->second);
}

bool TJDownloadManager::dowmloadStateForBooK(const std::string& bookId) const
{
    auto state = m_loadingDict.find(bookId);
    return state != m_loadingDict.end() && (state->second == kStateStarted || state->second == kStateRunning);
}

std::shared_ptr<TJDownloadManager::Run> TJDownloadManager::current(const RunRef& ref) const
{
    auto run = ref.lock();
    if (!run || run->cancelled) return nullptr;
    auto found = m_runs.find(run->bookId);
    // Compares the run itself and not the book id: a book removed and added again has the same id
    // but another Run, and answers meant for the first must not drive the second.
    return found != m_runs.end() && found->second == run ? run : nullptr;
}

void TJDownloadManager::startCacheWithBookId(const std::shared_ptr<Run>& run)
{
    // Weak on both sides, because the run owns the subscription: a strong run in the callbacks
    // could form a cycle. weak_from_this() needs a manager owned by a shared_ptr; without one
    // every answer would be dropped.
    std::weak_ptr<TJDownloadManager> weak = weak_from_this();
    RunRef ref = run;
    run->refresh = TJCatalogueManager::refreshCatalogueWithBookId(run->bookId)
                       .subscribeNext(
                           [weak, ref](const TJCatalogueManager::RefreshEvent& event) {
                               auto self = weak.lock();
                               auto run = self ? self->current(ref) : nullptr;
                               if (run && !event.volume) self->m_divisionDict[run->bookId] = event.divisions;
                           },
                           QMFailureShapes::failed([weak, ref](const QMRequestFailure&) {
                               auto self = weak.lock();
                               if (auto run = self ? self->current(ref) : nullptr) self->stopBook(run);
                           }),
                           [weak, ref] {
                               auto self = weak.lock();
                               if (auto run = self ? self->current(ref) : nullptr) self->startFetching(run);
                           });
}

void TJDownloadManager::startFetching(const std::shared_ptr<Run>& run)
{
    const std::string& bookId = run->bookId;
    QMEveryChapter::List chapters = QMChapterDAL::getNotCachedChapterWith(bookId);
    // The size is taken before the list is moved away below. Only chapters still missing count, so
    // a second start after 1 failure out of 10 measures progress against 1.
    m_chapterAmountDict[bookId] = std::int64_t(chapters.size());
    m_cachedAmountDict[bookId] = 0;
    m_chapterDict[bookId] = std::move(chapters);
    // A book stopped during its refresh stays stopped: its queue is suspended.
    if (m_loadingDict[bookId] == kStateStarted) m_loadingDict[bookId] = kStateRunning;
    // An empty list goes straight to finishBook.
    downloadTxtFileWithChapterAtIndex(0, run);
}

void TJDownloadManager::downloadTxtFileWithChapterAtIndex(size_t index, const std::shared_ptr<Run>& run)
{
    const std::string& bookId = run->bookId;
    const auto& chapters = m_chapterDict[bookId];
    // Past the end the book is finished; an empty entry is skipped. For a list of chapter, empty,
    // chapter, index 1 passes on to 2, and index 3 finishes.
    if (index >= chapters.size() || !chapters[index]) {
        if (index >= chapters.size()) finishBook(run);
        else downloadTxtFileWithChapterAtIndex(index + 1, run);
        // Nothing may use the chapters reference after finishBook, which erases the list it points
        // into.
        return;
    }
    // A copy, because the operation and its callbacks can outlive the list in m_chapterDict.
    const QMEveryChapter chapter = *chapters[index];
    std::weak_ptr<TJDownloadManager> weak = weak_from_this();
    RunRef ref = run;
    auto operation = std::make_shared<TJDownloadOperation>(
        chapter,
        [weak, ref, index, chapter] {
            auto self = weak.lock();
            auto run = self ? self->current(ref) : nullptr;
            if (!run) return;
            // Released once it has reported, so that ending the run after the last chapter does
            // not cancel an operation already finished.
            run->operation.reset();
            self->didFinishedCacheChapter(chapter);
            self->downloadTxtFileWithChapterAtIndex(index + 1, run);
        },
        [weak, ref, index, chapter](const QMRequestFailure&) {
            auto self = weak.lock();
            auto run = self ? self->current(ref) : nullptr;
            if (!run) return;
            run->operation.reset();
            // A failure does not break the chain. The next chapter is queued before the failure is
            // reported, so for the last chapter the delegate hears of the book's end first.
            self->downloadTxtFileWithChapterAtIndex(index + 1, run);
            if (QMWebInstance::shareInstance()->isConnected())
                self->didFailedCacheChapter(chapter);
            else
                self->netWorkDisable();
        });
    // Stored before it is queued, so that cancelRun can reach it from the moment it may start.
    run->operation = operation;
    // at() throws when the queue is missing: a run's queue has to exist for as long as the run is
    // current.
    m_downloadDict.at(bookId)->addOperation(operation);
}

void TJDownloadManager::finishBook(const std::shared_ptr<Run>& run)
{
    const std::string bookId = run->bookId;
    // Dropped before the delegate is told, so that adding the book again from within the event
    // starts a new run instead of finding the old queue.
    forget(bookId);
    // NOTE: only a book whose every readable chapter is stored counts as downloaded;
    // one with failed chapters ends stopped, so that starting it again fetches them.
    if (TJCatalogueManager::readableUncachedChapterCount(bookId) == 0) {
        m_loadingDict[bookId] = kStateDone;
        QMCommonManager::setBookCached(bookId);
    } else {
        m_loadingDict[bookId] = kStateStopped;
    }
    // Sent for both outcomes; the state set above tells them apart.
    if (auto target = delegate()) target->tjDownloadDidFinishedCacheBook(bookId);
}

void TJDownloadManager::stopBook(const std::shared_ptr<Run>& run)
{
    const std::string bookId = run->bookId;
    // NOTE: a catalogue that could not be fetched ends the download, so that it can
    // be started again.
    forget(bookId);
    m_loadingDict[bookId] = kStateStopped;
    // The same event as a stop by cancelDownloadBook, but here the queue is gone, so adding the
    // book again refreshes the catalogue anew.
    if (auto target = delegate()) target->tjDownloadDidCancelDownloadBook(bookId);
}

void TJDownloadManager::forget(const std::string& bookId)
{
    if (auto run = m_runs.find(bookId); run != m_runs.end()) {
        // Keeps the run alive after it leaves the map. It leaves before being cancelled, so
        // current() already rejects it while the cancel is going on.
        auto held = run->second;
        m_runs.erase(run);
        cancelRun(*held);
    }
    if (auto queue = m_downloadDict.find(bookId); queue != m_downloadDict.end()) {
        queue->second->setSuspended(true);
        m_downloadDict.erase(queue);
    }
    m_chapterDict.erase(bookId);
    m_divisionDict.erase(bookId);
}

void TJDownloadManager::cancelRun(Run& run)
{
    if (run.cancelled) return;
    // Set before the work is disposed of, so that a callback set off by the cancelling already
    // finds the run cancelled.
    run.cancelled = true;
    run.refresh.dispose();
    // By flag only: the main thread never waits. A merge step or a store already
    // running finishes on its own (each writes whole or not at all); no report of
    // it reaches the manager, and no step of the run starts after.
    if (auto operation = std::exchange(run.operation, nullptr)) operation->cancelDownload();
}

void TJDownloadManager::didFinishedCacheChapter(const QMEveryChapter& chapter)
{
    const std::string bookId = QMSafeString(chapter.book_id);
    // Counts successes only: the third stored chapter of 4 reports 3 / 4 = 0.75.
    const std::int64_t fetched = ++m_cachedAmountDict[bookId];
    const std::int64_t total = m_chapterAmountDict[bookId];
    if (auto target = delegate())
        target->tjDownloadDidCachedChapter(chapter, total > 0 ? double(fetched) / double(total) : 0);
}

void TJDownloadManager::didFailedCacheChapter(const QMEveryChapter& chapter)
{
    if (auto target = delegate()) target->tjDownloadDidFailedCachedChapter(chapter);
}

void TJDownloadManager::netWorkDisable()
{
    // Carries no book id, and comes once for each chapter that fails offline, since the chain goes
    // on trying the rest.
    if (auto target = delegate()) target->tjDownloadNetWorkDisabled();
}
