/*
 * Connects the shelf's data manager to its view manager and decides when each is refreshed. A
 * reload shows the locally stored shelf first, then asks for the server's updates, the carousel
 * and the recommendations, whose answers refresh the views separately. Questions from the views
 * are passed to the data manager, and reader actions become data calls whose callbacks update the
 * table. Callbacks hold the controller weakly and do nothing once it is gone. viewDidLoad has to
 * run first, since it creates both managers.
 */
#include "library/shelf/TJBookstoreViewController.h"

#include "core/app/QMNotificationNames.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMChangeEnds.h"
#include "core/net/QMChangeJournal.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/QMHandle.h"
#include "library/TJDownloadManager.h"
#include "platform/ui/TabBarController.h"

// Needs the controller to be owned by a shared_ptr already, so it cannot be used from a
// constructor. Callbacks capture this weak pointer because the controller owns the managers and
// observers that may keep them, and a strong capture could form an ownership cycle.
std::weak_ptr<TJBookstoreViewController> TJBookstoreViewController::weakSelf()
{
    return std::static_pointer_cast<TJBookstoreViewController>(shared_from_this());
}

void TJBookstoreViewController::viewDidLoad()
{
    kMainQueue.check();
    SubBaseViewController::viewDidLoad();
    auto self = std::static_pointer_cast<TJBookstoreViewController>(shared_from_this());
    // The data manager is made before the view manager gets its data source, because the data
    // source methods below use m_modelManager without a null check.
    m_modelManager = TJShelfModelManager::create();
    m_uiManager = TJShelfUIManager::initWithViewController(self);
    m_uiManager->dataSource = std::static_pointer_cast<TJShelfUIManagerDataSource>(self);
    m_uiManager->delegate = std::static_pointer_cast<TJShelfUIManagerDelegate>(self);

    auto& center = ns::NotificationCenter::defaultCenter();
    auto weak = weakSelf();
    m_observers.push_back(center.addObserver(kRefreshBookshelfNotification, [weak](const ns::Notification&) {
        if (auto shelf = weak.lock()) {
            // The data is emptied before the reload, so the reload does not start from what the
            // manager held before the notification.
            shelf->m_modelManager->cleanAllData();
            shelf->reloadAllData();
        }
    }));
    // A shelf change found made after the reader was told it was not known: the
    // server's shelves are read again.
    m_observers.push_back(center.addObserver(std::string(kStateChangeKnownNotification), [weak](const ns::Notification& note) {
        // The notification also reports changes that do not concern the shelf; those are dropped
        // before the controller is even locked.
        if (!QMChangeEnds::namesShelfChange(note.userInfo)) return;
        if (auto shelf = weak.lock()) shelf->reloadAllData();
    }));
    m_observers.push_back(center.addObserver(kBookHaveUpdateNotification, [weak](const ns::Notification&) {
        // Passing true forces the fetch, here and on waking from the background, whereas the fetch
        // that follows a local load passes false.
        if (auto shelf = weak.lock()) shelf->getUpdateDateFromServerWithJpush(true);
    }));
    m_observers.push_back(center.addObserver(kAppWillExitNotification, [weak](const ns::Notification&) {
        if (auto shelf = weak.lock()) shelf->m_modelManager->saveUpdateChapter();
    }));
    m_observers.push_back(center.addObserver(kAppWakeUpFromBackgroundNotification, [weak](const ns::Notification&) {
        if (auto shelf = weak.lock()) shelf->getUpdateDateFromServerWithJpush(true);
    }));
}

void TJBookstoreViewController::viewWillAppear(bool animated)
{
    kMainQueue.check();
    SubBaseViewController::viewWillAppear(animated);
    // Runs on each appearance, so changes made on other screens show up when the reader comes
    // back.
    reloadAllData();
}

void TJBookstoreViewController::viewWillDisappear(bool animated)
{
    kMainQueue.check();
    SubBaseViewController::viewWillDisappear(animated);
    // The view manager exists only after viewDidLoad, so there is nothing to close or stop before
    // that.
    if (!m_uiManager) return;
    m_uiManager->titleViewHideWithTitleChange(false);
    m_uiManager->cycleViewStopAnimating();
    setFailedViewHidden(true);
}

bool TJBookstoreViewController::isSelectedTab()
{
    auto tabs = tabBarController();
    // Without a tab bar controller the answer is false, and the index counts from zero, so 2 is
    // the third tab.
    return tabs && tabs->selectedIndex() == kShelfTabIndex;
}

void TJBookstoreViewController::showFailedView()
{
    setFailedViewHidden(false);
    auto weak = weakSelf();
    // The retry handler goes through reloadAllData, which hides this view again before it loads.
    failedView()->clickedRefreshAgain([weak] {
        if (auto shelf = weak.lock()) shelf->reloadAllData();
    });
}

