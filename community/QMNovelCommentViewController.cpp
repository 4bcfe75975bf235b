/*
 * Builds a flat list of books from the reader's shelves and keeps its review counts in step with
 * newly posted reviews. viewWillAppear refills m_dataArray, and the table callbacks index straight
 * into it, so a row number is simply a position in that vector. The write button hands the row's
 * index path to the review writer; it comes back as the notification's object, and havePostComment
 * uses it to find the book to count up. The screen must be held by a shared_ptr, as create
 * returns, because several methods call shared_from_this.
 */
#include "community/QMNovelCommentViewController.h"

#include "community/CommentTableViewCell.h"
#include "community/QMCommentDetailViewController.h"
#include "community/QMPostCommentViewController.h"
#include "core/app/TJEventAnalytics.h"
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMBookShelfDAL.h"
#include "core/model/BookShelf.h"
#include "core/model/QMUserBase.h"
#include "core/store/ArchiveManager.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "frame/kit/ListTable.h"
#include "frame/kit/ScreenLayout.h"
#include "platform/foundation/Device.h"
#include "platform/ui/NavigationController.h"

#include <climits>

std::shared_ptr<QMNovelCommentViewController> QMNovelCommentViewController::create()
{
    kMainQueue.check();
    return std::make_shared<QMNovelCommentViewController>();
}

QMNovelCommentViewController::~QMNovelCommentViewController()
{
    // The observer is registered in viewDidLoad, so a screen whose view was not loaded has no
    // token to remove.
    if (m_commentObserver) ns::NotificationCenter::defaultCenter().removeObserver(m_commentObserver);
}

void QMNovelCommentViewController::viewDidLoad()
{
    kMainQueue.check();
    SubBaseViewController::viewDidLoad();
    setNavigationBarTitle(kTitle);
    const auto& device = ns::Device::current();
    m_tableView = ui::TableView::create({0, 0, device.screenWidth(), device.screenHeight() - layout::kNavigationBarHeight}, ui::TableViewStyle::Plain);
    m_tableView->registerNib(CommentTableViewCell::kNibName, [] { return CommentTableViewCell::loadFromNib(); });
    auto self = std::static_pointer_cast<QMNovelCommentViewController>(shared_from_this());
    // These pointers share ownership with self but point at the matching base subobject, whose
    // address differs from the screen's own under multiple inheritance.
    setUpListTable(*m_tableView,
                   std::shared_ptr<ui::TableViewDataSource>(self, static_cast<ui::TableViewDataSource*>(this)),
                   std::shared_ptr<ui::TableViewDelegate>(self, static_cast<ui::TableViewDelegate*>(this)),
                   {"novel_comment_list"});
    view()->addSubview(m_tableView);

    std::weak_ptr<QMNovelCommentViewController> weak = self;
    // The callback holds the screen weakly; a strong capture would keep the screen alive, and the
    // destructor that removes the observer would not run.
    m_commentObserver = ns::NotificationCenter::defaultCenter().addObserver(
        QMPostCommentViewController::kHavePostCommentNotification, [weak](const ns::Notification& note) {
            auto screen = weak.lock();
            // The writer opened from this list posts the row's index path.
            const auto indexPath = note.objectAs<ui::IndexPath>();
            // A note carrying something other than an index path names no row here and is passed
            // over.
            if (!screen || !indexPath) return;
            screen->havePostComment(*indexPath);
        });
}

void QMNovelCommentViewController::viewWillAppear(bool animated)
{
    kMainQueue.check();
    SubBaseViewController::viewWillAppear(animated);
    reloadBooks();
}

