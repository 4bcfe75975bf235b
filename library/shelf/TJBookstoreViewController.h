#pragma once
// The shelf tab, the third of the five tabs, on which the frame starts. It joins the
// two halves of the shelf: the data (TJShelfModelManager) and the views
// (TJShelfUIManager), answering every question of the views from the data and turning
// every action of the reader into a data call followed by a table update. It reloads
// the shelf each time it comes into view and follows four app-wide notifications.
// Owns both managers and its observers. Main queue only.
#include "frame/kit/SubBaseViewController.h"
#include "library/shelf/TJShelfModelManager.h"
#include "library/shelf/TJShelfUIManager.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/foundation/NotificationCenter.h"

#include <memory>
#include <string>
#include <vector>

class TJBookstoreViewController : public SubBaseViewController,
                                  public TJShelfUIManagerDataSource,
                                  public TJShelfUIManagerDelegate {
public:
    static constexpr const char* kTitle = "书架";
    static constexpr const char* kStartDownloadText = "开始缓存";
    // The notifications the shelf follows (posted by the account screens and the app).
    static constexpr const char* kRefreshBookshelfNotification = "refresh_bookshelf";
    static constexpr const char* kBookHaveUpdateNotification = "book_have_update";
    static constexpr const char* kAppWillExitNotification = "app_will_exit";
    static constexpr const char* kAppWakeUpFromBackgroundNotification = "app_wake_up_from_background";
    static constexpr size_t kShelfTabIndex = 2;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The local load and the fetches that follow it.
    void reloadAllData();
    // The current shelf's books from the server; `jpush` forces the fetch.
    void getUpdateDateFromServerWithJpush(bool jpush);
    // Closes the drop-down shelf list; the tab bar asks before it opens the search.
    void dismissTitleListMenu();
    void saveUpdateChapter();

    // Data source.
    std::vector<QMCarousel> shelfUIManagerCarousels() override;
    std::size_t shelfUIManagerRecommendsBookNumber() override;
    std::shared_ptr<QMBook> shelfUIManagerBookAtIndex(std::size_t index) override;
    std::shared_ptr<QMBook> shelfUIManagerBookAtIndexInRecommend(std::size_t index) override;
    std::shared_ptr<QMEveryChapter> shelfUIManagerLastestChapterAtIndex(std::size_t index) override;
    std::shared_ptr<QMEveryChapter> shelfUIManagerReadChapterAtIndex(std::size_t index) override;
    std::shared_ptr<QMEveryChapter> shelfUIManagerUpdateChapterAtIndex(std::size_t index) override;
    std::size_t shelfUIManagerNumberOfBookInShelf() override;
    bool shelfUIManagerCountMoreThenOne() override;
    std::vector<std::shared_ptr<BookShelf>> shelfUIManagerAllShelfExceptBookOfShelf(const QMBook& book) override;
    std::vector<std::shared_ptr<BookShelf>> shelfUIManagerAllShelf() override;
    std::string titleForNavigaitionBar() override;

    // Delegate.
    void shelfUIManagerDeleteBook(const std::shared_ptr<QMBook>& book, const ui::IndexPath& indexPath) override;
    void shelfUIManagerMoveBook(const std::shared_ptr<QMBook>& book, const ui::IndexPath& indexPath,
                                const std::string& shelfId) override;
    void shelfUIManagerDownloadBook(const std::shared_ptr<QMBook>& book) override;
    void shelfUIManagerTableViewHeaderRefreshing() override;
    void shelfUImanagerDidSelectedShelf(const std::shared_ptr<BookShelf>& shelf) override;

    const std::shared_ptr<TJShelfUIManager>& uiManager() const { kMainQueue.check(); return m_uiManager; }
    const std::shared_ptr<TJShelfModelManager>& modelManager() const { kMainQueue.check(); return m_modelManager; }

    std::string className() const override { return "TJBookstoreViewController"; }

private:
    std::weak_ptr<TJBookstoreViewController> weakSelf();
    bool isSelectedTab();
    void showFailedView();

    std::shared_ptr<TJShelfUIManager> m_uiManager;
    std::shared_ptr<TJShelfModelManager> m_modelManager;
    std::vector<ns::ObserverToken> m_observers;
    static constexpr ns::MainQueueChecker kMainQueue{"TJBookstoreViewController"};
};