void TJBookstoreViewController::reloadAllData()
{
    kMainQueue.check();
    if (!m_modelManager) return;
    setFailedViewHidden(true);
    // Without an account nothing is loaded. The failure view is already hidden by then, so a
    // signed-out reader does not see an old error.
    if (QMSafeString(QMUserBase::shareInstance()->account).empty()) return;
    auto weak = weakSelf();
    m_modelManager->receiveShelfAndBookFromLocalCompleted(
        [weak] {
            auto shelf = weak.lock();
            if (!shelf) return;
            auto& ui = shelf->m_uiManager;
            // The local load reports back through a callback, by which time the reader may be on
            // another tab; the title is then left alone.
            if (shelf->isSelectedTab()) ui->setNavigationBarTitle(shelf->titleForNavigaitionBar(), true);
            shelf->view()->addSubview(ui->tableView());
            ui->initDowmloadBtn();
            ui->tableView()->reloadData();
            // Asked for after the table has been reloaded, so the reader sees the stored books
            // without waiting for the server.
            shelf->getUpdateDateFromServerWithJpush(false);
            // The carousel and the recommendations are fetched independently and each refreshes
            // its own part. Their failure callbacks are empty, so a failed fetch leaves the shelf
            // on screen without an error.
            shelf->m_modelManager->requestCarouselDataSuccessBlock(
                [weak] {
                    if (auto s = weak.lock()) s->m_uiManager->refreshCarouselView();
                },
                {});
            shelf->m_modelManager->getRecommendData(
                [weak] {
                    if (auto s = weak.lock()) s->m_uiManager->refreshRecommendCells();
                },
                {});
        },
        [weak](const QMRequestFailure&) {
            auto shelf = weak.lock();
            if (!shelf) return;
            shelf->showFailedView();
            // With no current shelf titleForNavigaitionBar returns an empty string, so the title
            // is set only when a shelf is known.
            if (shelf->m_modelManager->currentShelf())
                shelf->m_uiManager->setNavigationBarTitle(shelf->titleForNavigaitionBar(), true);
        });
}

void TJBookstoreViewController::getUpdateDateFromServerWithJpush(bool jpush)
{
    kMainQueue.check();
    if (!m_modelManager) return;
    auto weak = weakSelf();
    // Both outcomes stop the loading view, but only success reloads the table; after a failure the
    // rows already shown stay.
    m_modelManager->checkBookInSheflUpdated(
        jpush,
        [weak] {
            auto shelf = weak.lock();
            if (!shelf) return;
            shelf->loadingView()->stopAnimating();
            shelf->m_uiManager->tableView()->reloadData();
        },
        [weak](const QMRequestFailure&) {
            if (auto shelf = weak.lock()) shelf->loadingView()->stopAnimating();
        });
}

void TJBookstoreViewController::dismissTitleListMenu()
{
    kMainQueue.check();
    if (m_uiManager) m_uiManager->titleViewHideWithTitleChange(true);
}

void TJBookstoreViewController::saveUpdateChapter()
{
    kMainQueue.check();
    if (m_modelManager) m_modelManager->saveUpdateChapter();
}

// Data source.

std::vector<QMCarousel> TJBookstoreViewController::shelfUIManagerCarousels()
{
    kMainQueue.check();
    return m_modelManager->managerCarouselArray();
}

std::size_t TJBookstoreViewController::shelfUIManagerRecommendsBookNumber()
{
    kMainQueue.check();
    return m_modelManager->managerRecommendArrayNumber();
}

std::shared_ptr<QMBook> TJBookstoreViewController::shelfUIManagerBookAtIndex(std::size_t index)
{
    kMainQueue.check();
    // The index is handed on unchanged, here and in the chapter lookups below, so the book and its
    // chapters are asked for by the same row number.
    return m_modelManager->bookInShelfAtIndex(index);
}

std::shared_ptr<QMBook> TJBookstoreViewController::shelfUIManagerBookAtIndexInRecommend(std::size_t index)
{
    kMainQueue.check();
    return m_modelManager->bookInShelfRecommendAtIndex(index);
}

std::shared_ptr<QMEveryChapter> TJBookstoreViewController::shelfUIManagerLastestChapterAtIndex(std::size_t index)
{
    kMainQueue.check();
    return m_modelManager->lastestChapterInLocalAtIndex(index);
}

std::shared_ptr<QMEveryChapter> TJBookstoreViewController::shelfUIManagerReadChapterAtIndex(std::size_t index)
{
    kMainQueue.check();
    return m_modelManager->readChapterInLocalAtIndex(index);
}

std::shared_ptr<QMEveryChapter> TJBookstoreViewController::shelfUIManagerUpdateChapterAtIndex(std::size_t index)
{
    kMainQueue.check();
    return m_modelManager->updateChapterAtIndex(index);
}

std::size_t TJBookstoreViewController::shelfUIManagerNumberOfBookInShelf()
{
    kMainQueue.check();
    return m_modelManager->numberOfBookInCurrentShelf();
}

bool TJBookstoreViewController::shelfUIManagerCountMoreThenOne()
{
    kMainQueue.check();
    return m_modelManager->haveMoreThanOneShelf();
}

std::vector<std::shared_ptr<BookShelf>> TJBookstoreViewController::shelfUIManagerAllShelfExceptBookOfShelf(const QMBook& book)
{
    kMainQueue.check();
    return m_modelManager->managerShelfArrayExceptBook(book);
}