void QMNovelCommentViewController::reloadBooks()
{
    kMainQueue.check();
    m_dataArray.clear();
    // Shelves are read first, then each shelf's books, and objects of another class are skipped.
    // Nothing filters duplicates, so a book returned for two shelves takes two rows.
    for (const auto& shelf : QMBookShelfDAL::getAllShelfFromTable(QMSafeString(QMUserBase::shareInstance()->reader_id))) {
        auto bookShelf = std::dynamic_pointer_cast<BookShelf>(shelf);
        if (!bookShelf) continue;
        for (const auto& model : QMBookDAL::getBookInShelf(QMSafeString(bookShelf->shelf_id)))
            if (auto book = std::dynamic_pointer_cast<QMBook>(model)) m_dataArray.push_back(book);
    }
    // The row count is read live from m_dataArray, so the table must be reloaded once the vector
    // changes. Before viewDidLoad there is no table and just the data is filled.
    if (m_tableView) m_tableView->reloadData();
}

void QMNovelCommentViewController::havePostComment(const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    // A row outside the current list is ignored, which keeps the access below in bounds.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= m_dataArray.size()) return;
    auto& book = *m_dataArray[static_cast<size_t>(indexPath.row)];
    const long long count = book.reviewAmount();
    // The count is kept as text: with reviewAmount() at 9 the field becomes "10". At LLONG_MAX it
    // stays put, since adding one would overflow a signed integer, which is undefined.
    book.review_amount = std::to_string(count < LLONG_MAX ? count + 1 : count);
    if (m_tableView) m_tableView->reloadRows({ui::IndexPath{0, indexPath.row}}, ui::TableViewRowAnimation::None);
    // The stored record is addressed by book id, not by list position. review_amount was assigned
    // just above, so dereferencing it is valid.
    QMBookDAL::updateProperty("review_amount", *book.review_amount, QMSafeString(book.book_id));
}

std::shared_ptr<ui::TableViewCell> QMNovelCommentViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                      const ui::IndexPath& path)
{
    kMainQueue.check();
    auto cell = std::dynamic_pointer_cast<CommentTableViewCell>(table.dequeueReusableCell(CommentTableViewCell::kNibName, path));
    if (!cell) cell = CommentTableViewCell::loadFromNib();
    cell->setAccessibilityIdentifier("novel_comment_row");
    // An out-of-range row still gets a cell, but no book is filled in.
    if (path.row < 0 || static_cast<size_t>(path.row) >= m_dataArray.size()) return cell;
    const auto book = m_dataArray[static_cast<size_t>(path.row)];
    cell->refreshCellWithBook(*book, ArchiveManager::archiveGetLastestChapterWithKey(QMSafeString(book->book_id)));
    std::weak_ptr<QMNovelCommentViewController> weak = std::static_pointer_cast<QMNovelCommentViewController>(shared_from_this());
    // The screen holds the table and so its cells, which is why the block refers back to the
    // screen weakly. The book is held by shared_ptr and stays valid even if reloadBooks has since
    // replaced the vector.
    cell->block = [weak, book, path] {
        auto screen = weak.lock();
        if (!screen) return;
        TJEventAnalytics::tj_event("discover_comment", {{"write", QMSafeString(book->book_name)}});
        auto writer = QMPostCommentViewController::create();
        writer->setBook_id(QMSafeString(book->book_id));
        writer->setIndexPath(path);
        writer->setIsFromList(true);
        if (auto navigation = screen->navigationController()) navigation->pushViewController(writer, ui::Animated::Yes);
    };
    return cell;
}

double QMNovelCommentViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    kMainQueue.check();
    return CommentTableViewCell::rowHeight();
}

void QMNovelCommentViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path)
{
    kMainQueue.check();
    // Deselected before the range check, so the highlight goes away even when no book matches the
    // row.
    table.deselectRowAtIndexPath(path, true);
    if (path.row < 0 || static_cast<size_t>(path.row) >= m_dataArray.size()) return;
    const auto& book = *m_dataArray[static_cast<size_t>(path.row)];
    // One event name serves both ways out of the list: opening a book reports under "book",
    // writing a review under "write".
    TJEventAnalytics::tj_event("discover_comment", {{"book", QMSafeString(book.book_name)}});
    auto area = QMCommentDetailViewController::create();
    area->setBook_id(QMSafeString(book.book_id));
    if (auto navigation = navigationController()) navigation->pushViewController(area, ui::Animated::Yes);
}
