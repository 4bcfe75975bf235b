#pragma once
// The reading screen's page engine: one table that shows the whole book, one
// section per chapter (section s is the chapter whose read_index is s + 1) and one
// row per page. A section has no rows until its chapter is paginated, one row for a
// chapter without access, else one row per page. Pages turn sideways (the table
// turned a quarter, paging), by vertical scrolling, or by taps.
//
// It opens a book (catalogue refresh volume by volume, the chapter at the stored
// place read from its file or fetched, locked chapters put to the purchase check),
// paginates chapters into the table, prefetches the neighbours of the chapter in
// view, saves and restores the reading place, makes bookmarks and shows the reading
// guide once. Every server request and purchase goes through the weak delegate
// (TJPageControllerDelegate); the engine talks to no server itself.
//
// Owns its table, the chapter-text reader and one paginator per paginated chapter;
// holds the screen and the delegate weakly and shares the settings holder with the
// screen. Made with initWithViewController (make_shared inside). Main queue only:
// long chapters are paginated on a worker queue, which receives and returns plain
// values only, and their pages are put into the table on the main queue.
#include "core/db/QMDataBase.h"
#include "core/model/QMBookMark.h"
#include "core/model/QMDivision.h"
#include "core/model/QMEveryChapter.h"
#include "core/util/QMRepeatGuard.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Range.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"
#include "reader/engine/TJPageControllerDelegate.h"
#include "reader/engine/TJPageGeometry.h"
#include "reader/engine/TJPaginateManager.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

class SubBaseViewController;
class TJReadTextManager;
class TJReaderSetter;
class TJReaderCellDelegate;

namespace ui {
class View;
}

