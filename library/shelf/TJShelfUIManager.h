#pragma once
// The view side of the shelf tab: the table (carousel, the current shelf's books, the
// foldable recommendations), the carousel and its taps, row selection (opening the
// reader or a book page), pull to refresh, the floating download-manager button, the
// shelf title in the bar that opens the drop-down shelf switcher, and the swipe buttons
// of a book row (delete, download, move, details). It holds no data: counts, books and
// chapters come from its data source, every change of data goes to its delegate (both
// the shelf tab controller, held weakly); it only builds views, pushes screens and sends
// usage events. Owns its table, carousel, button, drop-down list and recogniser. Make it
// with initWithViewController(). Main queue only.
#include "core/model/BookShelf.h"
#include "core/model/QMBook.h"
#include "core/model/QMCarousel.h"
#include "core/model/QMEveryChapter.h"
#include "frame/kit/CycleDelegate.h"
#include "frame/kit/CycleScrollView.h"
#include "frame/kit/RQTitleView.h"
#include "library/shelf/MoveBookShelfView.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewController.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class TJEventTableHeaderView;

// Where the shelf table reads what it shows.
class TJShelfUIManagerDataSource {
public:
    virtual ~TJShelfUIManagerDataSource() = default;
    virtual std::vector<QMCarousel> shelfUIManagerCarousels() = 0;
    virtual std::size_t shelfUIManagerRecommendsBookNumber() = 0;
    virtual std::shared_ptr<QMBook> shelfUIManagerBookAtIndex(std::size_t index) = 0;
    virtual std::shared_ptr<QMBook> shelfUIManagerBookAtIndexInRecommend(std::size_t index) = 0;
    virtual std::shared_ptr<QMEveryChapter> shelfUIManagerLastestChapterAtIndex(std::size_t index) = 0;
    virtual std::shared_ptr<QMEveryChapter> shelfUIManagerReadChapterAtIndex(std::size_t index) = 0;
    virtual std::shared_ptr<QMEveryChapter> shelfUIManagerUpdateChapterAtIndex(std::size_t index) = 0;
    virtual std::size_t shelfUIManagerNumberOfBookInShelf() = 0;
    virtual bool shelfUIManagerCountMoreThenOne() = 0;
    virtual std::vector<std::shared_ptr<BookShelf>> shelfUIManagerAllShelfExceptBookOfShelf(const QMBook& book) = 0;
    virtual std::vector<std::shared_ptr<BookShelf>> shelfUIManagerAllShelf() = 0;
    virtual std::string titleForNavigaitionBar() = 0;
};

// Where the shelf table sends what the reader does.
class TJShelfUIManagerDelegate {
public:
    virtual ~TJShelfUIManagerDelegate() = default;
    virtual void shelfUIManagerDeleteBook(const std::shared_ptr<QMBook>& book, const ui::IndexPath& indexPath) = 0;
    virtual void shelfUIManagerDownloadBook(const std::shared_ptr<QMBook>& book) = 0;
    virtual void shelfUIManagerTableViewHeaderRefreshing() = 0;
    virtual void shelfUImanagerDidSelectedShelf(const std::shared_ptr<BookShelf>& shelf) = 0;
    // Optional: a delegate that does not answer it ignores moves.
    virtual void shelfUIManagerMoveBook(const std::shared_ptr<QMBook>&, const ui::IndexPath&, const std::string& /*shelfId*/) {}
};

