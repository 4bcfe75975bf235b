#pragma once
// The reading screen of the earlier page-view design: one book, read page by page in
// a page-view controller whose pages are QMReaderViewController objects. It gets the
// book's catalogue from the chapter table and from the server's chapter list, each
// chapter's text from its own text address (buying a paid chapter first while the
// book's automatic subscription is on), caches the neighbouring chapters and, on
// request, the whole book; it supplies the pages across chapter boundaries, turns
// them when a page asks, keeps the reading position, shows the one-time reading
// guide and the menus, and offers the shelf when the reader leaves a book not on it.
// It keeps the paragraph comments of the chapters around the reading position, shows
// their counts on the pages, plays them as bullet comments over the page, posts the
// reader's own from the band, and carries out the tickets, reward and purchases
// chosen on the sheets.
//
// Nothing in the app opens it: an opener makes it, sets the book and pushes it.
// Owns the settings holder, the menu manager, the page-view controller, the paginator,
// the catalogue, the comment cache, the bullet-comment engine, the composer, the
// caching queue and its notification subscriptions; the pages, the menus, the band
// and the sheets hold it weakly. The catalogue is read and written on the main
// queue only: the chapter table is read and written on serial queues made per call,
// whose results come back to the main queue. Made with make_shared. Main queue only.
#include "core/model/QMBook.h"
#include "core/model/QMEveryChapter.h"
#include "core/net/QMServerPaths.h"
#include "frame/comment/QMCommentDelegate.h"
#include "frame/kit/RQTitleView.h"
#include "frame/kit/SubBaseViewController.h"
#include "legacy_reader/QMPaginateManager.h"
#include "legacy_reader/QMReaderSetter.h"
#include "legacy_reader/QMReaderView.h"
#include "legacy_reader/ReadViewControllerDelegate.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/signal/ScopedDisposable.h"
#include "platform/ui/PageViewController.h"
#include "purchase/spend/OperateDelegate.h"
#include "purchase/spend/QMMiddleViewDelegate.h"
#include "reader/comments/DanmuManagerDelegate.h"
#include "reader/comments/DanmuOwnComments.h"
#include "reader/menus/QMSetterManagerDelegate.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace ns { class OperationQueue; }
namespace ui { class TapGestureRecognizer; }
class DanmuDataSource;
class DanmuManager;
class QMCommentView;
class QMReaderViewController;
class QMSetterManager;
class QMTsukkomi;

