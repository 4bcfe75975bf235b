/*
 * Runs the reading screen: it hosts the page engine, m_pageController, and ties it to the bars,
 * the menus, purchases, bullet comments and the stored reading place. viewDidLoad prepares the
 * settings, then the bars, then the engine, since each step uses the one before. A change of
 * setting or place goes into m_readerSetter or the stored chapter and range, and the engine then
 * reloads or shows the book again. Answers that arrive later reach the screen through a weak
 * pointer, and book requests are filed by number so that forgetBook() can cancel them.
 */
#include "reader/screen/TJReaderController.h"

#include "core/TJCacheFlag.h"
#include "core/app/TJEventAnalytics.h"
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMBookMarkDAL.h"
#include "core/dal/QMChapterDAL.h"
#include "core/dal/QMDivisionDAL.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/model/QMBaseBook.h"
#include "core/model/QMTsukkomi.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMFailureShapes.h"
#include "core/net/QMWebInstance.h"
#include "core/net/TJRequestManager.h"
#include "core/store/ArchiveManager.h"
#include "core/store/QMCommonManager.h"
#include "core/store/TJReadTextManager.h"
#include "core/util/QMDateManager.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "frame/comment/QMCommentView.h"
#include "frame/comment/QMPostingGate.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/NaviState.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/QMScreenRoutes.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/TJCustomAlertView.h"
#include "frame/kit/UIFontCategory.h"
#include "frame/share/TJShareCover.h"
#include "frame/share/TJShareInfo.h"
#include "frame/share/TJShareManager.h"
#include "frame/share/TJShareView.h"
#include "library/TJCatalogueManager.h"
#include "library/TJDownloadManager.h"
#include "library/catalogue/TJLibraryImages.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/NavigationController.h"
#include "purchase/spend/QMMiddleView.h"
#include "purchase/spend/QMOperateView.h"
#include "purchase/spend/TJConsumeManager.h"
#include "reader/comments/DanmuManager.h"
#include "reader/comments/DanmuView.h"
#include "reader/comments/QMCorrectViewController.h"
#include "reader/comments/QMTsukkomiAnswer.h"
#include "reader/comments/TJDanmuData.h"
#include "reader/comments/TJDanmuNumber.h"
#include "reader/comments/TJSimplifyTsukkomi.h"
#include "reader/engine/TJPageController.h"
#include "reader/engine/TJPaginateManager.h"
#include "reader/screen/QMChapterBuyAnswer.h"
#include "reader/engine/TJReaderCatalogueService.h"
#include "reader/engine/TJReaderSetter.h"
#include "reader/engine/TJReaderThemes.h"
#include "reader/menus/QMSetterManager.h"
#include "reader/menus/TJFontSettingController.h"
#include "reader/menus/TJPageSettingController.h"
#include "reader/menus/TJReaderMenuView.h"
#include "reader/menus/TJReaderTopBar.h"
#include "store/detail/TJBookDetailManager.h"

#include <cstdlib>

namespace {

using nlohmann::json;

// Height of the top bar and, while bullet comments are closed, of the bottom bar too, so that the
// two strips match.
double stripHeight()
{
    return layout::isPad() ? 100 : 40;
}

// Pushes a chooser with a fresh choice signal; each choice runs `onChoice` on the reader
// while the reader lives. `subscription` holds the choices: a new push drops the last.
template <class Chooser, class OnChoice>
void pushChooser(ui::NavigationController& navigation, std::weak_ptr<TJReaderController> weak,
                 sig::Disposable& subscription, OnChoice onChoice)
{
    auto chooser = std::make_shared<Chooser>();
    // The chooser gets its signal and the reader subscribes to it before the push, so even the
    // first choice finds its subscriber.
    auto subject = Chooser::ChooseSubject::create();
    chooser->setChooseSignal(subject);
    subscription.dispose();
    subscription = subject->subscribeNext([weak = std::move(weak), onChoice = std::move(onChoice)](const auto& choice) {
        if (auto self = weak.lock()) onChoice(*self, choice);
    });
    qmPushViewController(navigation, chooser);
}

} // namespace

// Needs a shared_ptr that already owns the reader, so it cannot be used from the constructor.
// Callers that hand the reader out as a delegate lock the result and cast it.
std::weak_ptr<TJReaderController> TJReaderController::weakSelf()
{
    return std::static_pointer_cast<TJReaderController>(shared_from_this());
}

// Empty while no book is set. Work that outlasts the screen, such as syncRecordToYunDuan(), copies
// the id at its start instead of asking again, since the reader may be gone by the time of the
// answer.
std::string TJReaderController::bookId() const
{
    return m_book ? QMSafeString(m_book->book_id) : std::string();
}

// Read from the flag stored for this book at every call, so a change made by the more menu,
// subscribe() or cancelSubscribeSingleChapter() counts from the next question on, with no copy
// here to keep in step.
bool TJReaderController::autoBuy() const
{
    return TJCacheFlag::tj_boolForAppend(TJCacheFlag::kBuyAppend, bookId());
}

// The open height is that of the bullet-comment band, which takes the place of the bottom bar.
// viewDidLoad() and closeDanmu() size the bar with this, danmuFrame() the band.
double TJReaderController::bottomBarHeight(bool barrageOpen)
{
    if (barrageOpen) return layout::isPad() ? 180 : 125;
    return stripHeight();
}

// --- composition --------------------------------------------------------------------

void TJReaderController::viewDidLoad()
{
    kMainQueue.check();
    SubBaseViewController::viewDidLoad();
    // An empty book stands in for a missing one, because later code such as updateTopBarTitle()
    // uses m_book without a null test.
    if (!m_book) m_book = std::make_shared<QMBook>();

    // In the night theme the screen is taken to be dimmed already.
    const double brightness = ui::Application::shared().screenBrightness();
    // Two levels are kept: the one found, which is put back on leaving, and the undimmed one from
    // which the themes are worked out. Were the night factor 0.5 and the screen at 0.4 in the
    // night theme, the undimmed level would be 0.8, and applying the theme would give 0.4 again
    // instead of dimming a second time.
    m_brightnessAtOpen = brightness;
    m_originalBrightness =
        QMCommonManager::getReadBackgroundTheme() == kNightTheme ? brightness / kNightBrightness : brightness;

    // Cleared by forgetBook() and readChapterRecordError(), so that leaving the screen or quitting
    // does not write a place over the one they have reset.
    m_canSave = true;
    setStatusBarHidden(true);

    m_setterManager = QMSetterManager::create();
    m_setterManager->delegate = std::static_pointer_cast<QMSetterManagerDelegate>(weakSelf().lock());

    // Has to run before the views are made: it fills m_readerSetter, whose colours the bars take,
    // and m_direction, which decides on the tap recognizer. It also needs m_originalBrightness,
    // set above, because applying the theme sets the brightness.
    initReaderSetters();
    const auto& root = view();
    root->setBackgroundColor(m_readerSetter->themeColor);
    // The recognizer on the root view turns a tap into a call for the menu, so tap mode starts
    // without it; there the menu comes up through showTopAndBottomBarTools().
    if (m_direction != kDirectionTap) addTapRecognizer();

    const double width = root->bounds().size.width;
    const double height = root->bounds().size.height;
    m_topBar = TJReaderTopBar::create({0, 0, width, stripHeight()});
    m_topBar->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleBottomMargin);
    // The colours in the setter are optional: a stored theme without an entry in the colour table
    // leaves them unset, and the fallbacks then apply.
    m_topBar->updateBackgroundColor(m_readerSetter->themeColor.value_or(ui::Color::white()),
                                    m_readerSetter->titleColor.value_or(DefaultColor::defaultTextColor()));
    root->addSubview(m_topBar);

    const double barHeight = bottomBarHeight(QMCommonManager::isBarrageOpen());
    m_bottomBar = TJReaderBottomBar::create({0, height - barHeight, width, barHeight},
                                            std::static_pointer_cast<TJReaderBottomBarDelegate>(weakSelf().lock()));
    m_bottomBar->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
    m_bottomBar->setBackgroundColor(m_readerSetter->themeColor);
    root->addSubview(m_bottomBar);
    // Runs before the engine exists, so the updateShowReadController() inside it returns early and
    // the first showing is left to the lines below. The bottom bar just added is taken out of the
    // view again, but m_bottomBar keeps it for closeDanmu().
    if (m_readerSetter->isBarrageOpen) openBarrage();

    // A book read from outside the shelves leaves no stale row behind.
    if (!m_book->inShelf()) QMBookDAL::deleteBookWith(bookId());

    // The engine gets its delegate and the settings before it is told to show the book, so the
    // first showing already has both.
    m_pageController = TJPageController::initWithViewController(
        std::static_pointer_cast<SubBaseViewController>(shared_from_this()), bookId());
    m_pageController->setDelegate(std::static_pointer_cast<TJPageControllerDelegate>(weakSelf().lock()));
    m_pageController->setReaderSetter(m_readerSetter);
    m_pageController->showReaderViewWithTurnPageDitection(m_direction, !m_isFromCatalogue);

    // Coming back from the background the loaded chapters are laid out again.
    m_wakeUpObserver = ns::NotificationCenter::defaultCenter().addObserver(
        kAppWakeUpFromBackgroundNotification, [weak = weakSelf()](const ns::Notification&) {
            auto self = weak.lock();
            if (self && self->m_pageController) self->m_pageController->reloadDataWithCleanOldData(true, false);
        });
    // NOTE: quitting is the usual way out on a desktop, and the screen is never left
    // then: the place is stored as leaving stores it, or every page turned since the
    // book opened would be lost.
    m_exitObserver = ns::NotificationCenter::defaultCenter().addObserver(
        kAppWillExitNotification, [weak = weakSelf()](const ns::Notification&) {
            auto self = weak.lock();
            if (self && self->m_canSave && self->m_pageController) self->m_pageController->saveReadProgress();
        });
    // The paragraph comment screen posts the new QMTsukkomi as the object; anything
    // else is not read.
    m_postTsukkomiObserver = ns::NotificationCenter::defaultCenter().addObserver(
        kPostTsukkomiNotification, [weak = weakSelf()](const ns::Notification& notification) {
            auto self = weak.lock();
            if (auto tsukkomi = notification.objectAs<QMTsukkomi>(); self && tsukkomi) self->ownCommentMade(tsukkomi);
        });
}

