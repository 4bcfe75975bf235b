#pragma once
// The screen on which a book is read. It is pushed with one book (setBook, and
// setIsFromCatalogue when the opener stored the place to open) and stays until the
// reader leaves through the menu's back action. It owns the page engine, the two thin
// strips that frame the page, the tap menu and the more menu; it applies the reader's
// settings (theme colours, screen brightness, page-turn mode, fonts) through one
// shared settings holder, and it is the engine's delegate for every server request,
// purchase decision, record comparison and bar update. It also uploads the reading
// record when the reader leaves a shelved book and compares it with the cloud record
// when the engine asks. It carries out the tap menu's choices (bookmarks, catalogue
// jumps, display settings, page-turn mode, typeface) keeping the reader at the text he
// was reading, and it plays the chapter's paragraph comments as bullet comments over
// the page, with the reader's own comment posted from the overlay.
//
// Owns the engine, the strips, the menu manager, the more menu, the tap recogniser,
// the bullet-comment engine and data, the composer and its notification observations; the engine, the menus and the sheets hold it
// weakly. Made with make_shared. Main queue only.
#include "core/db/QMDataBase.h"
#include "core/model/QMBook.h"
#include "core/model/QMBookMark.h"
#include "core/net/QMServerPaths.h"
#include "frame/comment/QMCommentDelegate.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/signal/Disposable.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "purchase/spend/OperateDelegate.h"
#include "purchase/spend/QMMiddleViewDelegate.h"
#include "reader/comments/DanmuManagerDelegate.h"
#include "reader/comments/DanmuOwnComments.h"
#include "reader/comments/TJDanmuDataDelegate.h"
#include "reader/engine/TJPageControllerDelegate.h"
#include "reader/menus/QMSetterManagerDelegate.h"
#include "reader/menus/TJReaderBottomBar.h"

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

class DanmuDataSource;
class DanmuManager;
class CatalogueDelegate;
class QMCommentView;
class QMSetterManager;
class QMTsukkomi;
class TJDanmuData;
class TJPageController;
class TJReaderMenuView;
class TJReaderSetter;
class TJShareInfo;
class TJReaderTopBar;

