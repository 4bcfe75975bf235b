#pragma once
// The page of one book, where every book tap of the app leads. Opened for a book id, it
// asks at once for the book's information and for its first page of fans, then shows a
// table of four blocks: the header (cover, counts, the folding introduction, "立即阅读"
// and "放入书架") with the fans strip under it; rows to the catalogue, the review area
// and the author's homepage; the book's tags; the related works. The 48-point bar at its
// foot opens the spending sheets. A failed load shows the load-failed panel with retry
// (not for the server's code "320001"). Leaving by the back button forgets the catalogue
// of a book that is on no shelf. Answers that come after the page is gone are dropped.
// Main queue only.
#include "core/model/QMBaseModel.h"
#include "core/model/QMBook.h"
#include "core/model/QMEveryChapter.h"
#include "core/net/QMServerPaths.h"
#include "frame/kit/SubBaseViewController.h"
#include "library/catalogue/CatalogueDelegate.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/signal/Disposable.h"
#include "platform/ui/TableView.h"
#include "store/detail/BookDetailView.h"
#include "store/detail/TJBookDetailBottomView.h"
#include "store/detail/TJFansView.h"
#include "store/detail/TJRichReader.h"
#include "store/recommend/QMRecommendModel.h"
#include "store/recommend/QMRecommendTableViewCell.h"
#include "store/search/TJHotKeyView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TJShareInfo;

