#pragma once
// Whole-book download for offline reading: one download per book. A book's download
// refreshes its catalogue (TJCatalogueManager), then fetches the text of every valid
// chapter without one, one chapter at a time through its own operation queue, which
// stopping suspends. Each book's state, counts and progress live in memory; events go
// to one delegate. A book is marked downloaded (QMCommonManager::setBookCached) only
// when every chapter the reader may read is stored; otherwise it ends stopped and can
// be started again for the chapters that are missing. A catalogue that cannot be
// fetched stops the book the same way. Removing a book cancels what it has under way
// at once, by flag: nothing of it is reported after, no step of it starts after, and
// a chapter store or catalogue merge step already running ends on its own.
//
// Main thread only: every operation, every dictionary and every event; the requests'
// answers are stored on other threads and handed back to the main thread.
#include "core/model/QMDivision.h"
#include "core/model/QMEveryChapter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/signal/Disposable.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class TJDownloadManagerDelegate;
class TJDownloadOperation;

class TJDownloadManager : public std::enable_shared_from_this<TJDownloadManager> {
public:
    // States of a book (loadingDict).
    enum State : int {
        kStateStopped = 0, // queue suspended, or ended without every chapter stored
        kStateStarted = 1, // catalogue refresh running
        kStateRunning = 2, // fetching chapters
        kStateDone = 3,    // every readable chapter stored; the book is marked downloaded
    };

    // The one manager of the process, made on first use.
    static std::shared_ptr<TJDownloadManager> shareInstance();
    // Tests: the next shareInstance() makes a fresh manager (the old one's downloads
    // are removed first).
    static void resetShareInstance();
    // The end of the process: every download is cancelled, then the stores and merge
    // steps already running are waited for, so that none outlives the stores it
    // writes to. The manager itself is never destroyed.
    static void stopForExit();

    TJDownloadManager() = default;
    ~TJDownloadManager();
    TJDownloadManager(const TJDownloadManager&) = delete;
    TJDownloadManager& operator=(const TJDownloadManager&) = delete;

    // Starts the book, or resumes it when stopped; nothing for a book marked
    // downloaded or one already running.
    void addBookToDownloadQueue(const std::string& bookId);
    // Stops the book: its queue is suspended (a request under way still completes).
    void cancelDownloadBook(const std::string& bookId);
    // Forgets the book: everything under way is cancelled, its entries removed.
    void removeDownloadBook(const std::string& bookId);
    // removeDownloadBook for every book (change of account, rebinding).
    void removeAllData();
    // 1.0 when done; else fetched / to fetch; 0 while nothing to fetch is known.
    double progressForBook(const std::string& bookId) const;
    // True while the book is started or running.
    bool dowmloadStateForBooK(const std::string& bookId) const;

    void setDelegate(std::weak_ptr<TJDownloadManagerDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<TJDownloadManagerDelegate> delegate() const { return m_delegate.lock(); }

    // The bookkeeping, by book id (read only).
    const std::map<std::string, std::shared_ptr<ns::OperationQueue>>& downloadDict() const { return m_downloadDict; }
    const std::map<std::string, std::int64_t>& chapterAmountDict() const { return m_chapterAmountDict; }
    const std::map<std::string, std::int64_t>& cachedAmountDict() const { return m_cachedAmountDict; }
    const std::map<std::string, int>& loadingDict() const { return m_loadingDict; }
    const std::map<std::string, QMEveryChapter::List>& chapterDict() const { return m_chapterDict; }
    const std::map<std::string, QMDivision::List>& divisionDict() const { return m_divisionDict; }

private:
    // What one start of a book has under way; replaced at each start, so callbacks
    // of an earlier start (or of a removed book) find it gone and are dropped.
    struct Run {
        std::string bookId;
        sig::Disposable refresh;
        std::shared_ptr<TJDownloadOperation> operation; // the chapter in flight
        bool cancelled = false;
    };

    using RunRef = std::weak_ptr<Run>;

    void startCacheWithBookId(const std::shared_ptr<Run>& run);
    void startFetching(const std::shared_ptr<Run>& run);
    void downloadTxtFileWithChapterAtIndex(size_t index, const std::shared_ptr<Run>& run);
    void finishBook(const std::shared_ptr<Run>& run);
    void stopBook(const std::shared_ptr<Run>& run);
    // The run when it is still its book's current one.
    std::shared_ptr<Run> current(const RunRef& run) const;
    void didFinishedCacheChapter(const QMEveryChapter& chapter);
    void didFailedCacheChapter(const QMEveryChapter& chapter);
    void netWorkDisable();
    // Cancels the run's work without waiting for it.
    static void cancelRun(Run& run);
    void forget(const std::string& bookId);

    std::weak_ptr<TJDownloadManagerDelegate> m_delegate;
    std::map<std::string, std::shared_ptr<ns::OperationQueue>> m_downloadDict;
    std::map<std::string, std::int64_t> m_chapterAmountDict;
    std::map<std::string, std::int64_t> m_cachedAmountDict;
    std::map<std::string, int> m_loadingDict;
    std::map<std::string, QMEveryChapter::List> m_chapterDict;
    std::map<std::string, QMDivision::List> m_divisionDict;
    std::map<std::string, std::shared_ptr<Run>> m_runs;
};
