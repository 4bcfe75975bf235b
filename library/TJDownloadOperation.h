#pragma once
// One chapter of a whole-book download: on its queue's thread it hands the request
// for the chapter's text ("chapter/get_chapter_info", with the reader's account and
// token) to the callback client on the main thread and finishes at once; the answer
// is parsed, enciphered and stored (file, then row) on a global queue, then
// `complete` or `failuer` runs on the main thread. cancel() stops it for good: the
// request is cancelled, nothing is stored after cancel() returns (it waits for a
// store under way) and no block runs.
#include "core/model/QMEveryChapter.h"
#include "platform/foundation/OperationQueue.h"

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
    using Failure = std::function<void(const std::optional<QMRequestFailure>& failure)>;

    // Test hook: called on the storing thread after the chapter's file was written
    // (rowWritten false) and after its row was written (rowWritten true). Unset in
    // the app; set it only while no download runs.
    using StoreHook = std::function<void(const QMEveryChapter& chapter, bool rowWritten)>;
    static void setStoreHook(StoreHook hook);

    // initWithChapter:complete:failuer:
    TJDownloadOperation(QMEveryChapter chapter, Complete complete, Failure failuer);

    void main() override;
    // Cancels the request and every later step; safe from the main thread only.
    void cancelDownload();
    bool isDownloadCancelled() const;

    const QMEveryChapter& chapter() const { return m_chapter; }

private:
    void send();
    void store(const nlohmann::json& data);
    void finish(std::function<void()> block);

    QMEveryChapter m_chapter;
    Complete m_complete;
    Failure m_failuer;
    mutable std::mutex m_mutex; // held while storing, and by cancelDownload
    bool m_cancelled = false;
    std::shared_ptr<net::HTTPTask> m_task;
};