class TJPageController : public ui::TableViewDataSource,
                         public ui::TableViewDelegate,
                         public std::enable_shared_from_this<TJPageController> {
public:
    using Ptr = std::shared_ptr<TJPageController>;

    // Turn modes ("左右滑动", "上下滑动", "上下点击").
    static constexpr std::uint64_t kDirectionHorizontal = 0;
    static constexpr std::uint64_t kDirectionVertical = 1;
    static constexpr std::uint64_t kDirectionTap = 2;

    static constexpr const char* kReaderCellIdentifier = "TJReaderCell";
    // Posted (no object, no user info) when a catalogue walk has gone through every volume.
    static constexpr const char* kCatalogueLoadedNotification = "read_book_catalogue_is_loading";
    static constexpr const char* kGuideImageName = "Guide_Read";
    static constexpr const char* kCloudImageName = "Read_Cloud";

    // Texts the engine shows.
    static constexpr const char* kLockedChapterMessage = "此章节是VIP章节，订阅之后才能阅读";
    static constexpr const char* kEmptyChapterMessage = "暂时未能获取到章节内容";
    static constexpr const char* kCatalogueRearrangedToast = "作者已调整目录和章节内容,请手动选择需要跳转的章节";
    static constexpr const char* kChapterDataErrorTitle =
        "章节数据出错，请退出后重新阅读，如果仍然提示此错误，请将此书从书架删除后再次阅读";
    static constexpr const char* kNoticeTitle = "温馨提示";
    static constexpr const char* kChapterDataErrorButton = "好";
    static constexpr const char* kNoMoneyToast = "余额不足";
    static constexpr const char* kBuyFailedMessage = "购买失败,请重新尝试购买";
    static constexpr const char* kSyncTitle = "阅读进度同步";
    static constexpr const char* kSyncCancelTitle = "取消";
    static constexpr const char* kSyncConfirmTitle = "跳转到云端进度";
    static constexpr const char* kDiscussOpenEvent = "page_discuss_open";

    // Chapters whose text has at most this many bytes are paginated at once, on the main
    // queue (a few milliseconds); longer ones show the page at the stored place first
    // and are paginated whole on the pagination queue.
    static constexpr std::size_t kInlinePaginationBytes = 16 * 1024;
    // Pages laid out at once from the stored place while a long chapter is paginated.
    static constexpr std::size_t kPagesShownFirst = 2;
    // The queue long chapters are paginated on: by default one serial queue with a
    // thread of its own for the whole app (its Pango font map and contexts are that
    // thread's own). Tests hand in a queue they hold; none restores the default.
    static void setPaginationQueue(std::shared_ptr<ns::DispatchQueue> queue);
    static std::shared_ptr<ns::DispatchQueue> paginationQueue();
    // The queue that rasterises, ahead of a tap on the font panel, the glyphs of the page
    // in view at one size up and one down (a serial queue of its own, so pagination
    // never waits for it). Tests hand in a queue they hold; none restores the default.
    static void setGlyphQueue(std::shared_ptr<ns::DispatchQueue> queue);
    static std::shared_ptr<ns::DispatchQueue> glyphQueue();

    // initWithViewController:bookId: applies mode 0 (which makes the table), with
    // empty dictionaries and totalCount 0. The owner then sets the delegate and the
    // settings holder before opening the book.
    static Ptr initWithViewController(const std::shared_ptr<SubBaseViewController>& viewController,
                                      std::string bookId);
    ~TJPageController() override;

    // --- fields -------------------------------------------------------------------
    // The page table, made on first call; every call recolours its background with
    // the settings holder's themeColor.
    const std::shared_ptr<ui::TableView>& tableView();
    std::uint64_t direction() const { kMainQueue.check(); return m_direction; }
    // Applies a turn mode: transform, paging, deceleration, scrolling, frame.
    void setDirection(std::uint64_t direction);
    const std::shared_ptr<TJReadTextManager>& readTextManager();
    std::shared_ptr<SubBaseViewController> viewController() const { kMainQueue.check(); return m_viewController.lock(); }
    const std::string& book_id() const { kMainQueue.check(); return m_bookId; }
    std::int64_t totalCount() const { kMainQueue.check(); return m_totalCount; }
    // read_index as decimal text -> that chapter's paginator.
    const std::map<std::string, std::shared_ptr<TJPaginateManager>>& paginateDict() const { kMainQueue.check(); return m_paginateDict; }
    // chapter_id -> the chapter's paragraph counts.
    const std::map<std::string, TJDanmuNumberDict>& danmuDict() const { kMainQueue.check(); return m_danmuDict; }
    double readCellOffset() const { kMainQueue.check(); return m_readCellOffset; }
    const QMDivision::List& divisionArr() const { kMainQueue.check(); return m_divisionArr; }
    std::shared_ptr<TJPageControllerDelegate> delegate() const { kMainQueue.check(); return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TJPageControllerDelegate> delegate) { kMainQueue.check(); m_delegate = std::move(delegate); }
    const std::shared_ptr<TJReaderSetter>& readerSetter() const { kMainQueue.check(); return m_readerSetter; }
    void setReaderSetter(std::shared_ptr<TJReaderSetter> setter) { kMainQueue.check(); m_readerSetter = std::move(setter); }

    // The paginator of the visible chapter (chapter 1's when no row is visible).
    std::shared_ptr<TJPaginateManager> paginageManager();
    // The visible row (0 when none).
    std::int64_t currentReadPage();
    // The last visible row: in vertical scrolling the lower of two pages.
    std::optional<ui::IndexPath> visiablePath();

    // --- opening and loading ------------------------------------------------------
    // Opens or reopens the book with turn mode `direction`; `withUpdateCatalogue`
    // refreshes the catalogue (always done when no volume is stored yet).
    void showReaderViewWithTurnPageDitection(std::uint64_t direction, bool withUpdateCatalogue);
    // clean: save the place and reopen (every chapter paginated anew); otherwise only
    // give the visible cells their counts again and redraw them.
    void reloadDataWithCleanOldData(bool clean, bool update);
    // The catalogue walk from volume `index`; `withRead` starts reading after it.
    void checkCatalogueChanged(std::int64_t index, bool withRead);
    // Puts the table on the screen and loads the stored current chapter.
    void startRead();
    void paginateChapterBeforeReadWithIndex(std::int64_t readIndex);
    std::shared_ptr<QMEveryChapter> chapterWithText(std::int64_t readIndex);
    void cacheChapterContentOnBackground(std::shared_ptr<QMEveryChapter> chapter);
    // The four outcomes of the owner's purchase check.
    void haveNoMoreMoney();
    void buyChapterSuccess(std::shared_ptr<QMEveryChapter> chapter);
    void buyChapterFailed(std::shared_ptr<QMEveryChapter> chapter);
    void havrNoPermissions(std::shared_ptr<QMEveryChapter> chapter);
    // Prefetch: the chapters after and before `readIndex` (none around a locked one).
    void paginateBeforeAndAfterChapterAtIndex(std::int64_t readIndex);
    void paginateChapterAfterCurrentChapter(std::int64_t readIndex);
    void paginateChapterBeforeCurrentChapter(std::int64_t readIndex);
    // Paginates `chapter` into the table; `refreshAll` goes to the stored place, else
    // the page in view stays.
    void turnOverChapter(std::shared_ptr<QMEveryChapter> chapter, bool refreshAll);
    // The stored paginator of chapter `readIndex`, or a new unstored one, with the
    // current font, family, script, text box and line spacing.
    std::shared_ptr<TJPaginateManager> paginateManagerWithIndex(std::int64_t readIndex);

    // --- progress, bookmarks, guide -----------------------------------------------
    // The stored current chapter (1 when none).
    std::int64_t readIndex() const;
    // The page of the stored range in chapter readIndex ({0, 0} when none).
    std::int64_t readPage();
    // Stores the page in view as the reading place: its chapter and its range (nothing
    // when no row is visible). While the book is open the engine also keeps, in memory,
    // the first character the reader saw: the stored place's own when it lies on the
    // page in view (the page was only laid out anew), else the page's start. As long as
    // the stored place is the one saved with it, the book reopens at the page that holds
    // that character, so changes of font, spacing or mode never walk the reader back.
    void saveReadProgress();
    // Brings the table to the stored place when that row exists.
    void scrollToRecordLocation();
    // A new, unsaved bookmark of the page in view.
    std::shared_ptr<QMBookMark> createABookMark();
    // The text of the first visible page from its first visible line on.
    std::optional<std::string> visiableText();
    // The reading guide once, then the cloud-record prompt.
    void compareReadRecord();
    void createGuidePageView();
    void presentPostTsukkomiViewControllerWithParagraphIndex(const std::string& paragraphIndex);
    void updateDanmuAmountWithParagraphIndex(std::int64_t paragraphIndex);
    // Replaces the counts held for a chapter (its owner recorded a new comment); a
    // chapter whose counts were never delivered is left alone. Redraws nothing.
    void updateDanmuNumberOfChapter(const std::string& chapterId, const TJDanmuNumberDict& counts);

    // --- what the page cells call ---------------------------------------------------
    void turnOverPreviousPage();
    void turnOverNextPage();
    void showTopAndBottomTools();

    // Progress through the book for the top strip: (words before the chapter + the
    // page range's end) / total words, at most 1; 0 when the total is 0 or less (a book
    // whose word count holds none).
    static double readProgress(std::uint64_t wordsBefore, ns::Range pageRange, std::int64_t totalWordCount);

    // --- table data source and delegate --------------------------------------------
    int numberOfSectionsInTableView(ui::TableView&) override;
    int numberOfRowsInSection(ui::TableView&, int section) override;
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    void willDisplayCell(ui::TableView&, const std::shared_ptr<ui::TableViewCell>&, const ui::IndexPath&) override;
    void scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;

    // --- tests ------------------------------------------------------------------------
    // The guide overlay while it is shown.
    std::shared_ptr<ui::View> guideViewForTesting() const { kMainQueue.check(); return m_guideView.lock(); }

private:
    struct Token {};

public:
    // Only initWithViewController can name the token (make_shared needs a public constructor).
    TJPageController(Token, const std::shared_ptr<SubBaseViewController>& viewController, std::string bookId);

private:
    bool isStoredCurrentChapter(std::int64_t readIndex) const;
    // The chapter of the visible row's section, when paginated.
    std::shared_ptr<QMEveryChapter> visibleChapter();
    // Whether `chapter` is the one in view: the visible page's, or while no page shows,
    // the stored current chapter, the one being opened.
    bool isChapterInView(const QMEveryChapter& chapter);
    void startLoading();
    void stopLoading();
    void takeTableOffScreen();
    // Forgets the reading position and offers only to leave the screen.
    void showChapterDataError();
    // The same alert, the reading position kept: for a chapter still locked after
    // its purchase went through.
    void showChapterDataAlert();
    void askForRetry(TJPageControllerDelegate::RetryBlock retry);
    // Asks the owner for the volume list and walks the volumes without starting to
    // read; a failure offers a retry only while the reader waits for a chapter.
    void refreshCatalogue();
    void divisionMerged(std::int64_t index, bool withRead, const std::shared_ptr<QMDivision>& division);
    void saveNewestChapterAndReload();
    // A purchase whose outcome was not known, found made later (`userInfo` of
    // kStateChangeKnownNotification): the chapters of this book it bought that show
    // their locked page are laid out again from the stored rows, read.
    void purchaseFoundMade(const nlohmann::json& userInfo);
    // Asks the owner for the purchase sheet when the pages came to rest on a locked
    // page that showed while they moved.
    void announceLockedPageAtRest();
    // The character to open chapter readIndex at: the place the reader reached, kept
    // beside the stored page (else the stored range's start, else 0).
    std::size_t readLocation() const;
    // The place to keep with the page `range` of chapter `chapterIndex` shown now: the
    // place reached while it lies on that page of the stored chapter, else the page's
    // first character (the reader turned to it).
    std::size_t placeOnPage(std::int64_t chapterIndex, ns::Range range) const;
    // Tells the owner of the page of `section` coming into view: a readable chapter
    // hides the purchase sheet, a locked one asks for it (later, at rest, while the
    // reader moves the pages); the bullet comments follow the chapter.
    void announcePageOfSection(int section);
    // The chapters before and after the one read, from a task of their own once the page
    // read shows: each costs a row looked up, maybe a file read and deciphered, and a
    // pagination handed on, which the task that shows the page (a font step's within its
    // frame) does without. Dropped when the book is opened anew before it runs.
    void paginateNeighboursLater();
    ui::View* hostView() const;
    // Hands a long chapter to the pagination queue; its pages reach the table through
    // paginationArrived on the main queue, unless the book was opened anew meanwhile.
    void paginateElsewhere(const std::shared_ptr<QMEveryChapter>& chapter, const TJPaginateManager::Settings& settings);
    void paginationArrived(std::int64_t readIndex, const TJPaginateManager::Settings& settings,
                           TJPaginateManager::Pages pages);
    // Once per settings: the glyphs of the page in view and the next, one font size up
    // and one down, rasterised on the glyph queue (see glyphQueue); once the chapter in
    // view has all its pages.
    void warmNeighbourFontSizes();

    std::shared_ptr<ui::TableView> m_tableView;
    std::uint64_t m_direction = kDirectionHorizontal;
    std::shared_ptr<TJReadTextManager> m_readTextManager;
    std::weak_ptr<SubBaseViewController> m_viewController;
    std::string m_bookId;
    std::int64_t m_totalCount = 0;
    std::map<std::string, std::shared_ptr<TJPaginateManager>> m_paginateDict;
    std::map<std::string, TJDanmuNumberDict> m_danmuDict;
    double m_readCellOffset = 0;
    QMDivision::List m_divisionArr;
    std::weak_ptr<TJPageControllerDelegate> m_delegate;
    std::shared_ptr<TJReaderSetter> m_readerSetter;

    // The cells' delegate, forwarding to this engine.
    std::shared_ptr<TJReaderCellDelegate> m_cellDelegate;
    // chapter_ids fetched from the server in this opening, so a server that keeps
    // sending no text (or no access) is not asked for ever.
    QMRepeatGuard m_refetched;
    // chapter_ids bought since the screen made the engine: the chapter read is bought
    // once; one that stays locked after its purchase gets the chapter-data alert
    // instead of a second purchase (a server that answers "locked" after every purchase
    // would otherwise be paid without end).
    QMRepeatGuard m_purchased;
    // read_indexes with a fetch or a purchase check under way, so a neighbour is not
    // asked for twice.
    std::set<std::int64_t> m_loading;
    // Long chapters on the pagination queue, by read_index; and the count of openings,
    // so that pages made for an earlier opening (other settings) are dropped.
    std::map<std::int64_t, std::shared_ptr<QMEveryChapter>> m_paginating;
    std::uint64_t m_paginationGeneration = 0;
    // The settings whose neighbouring font sizes were warmed last.
    std::optional<TJPaginateManager::Settings> m_warmedSettings;
    // The chapter record this controller last archived as the one read: the place is
    // saved at every turn and font step, the record goes to the disk only when it
    // changed (a file's flush on the main thread costs a frame).
    std::optional<nlohmann::json> m_archivedChapter;
    // While a setting change lays the open chapters out again (the chapter read at once,
    // its neighbours in the task after): their texts as they were shown, by chapter_id,
    // so they are not read from their files and deciphered again.
    std::map<std::string, std::shared_ptr<const QMEveryChapter>> m_shownTexts;
    // The book's volumes and valid chapter count as stored, with the database's mark when
    // they were read.
    struct StoredCatalogue {
        QMDataBaseMark readAt;
        QMDivision::List divisions;
        std::int64_t totalCount = 0;
    };
    StoredCatalogue m_stored;
    // A catalogue walk is under way (volume list asked for, or volumes still to merge).
    bool m_walkActive = false;
    // Counts started walks, so the answers of a walk that a newer one replaced are dropped.
    std::uint64_t m_walkGeneration = 0;
    // The stored chapter had no row yet: reading starts when its volume is merged.
    bool m_waitingForChapter = false;
    // This opening already asked for the catalogue because the stored chapter was missing.
    bool m_refreshedForMissing = false;
    std::weak_ptr<ui::View> m_guideView;
    // A locked page came into view while the pages moved.
    bool m_lockedPageComing = false;
    // The table is reloaded and put back at the stored place: the pages it shows
    // meanwhile are not reached.
    bool m_restoringPlace = false;
    // Listens for changes whose outcome was not known, found made later.
    ns::ObserverToken m_stateChangeKnownObserver;
    static constexpr ns::MainQueueChecker kMainQueue{"TJPageController"};
};
