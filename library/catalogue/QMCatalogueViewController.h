#pragma once
// The catalogue of one book: "共%@章" at the head, then one section per volume with its
// valid chapters, the chapter being read in green; for a book on a shelf a second tab
// with the book's bookmarks. A pick pops the screen and tells the delegate.
//
// Two modes, fixed before the screen loads: in the reader (setIsInReader(true)) it shows
// only what is stored and reloads from the store on "read_book_catalogue_is_loading";
// stand-alone it shows what is stored, then refreshes the catalogue from the server
// volume by volume, redrawing after each volume. The volume list and the chapter lists
// are kept in step (a shorter volume list trims the chapter lists), and an empty volume
// list from the server ends the loading panel.
//
// Owns its tables, the tab bar and the running refresh (a refresh goes on after the
// screen is popped, until its last volume). Main queue only; the store is read off the
// main queue and the lists are swapped on it.
#include "core/model/QMBook.h"
#include "core/model/QMBookMark.h"
#include "core/model/QMDivision.h"
#include "core/model/QMEveryChapter.h"
#include "frame/kit/SelectBtnDelegate.h"
#include "frame/kit/SubBaseViewController.h"
#include "library/catalogue/CatalogueDelegate.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TableView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMSameCategoryHeaderView;

class QMCatalogueViewController : public SubBaseViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public SelectBtnDelegate {
public:
    static constexpr const char* kCatalogueCellIdentifier = "CatalogueTableViewCell";
    static constexpr const char* kHeaderIdentifier = "TJTableHeaderTitleView";
    static constexpr const char* kBookmarkCellIdentifier = "BookmarkTableViewCell";
    static constexpr double kTabBarHeight = 38;
    static constexpr double kCatalogueRowHeight = 62;
    static constexpr double kBookmarkRowHeight = 100;
    static constexpr double kSectionHeaderHeight = 33;
    // Posted by the reader's page engine when its catalogue check has passed the last
    // volume; the in-reader mode reloads from the store on it.
    static constexpr const char* kCatalogueLoadingNotification = "read_book_catalogue_is_loading";

    QMCatalogueViewController() = default;
    ~QMCatalogueViewController() override;

    // Set by the opener before the screen loads.
    void setBook(std::shared_ptr<QMBook> book) { kMainQueue.check(); m_book = std::move(book); }
    const std::shared_ptr<QMBook>& book() const { kMainQueue.check(); return m_book; }
    void setIsInReader(bool inReader) { kMainQueue.check(); m_isInReader = inReader; }
    bool isInReader() const { kMainQueue.check(); return m_isInReader; }
    void setDelegate(std::weak_ptr<CatalogueDelegate> delegate) { kMainQueue.check(); m_delegate = std::move(delegate); }
    std::shared_ptr<CatalogueDelegate> delegate() const { kMainQueue.check(); return m_delegate.lock(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void rightBtnClicked() override;
    void leftBtnClicked() override;

    // In-reader mode: reload from the store and scroll to the chapter being read.
    void didReceiveNotice();
    // SelectBtnDelegate: tag 1000 the catalogue, 1001 the bookmarks.
    void selectBtn(const std::shared_ptr<ui::Button>& button) override;

    // What the screen shows (read only).
    const QMDivision::List& divisionArray() const { kMainQueue.check(); return m_divisionArray; }
    const std::vector<QMEveryChapter::List>& catalogueArray() const { kMainQueue.check(); return m_catalogueArray; }
    const std::vector<std::shared_ptr<QMBookMark>>& bookmarkArray() const { kMainQueue.check(); return m_bookmarkArray; }
    std::int64_t readIndex() const { kMainQueue.check(); return m_readIndex; }
    bool orderByASC() const { kMainQueue.check(); return m_orderByASC; }
    const std::shared_ptr<ui::TableView>& catalogueTableView() const { kMainQueue.check(); return m_catalogueTableView; }
    // Tests: a stand-alone refresh is under way (from its volume list to its end).
    bool isRefreshing() const { kMainQueue.check(); return m_refreshing; }
    // Empty for a book that is not on a shelf.
    const std::shared_ptr<ui::TableView>& bookmarkTableView() const { kMainQueue.check(); return m_bookmarkTableView; }

    // Table data source and delegate (both tables).
    int numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& table, int section) override;
    double heightForFooterInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    std::string className() const override { return "QMCatalogueViewController"; }

private:
    struct StoredCatalogue {
        QMDivision::List divisions;
        std::vector<QMEveryChapter::List> chapters;
    };
    // The book's stored volumes and, per volume, its valid chapters. Any thread.
    static StoredCatalogue readStoredCatalogue(const std::string& bookId);

    void createTableViews();
    void setNavigationBarBottomView();
    void getDateFormLocal(bool fromNotice);
    void getDataFromServer();
    void getDivisionAndUpdateChapter();
    void handleDataWithShowReadRow(bool showReadRow);
    // The chapter list and the volume a catalogue section shows, in the current order.
    const QMEveryChapter::List* chaptersForSection(int section) const;
    std::shared_ptr<QMDivision> divisionForSection(int section) const;
    std::shared_ptr<QMEveryChapter> chapterAt(const ui::IndexPath& indexPath) const;
    std::string bookId() const;

    std::shared_ptr<QMBook> m_book;
    bool m_isInReader = false;
    std::weak_ptr<CatalogueDelegate> m_delegate;

    std::shared_ptr<ui::TableView> m_catalogueTableView;
    std::shared_ptr<ui::TableView> m_bookmarkTableView;
    std::shared_ptr<QMSameCategoryHeaderView> m_tabBar;
    std::vector<std::shared_ptr<QMBookMark>> m_bookmarkArray;
    QMDivision::List m_divisionArray;
    std::vector<QMEveryChapter::List> m_catalogueArray;
    std::int64_t m_readIndex = 1;
    bool m_orderByASC = true;
    bool m_appearedOnce = false;
    bool m_refreshing = false;

    ns::ObserverToken m_noticeObserver;
    static constexpr ns::MainQueueChecker kMainQueue{"QMCatalogueViewController"};
};
