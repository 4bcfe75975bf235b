/*
 * Draws the listed books as rows and passes start and stop taps to the shared TJDownloadManager,
 * whose callbacks come back by book id. m_indexDict turns such an id into a row; it is filled
 * together with m_dataArray in viewDidLoad and must keep matching it. Progress goes straight into
 * the cell on screen, while a start, finish or cancel reloads the row, which then asks the manager
 * for its state again.
 */
#include "library/download/TJDownloadController.h"

#include "core/app/TJEventAnalytics.h"
#include "core/util/QMSafeString.h"
#include "library/TJDownloadManager.h"
#include "library/download/DownloadBookList.h"
#include "library/download/QMDownloadTableViewCell.h"
#include "platform/kits/Analytics.h"

namespace {

constexpr const char* kDownloadTitle = "下载管理";

} // namespace

void TJDownloadController::viewDidLoad()
{
    kMainQueue.check();
    TJTableviewController::viewDidLoad();
    setNavigationBarTitle(kDownloadTitle);
    m_dataArray = downloadlist::booksNotYetDownloaded();
    m_indexDict.clear();
    // The inverse of m_dataArray: if the third book has the id "57", m_indexDict["57"] is 2.
    // Anything that reorders or shortens the list has to rebuild this map, or callbacks would
    // repaint another book's row.
    for (std::size_t row = 0; row < m_dataArray.size(); ++row)
        m_indexDict[QMSafeString(m_dataArray[row]->book_id)] = static_cast<int>(row);
    // Set after the list and the map are filled, so that a callback can find its row.
    // shared_from_this() needs the controller to be owned by a shared_ptr already.
    TJDownloadManager::shareInstance()->setDelegate(
        std::dynamic_pointer_cast<TJDownloadController>(shared_from_this()));
    tableView()->setAccessibilityIdentifier("download_books");
    tableView()->registerClass<QMDownloadTableViewCell>(kCellIdentifier);
    tableView()->reloadData();
}

void TJDownloadController::viewWillAppear(bool animated)
{
    kMainQueue.check();
    TJTableviewController::viewWillAppear(animated);
    kits::Analytics::event(TJEventAnalytics::kDownloadManager);
}

void TJDownloadController::viewWillDisappear(bool animated)
{
    kMainQueue.check();
    TJTableviewController::viewWillDisappear(animated);
    TJDownloadManager::shareInstance()->setDelegate({});
}

std::shared_ptr<QMBook> TJDownloadController::bookAtRow(int row) const
{
    return downloadlist::bookAtRow(m_dataArray, row);
}

double TJDownloadController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return kRowHeight; }

int TJDownloadController::numberOfRowsInSection(ui::TableView&, int) { kMainQueue.check(); return static_cast<int>(m_dataArray.size()); }

std::shared_ptr<ui::TableViewCell> TJDownloadController::cellForRowAtIndexPath(ui::TableView& table,
                                                                               const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    const auto book = bookAtRow(indexPath.row);
    const std::string bookId = book ? QMSafeString(book->book_id) : std::string();
    // Progress and state are read from the manager at each draw and not kept here, which is why
    // reloading a row is enough to bring it up to date.
    const auto manager = TJDownloadManager::shareInstance();
    return downloadlist::rowCell(table, indexPath, book,
                                 std::dynamic_pointer_cast<TJDownloadController>(shared_from_this()),
                                 manager->progressForBook(bookId), manager->dowmloadStateForBooK(bookId));
}

void TJDownloadController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    table.deselectRowAtIndexPath(indexPath, true);
}

void TJDownloadController::startDownloadnBook(const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    auto book = bookAtRow(indexPath.row);
    if (!book) return;
    // Only hands the book over; the row is redrawn when the manager calls
    // tjDownloadDidStartDownloadBook.
    TJDownloadManager::shareInstance()->addBookToDownloadQueue(QMSafeString(book->book_id));
    const std::string name = QMSafeString(book->book_name);
    if (!name.empty()) kits::Analytics::event(TJEventAnalytics::kDownloadManagerBook, {{"book_name", name}});
}

void TJDownloadController::stopDownloadBook(const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    auto book = bookAtRow(indexPath.row);
    if (!book) return;
    TJDownloadManager::shareInstance()->cancelDownloadBook(QMSafeString(book->book_id));
}

void TJDownloadController::tjDownloadDidCachedChapter(const QMEveryChapter& chapter, double progress)
{
    kMainQueue.check();
    auto row = m_indexDict.find(QMSafeString(chapter.book_id));
    if (row == m_indexDict.end() || !isViewLoaded()) return;
    // Sets the percentage on the existing cell, so the row is not rebuilt for every chapter. When
    // the table gives no cell the value is dropped here, and the next draw takes it from the
    // manager.
    auto cell = std::dynamic_pointer_cast<QMDownloadTableViewCell>(tableView()->cellForRowAtIndexPath({0, row->second}));
    if (cell) cell->setDownloadProgress(progress);
}

void TJDownloadController::reloadRowOfBook(const std::string& bookId)
{
    // A book this list does not hold (started elsewhere) has no row to reload.
    auto row = m_indexDict.find(bookId);
    if (row == m_indexDict.end() || !isViewLoaded()) return;
    tableView()->reloadRows({{0, row->second}}, ui::TableViewRowAnimation::None);
}

void TJDownloadController::tjDownloadDidFinishedCacheBook(const std::string& bookId) { kMainQueue.check(); reloadRowOfBook(bookId); }
void TJDownloadController::tjDownloadDidCancelDownloadBook(const std::string& bookId) { kMainQueue.check(); reloadRowOfBook(bookId); }
void TJDownloadController::tjDownloadDidStartDownloadBook(const std::string& bookId) { kMainQueue.check(); reloadRowOfBook(bookId); }