class TJReaderController : public SubBaseViewController,
                           public TJReaderBottomBarDelegate,
                           public TJPageControllerDelegate,
                           public QMSetterManagerDelegate,
                           public OperateDelegate,
                           public QMMiddleViewDelegate,
                           public TJDanmuDataDelegate,
                           public DanmuManagerDelegate,
                           public QMCommentDelegate {
public:
    // Texts of the screen.
    static constexpr const char* kShelfPromptMessage = "这本书还没有加入书架，现在加入书架吗?";
    static constexpr const char* kShelfPromptTitle = "收藏书籍";
    static constexpr const char* kNoticeTitle = "温馨提示";
    static constexpr const char* kLowBalanceMessage = "您的青芒币余额不足\n前往充值中心";
    static constexpr const char* kFreeBookToast = "此书是免费书籍";
    static constexpr const char* kAutoSubscribeTitle = "您已自动订阅下一章";
    static constexpr const char* kAutoSubscribeMessage = "价格:每1000字/3青芒币\n本条信息不重复提醒";
    static constexpr const char* kRecommendToast = "投推荐票成功";
    static constexpr const char* kMonthVoteToast = "投月票成功";
    static constexpr const char* kAwardToast = "打赏成功";
    static constexpr const char* kAwardTicketsToast = "打赏成功, 恭喜您获得%ld章月票";
    static constexpr const char* kNothingToSubscribeToast = "没有可订阅的章节";
    static constexpr const char* kWholeBookToast = "全本订阅成功";
    static constexpr const char* kWholeBookTicketsToast = "全本订阅成功，获得%@张月票";
    static constexpr const char* kWholeBookFailedToast = "全本订阅失败";
    static constexpr const char* kStateAttribute = "state";
    static constexpr const char* kAppWakeUpFromBackgroundNotification = "app_wake_up_from_background";
    // Posted when the app is about to end; the place in the book is stored as on leaving.
    static constexpr const char* kAppWillExitNotification = "app_will_exit";
    // Posted by the paragraph comment screen after the reader's own comment (object: the
    // new QMTsukkomi).
    static constexpr const char* kPostTsukkomiNotification = "post_tsukkomi";
    static constexpr const char* kAddTsukkomiPath = QMServerPaths::kAddTsukkomi;
    static constexpr const char* kPostSuccessToast = "发送成功";
    static constexpr const char* kNoChapterMessage = "暂时未获取到相关章节具体内容，不能进行此操作";
    static constexpr const char* kFirstPageRange = "{0, 0}";
    // The more menu's actions.
    static constexpr const char* kShareInfoPath = QMServerPaths::kShareInfo;
    static constexpr const char* kShareCoverImageName = "General_BookCover_S";
    static constexpr const char* kCachingToast = "正在缓存书籍";
    static constexpr const char* kDownloadShelfMessage = "后台缓存需要将书籍加入书架";
    static constexpr const char* kShelfAddFailedToast = "加入书架出错";
    // The night theme dims the screen to this share of the day brightness.
    static constexpr double kNightBrightness = 0.4;
    static constexpr std::int64_t kNightTheme = 2;
    static constexpr std::uint64_t kDirectionTap = 2;

    // --- what the openers set before the push -------------------------------------
    void setBook(std::shared_ptr<QMBook> book) { kMainQueue.check(); m_book = std::move(book); }
    const std::shared_ptr<QMBook>& book() const { kMainQueue.check(); return m_book; }
    void setIsFromCatalogue(bool fromCatalogue) { kMainQueue.check(); m_isFromCatalogue = fromCatalogue; }
    bool isFromCatalogue() const { kMainQueue.check(); return m_isFromCatalogue; }

    // --- lifecycle ----------------------------------------------------------------
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // Leaving the navigation stack gives the screen back the brightness it found.
    void willMoveToParentViewController(const ui::ViewController::Ptr& parent) override;

    // --- the screen's own operations ----------------------------------------------
    // A fresh settings holder filled from the stored settings, the stored page-turn
    // mode, then the stored theme's colours and brightness.
    void initReaderSetters();
    // The seven colours of theme 0 to 4 (another number changes none), then the screen
    // brightness: 0.4 times originalBrightness for the night theme, else originalBrightness.
    void setWordColorAndThemeColor(std::int64_t theme);
    // Re-shows the book in place: saves the position and reopens without the catalogue
    // refresh (after a change of page height, mode or access).
    void updateShowReadController();
    // true while a chapter the reader may read is shown.
    bool chapterContentIsDisplay();
    // A tap on the page: closes the more menu or the operation sheet, else opens or
    // closes the tap menu (with the bookmark button set for the page shown).
    void didTapAndShowToolbars();
    // Uploads the chapter being read as the book's reading record; a successful answer
    // stores its server time as the book's local record time.
    void syncRecordToYunDuan();
    // After a chapter purchase: the reader record from the answer, stored again.
    void updateUserbaseWithDict(const nlohmann::json& dict);
    // After a chapter purchase: the book from the answer's shelf item, on that shelf.
    void updateBookInfoWithDict(const nlohmann::json& dict, const nlohmann::json& shelfId);

    // --- the more menu's actions ----------------------------------------------------
    // Action 0 book details, 1 share, 2 whole-book download, 3 to 6 the recommendation,
    // monthly ticket, subscribe and reward sheets, 7 the chapter error report.
    void didSelectIndexType(std::int64_t action);
    // Queues the whole book for download; a book not on the shelf is first added to it
    // once the reader agrees.
    void downloadBookOnbackground();
    // The book's share record, fetched on the first share and kept.
    const std::shared_ptr<TJShareInfo>& shareInfo() const { kMainQueue.check(); return m_shareInfo; }

    // --- TJReaderBottomBarDelegate ----------------------------------------------------
    // Bullet comments on: the overlay takes the bottom strip's place (the engine is made
    // the first time) and the book is shown again for the shorter text area.
    void openBarrage() override;

    // --- DanmuManagerDelegate (the overlay's buttons) ---------------------------------
    // Bullet comments off: the strip comes back and the book is shown again.
    void closeDanmu() override;
    // Opens the composer for a comment on the page being read.
    void sendDanmu() override;

    // --- QMCommentDelegate --------------------------------------------------------------
    // The reader's own comment, after the posting gate, for the paragraph at the top of
    // the page shown; once made it takes the road of every own comment (ownCommentMade).
    void postComment(const std::string& text) override;

    // --- TJDanmuDataDelegate ------------------------------------------------------------
    void netWorkIsDisabled() override {}
    void didReceiveDanmuNumberOfChapter(
        const std::string& chapterId,
        const std::shared_ptr<std::map<std::string, std::shared_ptr<TJDanmuNumber>>>& numberDict) override;
    // A chapter's short list: it replaces the engine's play list when the engine plays
    // that chapter, the reader's own comments waiting for the chapter first.
    void didReceiveDanmuTotalDataOfChapter(const std::string& chapterId,
                                           const std::vector<std::shared_ptr<TJSimplifyTsukkomi>>& totalData) override;
    // A comment of the reader's that the server made, whether sent from the overlay's
    // composer or from a paragraph's comment screen (announced with "post_tsukkomi"):
    // counted on its paragraph and kept with its chapter's comments, and flown once, next,
    // in green, over its own chapter's pages: at once when they show with bullet comments
    // on, else when they next do.
    void ownCommentMade(const std::shared_ptr<const QMTsukkomi>& tsukkomi);

    // --- TJPageControllerDelegate -----------------------------------------------------
    void updateDivisionComplete(DivisionListBlock complete, FailureBlock failuer) override;
    void catalogueHaveNewChapterWithDivisionId(std::shared_ptr<QMDivision> division, DivisionBlock chapterCount,
                                               FailureBlock failuer) override;
    void checkChapterContent(std::shared_ptr<QMEveryChapter> chapter, ChapterBlock cache,
                             FailureBlock failuer) override;
    void checkChapterBuyPermissions(std::shared_ptr<QMEveryChapter> chapter, bool isCurrentRead,
                                    BuyResultBlock complete) override;
    void compareReadRecordComplete(ReadRecordBlock complete) override;
    void updateTopBarTitle(const std::string& title, std::int64_t chapterIndex, const std::string& divisionId,
                           ns::Range currentRange) override;
    void hideAllOperationViews() override;
    void showOperationViewWithType(std::uint64_t type) override;
    void hideOperateionView() override;
    void showTopAndBottomBarTools() override;
    void showTryAgainActionViewBlock(RetryBlock retry) override;
    void updateDanmuDataWithChapterId(const std::string& chapterId, DanmuCountBlock complete) override;
    void didMoveToReadChapter(std::shared_ptr<QMEveryChapter> chapter) override;
    void readChapterRecordError() override;

    // --- QMSetterManagerDelegate --------------------------------------------------------
    void setterManagerReaderViewDismiss(QMSetterManager& manager) override;
    void setterManagerClickedBtnShowMore(QMSetterManager& manager) override;
    // true: the page shown is bookmarked; false: its bookmarks are removed.
    void setterManagerSaveBookmark(QMSetterManager& manager, bool saveBookmark) override;
    void setterManagerShowCatalogueWith(QMSetterManager& manager, std::weak_ptr<CatalogueDelegate> picks) override;
    // Jumps: a chapter opens at its first page, a bookmark at its stored range.
    void setterManagerClickCatalogue(QMSetterManager& manager, std::int64_t readIndex) override;
    void setterManagerClickBookmark(QMSetterManager& manager, std::int64_t chapterIndex,
                                    const std::string& range) override;
    // Display settings, already stored by the panel; applied while a readable chapter
    // is shown.
    void setterManagerSetReadViewFontSize(QMSetterManager& manager, std::int64_t fontSize) override;
    void setterManagerSetReadTextRowHeight(QMSetterManager& manager, std::int64_t rowHeight) override;
    void setterManagerSetReadViewBackgroundColor(QMSetterManager& manager, std::int64_t theme) override;
    void setterManagerSetBarrageSpeed(QMSetterManager& manager, std::int64_t speed) override;
    void setterManagerSetBarrageViewBackgroundColor(QMSetterManager& manager, std::optional<ui::Color> color,
                                                    std::int64_t index) override;
    void setterManagerSetBarrageShowInViewAtLeftOrRight(QMSetterManager& manager, bool left) override;
    // The typeface chooser; the pair it sends is stored and the book shown again.
    void setterManagerShowFontStyleController(QMSetterManager& manager) override;
    // The page-turn chooser; each mode it sends is stored and applied.
    void setterManagerShowTurnPageStyleController(QMSetterManager& manager) override;
    // Applies page-turn mode 0, 1 or 2: the tap recogniser follows it, the book is shown
    // again in the new mode.
    void setterManagerSetTurnPageStyleForRead(std::int64_t mode);

    // --- OperateDelegate ------------------------------------------------------------------
    void jumpToStore() override;
    void castRecommendVote(std::int64_t count) override;
    void castMonthVote(std::int64_t count) override;
    void awardMoney(std::int64_t amount) override;
    void showGetYP() override;
    void cancelSubscribeSingleChapter() override;
    void subscribe(bool wholeBook) override;
    void operateViewWillHide() override;

    // --- QMMiddleViewDelegate ---------------------------------------------------------------
    void confirmSubcrite() override;
    void jumpToRechargeCenter() override;

    // --- state, read by tests and the menus ---------------------------------------------
    const std::shared_ptr<TJPageController>& pageController() const { kMainQueue.check(); return m_pageController; }
    const std::shared_ptr<TJReaderTopBar>& topBar() const { kMainQueue.check(); return m_topBar; }
    const std::shared_ptr<TJReaderBottomBar>& bottomBar() const { kMainQueue.check(); return m_bottomBar; }
    const std::shared_ptr<QMSetterManager>& setterManager() const { kMainQueue.check(); return m_setterManager; }
    const std::shared_ptr<TJReaderSetter>& readerSetter() const { kMainQueue.check(); return m_readerSetter; }
    const std::shared_ptr<DanmuManager>& danmuManager() const { kMainQueue.check(); return m_danmuManager; }
    const std::shared_ptr<TJDanmuData>& danmuData() const { kMainQueue.check(); return m_danmuData; }
    const std::shared_ptr<QMCommentView>& commentView() const { kMainQueue.check(); return m_commentView; }
    const std::shared_ptr<TJReaderMenuView>& readerMenuView() const { kMainQueue.check(); return m_readerMenuView; }
    const std::shared_ptr<ui::TapGestureRecognizer>& tapGR() const { kMainQueue.check(); return m_tapGR; }
    std::uint64_t direction() const { kMainQueue.check(); return m_direction; }
    bool canSave() const { kMainQueue.check(); return m_canSave; }
    double originalBrightness() const { kMainQueue.check(); return m_originalBrightness; }

    std::string className() const override { return "TJReaderController"; }

private:
    std::weak_ptr<TJReaderController> weakSelf();
    void addTapRecognizer();
    void removeTapRecognizer();
    // The height of the strip below the page: 40 (100 on a tablet), or the bullet-comment
    // overlay's 125 (180) while bullet comments are on.
    static double bottomBarHeight(bool barrageOpen);
    // Pops the screen, animated.
    void leave();
    // "取消" of the shelf prompt: the position and every local trace of the book go.
    void forgetBook();
    // The book's automatic purchase flag "buy_<book id>".
    bool autoBuy() const;
    std::string bookId() const;
    // The menu rows and the value callback of the more menu.
    void makeReaderMenu();
    // Share: the share record (fetched once), then the share panel.
    void shareBook();
    void showSharePanel();
    // The bullet-comment frame: the overlay's height above the screen's bottom edge.
    static ui::Rect danmuFrame(const ui::Rect& bounds);
    // Feeds the engine the held counts of a chapter after they changed here.
    void redrawDanmuCounts(const std::string& chapterId);
    // Hands the own comments waiting for the chapter the engine plays to the engine, while
    // the screen shows with bullet comments on; true when it handed any.
    bool handOwnComments();
    // A bullet comment of the reader's own comment, as the chapter's comments are made.
    static std::shared_ptr<DanmuDataSource> ownCommentSource(const QMTsukkomi& tsukkomi);
    // The paragraph number (from 1) at the top of the page being read.
    std::int64_t paragraphOfPageShown();
    // The stored bookmarks of the chapter shown, in the current bullet-comment mode,
    // that start on the page shown.
    std::vector<std::shared_ptr<QMBookMark>> bookmarksOfPageShown();

    std::shared_ptr<QMBook> m_book;
    bool m_isFromCatalogue = false;
    std::shared_ptr<TJPageController> m_pageController;
    std::shared_ptr<TJReaderTopBar> m_topBar;
    std::shared_ptr<TJReaderBottomBar> m_bottomBar;
    std::shared_ptr<QMSetterManager> m_setterManager;
    std::shared_ptr<ui::TapGestureRecognizer> m_tapGR;
    std::shared_ptr<TJReaderMenuView> m_readerMenuView;
    std::shared_ptr<TJReaderSetter> m_readerSetter;
    std::uint64_t m_direction = 0;
    bool m_canSave = false;
    double m_originalBrightness = 0;
    // The brightness the screen found when it loaded, given back when it leaves.
    std::optional<double> m_brightnessAtOpen;
    ns::ObserverToken m_wakeUpObserver;
    ns::ObserverToken m_exitObserver;
    ns::ObserverToken m_postTsukkomiObserver;
    // The subscription to the page-turn chooser shown last.
    sig::Disposable m_chooserSubscription;
    sig::Disposable m_fontChooserSubscription;
    std::shared_ptr<DanmuManager> m_danmuManager;
    std::shared_ptr<TJDanmuData> m_danmuData;
    std::shared_ptr<QMCommentView> m_commentView;
    // The chapter whose list the engine's play list holds ("" from a move to another
    // chapter until that chapter's list arrives).
    std::string m_playListChapterId;
    DanmuOwnComments m_ownComments{ownCommentSource};
    // The reader refused to keep the book: its rows and files are gone for good.
    bool m_forgotten = false;
    // The book's catalogue and chapter requests under way, cancelled when the book is
    // forgotten.
    std::map<std::uint64_t, sig::Disposable> m_bookRequests;
    std::uint64_t m_requestCounter = 0;
    std::shared_ptr<TJShareInfo> m_shareInfo;
    sig::Disposable m_shareRequest;
    // Locked chapters whose automatic purchase was decided (as the chapter being read, or
    // shown again for it once reached), with the balance it was decided at.
    std::map<std::string, std::string> m_autoBuyReshown;
    // The words before a chapter (by chapter index and volume) for the top strip's
    // progress, which every page cell made asks for: summed over the catalogue's rows
    // once, kept while the database writes nothing (the mark they were summed at).
    QMDataBaseMark m_wordsSummedAt;
    std::map<std::pair<std::int64_t, std::string>, std::uint64_t> m_wordsBefore;
    std::uint64_t wordsBeforeChapter(std::int64_t chapterIndex, const std::string& divisionId);
    static constexpr ns::MainQueueChecker kMainQueue{"TJReaderController"};
};