class QMScrollViewController : public SubBaseViewController,
                               public ui::PageViewControllerDataSource,
                               public ui::PageViewControllerDelegate,
                               public ReadViewControllerDelegate,
                               public OperateDelegate,
                               public QMMiddleViewDelegate,
                               public QMSetterManagerDelegate,
                               public MoreDelegate,
                               public DanmuManagerDelegate,
                               public QMCommentDelegate {
public:
    // Server calls.
    static constexpr const char* kChapterListPath = QMServerPaths::kChapterList;
    static constexpr const char* kBuyChapterPath = QMServerPaths::kChapterBuy;
    static constexpr const char* kQuickCount = "10";
    static constexpr const char* kTsukkomiListPath = QMServerPaths::kTsukkomiList;
    static constexpr const char* kTsukkomiNumPath = QMServerPaths::kTsukkomiNum;
    static constexpr const char* kAddTsukkomiPath = QMServerPaths::kAddTsukkomi;
    // Comments asked for in one request of a chapter's list.
    static constexpr std::int64_t kTsukkomiPageSize = 500;
    // Serial queues, one made for each call.
    static constexpr const char* kDataQueue = "com.data.queue";
    static constexpr const char* kDownloadQueue = "com.download.queue";
    static constexpr const char* kCatalogueQueue = "com.catalogue.queue";
    // Notifications observed. A poster of "book_have_update" names the book by
    // "book_id" in the user info.
    static constexpr const char* kBookHaveUpdateNotification = "book_have_update";
    static constexpr const char* kWakeUpNotification = "app_wake_up_from_background";
    static constexpr const char* kPostTsukkomiNotification = "post_tsukkomi";
    // Texts of the screen.
    static constexpr const char* kRestoreToast = "作者已调整目录和章节内容,请手动选择需要跳转的章节";
    static constexpr const char* kVipChapterToast = "此章节是VIP章节,请订阅后再阅读";
    static constexpr const char* kCachingToast = "后台正在缓存";
    static constexpr const char* kNoticeTitle = "温馨提示";
    static constexpr const char* kCacheNeedsShelfMessage = "书籍加入书架之后才能缓存哦~";
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kAddToShelfTitle = "加入书架";
    static constexpr const char* kAddedToShelfToast = "已加入书架";
    static constexpr const char* kShelfPromptMessage = "这本书还没有加入书架，现在加入书架吗?";
    static constexpr const char* kShelfPromptTitle = "收藏书籍";
    static constexpr const char* kFirstPageRange = "{0, 0}";
    static constexpr const char* kGuideImageName = "Guide_Read";
    static constexpr double kGuideAlpha = 0.8;
    static constexpr const char* kPostSuccessToast = "发送成功";
    // Texts of the tickets, the reward and the purchases.
    static constexpr const char* kRecommendToast = "投推荐票成功";
    static constexpr const char* kMonthVoteToast = "投月票成功";
    static constexpr const char* kAwardToast = "打赏成功";
    static constexpr const char* kAwardTicketsToast = "打赏成功，获得%@张月票";
    static constexpr const char* kFreeBookToast = "此书是免费书籍";
    static constexpr const char* kChapterPaidToast = "此章节已付费";
    static constexpr const char* kChapterFreeToast = "此章节是免费章节";
    static constexpr const char* kLowBalanceToast = "余额不足，请充值后再来购买";
    static constexpr const char* kNothingToSubscribeToast = "没有可订阅的章节";
    static constexpr const char* kAutoSubscribeTitle = "您已自动订阅下一章";
    static constexpr const char* kAutoSubscribeMessage = "价格:每1000字/3青芒币  本条信息不重复提醒";
    static constexpr const char* kWholeBookToast = "全本订阅成功";
    static constexpr const char* kWholeBookTicketsToast = "全本订阅成功，获得%@张月票";
    static constexpr const char* kWholeBookFailedToast = "订阅失败";
    // The text box: the screen less 50 across, less 165 (bullet comments on) or 80 down.
    static constexpr double kTextInsetWidth = 50;
    static constexpr double kTextInsetHeightBarrage = 165;
    static constexpr double kTextInsetHeight = 80;
    // The bullet band along the bottom of the screen.
    static constexpr double kBandHeight = 125;
    // The more menu: its items by the book's origin, and its place below the top bar.
    static constexpr const char* kOriginateFull = "1";
    static constexpr double kMoreMenuRightInset = 140;
    static constexpr double kMoreMenuTop = 67;
    static constexpr double kMoreMenuWidth = 130;
    static constexpr double kMoreMenuRowHeight = 40;
    static constexpr double kMoreMenuPadding = 10;
    static std::vector<std::string> moreMenuTitles(bool full);

    // --- what the opener sets before the push ----------------------------------------
    void setBook(std::shared_ptr<QMBook> book) { kMainQueue.check(); m_book = std::move(book); }
    const std::shared_ptr<QMBook>& book() const { kMainQueue.check(); return m_book; }

    ~QMScrollViewController() override;

    // --- life cycle ----------------------------------------------------------------
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // --- set-up and chapter loading --------------------------------------------------
    // The settings holder from the stored text size, row height, bullet-comment flags
    // and theme; the menu manager with this screen as its delegate.
    void initReaderSetters();
    // The colours of theme 0 to 4 (white, sepia, dark, green, pink); any other number
    // changes nothing.
    void setWordColorAndThemeColor(std::int64_t theme);
    // The review area of the book.
    void jumpToRecommendArea();
    // First load: the stored catalogue, then the saved chapter or the server's list.
    void checkCatalogueAndContent();
    // The server's chapter list after `chapter` (from the start without one); `quick`:
    // the first ten chapters of a book with none stored, then the rest.
    void downloadCatalogueWithChapterIndex(const std::shared_ptr<QMEveryChapter>& chapter, bool quick);
    // (Re)opens the book at the saved chapter.
    void setBookSource();
    // Paginates the saved chapter and shows the saved page.
    void startRead();
    // Makes the chapter at catalogue position `position` readable ahead of time.
    void cacheNextChapter(std::int64_t position);
    // Access check and automatic purchase of one chapter, then its text; `read`: the
    // chapter is the one being opened.
    void checkAuthAcess(const std::shared_ptr<QMEveryChapter>& chapter, bool read);
    // The chapter's text from its text address into its chapter file.
    void downloadChapterContent(const std::shared_ptr<QMEveryChapter>& chapter, bool read);
    // Whole-book caching in the background, one chapter at a time (a book not on the
    // shelf is offered the shelf first).
    void updateBook();
    // Adds the book to the reader's shelf; `back`: leave the screen afterwards, else
    // start the whole-book caching.
    void addBookToShelfWithBack(bool back);
    // Leaving: at once for a shelf book, else after the shelf prompt.
    void leftBtnClicked() override;
    void updateUserbaseWithDict(const nlohmann::json& dict);
    // The catalogue entry at a 0-based position; none outside the catalogue.
    std::shared_ptr<QMEveryChapter> chapterAtIndex(std::int64_t position) const;

    // --- page supply, turning and position ----------------------------------------------
    void paginaterChapter(const std::shared_ptr<QMEveryChapter>& chapter);
    void initPageViewControler();
    void showPage(std::size_t page);
    std::shared_ptr<QMReaderViewController> readerVCWithPage(std::size_t page);
    std::shared_ptr<QMReaderViewController> currentReaderController() const;
    // Access check, position saving and text recovery after a turn to `page`.
    void didFinishedTurnOver(const std::shared_ptr<QMReaderViewController>& page);
    void createGuidePageView();
    // The reading progress through the book at the end of `range` of chapter `chapterIndex`
    // whose last page ends at `chapterEnd`: 0 to 1, and 0 without a word count.
    double percentageOf(std::int64_t chapterIndex, ns::Range range, std::size_t chapterEnd) const;

    // --- ui::PageViewControllerDataSource / Delegate ------------------------------------
    ui::ViewController::Ptr viewControllerBeforeViewController(ui::PageViewController&,
                                                               const ui::ViewController::Ptr& page) override;
    ui::ViewController::Ptr viewControllerAfterViewController(ui::PageViewController&,
                                                              const ui::ViewController::Ptr& page) override;
    void willTransitionToViewControllers(ui::PageViewController&,
                                         const std::vector<ui::ViewController::Ptr>& pending) override;
    void didFinishAnimating(ui::PageViewController&, bool finished, const std::vector<ui::ViewController::Ptr>& previous,
                            bool completed) override;

    // --- ReadViewControllerDelegate (the pages) --------------------------------------------
    void showTopAndBottomView() override;
    // The page's "开启弹幕": bullet comments on (stored), the shown page's chapter cut
    // for the smaller text area, the page holding the shown page's start shown.
    void openBarrageView() override;
    // A paragraph's comment marker: that paragraph's comment screen.
    void presentViewController(const std::string& text, std::int64_t paragraph) override;
    void turnToPreviousReaderViewController(const std::shared_ptr<QMReaderViewController>& page) override;
    void turnToNextReaderViewController(const std::shared_ptr<QMReaderViewController>& page) override;

    // --- QMSetterManagerDelegate --------------------------------------------------------------
    // The typeface and page-turn buttons do nothing on this screen.
    void setterManagerReaderViewDismiss(QMSetterManager&) override { kMainQueue.check(); leftBtnClicked(); }
    void setterManagerClickedBtnShowMore(QMSetterManager&) override;
    void setterManagerSaveBookmark(QMSetterManager&, bool save) override;
    void setterManagerShowCatalogueWith(QMSetterManager&, std::weak_ptr<CatalogueDelegate> picks) override;
    void setterManagerClickCatalogue(QMSetterManager&, std::int64_t chapter) override;
    void setterManagerClickBookmark(QMSetterManager&, std::int64_t chapter, const std::string& range) override;
    void setterManagerSetReadViewFontSize(QMSetterManager&, std::int64_t fontSize) override;
    void setterManagerSetReadTextRowHeight(QMSetterManager&, std::int64_t rowHeight) override;
    void setterManagerSetReadViewBackgroundColor(QMSetterManager&, std::int64_t theme) override;
    void setterManagerSetBarrageShowInViewAtLeftOrRight(QMSetterManager&, bool left) override;
    // Every queued bullet comment's speed.
    void setterManagerSetBarrageSpeed(QMSetterManager&, std::int64_t speed) override;
    // The band's background, at once; the index is not used.
    void setterManagerSetBarrageViewBackgroundColor(QMSetterManager&, std::optional<ui::Color> color,
                                                    std::int64_t index) override;

    // --- paragraph and bullet comments -------------------------------------------------------
    // One page of `count` comments of chapter number `chapter` (decimal text) into the
    // comment cache (page 0 empties the chapter's entry first), the next page while the
    // server holds more; the shown page's counts and the bullet comments follow.
    void getTsukkomiFromServeWithPage(std::int64_t page, const std::string& chapter);
    // Puts the comments of one answer's "tsukkomi_list" (its objects) into a chapter's
    // cache entry, each at the front of its paragraph's list; how many it took.
    static std::size_t putTsukkomiPage(QMReaderView::TsukkomiDict& entry, const nlohmann::json& list);
    // Asks for a chapter's comment counts; the answer is not used.
    void getTsukkomiNumberFromServer(const std::string& chapterId);
    // Bullet comments on (the band made on first use and playing the saved chapter's
    // comments, ordered by paragraph) or off; the text area follows.
    void openDanmu(bool open);
    // A comment posted elsewhere ("post_tsukkomi"): into the cache and the counts when it
    // is of the shown chapter, once however often it is announced; it flies as every own
    // comment does (handOwnComments).
    void refreshBarrage(const std::shared_ptr<const QMTsukkomi>& tsukkomi);

    // --- DanmuManagerDelegate (the band's buttons) ---------------------------------------------
    // Bullet comments off (stored); the shown chapter cut again for the larger area.
    void closeDanmu() override;
    // The composer, for a comment on the shown page. No posting gate on this screen.
    void sendDanmu() override;

    // --- QMCommentDelegate ------------------------------------------------------------------------
    // The reader's comment on the paragraph at the top of the shown page; once made it
    // goes into the cache and the counts of its chapter and flies (handOwnComments).
    void postComment(const std::string& text) override;

    // --- OperateDelegate and QMMiddleViewDelegate (the sheets) -------------------------------------
    void jumpToStore() override;
    void castRecommendVote(std::int64_t count) override;
    void castMonthVote(std::int64_t count) override;
    void awardMoney(std::int64_t amount) override;
    // false: buy the shown chapter (automatic subscription on); true: the whole book's
    // price, then its sheet.
    void subscribe(bool wholeBook) override;
    void cancelSubscribeSingleChapter() override {}
    void showGetYP() override;
    // Buys the whole book: the chapters the answer lists become readable.
    void confirmSubcrite() override;
    void jumpToRechargeCenter() override { kMainQueue.check(); jumpToStore(); }

    // --- MoreDelegate (the more menu) ---------------------------------------------------------
    void didSelectIndexType(unsigned type) override;

    // --- state, read by tests ---------------------------------------------------------------
    const QMReaderSetter::Ptr& readerSetter() const { kMainQueue.check(); return m_readerSetter; }
    const std::shared_ptr<QMSetterManager>& setterManager() const { kMainQueue.check(); return m_setterManager; }
    const std::shared_ptr<RQTitleView>& moreView() const { kMainQueue.check(); return m_moreView; }
    const ui::PageViewController::Ptr& pageViewController() const { kMainQueue.check(); return m_pageViewController; }
    const QMEveryChapter::List& catalogueArray() const { kMainQueue.check(); return m_catalogueArray; }
    const QMPaginateManager::Ptr& paginaterManager() const { kMainQueue.check(); return m_paginaterManager; }
    const std::shared_ptr<ui::TapGestureRecognizer>& failedGR() const { kMainQueue.check(); return m_failedGR; }
    bool failedGRAttached() const;
    const std::shared_ptr<ui::View> guideView() const { kMainQueue.check(); return m_guideView.lock(); }
    const std::shared_ptr<DanmuManager>& danmuManager() const { kMainQueue.check(); return m_danmuManager; }
    const std::shared_ptr<QMCommentView>& commentView() const { kMainQueue.check(); return m_commentView; }
    // The comment cache entry of chapter number `chapter`; none when not loaded.
    const QMReaderView::TsukkomiDict* tsukkomiOfChapter(std::uint64_t chapter) const;
    // A whole-book caching run is under way.
    bool isCaching() const { kMainQueue.check(); return m_cachingRuns > 0; }

    std::string className() const override { return "QMScrollViewController"; }

private:
    std::weak_ptr<QMScrollViewController> weakSelf();
    std::string bookId() const;
    void attachFailedGR();
    void detachFailedGR();
    // The load-failed panel with `retry` and the tap to the menus.
    void showFailedView(std::function<void()> retry);
    void showSubscribeSheet();
    // The answer of a chapter list: stored already; merged into the catalogue here.
    void applyChapterList(QMEveryChapter::List chapters, bool needRestore, bool quick);
    // After a purchase answer: the entry with the bought chapter's id is replaced.
    void replaceCatalogueEntry(const std::shared_ptr<QMEveryChapter>& chapter);
    // Saves the shown page's range and, at a chapter's first or last page (or always,
    // with `boundary`), its chapter and the archived chapter being read.
    void saveReadingPosition(const std::shared_ptr<QMReaderViewController>& page, bool boundary);
    // Brings the paginator to chapter `chapterIndex` (opened in the text source).
    bool paginatorHolds(std::uint64_t chapterIndex);
    // Runs `then` once no whole-book caching runs (at once when none does).
    void afterCaching(std::function<void()> then);
    void cachingFinished();
    // The shelf prompt's "取消": the position goes back to the start and, for a book
    // on no shelf, its chapter rows and files go; then the screen is popped.
    void forgetBookAndLeave();
    // Saves chapter `chapter` and page `range` as the position, reloads the catalogue
    // from the chapter table and opens the book there.
    void jumpToChapter(std::int64_t chapter, const std::string& range);
    // Re-paginates the shown page's chapter after a layout change and shows the page
    // that now holds the place the reader reached.
    void repaginateKeepingText();
    // The place to keep with `page`: the place reached while it lies on that page,
    // else the page's first character (the reader turned to it).
    std::size_t placeOnPage(const QMReaderViewController& page) const;
    // Loads a chapter's comments unless the cache holds them or they are on the way.
    void loadTsukkomiIfMissing(std::int64_t chapter);
    // One page of a chapter's comments for the load `load` of that chapter.
    void requestTsukkomiPage(std::int64_t page, std::int64_t chapter, std::uint64_t load);
    // Puts `tsukkomi` first in its paragraph's list of chapter `chapter`'s cache entry
    // unless the list holds it; the paragraph's key.
    std::string addToCache(const std::string& chapter, const std::shared_ptr<const QMTsukkomi>& tsukkomi);
    // A bullet comment of `tsukkomi` at the stored speed.
    static std::shared_ptr<DanmuDataSource> danmuSourceOf(const QMTsukkomi& tsukkomi);
    // Hands the reader's own comments waiting for the chapter the band plays to the
    // engine, while the screen shows with bullet comments on; true when it handed any.
    // Each own comment the server made flies so once, next, in green, over its own
    // chapter's pages: at once when they show with bullet comments on, else at the next
    // opening there.
    bool handOwnComments();
    // The chapter-purchase answer applied: the catalogue entry and table row of the
    // chapter asked for, the reader and the book record; the bought chapter, or none
    // when the answer is about another chapter.
    std::shared_ptr<QMEveryChapter> applyChapterPurchase(const nlohmann::json& data, const std::string& askedId);
    // The screen's book after a purchase stored `stored`.
    void takeBoughtBook(const std::shared_ptr<QMBook>& stored);
    void showOperateSheet(std::uint64_t type);
    void popScreen();

    std::shared_ptr<QMBook> m_book;
    QMReaderSetter::Ptr m_readerSetter;
    std::shared_ptr<QMSetterManager> m_setterManager;
    std::shared_ptr<RQTitleView> m_moreView;
    ui::PageViewController::Ptr m_pageViewController;
    // The book was opened at its saved chapter (setBookSource reached a chapter).
    bool m_opened = false;
    QMEveryChapter::List m_catalogueArray;
    std::shared_ptr<ui::TapGestureRecognizer> m_failedGR;
    // Paragraph-comment cache: chapter number -> paragraph -> comments.
    std::map<std::string, QMReaderView::TsukkomiDict> m_tsukkomiDict;
    // Each chapter's newest load (a page 0 starts one): the pages of an older load are
    // dropped, so two loads never add up in the cache. Chapters whose load is under way.
    std::map<std::string, std::uint64_t> m_tsukkomiLoad;
    std::set<std::string> m_tsukkomiLoading;
    std::uint64_t m_tsukkomiLoads = 0;
    QMPaginateManager::Ptr m_paginaterManager;
    // The place the reader reached: the first character of the page he last turned to,
    // or, on opening, the place kept beside the stored page. A change of layout shows
    // the page that holds it and leaves it where it is, so changes out and back end on
    // the page they began on.
    struct Reached {
        std::uint64_t chapter = 0; // chapter_index
        std::size_t location = 0;
    };
    std::optional<Reached> m_reached;
    std::shared_ptr<ns::OperationQueue> m_operationQueue;
    std::weak_ptr<ui::View> m_guideView;
    std::shared_ptr<DanmuManager> m_danmuManager;
    DanmuOwnComments m_ownComments{danmuSourceOf};
    std::shared_ptr<QMCommentView> m_commentView;

    // Whole-book caching: runs under way, the flag that stops them, and what waits for
    // them to end.
    int m_cachingRuns = 0;
    std::shared_ptr<std::atomic<bool>> m_cachingCancelled;
    std::vector<std::function<void()>> m_afterCaching;
    bool m_leaving = false;

    sig::ScopedDisposable m_bookUpdateObservation;
    sig::ScopedDisposable m_wakeUpObservation;
    sig::ScopedDisposable m_postTsukkomiObservation;
    static constexpr ns::MainQueueChecker kMainQueue{"QMScrollViewController"};
};
