#pragma once
// One chapter of a whole-book download: on its queue's thread it hands the request
// for the chapter's text ("chapter/get_chapter_info", with the reader's account and
// token) to the callback client on the main thread and finishes at once; the answer
// is parsed, enciphered and stored (file, then row) on a global queue, then
// `complete` or `failuer` runs on the main thread. cancelDownload() stops it for good
// without waiting: the request is cancelled, no block runs, and no store begins; a
// store already writing finishes its file (and its row, unless the cancel came
// before it) on its own.
#include "core/model/QMEveryChapter.h"
#include "platform/foundation/OperationQueue.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace net {
class HTTPTask;
}
struct QMRequestFailure;

class TJDownloadOperation : public ns::Operation, public std::enable_shared_from_this<TJDownloadOperation> {
public:
    using Complete = std::function<void()>;
    // The client's failure; QMRequestFailure::nothing() for an answer without the
    // chapter.
    using Failure = std::function<void(const QMRequestFailure& failure)>;

    // Test hook: called on the storing thread after the chapter's file was written
    // (rowWritten false) and after its row was written (rowWritten true). Unset in
    // the app; set it only while no download runs.
    using StoreHook = std::function<void(const QMEveryChapter& chapter, bool rowWritten)>;
    static void setStoreHook(StoreHook hook);

    // initWithChapter:complete:failuer:
    TJDownloadOperation(QMEveryChapter chapter, Complete complete, Failure failuer);

    void main() override;
    // Cancels the request and every later step, at once; safe from the main thread only.
    void cancelDownload();
    bool isDownloadCancelled() const;
    // Waits until no store of any download is writing: for the end of the process,
    // before the stores it writes to go away. Never from the main thread in use.
    static void waitForStoresUnderWay();

    const QMEveryChapter& chapter() const { return m_chapter; }

private:
    void send();
    void store(const nlohmann::json& data);
    void finish(std::function<void()> block);

    QMEveryChapter m_chapter;
    Complete m_complete;
    Failure m_failuer;
    mutable std::mutex m_mutex; // guards m_task
    std::atomic<bool> m_cancelled = false;
    std::shared_ptr<net::HTTPTask> m_task;
};