// Copies the stored display settings into a fresh m_readerSetter, the object the engine lays the
// text out from. The setting handlers further down change that same object while the screen is
// open.
void TJReaderController::initReaderSetters()
{
    kMainQueue.check();
    m_readerSetter = TJReaderSetter::create();
    m_readerSetter->rowHeight = QMCommonManager::readRowHeight();
    m_readerSetter->font = QMCommonManager::fontSize();
    m_readerSetter->fontType = QMCommonManager::readerFontStyle();
    m_readerSetter->isFanTi = QMCommonManager::readerFontModeForFanTi();
    m_readerSetter->isBarrageOpen = QMCommonManager::isBarrageOpen();
    m_readerSetter->isDanmuAtLeft = QMCommonManager::barrageDirection();
    // Kept signed until the range has been tested: a stored -1 cast to unsigned first would become
    // a huge mode number.
    const std::int64_t style = QMCommonManager::turnPageStyleForRead();
    // A stored mode outside the three known ones reads as the sideways mode.
    m_direction = style >= 0 && style <= static_cast<std::int64_t>(kDirectionTap) ? static_cast<std::uint64_t>(style) : 0;
    setWordColorAndThemeColor(QMCommonManager::getReadBackgroundTheme());
}

// A theme without an entry in the colour table keeps the colours already held, but the brightness
// is set all the same, to the undimmed level unless it is the night theme.
void TJReaderController::setWordColorAndThemeColor(std::int64_t theme)
{
    kMainQueue.check();
    if (const TJReaderThemeColors* colors = readerThemeColors(theme); m_readerSetter && colors) {
        m_readerSetter->themeColor = colors->themeColor;
        m_readerSetter->wordColor = colors->wordColor;
        m_readerSetter->titleColor = colors->titleColor;
        m_readerSetter->buttonColor = colors->buttonColor;
        m_readerSetter->lineColor = colors->lineColor;
        m_readerSetter->largeButtonColor = colors->largeButtonColor;
        m_readerSetter->largeButtonTitileColor = colors->largeButtonTitileColor;
    }
    // Worked out from m_originalBrightness and not from the current level, so choosing the night
    // theme twice, or going to it and back, does not multiply the factor in again.
    ui::Application::shared().setScreenBrightness(theme == kNightTheme ? m_originalBrightness * kNightBrightness
                                                                         : m_originalBrightness);
}

// May be called repeatedly: the recognizer is made once and added only when the view does not have
// it yet. Callers such as showTryAgainActionViewBlock() rely on this, as they do not know whether
// it is in place.
void TJReaderController::addTapRecognizer()
{
    if (!m_tapGR) {
        m_tapGR = ui::TapGestureRecognizer::create([weak = weakSelf()](ui::GestureRecognizer&) {
            if (auto self = weak.lock()) self->didTapAndShowToolbars();
        });
    }
    const auto& recognizers = view()->gestureRecognizers();
    if (std::find(recognizers.begin(), recognizers.end(), m_tapGR) == recognizers.end())
        view()->addGestureRecognizer(m_tapGR);
}

// Takes the recognizer off the view but keeps the object, so that addTapRecognizer() can put the
// same one back.
void TJReaderController::removeTapRecognizer()
{
    if (m_tapGR) view()->removeGestureRecognizer(m_tapGR);
}

// --- coming and going ------------------------------------------------------------------

void TJReaderController::viewWillAppear(bool animated)
{
    kMainQueue.check();
    SubBaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, ui::Animated::No);
    if (m_readerSetter && m_readerSetter->isBarrageOpen && m_danmuManager) {
        // Answers the stop made in viewWillDisappear(), and comes before the waiting comments are
        // handed over.
        m_danmuManager->restartDanmu();
        // What was made while another screen covered this one flies first.
        if (handOwnComments()) DanmuOwnComments::letFly(*m_danmuManager);
    }
}

void TJReaderController::viewWillDisappear(bool animated)
{
    kMainQueue.check();
    SubBaseViewController::viewWillDisappear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, ui::Animated::No);
    // This also runs when another screen is pushed over the reader, so the place is stored then
    // too and not just on leaving the book.
    if (m_canSave && m_pageController) m_pageController->saveReadProgress();
    // The sheet is a shared instance and not one of this screen's own views, so it is hidden here
    // explicitly; hideAllOperationViews() does not cover it.
    QMOperateView::shareInstance()->hide();
    hideAllOperationViews();
    // Only a running manager is stopped; one that is paused, empty or already stopped keeps its
    // state.
    if (m_readerSetter && m_readerSetter->isBarrageOpen && m_danmuManager &&
        m_danmuManager->state() == DanmuManager::Running)
        m_danmuManager->stopDanmu();
}

void TJReaderController::willMoveToParentViewController(const ui::ViewController::Ptr& parent)
{
    kMainQueue.check();
    SubBaseViewController::willMoveToParentViewController(parent);
    // The reading screen dims or brightens the screen for its themes; a screen left
    // behind keeps the brightness the reader had before opening the book.
    if (!parent && m_brightnessAtOpen) {
        ui::Application::shared().setScreenBrightness(*m_brightnessAtOpen);
        // Forgotten once used, so that a later call with a null parent does not override a
        // brightness set in the meantime.
        m_brightnessAtOpen.reset();
    }
}

void TJReaderController::leave()
{
    if (auto navigation = navigationController()) navigation->popViewController(ui::Animated::Yes);
}

// The back action. A shelved book uploads its record and leaves at once; any other asks first.
// Refusing forgets the book and leaves, while accepting adds it to the shelf and leaves only when
// the add has succeeded.
void TJReaderController::setterManagerReaderViewDismiss(QMSetterManager&)
{
    kMainQueue.check();
    if (m_danmuManager) m_danmuManager->showDanmuView(false);
    if (m_book->inShelf()) {
        syncRecordToYunDuan();
        leave();
        return;
    }
    auto weak = weakSelf();
    TJCustomAlertView::showMessage(
        kShelfPromptMessage, kShelfPromptTitle,
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            TJEventAnalytics::tj_event(TJEventAnalytics::kPageShelfAdd, {{kStateAttribute, "取消"}});
            // Has to come before leave(): it clears m_canSave, without which viewWillDisappear()
            // would store a place again for the book just forgotten.
            self->forgetBook();
            self->leave();
        },
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            // A failed add leaves the screen open as it was; the back action prompts again.
            TJBookDetailManager::putBookIntoTheBookShelf(
                self->bookId(),
                [weak](std::shared_ptr<QMBook>, std::shared_ptr<QMEveryChapter>) {
                    // Locked afresh, because the answer comes later and the screen may be gone by
                    // then. Capturing the outer self instead would keep the screen alive until the
                    // answer.
                    auto self = weak.lock();
                    if (!self) return;
                    TJEventAnalytics::tj_event(TJEventAnalytics::kPageShelfAdd, {{kStateAttribute, "确定"}});
                    // The book that comes with the answer is not taken over here, so the one held
                    // is marked as shelved by hand.
                    self->m_book->is_inshelf = "1";
                    // Reads the current chapter from the engine, so it runs before the screen is
                    // left.
                    self->syncRecordToYunDuan();
                    self->leave();
                },
                {});
        });
}

// Removes what reading an unshelved book has left behind: its place, chapter rows, divisions, text
// files and the automatic purchase flag. The order matters: saving and fetching are shut off
// first, and the stored data goes afterwards.
void TJReaderController::forgetBook()
{
    const std::string id = bookId();
    m_canSave = false;
    // From here on updateDivisionComplete(), catalogueHaveNewChapterWithDivisionId() and
    // checkChapterContent() return at once, without calling any of the blocks they were given.
    m_forgotten = true;
    // Fetches still under way would write the book's rows and files back after they
    // are removed: they are cancelled first, and nothing new is asked for.
    for (const auto& [key, request] : m_bookRequests) request.dispose();
    m_bookRequests.clear();
    // The place is reset rather than removed: chapter 1 with the first page range is the beginning
    // of the book, which is where a later opening starts.
    QMCommonManager::saveCurrentChapter(1, id);
    QMCommonManager::saveCurrentPage(std::string(QMCommonManager::kFirstPageRange), id);
    QMChapterDAL::deleteAllChapterWith(id);
    QMDivisionDAL::deleteBookDivisionWithBookId(id);
    TJReadTextManager::deleteBookWithName(id);
    TJCacheFlag::tj_removerValueForAppend(TJCacheFlag::kBuyAppend, id);
}

// --- bars and taps -----------------------------------------------------------------------

