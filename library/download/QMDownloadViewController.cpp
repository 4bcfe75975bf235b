/*
 * Downloads the chapters of the listed books through one operation queue per book. A first start
 * reads the stored chapters off the main queue, asks the server for later ones and queues both
 * lists; each finished chapter raises the book's count, and that count over the newest chapter's
 * index is the progress its row shows. A stop suspends the queue and a later start resumes it. The
 * dictionaries are keyed by book id, not by row, and belong to the main queue: background work
 * holds the controller weakly and returns there before touching them.
 */
#include "library/download/QMDownloadViewController.h"

#include "core/dal/QMChapterDAL.h"
#include "core/net/QMRequestFailure.h"
#include "core/net/QMWebInstance.h"
#include "core/store/ArchiveManager.h"
#include "core/store/QMCommonManager.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/ListTable.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/ScreenLayout.h"
#include "library/CatalogueDataManager.h"
#include "library/QMChapterListAnswer.h"
#include "library/TJDownloadOperation.h"
#include "library/download/DownloadBookList.h"
#include "library/download/QMDownloadTableViewCell.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Dispatch.h"

using nlohmann::json;

void QMDownloadViewController::viewDidLoad()
{
    kMainQueue.check();
    SubBaseViewController::viewDidLoad();
    setNavigationBarTitle(kTitle);
    // Filled before the table is loaded, since numberOfRowsInSection answers from its size.
    m_dataArray = downloadlist::booksNotYetDownloaded();
    for (const auto& book : m_dataArray) {
        const std::string bookId = QMSafeString(book->book_id);
        // Only a chapter that was found is entered. A book without an entry counts as having an
        // unknown total, which chapterFinished measures as progress 0.
        if (auto newest = ArchiveManager::archiveGetLastestChapterWithKey(bookId)) m_lastestDict[bookId] = newest;
    }
    const auto& device = ns::Device::current();
    m_tableView = std::make_shared<ui::TableView>(ui::Rect{0, 0, device.screenWidth(), device.screenHeight() - layout::kNavigationBarHeight});
    m_tableView->registerClass<QMDownloadTableViewCell>(kCellIdentifier);
    auto self = std::dynamic_pointer_cast<QMDownloadViewController>(shared_from_this());
    setUpListTable(*m_tableView, self, self, {"download_books"});
    view()->addSubview(m_tableView);
    m_tableView->reloadData();
}

void QMDownloadViewController::viewWillDisappear(bool animated)
{
    kMainQueue.check();
    SubBaseViewController::viewWillDisappear(animated);
    // Suspended, not cancelled: chapters still waiting stay in their queues.
    for (const auto& [bookId, queue] : m_downQueueDict) queue->setSuspended(true);
}

std::shared_ptr<QMBook> QMDownloadViewController::bookAtRow(int row) const
{
    return downloadlist::bookAtRow(m_dataArray, row);
}

double QMDownloadViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return kRowHeight; }

int QMDownloadViewController::numberOfRowsInSection(ui::TableView&, int) { kMainQueue.check(); return static_cast<int>(m_dataArray.size()); }

std::shared_ptr<ui::TableViewCell> QMDownloadViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                   const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    const auto book = bookAtRow(indexPath.row);
    const std::string bookId = book ? QMSafeString(book->book_id) : std::string();
    // find, not operator[], so that drawing a row adds no entries. A book never started has
    // neither entry and is drawn with progress 0 as stopped.
    const auto progress = m_progressDict.find(bookId);
    const auto flag = m_downflagDict.find(bookId);
    return downloadlist::rowCell(
        table, indexPath, book, std::dynamic_pointer_cast<QMDownloadViewController>(shared_from_this()),
        progress == m_progressDict.end() ? 0 : progress->second, flag != m_downflagDict.end() && flag->second);
}

void QMDownloadViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    table.deselectRowAtIndexPath(indexPath, true);
}

void QMDownloadViewController::startDownloadnBook(const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    auto book = bookAtRow(indexPath.row);
    if (!book) return;
    const std::string bookId = QMSafeString(book->book_id);
    m_downflagDict[bookId] = true;
    // An existing queue already holds the book's chapters, so it is only resumed; going on from
    // here would add them a second time.
    if (auto queue = m_downQueueDict.find(bookId); queue != m_downQueueDict.end()) {
        queue->second->setSuspended(false);
        return;
    }
    std::weak_ptr<QMDownloadViewController> weak = std::dynamic_pointer_cast<QMDownloadViewController>(shared_from_this());
    CatalogueDataManager::runOnSerialQueueMadeForTheCall(kDataQueueLabel, [weak, bookId] {
        const auto stored = QMChapterDAL::getAllChatperWith(bookId, true);
        // The index of the last stored chapter tells the server where to continue: if that chapter
        // has index 40, "40" is sent. "0" stands for nothing stored, and requestNewerChapters
        // tests for it again when the answer arrives.
        const std::string position = stored.empty() ? "0" : QMIntegerString(stored.back()->chapter_index);
        // The request and the lists belong to the main thread.
        ns::dispatchAsyncMain([weak, bookId, position, stored] {
            auto self = weak.lock();
            if (!self) return;
            // The answer reaches the lists through a later main-queue block, so the stored
            // chapters queued on the next line come before the newer ones even when the server is
            // quick. That call also creates the queue when nothing is stored.
            self->requestNewerChapters(bookId, position);
            self->enqueueChapters(bookId, stored);
        });
    });
}

