#include "library/TJDownloadOperation.h"

#include "core/dal/QMChapterDAL.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"
#include "library/QMCatalogueAnswer.h"
#include "library/TJCatalogueManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Immortal.h"
#include "platform/net/HTTPTask.h"

#include <condition_variable>
#include <mutex>

using nlohmann::json;

namespace {

TJDownloadOperation::StoreHook& storeHook()
{
    static TJDownloadOperation::StoreHook hook;
    return hook;
}

// Stores under way in the process, for its end: never destroyed, so that a store
// still running while the process ends finds it.
struct StoresUnderWay {
    std::mutex mutex;
    std::condition_variable idle;
    int count = 0;
};

StoresUnderWay& storesUnderWay()
{
    static ns::Immortal<StoresUnderWay> stores;
    return stores.get();
}

// Counts one store for as long as it runs.
class StoreScope {
public:
    StoreScope()
    {
        std::lock_guard lock(storesUnderWay().mutex);
        ++storesUnderWay().count;
    }
    ~StoreScope()
    {
        auto& stores = storesUnderWay();
        {
            std::lock_guard lock(stores.mutex);
            --stores.count;
        }
        stores.idle.notify_all();
    }
    StoreScope(const StoreScope&) = delete;
    StoreScope& operator=(const StoreScope&) = delete;
};

} // namespace

void TJDownloadOperation::waitForStoresUnderWay()
{
    auto& stores = storesUnderWay();
    std::unique_lock lock(stores.mutex);
    stores.idle.wait(lock, [&] { return stores.count == 0; });
}

void TJDownloadOperation::setStoreHook(StoreHook hook)
{
    storeHook() = std::move(hook);
}

TJDownloadOperation::TJDownloadOperation(QMEveryChapter chapter, Complete complete, Failure failuer)
    : m_chapter(std::move(chapter))
    , m_complete(std::move(complete))
    , m_failuer(std::move(failuer))
{
}

void TJDownloadOperation::main()
{
    if (isCancelled()) return;
    // The callback client and the reader record belong to the main thread.
    ns::dispatchAsyncMain([self = shared_from_this()] { self->send(); });
}

void TJDownloadOperation::send()
{
    if (isDownloadCancelled()) return;
    const json parameters = {{"chapter_id", QMSafeString(m_chapter.chapter_id)}};
    auto self = shared_from_this();
    auto task = QMWebInstance::shareInstance()->asynPostWithDict(
        parameters, TJCatalogueManager::kChapterInfoPath,
        [self](const json& data) {
            if (data.is_null()) {
                self->finish([self] { self->m_failuer(QMRequestFailure::nothing()); });
                return;
            }
            ns::DispatchQueue::global()->async([self, data] { self->store(data); });
        },
        [self](const QMRequestFailure& failure) {
            self->finish([self, failure] { self->m_failuer(failure); });
        });
    std::lock_guard lock(m_mutex);
    m_task = std::move(task);
}

void TJDownloadOperation::store(const json& data)
{
    // NOTE: cancelling never waits for this: a store that has begun writes its file
    // and its row (each whole on its own), and only its report is dropped.
    // Counted before the cancel is looked at: a waitForStoresUnderWay() after a cancel
    // either sees this store and waits for it, or this store sees the cancel. The other
    // order let a store pass the check, stay uncounted for a moment and write its file
    // after a change of account had wiped the chapter files.
    StoreScope scope;
    if (isDownloadCancelled()) return;
    const QMCatalogueAnswer answer(data);
    const json& info = answer.chapter_info;
    // NOTE: an answer without the chapter would otherwise write an empty row.
    if (!info.is_object()) {
        finish([self = shared_from_this()] { self->m_failuer(QMRequestFailure::nothing()); });
        return;
    }
    auto chapter = TJCatalogueManager::storeChapterInfo(info, QMSafeString(m_chapter.book_id),
                                                        QMSafeString(m_chapter.chapter_id));
    // An answer about another chapter is no answer to this one.
    if (!chapter) {
        finish([self = shared_from_this()] { self->m_failuer(QMRequestFailure::nothing()); });
        return;
    }
    chapter->read_index = m_chapter.read_index;
    if (storeHook()) storeHook()(*chapter, false);
    // Cancelled after the file was written: the row stays as it was, and the chapter
    // is fetched again by the next download (its file is never replaced).
    if (isDownloadCancelled()) return;
    QMChapterDAL::updateCoreModel(*chapter);
    if (storeHook()) storeHook()(*chapter, true);
    finish([self = shared_from_this()] { self->m_complete(); });
}

void TJDownloadOperation::finish(std::function<void()> block)
{
    ns::dispatchAsyncMain([self = shared_from_this(), block = std::move(block)] {
        if (!self->isDownloadCancelled()) block();
    });
}

void TJDownloadOperation::cancelDownload()
{
    m_cancelled = true;
    std::shared_ptr<net::HTTPTask> task;
    {
        std::lock_guard lock(m_mutex);
        task = std::move(m_task);
    }
    cancel();
    if (task) task->cancel();
}

bool TJDownloadOperation::isDownloadCancelled() const
{
    return m_cancelled;
}