void TJReaderController::updateTopBarTitle(const std::string& title, std::int64_t chapterIndex,
                                           const std::string& divisionId, ns::Range currentRange)
{
    kMainQueue.check();
    if (!m_topBar) return;
    // The words before the chapter, the range shown and the total of the book together give the
    // progress. It goes to the bar as a fraction, which the bar multiplies by 100: 0.1234 shows as
    // 12.34%.
    const std::uint64_t words = wordsBeforeChapter(chapterIndex, divisionId);
    // A book without a word count shows 0 % instead of dividing by zero.
    const double progress = TJPageController::readProgress(words, currentRange, m_book->totalWordCount());
    // The strip follows the font type and the isFanTi setting of the text, but stays at size 11
    // whatever text size is chosen.
    const ui::Font font = UIFontCategory::readerTextFontSize(11, static_cast<int>(m_readerSetter->fontType),
                                                             m_readerSetter->isFanTi);
    m_topBar->refreshViewWithBookName(QMSafeString(m_book->book_name), title, progress, font);
}

// Keeps each sum under its chapter index and division, so that refreshing the title again within a
// chapter does not repeat the two database queries.
std::uint64_t TJReaderController::wordsBeforeChapter(std::int64_t chapterIndex, const std::string& divisionId)
{
    // The kept sums are good only while the database mark stays the same. A different mark drops
    // all of them, since any row behind a sum may have changed.
    if (const auto mark = QMDataBaseMark::now(); mark != m_wordsSummedAt) {
        m_wordsSummedAt = mark;
        m_wordsBefore.clear();
    }
    const auto key = std::make_pair(chapterIndex, divisionId);
    if (const auto found = m_wordsBefore.find(key); found != m_wordsBefore.end()) return found->second;
    const std::string id = bookId();
    const auto divisions = QMDivisionDAL::getDivisionIdWithBookId(id, divisionId);
    return m_wordsBefore[key] = QMChapterDAL::getWordCountWithChapterIndex(chapterIndex, divisions, id);
}

// Hides the more menu and the bars of the setter manager, with the status bar. The purchase sheet
// is not included: hideOperateionView(), a tap or leaving the screen hides that one.
void TJReaderController::hideAllOperationViews()
{
    kMainQueue.check();
    if (m_readerMenuView) m_readerMenuView->hideAnimation();
    if (m_setterManager) m_setterManager->hideAllManagerViews();
    setStatusBarHidden(true);
}

void TJReaderController::showTopAndBottomBarTools()
{
    kMainQueue.check();
    didTapAndShowToolbars();
}

// One tap does one thing: if the purchase sheet is up, the tap closes it and leaves the bars as
// they are; otherwise it toggles the bars. The more menu is hidden in both cases.
void TJReaderController::didTapAndShowToolbars()
{
    kMainQueue.check();
    if (m_readerMenuView) m_readerMenuView->hideAnimation();
    const auto& sheet = QMOperateView::shareInstance();
    if (!sheet->isHide()) {
        sheet->hide();
        return;
    }
    if (!m_setterManager) return;
    // The bookmark button needs its state only when the bars are about to appear, so a tap that
    // hides them costs no database query.
    if (m_setterManager->topIsHide()) {
        const bool marked = !bookmarksOfPageShown().empty();
        m_setterManager->setbookMarkBtnSelect(marked);
    }
    m_setterManager->showOrHideManagerViewsOnView(view());
    // Asked again after the toggle, because topIsHide() now gives the new state; the status bar
    // shows just while the top bar does.
    setStatusBarHidden(m_setterManager->topIsHide());
}

void TJReaderController::showTryAgainActionViewBlock(RetryBlock retry)
{
    kMainQueue.check();
    // The menu can be called up over the failure panel, also in tap mode.
    addTapRecognizer();
    setFailedViewHidden(false);
    // The failed view holds this block until its button is pressed, hence the weak pointer. Once
    // the reader is gone, the retry block is not run either.
    failedView()->clickedRefreshAgain([weak = weakSelf(), retry = std::move(retry)] {
        auto self = weak.lock();
        if (!self) return;
        // Puts tap mode back to its usual state, without the recognizer that was added above for
        // the time of the failure.
        if (self->m_direction == kDirectionTap) self->removeTapRecognizer();
        if (retry) retry();
    });
}

// Shows the book again in place, after a change that a plain reload does not cover, such as a new
// page mode, a purchase or bullet comments switched on or off.
void TJReaderController::updateShowReadController()
{
    kMainQueue.check();
    if (m_danmuManager) m_danmuManager->stopDanmu();
    if (!m_pageController) return;
    // The showing starts from the stored chapter and range, so the current place is stored first.
    // For the same reason a jump must not go through this method: the save would replace its
    // target with the page still on screen.
    m_pageController->saveReadProgress();
    m_pageController->showReaderViewWithTurnPageDitection(m_direction, false);
}

// True only when the engine holds a chapter that can be read. A true result also means that
// m_pageController is set, which the setting handlers count on when they use it without a test of
// their own.
bool TJReaderController::chapterContentIsDisplay()
{
    kMainQueue.check();
    if (!m_pageController) return false;
    auto paginator = m_pageController->paginageManager();
    return paginator && paginator->chapter() && paginator->chapter()->readable();
}

// --- catalogue and chapters ---------------------------------------------------------------

void TJReaderController::updateDivisionComplete(DivisionListBlock complete, FailureBlock failuer)
{
    kMainQueue.check();
    if (m_forgotten) return;
    // Files the request under a number of its own, so that forgetBook() can cancel it while it is
    // under way and finish() can take it off the list when it is answered.
    const std::uint64_t id = ++m_requestCounter;
    // Shared with the callbacks because the service may answer before it has returned the request.
    // finish() then has nothing to erase yet, and the flag keeps the finished request from being
    // filed below, where nobody would remove it.
    auto done = std::make_shared<bool>(false);
    auto finish = [weak = weakSelf(), id, done] {
        *done = true;
        if (auto self = weak.lock()) self->m_bookRequests.erase(id);
    };
    auto request = TJReaderCatalogueService::updateDivisionComplete(
        bookId(),
        [finish, complete = std::move(complete)](const QMDivision::List& divisions) {
            // The entry goes before the caller's block runs, since that block may start further
            // requests or forget the book and should find only what is still under way.
            finish();
            if (complete) complete(divisions);
        },
        [finish, failuer = std::move(failuer)](const QMRequestFailure& failure) {
            finish();
            if (failuer) failuer(failure);
        });
    if (!*done) m_bookRequests.emplace(id, std::move(request));
}

void TJReaderController::catalogueHaveNewChapterWithDivisionId(std::shared_ptr<QMDivision> division,
                                                               DivisionBlock chapterCount, FailureBlock failuer)
{
    kMainQueue.check();
    if (m_forgotten) return;
    const std::uint64_t id = ++m_requestCounter;
    auto done = std::make_shared<bool>(false);
    auto finish = [weak = weakSelf(), id, done] {
        *done = true;
        if (auto self = weak.lock()) self->m_bookRequests.erase(id);
    };
    // Filed in the same way as in updateDivisionComplete(): an answer takes its request off the
    // list before the caller's block runs, and one that comes at once is not filed at all.
    auto request = TJReaderCatalogueService::catalogueHaveNewChapterWithDivisionId(
        std::move(division),
        [finish, chapterCount = std::move(chapterCount)](const std::shared_ptr<QMDivision>& merged) {
            finish();
            if (chapterCount) chapterCount(merged);
        },
        [finish, failuer = std::move(failuer)](const QMRequestFailure& failure) {
            finish();
            if (failuer) failuer(failure);
        });
    if (!*done) m_bookRequests.emplace(id, std::move(request));
}

void TJReaderController::checkChapterContent(std::shared_ptr<QMEveryChapter> chapter, ChapterBlock cache,
                                             FailureBlock failuer)
{
    kMainQueue.check();
    if (m_forgotten) return;
    const std::uint64_t id = ++m_requestCounter;
    auto done = std::make_shared<bool>(false);
    auto finish = [weak = weakSelf(), id, done] {
        *done = true;
        if (auto self = weak.lock()) self->m_bookRequests.erase(id);
    };
    TJPageControllerDelegate::ChapterBlock stored;
    // The service stores nothing for a caller without a cache block.
    if (cache) {
        // Built only for a caller that gave a cache block. Wrapping an empty one would hand the
        // service a block that looks usable and so hide from it that nothing is wanted.
        stored = [finish, cache = std::move(cache)](const std::shared_ptr<QMEveryChapter>& fetched) {
            finish();
            cache(fetched);
        };
    }
    auto request = TJReaderCatalogueService::checkChapterContent(
        std::move(chapter), std::move(stored), [finish, failuer = std::move(failuer)](const QMRequestFailure& failure) {
            finish();
            if (failuer) failuer(failure);
        });
    if (!*done) m_bookRequests.emplace(id, std::move(request));
}

// --- purchases -----------------------------------------------------------------------------