void QMDownloadViewController::requestNewerChapters(const std::string& bookId, const std::string& position)
{
    const json parameters = {{"book_id", bookId},
                             {"chapter_index", position}};
    std::weak_ptr<QMDownloadViewController> weak = std::dynamic_pointer_cast<QMDownloadViewController>(shared_from_this());
    QMWebInstance::shareInstance()->asynPostWithDict(
        parameters, CatalogueDataManager::kChapterListPath,
        [weak, bookId, position](const json& data) {
            CatalogueDataManager::runOnSerialQueueMadeForTheCall(kCatalogueQueueLabel, [weak, bookId, position, data] {
                QMEveryChapter::List chapters;
                // Anything but an array leaves `chapters` empty; then no newest chapter is
                // archived and the known one in m_lastestDict stays.
                const json list = QMChapterListAnswer(data).chapter_list;
                if (list.is_array()) {
                    for (const auto& item : list) {
                        if (!item.is_object()) continue;
                        auto chapter = std::make_shared<QMEveryChapter>(item);
                        // Numbered by the entries kept, before this one is added: an object, a
                        // string and another object give read indexes 1 and 2, without a gap for
                        // the skipped string.
                        chapter->read_index = std::int64_t(chapters.size()) + 1;
                        chapters.push_back(std::move(chapter));
                    }
                }
                // The last entry is taken as the newest chapter, which relies on the answer being
                // in ascending order.
                if (!chapters.empty()) ArchiveManager::archiveSaveLastestChapterWith(chapters.back(), bookId);
                // Stored only when the request started from "0", that is, when the store held no
                // chapters of this book.
                if (position == "0") QMChapterDAL::updateCoreModelArray(chapters);
                ns::dispatchAsyncMain([weak, bookId, chapters] {
                    auto self = weak.lock();
                    if (!self) return;
                    if (!chapters.empty()) self->m_lastestDict[bookId] = chapters.back();
                    self->enqueueChapters(bookId, chapters);
                });
            });
        },
        [](const QMRequestFailure&) {});
}

void QMDownloadViewController::enqueueChapters(const std::string& bookId, const QMEveryChapter::List& chapters)
{
    auto& queue = m_downQueueDict[bookId];
    if (!queue) queue = std::make_shared<ns::OperationQueue>("download " + bookId);
    // The controller owns the queues, and their operations hold these callbacks, so a strong
    // capture would keep the controller alive through its own queue.
    std::weak_ptr<QMDownloadViewController> weak = std::dynamic_pointer_cast<QMDownloadViewController>(shared_from_this());
    // NOTE: each operation is added without waiting for the one before: the queue runs
    // one at a time anyway, and a wait would hold the data queue for as long as the
    // reader keeps the book stopped.
    for (const auto& chapter : chapters) {
        if (!chapter) continue;
        auto operation = std::make_shared<TJDownloadOperation>(
            *chapter,
            [weak, bookId] {
                if (auto self = weak.lock()) self->chapterFinished(bookId);
            },
            [weak, bookId](const QMRequestFailure&) {
                auto self = weak.lock();
                if (!self) return;
                if (QMWebInstance::shareInstance()->isConnected()) {
                    self->chapterFinished(bookId);
                } else {
                    // With the connection gone the remaining chapters would fail one after
                    // another, so the whole book is stopped before the reader is told.
                    self->stopBook(bookId);
                    QMHandle::showAlertViewWith(kNetworkLostToast);
                }
            });
        queue->addOperation(operation);
    }
}

// Must run on the main queue: it changes the dictionaries, and the cell's setDownloadProgress
// checks for that queue.
void QMDownloadViewController::chapterFinished(const std::string& bookId)
{
    // A book without a count starts at 0, so its first chapter makes this 1. With a newest index
    // of 200, the 50th chapter gives 0.25 and the row shows "25%".
    const std::int64_t fetched = ++m_cacheDict[bookId];
    const auto newest = m_lastestDict.find(bookId);
    const std::int64_t total = newest != m_lastestDict.end() && newest->second ? newest->second->chapter_index : 0;
    // Without a known newest chapter there is nothing to measure against yet.
    const double progress = total > 0 ? double(fetched) / double(total) : 0;
    // Kept even when the row has no cell on screen, so that cellForRowAtIndexPath can draw a
    // finished book as done later.
    m_progressDict[bookId] = progress;
    if (progress >= 1) QMCommonManager::setBookCached(bookId);
    if (auto cell = visibleCellOfBook(bookId)) cell->setDownloadProgress(progress);
}

void QMDownloadViewController::stopBook(const std::string& bookId)
{
    // The flag has to change before the rows are reloaded: cellForRowAtIndexPath reads it to
    // choose between the spinning and the stopped button.
    m_downflagDict[bookId] = false;
    if (auto queue = m_downQueueDict.find(bookId); queue != m_downQueueDict.end()) queue->second->setSuspended(true);
    // The row is looked up by id because a lost connection stops a book from a download callback,
    // which knows no index path.
    for (size_t row = 0; row < m_dataArray.size(); ++row)
        if (QMSafeString(m_dataArray[row]->book_id) == bookId && m_tableView)
            m_tableView->reloadRows({{0, int(row)}}, ui::TableViewRowAnimation::Fade);
}

void QMDownloadViewController::stopDownloadBook(const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    if (auto book = bookAtRow(indexPath.row)) stopBook(QMSafeString(book->book_id));
}

// Searches by id on each call, as the callbacks keep no row. Gives null when no row holds the book
// or the table returns no download cell for it, so callers must test the result.
std::shared_ptr<QMDownloadTableViewCell> QMDownloadViewController::visibleCellOfBook(const std::string& bookId) const
{
    if (!m_tableView) return nullptr;
    for (size_t row = 0; row < m_dataArray.size(); ++row)
        if (QMSafeString(m_dataArray[row]->book_id) == bookId)
            return std::dynamic_pointer_cast<QMDownloadTableViewCell>(m_tableView->cellForRowAtIndexPath({0, int(row)}));
    return nullptr;
}