class QMBookDetailViewController : public SubBaseViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public BookDetailViewDelegate,
                                   public CatalogueDelegate,
                                   public QMRecommendTableViewCellDelegate,
                                   public TJBookDetailBottomViewDataSource,
                                   public TJBookDetailBottomViewDelegate {
public:
    static constexpr const char* kTitle = "作品详情";
    static constexpr const char* kShareImageName = "Bookshelf_Share";
    static constexpr const char* kRefusedCode = "320001";
    static constexpr const char* kRelatedTitle = "作品相关";
    static constexpr const char* kTagsTitle = "作品标签";
    static constexpr const char* kCatalogueRowTitle = "目录";
    static constexpr const char* kReviewRowTitle = "书评区";
    static constexpr const char* kOriginalAuthorTitle = "原创作者";
    static constexpr const char* kUploaderTitle = "UP主";
    // Accessibility names of the rows.
    static constexpr const char* kCatalogueRowName = "book_detail_catalogue";
    static constexpr const char* kReviewRowName = "book_detail_reviews";
    static constexpr const char* kAuthorRowName = "book_detail_author";
    static constexpr const char* kFansRowName = "book_detail_fans";
    static constexpr const char* kTableName = "book_detail";
    static constexpr const char* kShareButtonName = "book_detail_share";

    void setBookID(const std::string& bookID) { kMainQueue.check(); m_bookID = bookID; }
    const std::string& bookID() const { kMainQueue.check(); return m_bookID; }
    // The book the page loaded; empty before the first answer.
    const std::shared_ptr<QMBook>& book() const { kMainQueue.check(); return m_book; }
    const std::shared_ptr<QMEveryChapter>& chapter() const { kMainQueue.check(); return m_chapter; }
    bool isClosed() const { kMainQueue.check(); return m_isClosed; }

    // The views, for their owners' tests.
    const std::shared_ptr<ui::TableView>& tableView() const { kMainQueue.check(); return m_tableView; }
    const std::shared_ptr<BookDetailView>& bookDetailView() const { kMainQueue.check(); return m_bookDetailView; }
    const std::shared_ptr<TJFansView>& fansView() const { kMainQueue.check(); return m_fansView; }
    const std::shared_ptr<TJHotKeyView>& hotKeyView() const { kMainQueue.check(); return m_hotKeyView; }
    const std::shared_ptr<TJBookDetailBottomView>& detailBottomView() const { kMainQueue.check(); return m_detailBottomView; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // Back: forgets the catalogue of a loaded book that is on no shelf, then pops.
    void leftBtnClicked() override;

    // Opens the book's catalogue (nothing before the book is loaded).
    void openCatalogue();

    // Table.
    int numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    double heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    double heightForHeaderInSection(ui::TableView& table, int section) override;
    double heightForFooterInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    // BookDetailViewDelegate.
    void startReadBook() override;
    void openOrClosedMoreIntroduce(bool isClosed) override;
    // CatalogueDelegate: store the position, then open the reader there.
    void selectCatalogueAtIndex(std::int64_t readIndex) override;
    void selectBookmarkAtIndex(std::int64_t chapterIndex, const std::string& range) override;
    // QMRecommendTableViewCellDelegate: the related works' "more".
    void headerViewRightDidSelected() override;
    // TJBookDetailBottomViewDataSource.
    bool isAllowedPerformNexOperations() override;
    bool subscribeStateIsOpen() override;

    // The reader's actions. Until the book's information has arrived they do nothing:
    // there is no book to send.
    static constexpr std::int64_t kShelfLimit = 50;
    static constexpr const char* kShelfFullToast = "您的书架里面的书籍以及超过50本，想要收藏更多书籍，请开通VIP";
    static constexpr const char* kShelvedToast = "已放入书架";
    static constexpr const char* kFreeBookToast = "此书是免费书籍";
    static constexpr const char* kNothingToSubscribeToast = "没有可订阅的章节";
    static constexpr const char* kSubscribeFailedToast = "订阅失败";
    static constexpr const char* kAutoSubscribeTitle = "您已自动订阅下一章";
    static constexpr const char* kAutoSubscribeMessage = "价格:每1000字/3青芒币  本条信息不重复提醒";
    // BookDetailViewDelegate: "放入书架". Readers below VIP grade 2 keep at most 50 books
    // on their local shelves.
    void storeBookIntoBookShelf() override;
    // TJBookDetailBottomViewDelegate.
    void postRecommendedVotesForBookWithNumber(std::int64_t count) override;
    void postMonthlyTicketForBookWithNumber(std::int64_t count) override;
    void exceptionalForBookWithNumber(std::int64_t amount) override;
    void subscribeForBook(bool wholeBook) override;
    void closeAutoSubscribeChapter() override;
    void confirmSubscribeAllOfBook() override;
    // The navigation bar's share button: the share record is asked for once per page
    // (one request at a time, the loading view while it runs), given the cover as its
    // thumbnail, then the share panel hands it to the target picked.
    static constexpr const char* kShareInfoPath = QMServerPaths::kShareInfo;
    static constexpr const char* kShareCoverImageName = "General_BookCover_S";
    void rightBtnClicked() override;
    const std::shared_ptr<TJShareInfo>& shareInfo() const { kMainQueue.check(); return m_shareInfo; }

    std::string className() const override { return "QMBookDetailViewController"; }

private:
    std::shared_ptr<QMBookDetailViewController> self();
    void startLoading();
    void loadBookInfo();
    void loadFans();
    void showLoadFailed();
    std::vector<std::string> tags() const;
    bool showsFans() const;
    void pushReader(bool fromCatalogue);
    // Keeps a book the shelf request or the purchase returned and shows it as shelved.
    void keepShelvedBook(std::shared_ptr<QMBook> book, std::shared_ptr<QMEveryChapter> chapter);
    std::int64_t localShelfBookCount() const;
    // One spend on the book: the event, the indicator while it runs, then the toast and
    // a fresh load of the page on success (the request layer reports a failure).
    template <class Request, class Toast>
    void spendOnBook(const char* function, Request request, Toast toast);
    void showSharePanel();

    std::string m_bookID;
    std::shared_ptr<QMBook> m_book;
    std::shared_ptr<QMEveryChapter> m_chapter;
    std::shared_ptr<QMBaseModel> m_readerModel;
    std::shared_ptr<QMMainRecommend> m_recommendModel;
    std::vector<std::shared_ptr<TJRichReader>> m_fansArray;
    std::int64_t m_totalFansCount = 0;
    bool m_isClosed = true;
    std::shared_ptr<TJShareInfo> m_shareInfo;
    bool m_shareRequestUnderWay = false;
    // A shelving request is under way: a second tap sends nothing.
    bool m_shelvingUnderWay = false;

    std::shared_ptr<ui::TableView> m_tableView;
    std::shared_ptr<BookDetailView> m_bookDetailView;
    std::shared_ptr<TJFansView> m_fansView;
    std::shared_ptr<TJHotKeyView> m_hotKeyView;
    std::shared_ptr<TJBookDetailBottomView> m_detailBottomView;
    static constexpr ns::MainQueueChecker kMainQueue{"QMBookDetailViewController"};
};