void TJReaderController::checkChapterBuyPermissions(std::shared_ptr<QMEveryChapter> chapter, bool isCurrentRead,
                                                    BuyResultBlock complete)
{
    kMainQueue.check();
    // Wraps the caller's block so that each way out below can answer without testing whether a
    // block was given.
    auto answer = [complete](TJBuyResult result) {
        if (complete) complete(result);
    };
    // NOTE: only the chapter being read is bought. A neighbour prepared in advance shows
    // locked; once the reader turns onto it, the book is shown again with it as the
    // chapter being read (showOperationViewWithType), so a chapter never reached, or
    // only passed, costs nothing.
    if (!chapter || !autoBuy() || !isCurrentRead) return answer(TJBuyResult::NoPermission);
    const auto reader = QMUserBase::shareInstance();
    // A balance equal to the price is enough: with 12 left, a chapter at 12 is bought, while with
    // 11 left the low balance prompt comes up and the answer is NoMoney.
    if (reader->restQmb() >= chapter->unitQmb()) {
        // One request per chapter: asked again while its purchase is under way (the
        // book shown again meanwhile), the decision waits for the same answer.
        const std::string bookId = QMSafeString(chapter->book_id);
        const std::string chapterId = QMSafeString(chapter->chapter_id);
        // Decided for this balance: the sheet asked for on its locked page (its outcome
        // not known yet) shows the book again only once the balance has moved.
        m_autoBuyReshown[chapterId] = QMSafeString(reader->rest_qmb);
        TJConsumeManager::tjConsumeBuyChapter(
            bookId, chapterId,
            [weak = weakSelf(), answer, bookId, chapterId](const json& data) {
                // The chapter asked for is the one bought, whatever chapter the answer
                // names.
                QMChapterDAL::setChapterPaidWith(bookId, chapterId);
                // Marking the chapter as paid, above, needs no screen. The steps from here use the
                // reader's own methods, so they run only while it lives.
                if (auto self = weak.lock()) {
                    self->updateUserbaseWithDict(data);
                    const QMChapterBuyAnswer bought(data);
                    // Without a shelf item in the answer the book held stays as it is. A missing
                    // shelf id is passed on as a JSON null and not as an empty text.
                    if (!bought.book_info.is_null())
                        self->updateBookInfoWithDict(bought.book_info,
                                                     bought.shelf_id ? nlohmann::json(*bought.shelf_id) : nlohmann::json());
                }
                // Comes last, so that whatever the engine does with Bought already finds the
                // chapter marked as paid and, while the screen lives, the new balance.
                answer(TJBuyResult::Bought);
            },
            // Not known whether the server took it (the reader has been told): the
            // chapter stays locked as it is, with no word of a failure. Its maker gone,
            // the loading ends and nothing is shown.
            [answer](const QMRequestFailure& failure) {
                // Each outcome is named and there is no default, so a compiler that checks
                // switches over enumerations can point out an outcome added later.
                switch (failure.outcome()) {
                case QMChangeOutcome::MakerLeft: return answer(TJBuyResult::MakerLeft);
                case QMChangeOutcome::NotKnown: return answer(TJBuyResult::NoPermission);
                case QMChangeOutcome::Made:
                case QMChangeOutcome::Refused:
                case QMChangeOutcome::NotMade: return answer(TJBuyResult::Failed);
                }
            });
        return;
    }
    // The prompt does not hold up the decision: NoMoney is answered at once, and the button merely
    // opens the recharge screen.
    TJCustomAlertView::showMessage(kLowBalanceMessage, kNoticeTitle, [weak = weakSelf()] {
        if (auto self = weak.lock()) self->jumpToStore();
    });
    answer(TJBuyResult::NoMoney);
}

// Changes the shared user object, so the new balance is seen wherever that object is used, and
// then writes it to the database. Anything but a JSON object leaves both untouched.
void TJReaderController::updateUserbaseWithDict(const nlohmann::json& dict)
{
    kMainQueue.check();
    if (!dict.is_object()) return;
    auto reader = QMUserBase::shareInstance();
    reader->setModelValueWithDict(dict);
    QMUserBaseDAL::updateUserBaseWithModel(*reader);
}

void TJReaderController::updateBookInfoWithDict(const nlohmann::json& dict, const nlohmann::json& shelfId)
{
    kMainQueue.check();
    // NOTE: an item that names no book leaves the stored row and the book shown alone.
    auto book = TJConsumeManager::bookFromShelfItem(dict, shelfId);
    if (!book) return;
    // The cloud record the reader came with stays with the book.
    book->last_read_chapter_id = m_book->last_read_chapter_id;
    book->last_read_chapter_update_time = m_book->last_read_chapter_update_time;
    m_book = book;
    // Stored after the cloud record has been copied over, so that the object written carries it.
    // The earlier book object is replaced and not edited: a pointer to it taken before keeps the
    // old values.
    TJConsumeManager::storeBoughtBook(*book, dict);
}

// Types 3 to 6 choose the kind of sheet; any other type shows it with the kind it had last.
// didSelectIndexType() passes its action numbers straight on as types, so the two numberings have
// to stay in step.
void TJReaderController::showOperationViewWithType(std::uint64_t type)
{
    kMainQueue.check();
    const auto& sheet = QMOperateView::shareInstance();
    switch (type) {
    case 3: sheet->setType(QMOperateView::kTypeRecommend); break;
    case 4: sheet->setType(QMOperateView::kTypeMonthVote); break;
    case 5:
        sheet->setSubscribeState(autoBuy());
        sheet->setType(QMOperateView::kTypeSubscribe);
        break;
    case 6: sheet->setType(QMOperateView::kTypeAward); break;
    default: break;
    }
    // Set at each showing because the sheet is a shared instance, which may have served another
    // delegate in between.
    sheet->delegate = std::static_pointer_cast<OperateDelegate>(weakSelf().lock());
    sheet->show();
    // The bullet-comment band is taller than a sheet on a tablet: its top would stick
    // out above the sheet, half its close button with it. It waits under the sheet.
    if (m_danmuManager) m_danmuManager->danmuView()->setHidden(true);
    if (type != TJPageControllerDelegate::kOperationViewChapterPurchase || !autoBuy() || !m_pageController) return;
    // The engine asks for the sheet when the reader has reached a locked chapter: with
    // automatic purchase on, the book is shown again in place, once for that chapter and
    // balance, so the purchase decision runs for it as the chapter being read. A balance
    // changed since (a recharge) decides again. The sheet stays until the bought
    // chapter's page hides it.
    auto paginator = m_pageController->paginageManager();
    const auto chapter = paginator ? paginator->chapter() : nullptr;
    if (!chapter || chapter->readable()) return;
    const std::string balance = QMSafeString(QMUserBase::shareInstance()->rest_qmb);
    // try_emplace leaves a balance already noted for the chapter alone, so "first" is true only
    // for a chapter not decided yet. With "100" noted and still "100" the method ends here; with
    // "600" after a recharge it goes on. Without the test, a locked page that asks for its sheet
    // each time it is shown would have the book shown again without end.
    const auto [decided, first] = m_autoBuyReshown.try_emplace(QMSafeString(chapter->chapter_id), balance);
    if (!first && decided->second == balance) return;
    // Noted before the book is shown again, because that showing can lead back into this method
    // for the same chapter.
    decided->second = balance;
    updateShowReadController();
}

// Undoes the hiding done in showOperationViewWithType(); without it the bullet-comment band would
// stay out of sight after the sheet has gone.
void TJReaderController::operateViewWillHide()
{
    kMainQueue.check();
    if (m_danmuManager) m_danmuManager->danmuView()->setHidden(false);
}

void TJReaderController::hideOperateionView()
{
    kMainQueue.check();
    const auto& sheet = QMOperateView::shareInstance();
    if (!sheet->isHide()) sheet->hide();
}

void TJReaderController::jumpToStore()
{
    kMainQueue.check();
    auto navigation = navigationController();
    // Nothing happens when the reader is in no navigation stack or when the route gives no screen.
    if (auto recharge = QMScreenRoutes::make(QMScreenRoutes::shared().rechargeCentre); navigation && recharge)
        navigation->pushViewController(recharge, ui::Animated::Yes);
}

void TJReaderController::jumpToRechargeCenter()
{
    kMainQueue.check();
    jumpToStore();
}

void TJReaderController::castRecommendVote(std::int64_t count)
{
    kMainQueue.check();
    // The callback touches nothing of the screen, so it captures nothing, and the toast appears
    // even if the reader has been left meanwhile.
    TJConsumeManager::tjConsumeRecommendBook(m_book, count, [] { QMHandle::showAlertViewWith(kRecommendToast); }, {});
}

void TJReaderController::castMonthVote(std::int64_t count)
{
    kMainQueue.check();
    TJConsumeManager::tjConsumeTicketBook(m_book, count, [] { QMHandle::showAlertViewWith(kMonthVoteToast); }, {});
}

void TJReaderController::awardMoney(std::int64_t amount)
{
    kMainQueue.check();
    TJConsumeManager::tjConsumeAwardBook(
        m_book, amount,
        [](std::int64_t tickets) {
            // An award can bring tickets: 2 of them are named in the toast with their number,
            // while 0 gives the plain toast.
            if (tickets >= 1)
                QMHandle::showAlertViewWith(withNumber(kAwardTicketsToast, tickets));
            else
                QMHandle::showAlertViewWith(kAwardToast);
        },
        {});
}

void TJReaderController::showGetYP()
{
    kMainQueue.check();
    auto navigation = navigationController();
    if (auto guide = QMScreenRoutes::make(QMScreenRoutes::shared().monthlyTicketGuide); navigation && guide)
        navigation->pushViewController(guide, ui::Animated::Yes);
}

// Clears the automatic purchase flag of this book and nothing else: chapters already bought stay
// marked as paid.
void TJReaderController::cancelSubscribeSingleChapter()
{
    kMainQueue.check();
    TJCacheFlag::tj_cacheBool(false, TJCacheFlag::kBuyAppend, bookId());
}

