#include "library/download/TJDownloadController.h"

#include "core/app/TJEventAnalytics.h"
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMBookShelfDAL.h"
#include "core/model/QMUserBase.h"
#include "core/store/QMCommonManager.h"
#include "core/util/QMSafeString.h"
#include "library/TJDownloadManager.h"
#include "library/download/QMDownloadTableViewCell.h"
#include "platform/kits/Analytics.h"

namespace {

constexpr const char* kDownloadTitle = "下载管理";

} // namespace

void TJDownloadController::viewDidLoad()
{
    TJTableviewController::viewDidLoad();
    setNavigationBarTitle(kDownloadTitle);
    m_dataArray.clear();
    m_indexDict.clear();
    const std::string readerId = QMSafeString(QMUserBase::shareInstance()->reader_id);
    for (const auto& shelf : QMBookShelfDAL::getAllShelfFromTable(readerId)) {
        for (const auto& book : QMBookDAL::getBookInShelf(QMSafeString(shelf->shelf_id))) {
            const std::string bookId = QMSafeString(book->book_id);
            if (QMCommonManager::bookIsCached(bookId)) continue;
            m_dataArray.push_back(book);
            m_indexDict[bookId] = static_cast<int>(m_dataArray.size()) - 1;
        }
    }
    TJDownloadManager::shareInstance()->setDelegate(
        std::dynamic_pointer_cast<TJDownloadController>(shared_from_this()));
    tableView()->setAccessibilityIdentifier("download_books");
    tableView()->registerClass<QMDownloadTableViewCell>(kCellIdentifier);
    tableView()->reloadData();
}

void TJDownloadController::viewWillAppear(bool animated)
{
    TJTableviewController::viewWillAppear(animated);
    kits::Analytics::event(TJEventAnalytics::kDownloadManager);
}

void TJDownloadController::viewWillDisappear(bool animated)
{
    TJTableviewController::viewWillDisappear(animated);
    TJDownloadManager::shareInstance()->setDelegate({});
}

std::shared_ptr<QMBook> TJDownloadController::bookAtRow(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_dataArray.size())) return nullptr;
    return m_dataArray[static_cast<size_t>(row)];
}

double TJDownloadController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return kRowHeight; }

int TJDownloadController::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(m_dataArray.size()); }

std::shared_ptr<ui::TableViewCell> TJDownloadController::cellForRowAtIndexPath(ui::TableView& table,
                                                                               const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<QMDownloadTableViewCell>(table.dequeueReusableCell(kCellIdentifier, indexPath));
    auto book = bookAtRow(indexPath.row);
    if (!cell || !book) return cell;
    cell->setDelegate(std::dynamic_pointer_cast<TJDownloadController>(shared_from_this()));
    const auto manager = TJDownloadManager::shareInstance();
    const std::string bookId = QMSafeString(book->book_id);
    const double progress = manager->progressForBook(bookId);
    const bool downloading = manager->dowmloadStateForBooK(bookId);
    const int kind = progress >= 1 ? QMDownloadTableViewCell::kBtnDone
                                   : (downloading ? QMDownloadTableViewCell::kBtnDownloading
                                                  : QMDownloadTableViewCell::kBtnStopped);
    cell->refreshCellWithName(QMSafeString(book->book_name), kind, progress, indexPath);
    return cell;
}

void TJDownloadController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
}

void TJDownloadController::startDownloadnBook(const ui::IndexPath& indexPath)
{
    auto book = bookAtRow(indexPath.row);
    if (!book) return;
    TJDownloadManager::shareInstance()->addBookToDownloadQueue(QMSafeString(book->book_id));
    const std::string name = QMSafeString(book->book_name);
    if (!name.empty()) kits::Analytics::event(TJEventAnalytics::kDownloadManagerBook, {{"book_name", name}});
}

void TJDownloadController::stopDownloadBook(const ui::IndexPath& indexPath)
{
    auto book = bookAtRow(indexPath.row);
    if (!book) return;
    TJDownloadManager::shareInstance()->cancelDownloadBook(QMSafeString(book->book_id));
}

void TJDownloadController::tjDownloadDidCachedChapter(const QMEveryChapter& chapter, double progress)
{
    auto row = m_indexDict.find(QMSafeString(chapter.book_id));
    if (row == m_indexDict.end() || !isViewLoaded()) return;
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

void TJDownloadController::tjDownloadDidFinishedCacheBook(const std::string& bookId) { reloadRowOfBook(bookId); }
void TJDownloadController::tjDownloadDidCancelDownloadBook(const std::string& bookId) { reloadRowOfBook(bookId); }
void TJDownloadController::tjDownloadDidStartDownloadBook(const std::string& bookId) { reloadRowOfBook(bookId); }
