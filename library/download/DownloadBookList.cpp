/*
 * Collects from the store the shelf books still to be downloaded and turns one entry into a filled
 * table cell. The list is a snapshot: a book cached later stays in it until the list is built
 * again, so row numbers are good only for the list they came from. Progress and state come in as
 * plain arguments, and nothing is remembered here between calls.
 */
#include "library/download/DownloadBookList.h"

#include "core/dal/QMBookDAL.h"
#include "core/dal/QMBookShelfDAL.h"
#include "core/model/QMUserBase.h"
#include "core/store/QMCommonManager.h"
#include "core/util/QMSafeString.h"
#include "library/download/QMDownloadTableViewCell.h"
#include "platform/foundation/MainQueueChecker.h"

// What these functions build and change is main-queue only.
constexpr ns::MainQueueChecker kDownloadBookListQueue{"DownloadBookList"};

namespace downloadlist {

std::vector<std::shared_ptr<QMBook>> booksNotYetDownloaded()
{
    kDownloadBookListQueue.check();
    std::vector<std::shared_ptr<QMBook>> books;
    const std::string readerId = QMSafeString(QMUserBase::shareInstance()->reader_id);
    for (const auto& shelf : QMBookShelfDAL::getAllShelfFromTable(readerId))
        for (const auto& book : QMBookDAL::getBookInShelf(QMSafeString(shelf->shelf_id)))
            if (!QMCommonManager::bookIsCached(QMSafeString(book->book_id))) books.push_back(book);
    return books;
}

std::shared_ptr<QMBook> bookAtRow(const std::vector<std::shared_ptr<QMBook>>& books, int row)
{
    kDownloadBookListQueue.check();
    // Tested while still signed: cast to size_t, -1 would become a huge index. With three books,
    // rows 0 to 2 give a book, while -1 and 3 give null.
    if (row < 0 || row >= static_cast<int>(books.size())) return nullptr;
    return books[static_cast<size_t>(row)];
}

std::shared_ptr<ui::TableViewCell> rowCell(ui::TableView& table, const ui::IndexPath& indexPath,
                                           const std::shared_ptr<QMBook>& book,
                                           const std::shared_ptr<QMDownloadDelegate>& delegate, double progress,
                                           bool downloading)
{
    kDownloadBookListQueue.check();
    auto cell = std::dynamic_pointer_cast<QMDownloadTableViewCell>(table.dequeueReusableCell(kCellIdentifier, indexPath));
    if (!cell || !book) return cell;
    cell->setDelegate(delegate);
    // Progress is tested first because a caller may still hold its downloading flag when the last
    // chapter is in: progress 1 with downloading true gives kBtnDone.
    const int kind = progress >= 1 ? QMDownloadTableViewCell::kBtnDone
                                   : (downloading ? QMDownloadTableViewCell::kBtnDownloading
                                                  : QMDownloadTableViewCell::kBtnStopped);
    cell->refreshCellWithName(QMSafeString(book->book_name), kind, progress, indexPath);
    return cell;
}

} // namespace downloadlist