// Two ways to subscribe to a paid book. For the whole book the range and price are fetched and put
// before the reader on a sheet, and confirmSubcrite() makes the purchase. Otherwise the book goes
// onto the shelf and automatic purchase is switched on, so that chapters are bought one at a time
// as they are read.
void TJReaderController::subscribe(bool wholeBook)
{
    kMainQueue.check();
    if (!m_book->isPaidBook()) {
        QMHandle::showAlertViewWith(kFreeBookToast);
        return;
    }
    if (wholeBook) {
        loadingView()->startAnimating();
        TJConsumeManager::tjConsumeSubscribeAllOfBook(
            m_book,
            [weak = weakSelf()](std::shared_ptr<QMEveryChapter> first, std::shared_ptr<QMEveryChapter> last,
                                std::int64_t count, std::int64_t price) {
                auto self = weak.lock();
                if (!self) return;
                self->loadingView()->stopAnimating();
                // With chapters left to buy nothing is bought yet: the shared sheet is filled with
                // the range, the number and the price before it is shown, and this screen becomes
                // its delegate.
                if (count != 0) {
                    const auto& sheet = QMMiddleView::shareInstance();
                    sheet->setDelegate(std::static_pointer_cast<QMMiddleViewDelegate>(self));
                    sheet->setFirstChapter(first);
                    sheet->setLastChapter(last);
                    sheet->setTotleNumber(count);
                    sheet->setTotleQmb(price);
                    sheet->show();
                    return;
                }
                // No chapter left to buy means the reader has them all, so the local rows are
                // marked as paid before the book is shown again; a page still locked from older
                // rows can then open.
                QMHandle::showAlertViewWith(kNothingToSubscribeToast);
                QMChapterDAL::setAllChapterPaidWithBookId(self->bookId());
                self->updateShowReadController();
            },
            [weak = weakSelf()](const QMRequestFailure&) {
                if (auto self = weak.lock()) self->loadingView()->stopAnimating();
            });
        return;
    }
    TJBookDetailManager::putBookIntoTheBookShelf(
        bookId(),
        [weak = weakSelf(), bookId = bookId()](std::shared_ptr<QMBook> book, std::shared_ptr<QMEveryChapter>) {
            // The subscription is the reader's, kept and told whether or not this screen
            // still shows.
            TJCacheFlag::tj_cacheBool(true, TJCacheFlag::kBuyAppend, bookId);
            QMHandle::showSuccess(kAutoSubscribeTitle, kAutoSubscribeMessage);
            auto self = weak.lock();
            if (!self) return;
            // A success may come without a book. The one held then stays and is just marked as
            // shelved below.
            if (book) {
                // The cloud record the reader came with stays with the book.
                book->last_read_chapter_id = self->m_book->last_read_chapter_id;
                book->last_read_chapter_update_time = self->m_book->last_read_chapter_update_time;
                self->m_book = book;
            }
            self->m_book->is_inshelf = "1";
            // Shown again with the flag now on, a locked chapter on screen goes through
            // checkChapterBuyPermissions() as the chapter being read and can be bought.
            self->updateShowReadController();
        },
        {});
}

// Buys the whole book after the sheet opened by subscribe() has been confirmed. The result is told
// in any case, while the book held and the pages are renewed only if the screen still lives.
void TJReaderController::confirmSubcrite()
{
    kMainQueue.check();
    TJConsumeManager::tjConsumeConfirmSubscribeAllOfBook(
        m_book,
        [weak = weakSelf()](std::shared_ptr<QMBook> book, std::int64_t tickets) {
            // Told whether or not this screen still shows.
            if (tickets >= 1)
                QMHandle::showAlertViewWith(withNumber(kWholeBookTicketsToast, tickets));
            else
                QMHandle::showAlertViewWith(kWholeBookToast);
            auto self = weak.lock();
            if (!self) return;
            // The answer may hand back the very object held, or none. In both cases there is
            // nothing to copy or replace, and only the shelf mark below is set.
            if (book && book != self->m_book) {
                book->last_read_chapter_id = self->m_book->last_read_chapter_id;
                book->last_read_chapter_update_time = self->m_book->last_read_chapter_update_time;
                self->m_book = book;
            }
            self->m_book->is_inshelf = "1";
            self->updateShowReadController();
        },
        [](const QMRequestFailure& failure) {
            // Not known yet: the reader has been told so, and nothing failed; its maker
            // gone, nothing is shown.
            if (QMFailureToTell(failure.outcome())) QMHandle::showAlertViewWith(kWholeBookFailedToast);
        });
}

// --- more menu ------------------------------------------------------------------------------

void TJReaderController::makeReaderMenu()
{
    m_readerMenuView = TJReaderMenuView::initWithFrame();
    // The order of the rows is part of the logic: the callback works out the action and the event
    // title from a row's position. The list is shared with the callback so that it can look the
    // title up.
    auto rows = std::make_shared<std::vector<TJReaderMenuView::Row>>(std::vector<TJReaderMenuView::Row>{
        {"遇到收费章节自动购买", "Read_Buy", false},
        {"书籍详情", "Read_Detail", false},
        {"分享本书", "Read_Share", false},
        {"后台下载或更新", "Read_Downlode", false},
        {"投推荐票", "Read_Recommend", false},
        {"投月票", "Read_Ticket", false},
        {"订阅", "Read_Order", false},
        {"打赏", "Read_Money", false},
        {"章节报错", "Read_Error", false},
    });
    // The value carries two things. Below 100 it is the state of the purchase switch in row 0;
    // from there on it is 100 plus the row. So 104 is row 4, the recommend vote: it becomes action
    // 3 and opens the sheet of type 3.
    m_readerMenuView->reloadDataWithArray(rows, [weak = weakSelf(), rows](std::int64_t value) {
        auto self = weak.lock();
        if (!self) return;
        if (value < 100) {
            TJCacheFlag::tj_cacheBool(value != 0, TJCacheFlag::kBuyAppend, self->bookId());
            TJEventAnalytics::tj_event(TJEventAnalytics::kPageDropdownAutopurchase,
                                       {{kStateAttribute, value != 0 ? "开启" : "关闭"}});
            // A locked chapter in view goes through the purchase decision again.
            auto paginator = self->m_pageController ? self->m_pageController->paginageManager() : nullptr;
            // Only a locked chapter is shown again, since for a readable one the new flag changes
            // nothing on the page.
            if (paginator && paginator->chapter() && !paginator->chapter()->readable())
                self->updateShowReadController();
            return;
        }
        self->didSelectIndexType(value - 101);
        const std::size_t row = static_cast<std::size_t>(value - 100);
        // Tested before the titles are indexed: a value beyond the list logs nothing.
        if (row < rows->size())
            TJEventAnalytics::tj_event(TJEventAnalytics::kPageDropdown, {{"function", (*rows)[row].title}});
    });
}

// Takes the row number less one, because row 0 is the switch and no action. Numbers without a case
// are ignored.
void TJReaderController::didSelectIndexType(std::int64_t action)
{
    kMainQueue.check();
    switch (action) {
    case 0:
        if (auto navigation = navigationController()) {
            if (auto detail = QMScreenRoutes::make(QMScreenRoutes::shared().bookDetail, bookId()))
                navigation->pushViewController(detail, ui::Animated::Yes);
        }
        break;
    case 1: shareBook(); break;
    case 2: downloadBookOnbackground(); break;
    case 3:
    case 4:
    case 5:
    case 6: showOperationViewWithType(static_cast<std::uint64_t>(action)); break;
    case 7:
        if (auto navigation = navigationController()) {
            auto report = QMCorrectViewController::create();
            auto paginator = m_pageController ? m_pageController->paginageManager() : nullptr;
            const std::string title = paginator && paginator->chapter() ? QMSafeString(paginator->chapter()->chapter_title)
                                                                        : std::string();
            // Without a chapter in the engine the title is empty, and the text is the name of the
            // book followed by a space.
            report->setChapterInfo(QMSafeString(m_book->book_name) + " " + title);
            navigation->pushViewController(report, ui::Animated::Yes);
        }
        break;
    default: break;
    }
}

void TJReaderController::shareBook()
{
    // The share record is fetched once and kept for as long as the screen lives; each later share
    // reuses it and only sets the type anew.
    if (m_shareInfo) return showSharePanel();
    loadingView()->startAnimating();
    // NOTE: however the request ends (an error, no value, an answer that is no book's
    // share dictionary) the loading view stops and no record is kept, so the next share
    // asks again.
    auto finished = std::make_shared<bool>(false);
    // May be called twice for one request, by the value and again at its completion. Only the
    // first call counts, so a late completion cannot stop a loading view that subscribe() has
    // started in the meantime.
    auto stop = [weak = weakSelf(), finished] {
        if (*finished) return;
        *finished = true;
        if (auto self = weak.lock()) self->loadingView()->stopAnimating();
    };
    m_shareRequest = TJRequestManager::manager()
                         ->signalPOSTWithMatchString(kShareInfoPath, {{"book_id", bookId()}})
                         .subscribeNext(
                             [weak = weakSelf(), stop](const nlohmann::json& data) {
                                 stop();
                                 auto self = weak.lock();
                                 if (!self) return;
                                 // A book to share has an address or a name (of its kind).
                                 auto info = TJShareInfo::info(data);
                                 const bool isBook = data.is_object() && (!info->shareURL.empty() ||
                                                                          !QMSafeString(QMBaseBook(data).book_name).empty());
                                 if (!isBook) return;
                                 ui::Image::Ptr cover;
                                 // Looks in the disk cache and does not fetch the cover, so
                                 // sharing does not wait for a download; a cover not cached gives
                                 // way to the built-in picture.
                                 if (!info->imageURL.empty())
                                     cover = ui::ImageLoader::shared()->imageFromDiskCache(info->imageURL);
                                 if (!cover) cover = TJLibraryImages::imageNamed(kShareCoverImageName);
                                 info->imageData = TJShareCover::jpegData(cover);
                                 // Kept before the panel opens, because the panel's callback does
                                 // nothing while m_shareInfo is empty.
                                 self->m_shareInfo = info;
                                 self->showSharePanel();
                             },
                             QMFailureShapes::failed([stop](const QMRequestFailure&) { stop(); }), [stop] { stop(); });
}