std::vector<std::shared_ptr<BookShelf>> TJBookstoreViewController::shelfUIManagerAllShelf()
{
    kMainQueue.check();
    return m_modelManager->managerShelfArray();
}

std::string TJBookstoreViewController::titleForNavigaitionBar()
{
    kMainQueue.check();
    // Unlike the other answers this one copes with a missing data manager, giving an empty title
    // then and when no shelf is current.
    auto shelf = m_modelManager ? m_modelManager->currentShelf() : nullptr;
    return shelf ? QMSafeString(shelf->shelf_name) : std::string();
}

// Delegate.

void TJBookstoreViewController::shelfUIManagerDeleteBook(const std::shared_ptr<QMBook>& book, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    if (!book) return;
    auto weak = weakSelf();
    m_modelManager->deleteBook(
        book,
        [weak, book, indexPath] {
            // The block holds the book itself, because its shelf id is still needed when the
            // deletion completes.
            auto shelf = weak.lock();
            if (!shelf) return;
            const auto& table = shelf->m_uiManager->tableView();
            auto current = shelf->m_modelManager->currentShelf();
            const bool onCurrentShelf = current && QMSafeString(book->is_inshelf_id) == QMSafeString(current->shelf_id);
            // The reader may have switched shelves or the table may have been reloaded while the
            // deletion ran, so the row is removed by animation only if the book belongs to the
            // shelf on screen and the row still exists. Otherwise a full reload brings the table
            // in line.
            if (onCurrentShelf && indexPath.row < table->numberOfRowsInSection(indexPath.section)) {
                // Counted after the deletion: from three books two remain and one row slides out.
                // From one book none remains, but the table still needs a row for the empty shelf,
                // so removing a row would not match the data.
                if (shelf->m_modelManager->numberOfBookInCurrentShelf() > 0)
                    table->deleteRows({indexPath}, ui::TableViewRowAnimation::Left);
                else
                    table->reloadData(); // the empty-shelf row takes the last book's place
            } else {
                table->reloadData();
            }
        },
        {});
}

void TJBookstoreViewController::shelfUIManagerMoveBook(const std::shared_ptr<QMBook>& book, const ui::IndexPath& indexPath,
                                                       const std::string& shelfId)
{
    kMainQueue.check();
    if (!book) return;
    auto weak = weakSelf();
    m_modelManager->moveBook(
        book, shelfId,
        [weak, indexPath] {
            auto shelf = weak.lock();
            if (!shelf) return;
            const auto& table = shelf->m_uiManager->tableView();
            // As with deletion, an index path beyond the table's present rows or a shelf left
            // empty leads to a full reload instead of a row animation.
            if (indexPath.row < table->numberOfRowsInSection(indexPath.section) &&
                shelf->m_modelManager->numberOfBookInCurrentShelf() > 0)
                table->deleteRows({indexPath}, ui::TableViewRowAnimation::Left);
            else
                table->reloadData();
        },
        {});
}

void TJBookstoreViewController::shelfUIManagerDownloadBook(const std::shared_ptr<QMBook>& book)
{
    kMainQueue.check();
    if (!book) return;
    // Only the book id is queued, and the notice appears right after queueing, so it announces the
    // start of the download and not its completion.
    TJDownloadManager::shareInstance()->addBookToDownloadQueue(QMSafeString(book->book_id));
    QMHandle::showAlertViewWith(kStartDownloadText);
}

void TJBookstoreViewController::shelfUIManagerTableViewHeaderRefreshing()
{
    kMainQueue.check();
    auto weak = weakSelf();
    m_modelManager->headerRefreshingSuccess(
        [weak] {
            auto shelf = weak.lock();
            if (!shelf) return;
            // The refresh indicator is ended on success and on failure alike; if either path
            // missed it, the header would stay in its refreshing state.
            shelf->m_uiManager->tableViewEndRefreshing();
            shelf->m_uiManager->tableView()->reloadData();
        },
        [weak](const QMRequestFailure&) {
            if (auto shelf = weak.lock()) shelf->m_uiManager->tableViewEndRefreshing();
        });
}

void TJBookstoreViewController::shelfUImanagerDidSelectedShelf(const std::shared_ptr<BookShelf>& selected)
{
    kMainQueue.check();
    auto current = m_modelManager->currentShelf();
    // Choosing the shelf already shown changes nothing and starts no fetch. Shelves are compared
    // by id, so a different object for the same shelf counts as the same.
    if (!selected || (current && QMSafeString(current->shelf_id) == QMSafeString(selected->shelf_id))) return;
    // Set first, because the title and the table rows below are both read from the current shelf.
    // The table is reloaded at once with the data at hand and again when the server check
    // succeeds.
    m_modelManager->setCurrentShelf(selected);
    m_uiManager->setNavigationBarTitle(titleForNavigaitionBar(), true);
    m_uiManager->tableView()->reloadData();
    auto weak = weakSelf();
    m_modelManager->checkBookInSheflUpdated(
        false,
        [weak] {
            if (auto shelf = weak.lock()) shelf->m_uiManager->tableView()->reloadData();
        },
        {});
}