class TJShelfUIManager : public std::enable_shared_from_this<TJShelfUIManager>,
                         public ui::TableViewDataSource,
                         public ui::TableViewDelegate,
                         public CycleDelegate,
                         public MoveBookDelegate,
                         public RQShelfDelegate {
    struct Key {
        explicit Key() = default;
    };

public:
    enum Section { kCarouselSection = 0, kBookSection = 1, kRecommendSection = 2 };

    static constexpr const char* kRecommendTitle = "向你推荐";
    static constexpr const char* kEmptyShelfImageName = "Bookshelf_Empty";
    static constexpr const char* kBannerPlaceholderImageName = "general_image";
    static constexpr const char* kDownloadNormalImageName = "Bookshelf_D_N";
    static constexpr const char* kDownloadHighlightedImageName = "Bookshelf_D_P";
    static constexpr const char* kTitleClosedImageName = "Bookshelf_PullDown_N";
    static constexpr const char* kTitleOpenImageName = "Bookshelf_PullDown_P";
    // Swipe buttons: the icon centred above the title, this far apart.
    static constexpr double kSwipeImageTitleSpacing = 25;
    static constexpr const char* kDeleteImageName = "bookshelf_delete";
    static constexpr const char* kDownloadImageName = "bookshelf_download";
    static constexpr const char* kMoveImageName = "Bookshelf_Move";
    static constexpr const char* kDetailsImageName = "Bookshelf_Details";
    static constexpr const char* kDeleteTitle = "删除";
    static constexpr const char* kDownloadTitle = "下载";
    static constexpr const char* kMoveTitle = "移动至";
    static constexpr const char* kDetailsTitle = "书籍详情";
    static constexpr double kCarouselPeriod = 5.0;
    static constexpr double kEmptyShelfRowHeight = 130;
    static constexpr double kRecommendHeaderHeight = 43;
    static constexpr double kTitleMaxWidth = 120;

    static std::shared_ptr<TJShelfUIManager> initWithViewController(const std::shared_ptr<ui::ViewController>& viewController);
    TJShelfUIManager(Key, std::weak_ptr<ui::ViewController> viewController);
    ~TJShelfUIManager() override;

    std::weak_ptr<TJShelfUIManagerDataSource> dataSource;
    std::weak_ptr<TJShelfUIManagerDelegate> delegate;

    // The table, made on first use.
    const std::shared_ptr<ui::TableView>& tableView();
    void tableViewEndRefreshing();
    void headerRefreshing();
    // Makes the download-manager button once; each call puts it in front on the screen.
    void initDowmloadBtn();
    void gotoDownloadVC();
    // Makes the carousel once and fills it from the data source.
    void refreshCarouselView();
    void refreshRecommendCells();
    void cycleViewStopAnimating();
    void didSelectedAtIndex(long index) override;

    // The bar title with its arrow; `upOrDown` true shows the arrow of a closed list.
    void setNavigationBarTitle(const std::string& title, bool upOrDown);
    // Opens the drop-down shelf list, or closes it when open.
    void showTitleView();
    void titleViewTapped();
    void titleViewHideWithTitleChange(bool change);
    void didSelectAtIndex(size_t index, const std::string& title, bool isLastobject) override;

    // Row actions.
    void moveBook(const std::shared_ptr<QMBook>& book, const ui::IndexPath& indexPath);
    void deleteBook(const std::shared_ptr<QMBook>& book, const ui::IndexPath& indexPath);
    void downloadBook(const std::shared_ptr<QMBook>& book);
    // The move pop-up's choice.
    void moveBook(const std::shared_ptr<QMBook>& book, const std::string& shelfId, const ui::IndexPath& indexPath) override;

    // Table.
    int numberOfSectionsInTableView(ui::TableView&) override { return 3; }
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    bool canEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::vector<ui::TableViewRowAction> editActionsForRowAtIndexPath(ui::TableView& tableView,
                                                                     const ui::IndexPath& indexPath) override;

    // The banner's height on the current screen.
    static double scaledBannerHeight();
    // Which swipe buttons a book row offers.
    static std::vector<std::string> swipeTitles(bool cachedWhole, bool moreThanOneShelf);

    bool openFlag() const { kMainQueue.check(); return m_openFlag; }
    const std::shared_ptr<CycleScrollView>& cycleScrollView() const { kMainQueue.check(); return m_cycleScrollView; }
    const std::shared_ptr<ui::Button>& downloadBtn() const { kMainQueue.check(); return m_downloadBtn; }
    const std::shared_ptr<RQTitleView>& titleView() const { kMainQueue.check(); return m_titleView; }
    const std::shared_ptr<ui::View>& navigationTitleView() const { kMainQueue.check(); return m_navigationTitleView; }
    const std::shared_ptr<MoveBookShelfView>& movePopUp() const { kMainQueue.check(); return m_movePopUp; }

private:
    std::shared_ptr<ui::ViewController> screen() const { return m_viewController.lock(); }
    void push(const std::shared_ptr<ui::ViewController>& controller);
    void listenToHeader(const std::shared_ptr<TJEventTableHeaderView>& header);
    void toggleRecommendations();

    std::shared_ptr<ui::TableView> m_tableView;
    std::shared_ptr<ui::RefreshHeader> m_refreshHeader;
    std::shared_ptr<CycleScrollView> m_cycleScrollView;
    std::weak_ptr<ui::ViewController> m_viewController;
    std::shared_ptr<ui::Button> m_downloadBtn;
    std::shared_ptr<RQTitleView> m_titleView;
    std::shared_ptr<ui::TapGestureRecognizer> m_titleViewTap;
    std::shared_ptr<ui::View> m_navigationTitleView;
    std::shared_ptr<MoveBookShelfView> m_movePopUp;
    bool m_openFlag = true;
    static constexpr ns::MainQueueChecker kMainQueue{"TJShelfUIManager"};
};