void TJReaderController::showSharePanel()
{
    TJShareView::shareInstance()->showClickedShareType([weak = weakSelf()](std::int64_t type) {
        auto self = weak.lock();
        // The panel is a shared instance and can answer after this screen has gone, in which case
        // the choice is dropped.
        if (!self || !self->m_shareInfo) return;
        TJEventAnalytics::tj_event(TJEventAnalytics::kPageDropdownShare, {{"index", std::to_string(type)}});
        self->m_shareInfo->shareType = type;
        TJShareManager::tj_shareInfo(self->m_shareInfo);
    });
}

// Only a shelved book goes into the download queue. For any other the reader is asked first, and
// the book is queued once it has been put on the shelf.
void TJReaderController::downloadBookOnbackground()
{
    kMainQueue.check();
    if (m_book->inShelf()) {
        TJDownloadManager::shareInstance()->addBookToDownloadQueue(bookId());
        QMHandle::showAlertViewWith(kCachingToast);
        return;
    }
    TJCustomAlertView::showMessage(kDownloadShelfMessage, kNoticeTitle, [weak = weakSelf()] {
        auto self = weak.lock();
        if (!self) return;
        TJBookDetailManager::putBookIntoTheBookShelf(
            self->bookId(),
            [weak, bookId = self->bookId()](std::shared_ptr<QMBook> book, std::shared_ptr<QMEveryChapter>) {
                // The shelved book downloads, and the reader is told so, whether or not
                // this screen still shows.
                TJDownloadManager::shareInstance()->addBookToDownloadQueue(bookId);
                QMHandle::showAlertViewWith(kCachingToast);
                auto self = weak.lock();
                if (!self) return;
                if (book) {
                    // The cloud record the reader came with stays with the book.
                    book->last_read_chapter_id = self->m_book->last_read_chapter_id;
                    book->last_read_chapter_update_time = self->m_book->last_read_chapter_update_time;
                    self->m_book = book;
                }
                self->m_book->is_inshelf = "1";
            },
            // Not known (told so), or its maker gone: no word of a failure.
            [](const QMRequestFailure& failure) {
                if (QMFailureToTell(failure.outcome())) QMHandle::showAlertViewWith(kShelfAddFailedToast);
            });
    });
}

// Builds the more menu at its first use and keeps it. The switch is set from autoBuy() at each
// showing, because subscribing may have changed the flag while the menu was hidden.
void TJReaderController::setterManagerClickedBtnShowMore(QMSetterManager&)
{
    kMainQueue.check();
    if (!m_readerMenuView) makeReaderMenu();
    if (m_readerMenuView->isHide) {
        m_readerMenuView->showAnimationWithSwitchState(autoBuy());
        TJEventAnalytics::tj_event(TJEventAnalytics::kPageDropdown);
    } else {
        m_readerMenuView->hideAnimation();
    }
}

void TJReaderController::setterManagerShowTurnPageStyleController(QMSetterManager&)
{
    kMainQueue.check();
    auto navigation = navigationController();
    if (!navigation) return;
    pushChooser<TJPageSettingController>(*navigation, weakSelf(), m_chooserSubscription,
                                         [](TJReaderController& self, const std::int64_t& mode) {
                                             // Stored here because the method called next only
                                             // applies the mode to the open screen and does not
                                             // save it.
                                             QMCommonManager::setReadTurnPageStyle(mode);
                                             self.setterManagerSetTurnPageStyleForRead(mode);
                                         });
}

void TJReaderController::setterManagerSetTurnPageStyleForRead(std::int64_t mode)
{
    kMainQueue.check();
    // A mode out of range is ignored and the current one stays, whereas initReaderSetters() reads
    // such a stored value as mode 0.
    if (mode < 0 || mode > static_cast<std::int64_t>(kDirectionTap)) return;
    m_direction = static_cast<std::uint64_t>(mode);
    // The recognizer is brought into line with the new mode before the book is shown in it, as
    // m_direction and the recognizer have to agree.
    if (m_direction == kDirectionTap)
        removeTapRecognizer();
    else
        addTapRecognizer();
    updateShowReadController();
    TJEventAnalytics::tj_event(TJEventAnalytics::kPageMenuReader, {{"page_mode", std::to_string(mode)}});
}

// --- reading record ---------------------------------------------------------------------------

void TJReaderController::compareReadRecordComplete(ReadRecordBlock complete)
{
    // Compares the time kept on this device with that of the cloud record and answers in two cases
    // out of three. With 200 on both sides, or no cloud time, it is false; local 100 against cloud
    // 200 offers the cloud chapter. With local 300 against cloud 200 the block is not called at
    // all, so a caller must not wait for it.
    kMainQueue.check();
    if (!complete || !m_book) return;
    const double local = TJCacheFlag::tj_doubleForAppend(TJCacheFlag::kBookReadLastTimeAppend, bookId());
    const double cloud = m_book->last_read_chapter_update_time;
    if (cloud == 0 || cloud == local) {
        complete(false, {}, {});
        return;
    }
    // A local record newer than the cloud's offers nothing.
    if (local < cloud)
        complete(true, QMSafeString(m_book->last_read_chapter_id),
                 QMDateManager::convertTimeIntervalToString(cloud, false));
}

// Sends the chapter being read, not the page, and keeps the time that comes back as this device's
// time for compareReadRecordComplete(). Without that, the reader's own upload would look like a
// newer record from elsewhere at the next opening.
void TJReaderController::syncRecordToYunDuan()
{
    kMainQueue.check();
    if (!m_pageController) return;
    auto paginator = m_pageController->paginageManager();
    if (!paginator || !paginator->chapter()) return;
    const std::string id = bookId();
    // The answer may come after the screen is gone: it is kept under the uploaded book.
    TJCatalogueManager::pullRequestForRecordWithBookId(id, QMSafeString(paginator->chapter()->chapter_id))
        .subscribeNext([id](const TJCatalogueManager::RecordResult& result) {
            // A time not of its kind (none in the record) keeps the time held.
            if (!result.first || !result.second) return;
            TJCacheFlag::tj_cacheDouble(static_cast<double>(*result.second), TJCacheFlag::kBookReadLastTimeAppend, id);
        });
}

// Sets the stored place back to the beginning of the book. Clearing m_canSave keeps
// viewWillDisappear() and the exit observer from writing the current place over it. Unlike
// forgetBook(), it leaves chapters, texts and the purchase flag alone.
void TJReaderController::readChapterRecordError()
{
    kMainQueue.check();
    m_canSave = false;
    QMCommonManager::saveCurrentChapter(1, bookId());
    QMCommonManager::saveCurrentPage(std::string(QMCommonManager::kFirstPageRange), bookId());
}

// --- bookmarks, catalogue and jumps -------------------------------------------------------

std::vector<std::shared_ptr<QMBookMark>> TJReaderController::bookmarksOfPageShown()
{
    std::vector<std::shared_ptr<QMBookMark>> found;
    auto paginator = m_pageController ? m_pageController->paginageManager() : nullptr;
    if (!paginator || !paginator->chapter()) return found;
    // Bookmarks are looked up by chapter and also by whether bullet comments are open, so the
    // marks found depend on the current mode.
    const auto marks = QMBookMarkDAL::getMarkWith(bookId(), std::to_string(paginator->chapter()->read_index),
                                                  m_readerSetter->isBarrageOpen ? "1" : "0");
    // A negative page number is read as the first page, since the cast to an unsigned index would
    // make it huge.
    const std::int64_t page = m_pageController->currentReadPage();
    const ns::Range range = paginator->rangOfPage(page < 0 ? 0 : static_cast<std::size_t>(page));
    for (const auto& mark : marks) {
        // Only the start of a bookmark decides. On a page that covers 200 to 349, a mark starting
        // at 210 belongs even if it runs past the end, while one starting at 190 belongs to the
        // page before.
        if (range.contains(ns::rangeFromString(QMSafeString(mark->offset_range)).location)) found.push_back(mark);
    }
    return found;
}

void TJReaderController::setterManagerSaveBookmark(QMSetterManager&, bool saveBookmark)
{
    kMainQueue.check();
    if (!m_pageController) return;
    const auto mark = m_pageController->createABookMark();
    if (!mark) return;
    if (saveBookmark) {
        // A mark without text is not written to the table.
        if (!QMSafeString(mark->mark_content).empty()) QMBookMarkDAL::updateTableWith(*mark);
        const std::string name = QMSafeString(m_book->book_name);
        const std::string chapterIndex = QMSafeString(mark->chapter_index);
        if (!name.empty() && !chapterIndex.empty())
            TJEventAnalytics::tj_event(TJEventAnalytics::kPageBookmark,
                                       {{"book_name", name}, {"chapter_index", chapterIndex}});
        return;
    }
    // NOTE: the button shows selected for any bookmark that starts on the page shown,
    // also one made in another layout (font, spacing) whose range differs from the
    // page's; every such bookmark goes, so the button does not come back selected.
    for (const auto& stored : bookmarksOfPageShown()) QMBookMarkDAL::deleteMark(*stored);
    QMBookMarkDAL::deleteMark(*mark);
}

void TJReaderController::setterManagerShowCatalogueWith(QMSetterManager&, std::weak_ptr<CatalogueDelegate> picks)
{
    kMainQueue.check();
    auto catalogue = QMScreenRoutes::make(QMScreenRoutes::shared().catalogue, m_book, true, std::move(picks));
    if (!catalogue) return;
    if (m_pageController) m_pageController->saveReadProgress();
    if (auto navigation = navigationController()) qmPushViewController(*navigation, catalogue);
    TJEventAnalytics::tj_event(TJEventAnalytics::kPageMenuChapter);
}

void TJReaderController::setterManagerClickCatalogue(QMSetterManager&, std::int64_t readIndex)
{
    kMainQueue.check();
    hideAllOperationViews();
    // The target is stored and then shown directly. updateShowReadController() would not do here,
    // as it first stores the page still on screen and so would undo the jump.
    QMCommonManager::saveCurrentChapter(readIndex, bookId());
    QMCommonManager::saveCurrentPage(std::string(kFirstPageRange), bookId());
    if (m_pageController) m_pageController->showReaderViewWithTurnPageDitection(m_direction, false);
}

void TJReaderController::setterManagerClickBookmark(QMSetterManager&, std::int64_t chapterIndex,
                                                    const std::string& range)
{
    kMainQueue.check();
    hideAllOperationViews();
    QMCommonManager::saveCurrentChapter(chapterIndex, bookId());
    // The range of the bookmark becomes the stored place, so the engine opens the page that now
    // holds that text, even if the font or spacing has changed since the mark was made.
    QMCommonManager::saveCurrentPage(range, bookId());
    if (m_pageController) m_pageController->showReaderViewWithTurnPageDitection(m_direction, false);
}

// --- display settings ------------------------------------------------------------------------

void TJReaderController::setterManagerSetReadViewFontSize(QMSetterManager&, std::int64_t fontSize)
{
    kMainQueue.check();
    // A size of zero or less is refused before the cast to unsigned, and no size is taken while no
    // readable chapter is on display.
    if (!chapterContentIsDisplay() || fontSize <= 0) return;
    m_readerSetter->font = static_cast<std::uint64_t>(fontSize);
    // The chapters are cut again; the page shown afterwards is the one that holds the
    // text the reader was at (the stored range).
    m_pageController->reloadDataWithCleanOldData(true, false);
    TJEventAnalytics::tj_event(TJEventAnalytics::kPageMenuReader, {{"fontsize", std::to_string(fontSize)}});
}

void TJReaderController::setterManagerSetReadTextRowHeight(QMSetterManager&, std::int64_t rowHeight)
{
    kMainQueue.check();
    if (!chapterContentIsDisplay()) return;
    // The panel has already stored the value, so only the setter is changed here. The first
    // argument of the reload is true, as for the font size, because new spacing moves the page
    // breaks.
    m_readerSetter->rowHeight = rowHeight;
    m_pageController->reloadDataWithCleanOldData(true, false);
    TJEventAnalytics::tj_event(TJEventAnalytics::kPageMenuReader, {{"lineheight", std::to_string(rowHeight)}});
}

void TJReaderController::setterManagerSetReadViewBackgroundColor(QMSetterManager&, std::int64_t theme)
{
    kMainQueue.check();
    if (!chapterContentIsDisplay()) return;
    setWordColorAndThemeColor(theme);
    // The bars and the root view were given their colours in viewDidLoad(), so each is given the
    // new ones here. The bottom bar is coloured even while bullet comments keep it out of the
    // view, so that it matches when closeDanmu() brings it back.
    const ui::Color background = m_readerSetter->themeColor.value_or(ui::Color::white());
    m_topBar->updateBackgroundColor(background, m_readerSetter->titleColor.value_or(DefaultColor::defaultTextColor()));
    m_bottomBar->setBackgroundColor(background);
    view()->setBackgroundColor(background);
    // The page table takes the new colour when it is next used.
    (void)m_pageController->tableView();
    // The first argument is false here, unlike for size and spacing: colours move no text, so the
    // page breaks can stay.
    m_pageController->reloadDataWithCleanOldData(false, false);
    TJEventAnalytics::tj_event(TJEventAnalytics::kPageMenuReader, {{"color", std::to_string(theme)}});
}

void TJReaderController::setterManagerSetBarrageSpeed(QMSetterManager&, std::int64_t speed)
{
    kMainQueue.check();
    // Goes straight to the manager and needs no reload of the pages. Without a manager only the
    // event is logged.
    if (m_danmuManager) m_danmuManager->setDanmuRunSpeed(static_cast<double>(speed));
    TJEventAnalytics::tj_event(TJEventAnalytics::kPageMenuBullet, {{"speed", std::to_string(speed)}});
}

void TJReaderController::setterManagerSetBarrageViewBackgroundColor(QMSetterManager&, std::optional<ui::Color> color,
                                                                    std::int64_t index)
{
    kMainQueue.check();
    // The band takes the colour itself, which may be none; the index serves only for the event.
    if (m_danmuManager) m_danmuManager->setBandColor(color);
    TJEventAnalytics::tj_event(TJEventAnalytics::kPageMenuBullet, {{"color", std::to_string(index)}});
}

void TJReaderController::setterManagerSetBarrageShowInViewAtLeftOrRight(QMSetterManager&, bool left)
{
    kMainQueue.check();
    if (!chapterContentIsDisplay()) return;
    m_readerSetter->isDanmuAtLeft = left;
    m_pageController->reloadDataWithCleanOldData(false, false);
    TJEventAnalytics::tj_event(TJEventAnalytics::kPageMenuBullet, {{"direction", left ? "左" : "右"}});
}

void TJReaderController::setterManagerShowFontStyleController(QMSetterManager&)
{
    kMainQueue.check();
    auto navigation = navigationController();
    if (!navigation)
      return;
    pushChooser<TJFontSettingController>(
        *navigation, weakSelf(), m_fontChooserSubscription,
        [](TJReaderController& self, const TJFontSettingController::Choice& choice) {
            // A negative type would wrap round to a huge unsigned number, so the setter gets at
            // least 0, while the stored setting takes the choice as it came.
            self.m_readerSetter->fontType = static_cast<std::uint64_t>(std::max<std::int64_t>(choice.first, 0));
            self.m_readerSetter->isFanTi = choice.second;
            QMCommonManager::setReaderFontStyle(choice.first);
            QMCommonManager::setReaderFontModeToFanTi(choice.second);
            if (!self.m_pageController)
                return;
            // Stored first, as in updateShowReadController(), so that the new showing opens at the
            // text being read. Here the bullet comments are not stopped.
            self.m_pageController->saveReadProgress();
            self.m_pageController->showReaderViewWithTurnPageDitection(self.m_direction, false);
        });
}

// --- bullet comments ---------------------------------------------------------------------------

ui::Rect TJReaderController::danmuFrame(const ui::Rect& bounds)
{
    // The band lies across the full width at the foot of the view: on a tablet with bounds of 768
    // by 1024 it starts at 844 and is 180 high.
    const double height = bottomBarHeight(true);
    return {0, bounds.size.height - height, bounds.size.width, height};
}

void TJReaderController::openBarrage()
{
    kMainQueue.check();
    if (m_bottomBar) m_bottomBar->removeFromSuperview();
    QMCommonManager::saveBarrageFlag(true);
    m_readerSetter->isBarrageOpen = true;
    if (m_danmuData) m_danmuData->openState = true;
    // Made when bullet comments are first opened and kept after they are closed, so opening them
    // again merely puts its view back and shows it.
    if (!m_danmuManager) {
        m_danmuManager = DanmuManager::create();
        m_danmuManager->delegate = std::static_pointer_cast<DanmuManagerDelegate>(weakSelf().lock());
        m_danmuManager->setDanmuFrame(danmuFrame(view()->bounds()));
    }
    view()->addSubview(m_danmuManager->danmuView());
    m_danmuManager->showDanmuView(true);
    // Comes after the flag has been set in the setter, because the engine shows the book according
    // to it.
    updateShowReadController();
    TJEventAnalytics::tj_event(TJEventAnalytics::kPageBullet, {{"open_state", "开启"}});
}

void TJReaderController::closeDanmu()
{
    kMainQueue.check();
    hideAllOperationViews();
    QMCommonManager::saveBarrageFlag(false);
    m_readerSetter->isBarrageOpen = false;
    if (m_danmuData) m_danmuData->openState = false;
    // Stops the flying comments and shows the pages again. The flag in the setter has to be
    // cleared by now, or the book would be shown as if the band were still open.
    updateShowReadController();
    const ui::Rect bounds = view()->bounds();
    const double height = bottomBarHeight(false);
    if (m_bottomBar) {
        // The frame is worked out anew: while the bar was outside the view, a change of the view's
        // size could not reach it through its resizing mask.
        m_bottomBar->setFrame({0, bounds.size.height - height, bounds.size.width, height});
        view()->addSubview(m_bottomBar);
    }
    TJEventAnalytics::tj_event(TJEventAnalytics::kPageBullet, {{"open_state", "关闭"}});
}

void TJReaderController::sendDanmu()
{
    kMainQueue.check();
    if (!m_commentView) {
        m_commentView = QMCommentView::create();
        m_commentView->setDelegate(std::static_pointer_cast<QMCommentDelegate>(weakSelf().lock()));
        m_commentView->setAnswerComment(false);
    }
    m_commentView->show();
}

// Adds one to the index from the paginator, as the server's paragraph numbers and the page markers
// start at 1: index 4 is sent as paragraph 5. Without a paginator the first paragraph is taken.
std::int64_t TJReaderController::paragraphOfPageShown()
{
    auto paginator = m_pageController ? m_pageController->paginageManager() : nullptr;
    if (!paginator) return 1;
    const std::int64_t page = m_pageController->currentReadPage();
    return paginator->firstParagraphIndex(page < 0 ? 0 : static_cast<std::size_t>(page)) + 1;
}

void TJReaderController::postComment(const std::string& text)
{
    kMainQueue.check();
    // An account that does not pass this check ends the posting before anything is sent.
    if (!checkAccountBoundBeforePosting(shared_from_this())) return;
    auto paginator = m_pageController ? m_pageController->paginageManager() : nullptr;
    const auto chapter = paginator ? paginator->chapter() : nullptr;
    if (!chapter || !chapter->readable()) {
        TJCustomAlertView::showMessage(kNoChapterMessage, kNoticeTitle);
        return;
    }
    // Kept for the answer, since the reader may have turned to another chapter by the time it
    // arrives.
    const std::string chapterId = QMSafeString(chapter->chapter_id);
    // NOTE: the comment belongs to the paragraph at the top of the page being read, in
    // the numbering the page markers use, rather than always to the first paragraph.
    const json form = {{"book_id", QMSafeString(chapter->book_id)},
                       {"chapter_id", chapterId},
                       {"paragraph_index", paragraphOfPageShown()},
                       {"tsukkomi_content", text}};
    QMWebInstance::shareInstance()->asynPostWithDict(
        form, kAddTsukkomiPath,
        [weak = weakSelf(), chapterId](const json& data) {
            // Told whether or not this screen still shows; its bullet comments are its own.
            QMHandle::showAlertViewWith(kPostSuccessToast);
            auto self = weak.lock();
            if (!self) return;
            const auto tsukkomi = QMTsukkomi::modelWithJSON(QMTsukkomiAnswer(data).tsukkomi_info);
            // An answer without a readable comment, or with one for a chapter other than the one
            // posted to, is neither counted nor flown.
            if (!tsukkomi || QMSafeString(tsukkomi->chapter_id) != chapterId) return;
            self->ownCommentMade(tsukkomi);
        },
        [](const QMRequestFailure&) {});
    // Logged when the comment is sent, whatever the answer turns out to be.
    TJEventAnalytics::tj_event(TJEventAnalytics::kPageBullet, {{"send", "发送"}});
}

// Both roads of a new comment meet here: the answer to postComment() and the notification of the
// paragraph comment screen. The comment is first added to the stored data, then the counts are
// redrawn from that data, and at last it flies.
void TJReaderController::ownCommentMade(const std::shared_ptr<const QMTsukkomi>& tsukkomi)
{
    kMainQueue.check();
    // Announced again, it is the same comment: counted and flown once.
    if (!m_ownComments.add(tsukkomi)) return;
    if (m_danmuData) m_danmuData->storeNewDanmuDataWithModel(*tsukkomi);
    redrawDanmuCounts(QMSafeString(tsukkomi->chapter_id));
    // If it cannot be handed over now, because bullet comments are closed or there is no manager,
    // the comment stays in m_ownComments. A later hand-over, from viewWillAppear() or when a play
    // list arrives, tries again.
    if (handOwnComments()) DanmuOwnComments::letFly(*m_danmuManager);
}

// Passes on the chapter whose play list the manager holds. That id is empty from
// didMoveToReadChapter() until the new list has arrived. Callers let comments fly only when the
// result is true.
bool TJReaderController::handOwnComments()
{
    if (!m_readerSetter || !m_readerSetter->isBarrageOpen || !m_danmuManager) return false;
    return m_ownComments.handTo(*this, *m_danmuManager, m_playListChapterId);
}

std::shared_ptr<DanmuDataSource> TJReaderController::ownCommentSource(const QMTsukkomi& tsukkomi)
{
    // The full comment is first reduced to the simplified form, so that own comments and fetched
    // ones go through the same conversion.
    return DanmuManager::converTsukkomiIntoDanmuSource(*TJSimplifyTsukkomi::tsukkomiWithLongModel(tsukkomi));
}

void TJReaderController::redrawDanmuCounts(const std::string& chapterId)
{
    if (!m_pageController) return;
    // The engine keeps its own copy of a chapter's counts: a paragraph that had none
    // before the new comment would otherwise stay without its count.
    if (m_danmuData) {
        // The chapter may have no counts here yet, or a null entry; the engine then keeps its own
        // and the pages are simply redrawn.
        const auto& held = m_danmuData->numberDict();
        if (auto it = held.find(chapterId); it != held.end() && it->second)
            m_pageController->updateDanmuNumberOfChapter(chapterId, *it->second);
    }
    m_pageController->reloadDataWithCleanOldData(false, false);
}

void TJReaderController::updateDanmuDataWithChapterId(const std::string& chapterId, DanmuCountBlock complete)
{
    kMainQueue.check();
    // Made here or in didMoveToReadChapter(), whichever is called first, and shared by both from
    // then on.
    if (!m_danmuData) {
        m_danmuData = std::make_shared<TJDanmuData>();
        m_danmuData->delegate = std::static_pointer_cast<TJDanmuDataDelegate>(weakSelf().lock());
    }
    m_danmuData->openState = m_readerSetter->isBarrageOpen;
    m_danmuData->checkReceiveDanmuDataFromServerWithChapterId(
        chapterId, [complete = std::move(complete)](const TJDanmuData::NumberDictPtr& numbers) {
            // Missing counts are passed on as an empty dictionary, so the engine's block gets an
            // answer and needs no null test.
            if (complete) complete(numbers ? *numbers : TJDanmuNumberDict());
        });
}

void TJReaderController::didMoveToReadChapter(std::shared_ptr<QMEveryChapter> chapter)
{
    kMainQueue.check();
    if (!chapter || !m_danmuManager) return;
    const std::string chapterId = QMSafeString(chapter->chapter_id);
    // The same chapter reported again, as happens when the book is shown again in place, keeps the
    // play list and asks for nothing.
    if (chapterId == m_danmuManager->currentChapterId) return;
    m_danmuManager->stopDanmu();
    // Set before the fetch, since didReceiveDanmuTotalDataOfChapter() accepts a list only for this
    // id and the data may be at hand at once. Clearing the play list id next marks that the
    // manager's list is not yet that of the new chapter.
    m_danmuManager->currentChapterId = chapterId;
    m_playListChapterId.clear();
    if (!m_danmuData) {
        m_danmuData = std::make_shared<TJDanmuData>();
        m_danmuData->delegate = std::static_pointer_cast<TJDanmuDataDelegate>(weakSelf().lock());
        m_danmuData->openState = m_readerSetter->isBarrageOpen;
    }
    // No block is passed: the comments and counts come in through the delegate methods below.
    m_danmuData->checkReceiveDanmuDataFromServerWithChapterId(chapterId, nullptr);
}

void TJReaderController::didReceiveDanmuNumberOfChapter(
    const std::string& chapterId, const std::shared_ptr<std::map<std::string, std::shared_ptr<TJDanmuNumber>>>&)
{
    kMainQueue.check();
    auto paginator = m_pageController ? m_pageController->paginageManager() : nullptr;
    // Counts of another chapter, such as a neighbour prepared in advance, do not redraw the page
    // being read.
    if (paginator && paginator->chapter() && QMSafeString(paginator->chapter()->chapter_id) == chapterId)
        m_pageController->reloadDataWithCleanOldData(false, false);
}

void TJReaderController::didReceiveDanmuTotalDataOfChapter(
    const std::string& chapterId, const std::vector<std::shared_ptr<TJSimplifyTsukkomi>>& totalData)
{
    kMainQueue.check();
    // A list that arrives after the reader has moved on belongs to a chapter no longer current and
    // is dropped.
    if (!m_danmuManager || chapterId != m_danmuManager->currentChapterId) return;
    std::vector<std::shared_ptr<DanmuDataSource>> sources;
    sources.reserve(totalData.size());
    // A comment that shows nothing would fly invisibly and hold its lane: not played. An
    // own comment still waiting flies on its own road, first and in green.
    for (const auto& tsukkomi : totalData)
        if (tsukkomi && DanmuView::hasShownText(tsukkomi->tsukkomi_content.value_or("")) &&
            !m_ownComments.waits(chapterId, QMSafeString(tsukkomi->tsukkomi_id), QMSafeString(tsukkomi->tsukkomi_content)))
            sources.push_back(DanmuManager::converTsukkomiIntoDanmuSource(*tsukkomi));
    m_danmuManager->changeDataArray(sources);
    // Set only after the manager has the new list, and before the hand-over below, which names
    // this chapter. Handing own comments over earlier would put them into a list about to be
    // replaced.
    m_playListChapterId = chapterId;
    handOwnComments();
    // Each state has its own way back to flying, and a running manager needs none.
    switch (m_danmuManager->state()) {
    case DanmuManager::Stopped: m_danmuManager->showDanmuView(true); break;
    case DanmuManager::Paused: m_danmuManager->resumeDanmu(); break;
    case DanmuManager::Empty: m_danmuManager->restartDanmu(); break;
    default: break;
    }
}
