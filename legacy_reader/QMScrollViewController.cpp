/*
 * Runs a horizontally paged reading screen for one book. The saved chapter number and page range
 * choose what opens: the chapter's text comes from its stored file or is downloaded, after a
 * purchase if need be, then the paginator cuts it up and a page controller is built for the page
 * to show. m_catalogueArray is kept in chapter order, so chapter n sits at position n - 1, and the
 * shared QMBookSource is handed the same list. The paginator holds one chapter at a time, so code
 * that builds a page must first bring it to that page's chapter. Database and file work leaves the
 * main queue, and its results change the screen back on it through weak pointers. Loaded comments
 * are cached by chapter number and feed both the markers on the page and the band of bullet
 * comments.
 */
#include "legacy_reader/QMScrollViewController.h"

#include "core/TJCacheFlag.h"
#include "core/TJUserDefaults.h"
#include "core/dal/QMBookDAL.h"
#include "core/dal/QMBookMarkDAL.h"
#include "core/dal/QMChapterDAL.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/model/QMTsukkomi.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMWebInstance.h"
#include "core/store/ArchiveManager.h"
#include "core/store/FileManager.h"
#include "core/store/QMCommonManager.h"
#include "core/util/QMDateManager.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "frame/comment/QMCommentView.h"
#include "frame/kit/NaviState.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/QMScreenRoutes.h"
#include "frame/kit/TJCustomAlertView.h"
#include "legacy_reader/QMBookSource.h"
#include "legacy_reader/QMOperation.h"
#include "legacy_reader/QMReaderViewController.h"
#include "library/CatalogueDataManager.h"
#include "library/QMChapterListAnswer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/signal/NotificationSignal.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"
#include "purchase/spend/QMMiddleView.h"
#include "purchase/spend/QMOperateView.h"
#include "purchase/spend/TJConsumeManager.h"
#include "reader/comments/DanmuManager.h"
#include "reader/comments/DanmuView.h"
#include "reader/comments/QMTsukkomiAnswer.h"
#include "reader/comments/TJSimplifyTsukkomi.h"
#include "reader/engine/TJReaderPictures.h"
#include "reader/engine/TJReaderThemes.h"
#include "reader/screen/QMChapterBuyAnswer.h"
#include "reader/menus/QMSetterManager.h"
#include "store/detail/TJBookDetailManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

using nlohmann::json;

bool hasAccess(const QMEveryChapter& chapter)
{
    return chapter.readable();
}

void onNewSerialQueue(const char* label, std::function<void()> task)
{
    CatalogueDataManager::runOnSerialQueueMadeForTheCall(label, std::move(task));
}

ui::Size screenSize()
{
    const auto& device = ns::Device::current();
    return {device.screenWidth(), device.screenHeight()};
}

// Gives null for a null controller or one of another type, so callers test the result before using
// it.
std::shared_ptr<QMReaderViewController> asPage(const ui::ViewController::Ptr& controller)
{
    return std::dynamic_pointer_cast<QMReaderViewController>(controller);
}

} // namespace

// --- set-up ------------------------------------------------------------------------------

QMScrollViewController::~QMScrollViewController()
{
    // The guide lies on the window above every screen: a screen that goes while it shows
    // takes it along.
    if (auto guide = m_guideView.lock()) guide->removeFromSuperview();
    // The caching run holds this flag itself and may outlive the screen. Setting it ends the run
    // before its next chapter, while the queue's operations are cancelled separately.
    if (m_cachingCancelled) *m_cachingCancelled = true;
    if (m_operationQueue) m_operationQueue->cancelAllOperations();
}

// The screen must already be owned by a shared_ptr. Callbacks keep this weak pointer, so a request
// still under way doesn't hold the screen alive; each one locks it and gives up when the screen is
// gone.
std::weak_ptr<QMScrollViewController> QMScrollViewController::weakSelf()
{
    return std::static_pointer_cast<QMScrollViewController>(shared_from_this());
}

std::string QMScrollViewController::bookId() const
{
    return m_book ? QMSafeString(m_book->book_id) : std::string();
}

void QMScrollViewController::viewDidLoad()
{
    kMainQueue.check();
    SubBaseViewController::viewDidLoad();
    // Later methods use m_book without a null check, so a screen given no book gets an empty one,
    // whose id reads as an empty string.
    if (!m_book) m_book = std::make_shared<QMBook>();
    view()->setBackgroundColor(ui::Color::white());
    initReaderSetters();
    checkCatalogueAndContent();

    // Notifications arrive on the posting thread; the screen answers on the main queue.
    auto onMain = [weak = weakSelf()](std::function<void(QMScrollViewController&)> work) {
        // The weak pointer is locked inside run, that is on the main thread, so the posting thread
        // never holds a strong reference that could end the screen there.
        auto run = [weak, work] {
            if (auto self = weak.lock()) work(*self);
        };
        if (ns::RunLoop::isMainThread())
            run();
        else
            ns::dispatchAsyncMain(run);
    };
    m_bookUpdateObservation = sig::notificationSignal(kBookHaveUpdateNotification)
                                  .subscribeNext([onMain](const ns::Notification& notification) {
                                      // A notification that names no book (the push handling's) changes nothing.
                                      const std::string named = QMSafeString(notification.userInfo, "book_id");
                                      if (named.empty()) return;
                                      onMain([named](QMScrollViewController& self) {
                                          // The request continues from the last chapter held, so
                                          // there must be one: back() on an empty list is
                                          // undefined. An empty catalogue is left to the quick
                                          // first load.
                                          if (named != self.bookId() || self.m_catalogueArray.empty()) return;
                                          self.downloadCatalogueWithChapterIndex(self.m_catalogueArray.back(), false);
                                      });
                                  });
    m_wakeUpObservation = sig::notificationSignal(kWakeUpNotification).subscribeNext([onMain](const ns::Notification&) {
        onMain([](QMScrollViewController& self) { self.setBookSource(); });
    });
    // The paragraph comment screen posts the new QMTsukkomi as the object.
    m_postTsukkomiObservation = sig::notificationSignal(kPostTsukkomiNotification)
                                    .subscribeNext([onMain](const ns::Notification& notification) {
                                        auto tsukkomi = notification.objectAs<QMTsukkomi>();
                                        if (!tsukkomi) return;
                                        onMain([tsukkomi](QMScrollViewController& self) { self.refreshBarrage(tsukkomi); });
                                    });
}

void QMScrollViewController::initReaderSetters()
{
    kMainQueue.check();
    m_readerSetter = QMReaderSetter::create();
    m_readerSetter->rowHeight = QMCommonManager::readRowHeight();
    m_readerSetter->font = QMCommonManager::fontSize();
    m_readerSetter->isDanmuAtLeft = QMCommonManager::barrageDirection();
    m_readerSetter->novelName = m_book ? QMSafeString(m_book->book_name) : std::string();
    m_readerSetter->isBarrageOpen = QMCommonManager::isBarrageOpen();
    const ui::Size screen = screenSize();
    // The box the paginator fills. With bullet comments open a different height is taken off, and
    // openDanmu sets the same two sizes again when they are switched. A change here alone moves no
    // page break; the chapter has to be paginated again.
    m_readerSetter->textReadSize = {
        screen.width - kTextInsetWidth,
        screen.height - (m_readerSetter->isBarrageOpen ? kTextInsetHeightBarrage : kTextInsetHeight)};
    // Comes after the setter is made, because without one the colours are not set at all.
    setWordColorAndThemeColor(QMCommonManager::getReadBackgroundTheme());

    m_setterManager = QMSetterManager::create();
    m_setterManager->delegate = std::static_pointer_cast<QMSetterManagerDelegate>(weakSelf().lock());
}

// Pages share this one setter object, but QMReaderViewController copies the theme colour into its
// backgrounds when the setter is handed over. A page already shown therefore has to be rebuilt
// with showPage to take on new colours fully.
void QMScrollViewController::setWordColorAndThemeColor(std::int64_t theme)
{
    kMainQueue.check();
    if (!m_readerSetter) return;
    // Any other number leaves the colours as they are.
    const TJReaderThemeColors* colors = readerThemeColors(theme);
    if (!colors) return;
    auto& setter = *m_readerSetter;
    setter.themeColor = colors->themeColor;
    setter.wordColor = colors->wordColor;
    setter.titleColor = colors->titleColor;
    setter.buttonColor = colors->buttonColor;
    setter.lineColor = colors->lineColor;
}

// --- coming and going ----------------------------------------------------------------------

void QMScrollViewController::viewWillAppear(bool animated)
{
    kMainQueue.check();
    SubBaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, ui::Animated::No);
    setStatusBarHidden(true);
    // The catalogue and comments may not be loaded yet on the first appearance. The band then
    // opens with nothing to play, and requestTsukkomiPage fills it when a page of comments for the
    // shown chapter arrives.
    if (m_readerSetter && m_readerSetter->isBarrageOpen) openDanmu(true);
}

void QMScrollViewController::viewWillDisappear(bool animated)
{
    kMainQueue.check();
    SubBaseViewController::viewWillDisappear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, ui::Animated::No);
    setStatusBarHidden(false);
    if (m_setterManager) m_setterManager->hideAllManagerViews();
    QMOperateView::shareInstance()->hide();
    // With boundary true the chapter number is saved even from a middle page, which a plain turn
    // doesn't do. A book outside the shelf saves nothing here, so the place reset by
    // forgetBookAndLeave isn't overwritten when its pop makes the screen disappear.
    if (auto page = currentReaderController(); page && m_book->inShelf())
        saveReadingPosition(page, true);
    // Only a running band is stopped. On the next appearance openDanmu finds it Stopped and shows
    // it again.
    if (m_readerSetter->isBarrageOpen && m_danmuManager && m_danmuManager->state() == DanmuManager::Running)
        m_danmuManager->stopDanmu();
    setFailedViewHidden(true);
}

void QMScrollViewController::popScreen()
{
    if (m_danmuManager) m_danmuManager->showDanmuView(false);
    if (auto navigation = navigationController()) navigation->popViewController(ui::Animated::Yes);
}

void QMScrollViewController::leftBtnClicked()
{
    kMainQueue.check();
    // Set once the reader has chosen to drop the book. The clean-up may wait for a caching run,
    // and a second tap in that time must not prompt again or start another clean-up.
    if (m_leaving) return;
    // Leaving stops the whole-book caching: the chapter under way and the rest.
    if (m_cachingCancelled) *m_cachingCancelled = true;
    if (m_operationQueue) m_operationQueue->cancelAllOperations();
    if (m_book->inShelf()) {
        QMOperateView::shareInstance()->hide();
        popScreen();
        return;
    }
    // The first action drops the book and its stored text; the second puts it on the shelf and
    // leaves only after that has succeeded.
    auto weak = weakSelf();
    TJCustomAlertView::showMessage(
        kShelfPromptMessage, kShelfPromptTitle,
        [weak] {
            if (auto self = weak.lock()) self->forgetBookAndLeave();
        },
        [weak] {
            if (auto self = weak.lock()) self->addBookToShelfWithBack(true);
        });
}

void QMScrollViewController::forgetBookAndLeave()
{
    m_leaving = true;
    // A caching run would write chapter files and rows back after they are deleted: it
    // is stopped, and the clean-up waits for it to end.
    if (m_cachingCancelled) *m_cachingCancelled = true;
    if (m_operationQueue) m_operationQueue->cancelAllOperations();
    afterCaching([weak = weakSelf(), id = bookId()] {
        onNewSerialQueue(kDataQueue, [weak, id] {
            // Opened again, the book begins at chapter 1. These two are reset even when the book
            // turns out to be on a shelf and its rows and files stay.
            QMCommonManager::saveCurrentChapter(1, id);
            QMCommonManager::saveCurrentPage(std::string(kFirstPageRange), id);
            // The book may be on a shelf by another way (another screen, a shelf sync):
            // its rows and files stay then.
            const auto stored = QMBookDAL::getBookInfo(id);
            if (!stored || !stored->inShelf()) {
                QMChapterDAL::deleteAllChapterWith(id);
                FileManager::deleteBookWithName(id);
            }
            // The pop waits until the deletion is done. A synchronous hop to the main queue works
            // because this task runs off it; from the main queue itself it would wait for itself.
            ns::dispatchSyncMain([weak] {
                if (auto self = weak.lock()) self->popScreen();
            });
        });
    });
}

// --- first load and the chapter list --------------------------------------------------------

std::shared_ptr<QMEveryChapter> QMScrollViewController::chapterAtIndex(std::int64_t position) const
{
    // Positions count from 0, chapters from 1. Callers pass chapter - 1 unchecked: chapter 0 gives
    // -1 and a chapter past the list gives its size or more, and both return null.
    kMainQueue.check();
    if (position < 0 || position >= static_cast<std::int64_t>(m_catalogueArray.size())) return nullptr;
    return m_catalogueArray[static_cast<std::size_t>(position)];
}

void QMScrollViewController::checkCatalogueAndContent()
{
    kMainQueue.check();
    onNewSerialQueue(kDataQueue, [weak = weakSelf(), id = bookId()] {
        auto stored = QMChapterDAL::getAllChatperWith(id, true);
        ns::dispatchAsyncMain([weak, stored = std::move(stored)]() mutable {
            auto self = weak.lock();
            if (!self) return;
            // The stored list replaces the catalogue whole, on the main queue, so no reader of it
            // sees a half-filled one.
            self->m_catalogueArray = std::move(stored);
            const std::uint64_t saved = QMBookSource::getCurrentChapterIndexWithBookID(self->bookId());
            const std::uint64_t held = self->m_catalogueArray.size();
            const std::int64_t amount = self->m_book->chapterAmount();
            // For a saved chapter 12: nothing held asks for a quick first batch; 10 held in a book
            // of 8 chapters can't reach 12 and shows the failed view; 10 held in a book of 20
            // fetches the rest first, and applyChapterList opens the book when it comes; 15 held
            // opens at once and looks for newer chapters behind it.
            if (held == 0) {
                self->downloadCatalogueWithChapterIndex(nullptr, true);
            } else if (held < saved && amount < static_cast<std::int64_t>(saved)) {
                self->showFailedView({});
            } else if (held < saved) {
                self->downloadCatalogueWithChapterIndex(self->m_catalogueArray.back(), false);
            } else {
                self->setBookSource();
                self->downloadCatalogueWithChapterIndex(self->m_catalogueArray.back(), false);
            }
        });
    });
}

// A null chapter asks from the start, with index "0" and no id; otherwise the request continues
// from that chapter. A quick load limits the count, shows the spinner and offers a retry, because
// the reader is waiting for it. The other kind refreshes the list behind an open book and fails
// silently.
void QMScrollViewController::downloadCatalogueWithChapterIndex(const std::shared_ptr<QMEveryChapter>& chapter, bool quick)
{
    kMainQueue.check();
    if (quick) loadingView()->startAnimating();
    setFailedViewHidden(true);
    detachFailedGR();

    json params = json::object();
    params["book_id"] = bookId();
    params["chapter_index"] = chapter ? QMIntegerString(chapter->chapter_index) : std::string("0");
    if (chapter) params["chapter_id"] = QMSafeString(chapter->chapter_id);
    if (quick) params["count"] = kQuickCount;

    auto weak = weakSelf();
    QMWebInstance::shareInstance()->asynGetWithDict(
        params, kChapterListPath,
        [weak, quick, id = bookId()](const json& data) {
            if (auto self = weak.lock()) self->loadingView()->stopAnimating();
            const QMChapterListAnswer answer(data);
            // Both values are taken out of the answer because the storing task may run after this
            // callback has returned.
            const bool needRestore = answer.needsRestore();
            const json list = answer.chapter_list;
            // Read and stored on a queue of its own; the catalogue itself changes on the
            // main queue only, so it is never read while it changes.
            onNewSerialQueue(kDataQueue, [weak, quick, id, needRestore, list] {
                QMEveryChapter::List batch;
                if (list.is_array()) {
                    for (const auto& entry : list) {
                        if (!entry.is_object()) continue;
                        // The record reads the id by its kind: an item named by none
                        // (or by a damaged one) is no chapter to store.
                        auto chapter = std::make_shared<QMEveryChapter>(entry);
                        if (QMSafeString(chapter->chapter_id).empty()) continue;
                        // A listed chapter is one to read: stored as valid, or the next
                        // load of the stored catalogue would not find it.
                        chapter->is_valid = true;
                        if (QMSafeString(chapter->book_id).empty()) chapter->book_id = id;
                        batch.push_back(std::move(chapter));
                    }
                }
                // A rebuild without a single chapter to rebuild with would only lose the
                // stored catalogue: such an answer changes nothing.
                const bool restore = needRestore && !batch.empty();
                if (!batch.empty()) {
                    ArchiveManager::archiveSaveLastestChapterWith(batch.back(), QMSafeString(batch.back()->book_id));
                    if (restore)
                        QMChapterDAL::replaceAllChapterWith(id, batch);
                    else
                        QMChapterDAL::updateCoreModelArray(batch);
                }
                // An empty batch is passed on too: a quick load then has to show the failed view,
                // and a later load may still be the one that opens the book.
                ns::dispatchAsyncMain([weak, batch = std::move(batch), restore, quick]() mutable {
                    if (auto self = weak.lock()) self->applyChapterList(std::move(batch), restore, quick);
                });
            });
        },
        [weak, chapter, quick](const QMRequestFailure&) {
            auto self = weak.lock();
            if (!self) return;
            self->loadingView()->stopAnimating();
            // A background refresh that fails leaves the catalogue as it was, without telling the
            // reader.
            if (!quick) return;
            std::weak_ptr<QMScrollViewController> again = weak;
            // The retry repeats the same request. It holds the screen weakly, since the failed
            // view keeps this action until another replaces it.
            self->showFailedView([again, chapter, quick] {
                if (auto retry = again.lock()) retry->downloadCatalogueWithChapterIndex(chapter, quick);
            });
        });
}

// Merges a batch that is already stored into the catalogue and then takes one of three ways: a
// rebuild starts the book over, a quick batch opens it and asks for the rest, and a plain one
// updates the chapter count and opens the book only if that hasn't happened yet.
void QMScrollViewController::applyChapterList(QMEveryChapter::List chapters, bool needRestore, bool quick)
{
    if (needRestore) m_catalogueArray.clear();
    // A chapter with a known id replaces the held record and a new one is appended. A batch that
    // overlaps the list, say 20 to 40 onto 1 to 20, therefore leaves one chapter 20.
    for (auto& chapter : chapters) {
        const std::string id = QMSafeString(chapter->chapter_id);
        auto same = std::find_if(m_catalogueArray.begin(), m_catalogueArray.end(),
                                 [&](const auto& held) { return QMSafeString(held->chapter_id) == id; });
        if (same != m_catalogueArray.end())
            *same = std::move(chapter);
        else
            m_catalogueArray.push_back(std::move(chapter));
    }
    // Chapter n sits at position n - 1 only while the list is in chapter order.
    std::stable_sort(m_catalogueArray.begin(), m_catalogueArray.end(),
                     [](const auto& a, const auto& b) { return a->chapter_index < b->chapter_index; });

    const std::string id = bookId();
    // The saved place belongs to the list just thrown away, so it goes back to chapter 1 without a
    // page range. Both are saved before setBookSource, which reads the place to open.
    if (needRestore) {
        QMHandle::showAlertViewWith(kRestoreToast);
        QMCommonManager::saveCurrentChapter(1, id);
        QMCommonManager::saveCurrentPage(std::nullopt, id);
        setBookSource();
        return;
    }
    if (quick) {
        if (m_catalogueArray.empty()) {
            // A book the server lists no chapter of: nothing to read, and a way to try again.
            showFailedView([weak = weakSelf()] {
                if (auto self = weak.lock()) self->downloadCatalogueWithChapterIndex(nullptr, true);
            });
            return;
        }
        // The first batch is enough to open a book saved within it. If the saved chapter lies
        // beyond, setBookSource returns early and the full list requested next opens the book.
        setBookSource();
        downloadCatalogueWithChapterIndex(m_catalogueArray.back(), false);
        return;
    }
    // A negative count would turn into an enormous unsigned number, so it counts as 0. The larger
    // of the two then wins: a book said to have 100 chapters with 120 listed has 120.
    const auto amount = static_cast<std::uint64_t>(std::max<std::int64_t>(0, m_book->chapterAmount()));
    QMBookSource::shareInstance().totleChapter = std::max<std::uint64_t>(amount, m_catalogueArray.size());
    // A saved chapter that only the rest of the list brought: the book opens there now.
    // NOTE: a book already opened (its chapter perhaps still on its way, or being
    // bought) is not opened again: that would fetch or buy the same chapter twice.
    if (!m_opened && QMBookSource::getCurrentChapterIndexWithBookID(id) <= m_catalogueArray.size())
        setBookSource();
}

// Points the shared text source at this book and opens the saved chapter. Callers that want
// another place save it first and then call this. Nothing opens while the saved chapter isn't in
// the catalogue.
void QMScrollViewController::setBookSource()
{
    kMainQueue.check();
    QMBookSource& source = QMBookSource::shareInstance();
    const std::string id = bookId();
    const auto amount = static_cast<std::uint64_t>(std::max<std::int64_t>(0, m_book->chapterAmount()));
    source.bookID = id;
    source.totleChapter = std::max<std::uint64_t>(amount, m_catalogueArray.size());
    source.catalogueArray = m_catalogueArray;

    const std::uint64_t n = QMBookSource::getCurrentChapterIndexWithBookID(id);
    // The list is still too short for the saved chapter; applyChapterList calls again once the
    // rest has come. A saved number of 0 passes this test but finds no chapter at position -1.
    if (m_catalogueArray.size() < n) return;
    const auto chapter = chapterAtIndex(static_cast<std::int64_t>(n) - 1);
    if (!chapter) return;
    // Set before the text arrives, so a catalogue refresh that ends in the meantime doesn't open,
    // and perhaps buy, the chapter a second time.
    m_opened = true;
    if (FileManager::checkChapterContentExist(*chapter))
        startRead();
    else
        checkAuthAcess(chapter, true);
    loadTsukkomiIfMissing(static_cast<std::int64_t>(n));
    // cacheNextChapter takes positions from 0, so n itself means the following chapter. With n = 5
    // the calls use positions 5 and 3, which are chapters 6 and 4.
    cacheNextChapter(static_cast<std::int64_t>(n));
    if (n > 1) cacheNextChapter(static_cast<std::int64_t>(n) - 2);
}

// Pagination has to come before the page controller is set up, because that step asks the
// paginator which page the stored place falls on.
void QMScrollViewController::startRead()
{
    kMainQueue.check();
    QMBookSource& source = QMBookSource::shareInstance();
    source.catalogueArray = m_catalogueArray;
    const auto chapter = source.openChapter();
    if (!chapter) return;
    paginaterChapter(chapter);
    initPageViewControler();
    // Setting up the pages may have added their view above the band.
    if (m_readerSetter->isBarrageOpen && m_danmuManager) view()->bringSubviewToFront(m_danmuManager->danmuView());
}

void QMScrollViewController::cacheNextChapter(std::int64_t position)
{
    kMainQueue.check();
    const auto chapter = chapterAtIndex(position);
    if (!chapter) return;
    // Fetching ahead passes read as false, so it shows no spinner and no failure. If the book's
    // automatic purchase is on and the chapter isn't readable, this call buys it.
    if (!FileManager::checkChapterContentExist(*chapter)) checkAuthAcess(chapter, false);
    loadTsukkomiIfMissing(position + 1);
}

// --- access, purchase and text -----------------------------------------------------------------

void QMScrollViewController::checkAuthAcess(const std::shared_ptr<QMEveryChapter>& chapter, bool read)
{
    kMainQueue.check();
    if (!chapter) return;
    // Three ways lead on from here: a readable chapter is downloaded; without automatic purchase a
    // locked one is opened as it stands, if it is to be read, and showPage puts the subscribe
    // sheet over it; with automatic purchase it is bought and then downloaded.
    const bool buy = TJCacheFlag::tj_boolForAppend(TJCacheFlag::kBuyAppend, bookId());
    if (hasAccess(*chapter)) {
        downloadChapterContent(chapter, read);
        return;
    }
    if (!buy) {
        if (read) startRead();
        return;
    }
    const std::string askedId = QMSafeString(chapter->chapter_id);
    auto weak = weakSelf();
    TJConsumeManager::tjConsumeBuyChapter(
        bookId(), askedId,
        [weak, read, askedId](const json& data) {
            auto self = weak.lock();
            if (!self) return;
            const auto bought = self->applyChapterPurchase(data, askedId);
            if (!bought) {
                // No page may be on screen to take taps yet, so the recogniser keeps the menus
                // within reach. A purchase made ahead of reading fails without a sign.
                if (read) self->attachFailedGR();
                return;
            }
            // Only a chapter being opened moves the saved place. One bought ahead must leave the
            // reader where he is.
            if (read) {
                const std::string id = self->bookId();
                QMCommonManager::saveCurrentChapter(bought->chapter_index, id);
                QMCommonManager::saveCurrentPage(std::string(kFirstPageRange), id);
            }
            self->downloadChapterContent(bought, read);
        },
        [weak, read](const QMRequestFailure&) {
            auto self = weak.lock();
            if (self && read) self->attachFailedGR();
        });
}

// Applies a purchase answer for both the automatic and the chosen purchase. It returns the bought
// chapter, or null when the answer names another one, in which case nothing is changed. Runs on
// the main queue, since it changes the catalogue.
std::shared_ptr<QMEveryChapter> QMScrollViewController::applyChapterPurchase(const json& data, const std::string& askedId)
{
    const QMChapterBuyAnswer answer(data);
    auto bought = std::make_shared<QMEveryChapter>(answer.chapter_info);
    // An answer about another chapter (or none) buys nothing the screen knows.
    if (askedId.empty() || QMSafeString(bought->chapter_id) != askedId) return nullptr;
    bought->is_valid = true;
    const std::string id = bookId();
    if (QMSafeString(bought->book_id).empty()) bought->book_id = id;
    // The catalogue has to hold the new record before pages are built, as hasAccess is asked of
    // the entry there.
    replaceCatalogueEntry(bought);
    // The stored row too: opened again later, the chapter is one the reader owns.
    QMChapterDAL::setChapterPaidWith(id, askedId);
    updateUserbaseWithDict(data);
    const json& shelfItem = answer.book_info;
    // One write replaces the row (book_id is unique): a kill cannot leave the book without it.
    if (auto book = TJConsumeManager::bookFromShelfItem(shelfItem, answer.shelf_id ? json(*answer.shelf_id) : json())) {
        // This part runs only if the answer carries a book. Otherwise the chapter is bought and
        // m_book keeps its shelf state.
        TJConsumeManager::storeBoughtBook(*book, shelfItem);
        takeBoughtBook(book);
    }
    return bought;
}

// Copies the shelf fields into m_book instead of swapping the object, so others sharing the
// pointer see the change too. A null book only marks m_book as on the shelf.
void QMScrollViewController::takeBoughtBook(const std::shared_ptr<QMBook>& stored)
{
    m_book->is_inshelf = "1";
    // When the stored book is m_book itself there is nothing left to copy.
    if (!stored || stored == m_book) return;
    m_book->is_inshelf_id = stored->is_inshelf_id;
    m_book->read_time = stored->read_time;
}

void QMScrollViewController::replaceCatalogueEntry(const std::shared_ptr<QMEveryChapter>& chapter)
{
    const std::string id = QMSafeString(chapter->chapter_id);
    for (auto& held : m_catalogueArray) {
        if (QMSafeString(held->chapter_id) != id) continue;
        held = chapter;
        break;
    }
    // The shared source is given the list again so that it doesn't keep the replaced record. An id
    // that isn't held changes nothing in the list.
    QMBookSource::shareInstance().catalogueArray = m_catalogueArray;
}

// Fetches a chapter's text, checks it, writes its file and only then marks it as cached in the
// table and the catalogue. With read true the chapter is being waited for: the spinner runs,
// failures are shown and the pages are built at the end. With read false the same work goes on
// unseen.
void QMScrollViewController::downloadChapterContent(const std::shared_ptr<QMEveryChapter>& chapter, bool read)
{
    kMainQueue.check();
    if (!chapter) return;
    auto weak = weakSelf();
    if (read) {
        loadingView()->startAnimating();
        setFailedViewHidden(true);
        // Set before the request is sent, so the failed view's refresh repeats this very download
        // however it fails.
        failedView()->clickedRefreshAgain([weak, chapter] {
            if (auto self = weak.lock()) self->downloadChapterContent(chapter, true);
        });
    }
    // Shared by the ways this can fail: an unusable address, text that isn't accepted, a file that
    // couldn't be written and a failed request.
    auto failed = [weak, read] {
        auto self = weak.lock();
        if (!self || !read) return;
        self->loadingView()->stopAnimating();
        self->setFailedViewHidden(false);
        self->attachFailedGR();
    };
    const std::string url = QMSafeString(chapter->txt_url);
    if (!QMOperation::isTextAddress(url)) {
        // Put off to a later turn of the main queue, so the failure comes after this method has
        // returned, as it does for a request.
        ns::dispatchAsyncMain(failed);
        return;
    }
    // Copied now because the catalogue may be reloaded, or the record replaced by a bought one,
    // while the text is on its way. The result is matched by id for the same reason.
    const std::string bookId = QMSafeString(chapter->book_id);
    const std::string chapterId = QMSafeString(chapter->chapter_id);
    QMWebInstance::shareInstance()->downloadFileWithDict(
        json::object(), url,
        [weak, read, failed, bookId, chapterId](const std::string& body) {
            if (!QMOperation::isAcceptableText(body)) {
                failed();
                return;
            }
            onNewSerialQueue(kDownloadQueue, [weak, read, failed, bookId, chapterId, body] {
                // Cached only once the file really holds the text.
                const bool saved = FileManager::saveDataToDocument(bookId, chapterId, body);
                if (saved) QMChapterDAL::setChapterCachedWith(bookId, chapterId);
                ns::dispatchAsyncMain([weak, read, failed, saved, chapterId] {
                    auto self = weak.lock();
                    if (!self) return;
                    if (!saved) {
                        failed();
                        return;
                    }
                    // Marked on the entry held at this moment, which need not be the object the
                    // download started with.
                    for (auto& held : self->m_catalogueArray)
                        if (QMSafeString(held->chapter_id) == chapterId) held->isCached = "1";
                    if (!read) return;
                    // The file exists by now, so the chapter can be opened and paginated; the
                    // spinner stops only after the pages are in place.
                    self->startRead();
                    self->loadingView()->stopAnimating();
                    self->detachFailedGR();
                });
            });
        },
        [failed](const QMRequestFailure&) { failed(); }, {}, QMOperation::kMaxTextBytes);
}

void QMScrollViewController::updateUserbaseWithDict(const json& dict)
{
    kMainQueue.check();
    if (!dict.is_object()) return;
    auto reader = QMUserBase::shareInstance();
    reader->setModelValueWithDict(dict);
    QMUserBaseDAL::updateUserBaseWithModel(*reader);
}

// --- whole-book caching and the shelf ---------------------------------------------------------

void QMScrollViewController::updateBook()
{
    kMainQueue.check();
    // Caching needs the book on the shelf. The prompt's second button, index 1, adds it, and
    // addBookToShelfWithBack(false) then calls this method again, which gets past the check.
    if (!m_book->inShelf()) {
        auto weak = weakSelf();
        TJCustomAlertView::showTitle(kNoticeTitle, kCacheNeedsShelfMessage, {kCancelTitle, kAddToShelfTitle},
                                     [weak](size_t index) {
                                         auto self = weak.lock();
                                         if (self && index == 1) self->addBookToShelfWithBack(false);
                                     });
        return;
    }
    QMHandle::showAlertViewWith(kCachingToast);
    if (!m_operationQueue) m_operationQueue = std::make_shared<ns::OperationQueue>("legacy.reader.caching");
    // A cancelled flag is never reused: clearing it would revive the run that is still winding
    // down on it. A run that hasn't been cancelled shares its flag with the new one, so a single
    // cancel stops both.
    if (!m_cachingCancelled || *m_cachingCancelled) m_cachingCancelled = std::make_shared<std::atomic<bool>>(false);
    // Counted on the main queue before the task starts, so afterCaching can't miss a run that is
    // about to begin. cachingFinished takes it off again.
    ++m_cachingRuns;
    // The run holds the queue and the flag, never the screen: a screen that goes while
    // it runs is not ended on this thread.
    onNewSerialQueue(kCatalogueQueue, [weak = weakSelf(), id = bookId(), queue = m_operationQueue,
                                       cancelled = m_cachingCancelled] {
        for (const auto& chapter : QMChapterDAL::getNotCachedChapterWith(id)) {
            // Looked at between chapters: a cancelled run ends here at the latest after the
            // chapter under way.
            if (*cancelled) break;
            // Both handlers are empty, so a chapter that fails isn't noticed here. The check after
            // the loop finds it by its missing file.
            auto operation = std::make_shared<QMOperation>([] {}, [] {});
            operation->setChapter(chapter);
            queue->addOperation(operation);
            // Waiting after each chapter keeps this run from queueing the whole book at once,
            // which also makes a cancel take effect quickly.
            queue->waitUntilAllOperationsAreFinished();
        }
        // Whole-book cached only when every chapter the reader may read is stored.
        if (!*cancelled) {
            bool complete = true;
            for (const auto& chapter : QMChapterDAL::getAllChatperWith(id, true))
                if (hasAccess(*chapter) && !FileManager::checkChapterContentExist(*chapter)) complete = false;
            if (complete) QMCommonManager::setBookCached(id);
        }
        // Reported after a cancelled run as well, because forgetBookAndLeave may be waiting for
        // exactly that.
        ns::dispatchAsyncMain([weak] {
            if (auto self = weak.lock()) self->cachingFinished();
        });
    });
}

// With two runs under way the first to end only lowers the count; the actions kept by afterCaching
// start when the last one reports.
void QMScrollViewController::cachingFinished()
{
    if (m_cachingRuns > 0) --m_cachingRuns;
    if (m_cachingRuns > 0) return;
    // The list is taken out before its actions run, so one that calls afterCaching again doesn't
    // change the vector being walked. A moved-from vector has no promised content, hence the
    // clear.
    auto waiting = std::move(m_afterCaching);
    m_afterCaching.clear();
    for (auto& then : waiting) then();
}

// With no run under way the action runs at once, before this method returns. Otherwise it waits,
// and if the screen goes first it is dropped along with the list.
void QMScrollViewController::afterCaching(std::function<void()> then)
{
    if (m_cachingRuns == 0)
        then();
    else
        m_afterCaching.push_back(std::move(then));
}

void QMScrollViewController::addBookToShelfWithBack(bool back)
{
    kMainQueue.check();
    auto weak = weakSelf();
    // The detail page's request and storing: with no local shelf the book is stored
    // with an empty shelf id, for the next shelf sync to file.
    TJBookDetailManager::putBookIntoTheBookShelf(
        bookId(),
        [weak, back](std::shared_ptr<QMBook> stored, std::shared_ptr<QMEveryChapter>) {
            // Told whether or not this screen still shows.
            if (back) QMHandle::showAlertViewWith(kAddedToShelfToast);
            auto self = weak.lock();
            if (!self) return;
            // Has to be set before either way on: popScreen makes the screen disappear, where only
            // a book on the shelf saves its place, and updateBook would otherwise prompt for the
            // shelf again.
            self->m_book->is_inshelf = "1";
            if (stored) self->m_book->is_inshelf_id = stored->is_inshelf_id;
            if (back) {
                self->popScreen();
            } else {
                self->updateBook();
            }
        },
        {});
}

// --- pages ---------------------------------------------------------------------------------------

void QMScrollViewController::paginaterChapter(const std::shared_ptr<QMEveryChapter>& chapter)
{
    // The reader's settings are copied over on each call, since font, row height or box may have
    // changed since the last chapter. The previous chapter's pages are gone afterwards; page
    // controllers already built keep their own text and range.
    kMainQueue.check();
    if (!m_paginaterManager) m_paginaterManager = std::make_shared<QMPaginateManager>();
    m_paginaterManager->contentFont = m_readerSetter->font;
    m_paginaterManager->textReaderSize = m_readerSetter->textReadSize;
    m_paginaterManager->rowHeight = m_readerSetter->rowHeight;
    m_paginaterManager->chapter = chapter;
    m_paginaterManager->paginateChapter();
}

// Brings the paginator and the text source back to a page's chapter. Asking for a neighbour may
// already have moved them: on the last page of chapter 5 the page after it loads chapter 6, and if
// the reader then goes back instead, chapter 5 must be loaded again first. False means the chapter
// couldn't be opened.
bool QMScrollViewController::paginatorHolds(std::uint64_t chapterIndex)
{
    if (m_paginaterManager && m_paginaterManager->chapter &&
        static_cast<std::uint64_t>(m_paginaterManager->chapter->chapter_index) == chapterIndex) {
        // The source may have moved on even though the paginator hasn't, and preChapter and
        // nextChapter are called afterwards without naming a chapter.
        QMBookSource::shareInstance().currentChapterIndex = chapterIndex;
        return true;
    }
    const auto chapter = QMBookSource::shareInstance().openChapter(chapterIndex);
    if (!chapter) return false;
    paginaterChapter(chapter);
    return true;
}

// Run each time a chapter is opened, so it creates, parents and adds the page controller only
// where that hasn't been done yet. The paginator must already hold the chapter, because the last
// step turns the stored place into a page number.
void QMScrollViewController::initPageViewControler()
{
    kMainQueue.check();
    if (!m_pageViewController)
        m_pageViewController = ui::PageViewController::create(ui::PageViewControllerTransitionStyle::Scroll,
                                                               ui::PageViewControllerNavigationOrientation::Horizontal, 1);
    auto self = std::static_pointer_cast<QMScrollViewController>(shared_from_this());
    m_pageViewController->setDelegate(std::static_pointer_cast<ui::PageViewControllerDelegate>(self));
    m_pageViewController->setDataSource(std::static_pointer_cast<ui::PageViewControllerDataSource>(self));
    if (m_pageViewController->parentViewController().get() != this) addChildViewController(m_pageViewController);
    const auto& pageView = m_pageViewController->view();
    pageView->setFrame(view()->bounds());
    pageView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    if (pageView->superview() != view()) view()->addSubview(pageView);
    // The stored page as it stands, unless a place reached on it is kept beside it.
    const auto& source = QMBookSource::shareInstance();
    const ns::Range stored = source.openRange();
    // For a stored range of 400 with length 300, a reached place of 520 opens the page that now
    // holds character 520, which matters when the font has changed since. If the place is 400 as
    // well, the page is found from the range itself.
    const std::size_t reached = QMCommonManager::getReadedPlaceWithBookID(bookId());
    m_reached = Reached{source.currentChapterIndex, reached};
    showPage(reached != stored.location ? m_paginaterManager->pageOfLocation(reached)
                                        : m_paginaterManager->pageOfRange(stored));
}

// The sheet is one shared instance, so its state, type and delegate are set anew before it is
// shown.
void QMScrollViewController::showSubscribeSheet()
{
    auto sheet = QMOperateView::shareInstance();
    sheet->setSubscribeState(TJCacheFlag::tj_boolForAppend(TJCacheFlag::kBuyAppend, bookId()));
    sheet->setType(QMOperateView::kTypeSubscribe);
    sheet->delegate = std::static_pointer_cast<OperateDelegate>(weakSelf().lock());
    sheet->show();
    QMHandle::showAlertViewWith(kVipChapterToast);
}

// Puts a page on screen without animation. The paginator must already hold that page's chapter,
// since the number is looked up there.
void QMScrollViewController::showPage(std::size_t page)
{
    kMainQueue.check();
    if (!m_pageViewController || !m_paginaterManager) return;
    // Looks at the saved chapter. With none saved the position is -1, no chapter is found and no
    // sheet is shown.
    const auto saved = chapterAtIndex(
        static_cast<std::int64_t>(QMBookSource::getCurrentChapterIndexWithBookID(bookId())) - 1);
    if (saved && !hasAccess(*saved)) showSubscribeSheet();
    auto shown = readerVCWithPage(page);
    m_pageViewController->view()->setBackgroundColor(m_readerSetter->themeColor);
    m_pageViewController->setViewControllers({shown}, ui::PageViewControllerNavigationDirection::Forward, ui::Animated::No);
    // Run by hand for a page set in code, so the comment cache is trimmed and the neighbours are
    // fetched just as on a swipe. The new page is already the current one at this point.
    willTransitionToViewControllers(*m_pageViewController, {shown});
    auto& defaults = TJUserDefaults::shareInstance();
    if (!defaults.tj_boolForKey(TJUserDefaults::kReadGiudeCompleted)) {
        // Recorded before the guide is shown, so it comes up once even if the reader leaves
        // without closing it.
        defaults.tj_setBool(true, TJUserDefaults::kReadGiudeCompleted);
        createGuidePageView();
    }
}

// The share of the book read at the end of a page, from 0 to 1. With 1000 words in all, 300 in
// earlier chapters and a page covering 100 to 150, it is (300 + 150) / 1000 = 0.45. It mixes word
// counts with text positions, so the result is clamped.
double QMScrollViewController::percentageOf(std::int64_t chapterIndex, ns::Range range, std::size_t chapterEnd) const
{
    kMainQueue.check();
    // A book without a word count shows 0 % rather than a division by zero.
    const double total = static_cast<double>(m_book->totalWordCount());
    if (total <= 0) return 0;
    double before = 0;
    // A chapter with a negative count adds nothing, so the share can't be pulled backwards.
    for (const auto& chapter : m_catalogueArray)
        if (chapter->chapter_index < chapterIndex) before += static_cast<double>(std::max<std::int64_t>(0, chapter->wordCount()));
    const double end = static_cast<double>(range.location + range.length);
    double share;
    // The last chapter fills whatever the earlier ones leave, by its own text length, so its last
    // page reaches exactly 1 even if the word counts don't match the text. With 900 of 1000 words
    // before it, a page ending at 50 of 100 gives 0.9 + 0.1 * 0.5 = 0.95. An empty last chapter
    // gives 1.
    if (chapterIndex == m_book->chapterAmount()) {
        const double done = std::min(1.0, before / total);
        share = done + (1 - done) * (chapterEnd > 0 ? end / static_cast<double>(chapterEnd) : 1.0);
    } else {
        share = (before + end) / total;
    }
    return std::clamp(share, 0.0, 1.0);
}

// Builds a fresh controller for a page of the chapter the paginator holds now; callers bring it to
// the right chapter first. The page takes copies of its text, range and numbers, so it stays valid
// when the paginator moves on.
std::shared_ptr<QMReaderViewController> QMScrollViewController::readerVCWithPage(std::size_t page)
{
    kMainQueue.check();
    auto controller = QMReaderViewController::create();
    const auto& chapter = m_paginaterManager->chapter;
    const std::size_t count = m_paginaterManager->pageCount();
    controller->current_index = chapter ? static_cast<std::uint64_t>(std::max<std::int64_t>(0, chapter->chapter_index)) : 0;
    controller->setChapterTitle(chapter ? QMSafeString(chapter->chapter_title) : std::string());
    controller->currentPage = page;
    controller->totlePage = count;
    controller->setText(m_paginaterManager->stringOfPage(page));
    controller->textRange = m_paginaterManager->rangOfPage(page);
    controller->delegate = std::static_pointer_cast<ReadViewControllerDelegate>(weakSelf().lock());
    controller->setParagraphIndex(m_paginaterManager->firstParagraphIndex(page));
    // Comments that haven't loaded yet leave the page without counts. requestTsukkomiPage sets
    // them on the shown page when they arrive.
    const auto cached = m_tsukkomiDict.find(std::to_string(controller->current_index));
    controller->setTsukkomiDict(cached != m_tsukkomiDict.end() ? cached->second : QMReaderView::TsukkomiDict());
    controller->setReaderSetter(m_readerSetter);
    // The end of the last page is the chapter's text length: a last range of 2000 with length 150
    // gives 2150. A chapter without pages gives 0.
    const ns::Range last = count > 0 ? m_paginaterManager->rangOfPage(count - 1) : ns::Range{};
    controller->setPercentage(percentageOf(static_cast<std::int64_t>(controller->current_index), controller->textRange,
                                           last.location + last.length));
    // Comes last, since it works out first and last page from the two numbers set above.
    controller->render();
    return controller;
}

std::shared_ptr<QMReaderViewController> QMScrollViewController::currentReaderController() const
{
    kMainQueue.check();
    // Null until the first page has been set. The callers treat that as nothing being shown.
    if (!m_pageViewController || m_pageViewController->viewControllers().empty()) return nullptr;
    return asPage(m_pageViewController->viewControllers().front());
}

ui::ViewController::Ptr QMScrollViewController::viewControllerBeforeViewController(ui::PageViewController&,
                                                                                  const ui::ViewController::Ptr& controller)
{
    kMainQueue.check();
    const auto page = asPage(controller);
    if (!page || !paginatorHolds(page->current_index)) return nullptr;
    // Within the chapter it is simply the page before. From page 0 the previous chapter is
    // paginated and its last page is given, or page 0 when it has no pages; before the first
    // chapter there is none.
    if (page->currentPage > 0) return readerVCWithPage(page->currentPage - 1);
    const auto previous = QMBookSource::shareInstance().preChapter();
    if (!previous) return nullptr;
    paginaterChapter(previous);
    const std::size_t count = m_paginaterManager->pageCount();
    return readerVCWithPage(count > 0 ? count - 1 : 0);
}

ui::ViewController::Ptr QMScrollViewController::viewControllerAfterViewController(ui::PageViewController&,
                                                                                 const ui::ViewController::Ptr& controller)
{
    kMainQueue.check();
    const auto page = asPage(controller);
    if (!page || !paginatorHolds(page->current_index)) return nullptr;
    // A chapter without text yet shows one empty page.
    const std::size_t count = std::max<std::size_t>(m_paginaterManager->pageCount(), 1);
    // With 3 pages, page 1 leads to page 2, while page 2 fails the test and goes on to page 0 of
    // the next chapter.
    if (page->currentPage + 1 < count) return readerVCWithPage(page->currentPage + 1);
    const auto next = QMBookSource::shareInstance().nextChapter();
    if (!next) {
        // The text source stays on the page's own chapter.
        QMBookSource::shareInstance().currentChapterIndex = page->current_index;
        return nullptr;
    }
    paginaterChapter(next);
    return readerVCWithPage(0);
}

void QMScrollViewController::willTransitionToViewControllers(ui::PageViewController&,
                                                             const std::vector<ui::ViewController::Ptr>& pending)
{
    kMainQueue.check();
    const auto next = pending.empty() ? nullptr : asPage(pending.front());
    if (!next) return;
    // During a swipe this is the page being left. When showPage or a tapped turn calls this
    // method, the new page has already been set, so current and next are the same page.
    auto current = currentReaderController();
    if (!current) current = next;
    if (!m_paginaterManager || !m_paginaterManager->chapter ||
        static_cast<std::uint64_t>(m_paginaterManager->chapter->chapter_index) != next->current_index)
        paginatorHolds(next->current_index);
    // At a chapter's edge the comment cache is cut down to the current chapter, so it doesn't grow
    // with each chapter passed.
    if (next->currentPage == 0 || current->currentPage + 1 == current->totlePage) {
        const std::string keep = std::to_string(current->current_index);
        std::erase_if(m_tsukkomiDict, [&](const auto& entry) { return entry.first != keep; });
    }
    const auto chapter = static_cast<std::int64_t>(current->current_index);
    // This also asks again for the neighbours' comments that were just dropped, unless their load
    // is still under way. For chapter 5 the positions are 5 and 3, chapters 6 and 4.
    cacheNextChapter(chapter);
    if (chapter >= 2) cacheNextChapter(chapter - 2);
}

void QMScrollViewController::didFinishAnimating(ui::PageViewController&, bool, const std::vector<ui::ViewController::Ptr>&,
                                                bool completed)
{
    kMainQueue.check();
    // A swipe that was given up leaves the old page showing, so neither the place nor the bullet
    // comments may move.
    if (!completed) return;
    if (auto page = currentReaderController()) didFinishedTurnOver(page);
}

// Saves the exact place reached and the range of the page for each page, but the chapter number
// only when it is asked for or at a chapter's edge.
void QMScrollViewController::saveReadingPosition(const std::shared_ptr<QMReaderViewController>& page, bool boundary)
{
    const std::string id = bookId();
    const std::string range = ns::stringFromRange(page->textRange);
    QMCommonManager::saveReadedPlace(static_cast<std::int64_t>(page->current_index), range, placeOnPage(*page), id);
    QMCommonManager::saveCurrentPage(range, id);
    // A turn into another chapter lands on its first page going forward or its last going back, so
    // testing the edges catches each change of chapter by turning. A chapter without pages counts
    // as an edge too.
    const bool edge = page->currentPage == 0 || page->currentPage + 1 >= page->totlePage;
    if (!boundary && !edge) return;
    const auto chapter = chapterAtIndex(static_cast<std::int64_t>(page->current_index) - 1);
    if (!chapter) return;
    QMCommonManager::saveCurrentChapter(static_cast<std::int64_t>(page->current_index), id);
    ArchiveManager::archiveSaveReadChapterWith(chapter, QMSafeString(chapter->book_id));
}

void QMScrollViewController::didFinishedTurnOver(const std::shared_ptr<QMReaderViewController>& page)
{
    kMainQueue.check();
    if (!page) return;
    const auto chapter = chapterAtIndex(static_cast<std::int64_t>(page->current_index) - 1);
    if (!chapter) return;
    if (hasAccess(*chapter)) {
        // A turn moves the place to the page turned to.
        m_reached = Reached{page->current_index, page->textRange.location};
        // The place is set first because saveReadingPosition reads it back through placeOnPage.
        // Saving also has to come before openDanmu below, which plays the saved chapter: at an
        // edge page the new number is stored here.
        saveReadingPosition(page, false);
        // At a chapter's first or last page the bullet comments play that chapter.
        const bool edge = page->currentPage == 0 || page->currentPage + 1 >= page->totlePage;
        if (edge && m_readerSetter->isBarrageOpen) openDanmu(true);
        auto sheet = QMOperateView::shareInstance();
        if (!sheet->isHide()) sheet->hide();
        // An empty page stands for a chapter whose text isn't there yet. It is fetched as a
        // chapter to read, which rebuilds the pages when done.
        if (page->text().empty()) {
            downloadChapterContent(chapter, true);
        } else {
            setFailedViewHidden(true);
            detachFailedGR();
        }
    } else {
        // A locked chapter moves neither the place nor the saved chapter, so the book opens again
        // at the last readable page.
        showSubscribeSheet();
    }
    if (m_setterManager) m_setterManager->hideAllManagerViews();
    setStatusBarHidden(true);
}

void QMScrollViewController::turnToPreviousReaderViewController(const std::shared_ptr<QMReaderViewController>& page)
{
    kMainQueue.check();
    if (!m_pageViewController) return;
    auto previous = viewControllerBeforeViewController(*m_pageViewController, page);
    if (!previous) return;
    // Touches are off while the page slides, so a second tap can't start another turn before this
    // one has been recorded. The completion turns them on again.
    m_pageViewController->view()->setUserInteractionEnabled(false);
    m_pageViewController->setViewControllers(
        {previous}, ui::PageViewControllerNavigationDirection::Reverse, ui::Animated::Yes,
        [weak = weakSelf(), previous](bool) {
            auto self = weak.lock();
            if (!self || !self->m_pageViewController) return;
            self->m_pageViewController->view()->setUserInteractionEnabled(true);
            // Both steps that follow a swipe are run here by hand, so a tapped turn caches the
            // neighbours, saves the place and updates the band in the same way.
            self->willTransitionToViewControllers(*self->m_pageViewController, {previous});
            self->didFinishAnimating(*self->m_pageViewController, true, {previous}, true);
        });
}

// The forward twin of turnToPreviousReaderViewController. With no page after this one nothing
// happens, and touches are never switched off.
void QMScrollViewController::turnToNextReaderViewController(const std::shared_ptr<QMReaderViewController>& page)
{
    kMainQueue.check();
    if (!m_pageViewController) return;
    auto next = viewControllerAfterViewController(*m_pageViewController, page);
    if (!next) return;
    m_pageViewController->view()->setUserInteractionEnabled(false);
    m_pageViewController->setViewControllers(
        {next}, ui::PageViewControllerNavigationDirection::Forward, ui::Animated::Yes,
        [weak = weakSelf(), next](bool) {
            auto self = weak.lock();
            if (!self || !self->m_pageViewController) return;
            self->m_pageViewController->view()->setUserInteractionEnabled(true);
            self->willTransitionToViewControllers(*self->m_pageViewController, {next});
            self->didFinishAnimating(*self->m_pageViewController, true, {next}, true);
        });
}

// --- menus, failure and the guide -------------------------------------------------------------

void QMScrollViewController::showTopAndBottomView()
{
    kMainQueue.check();
    auto sheet = QMOperateView::shareInstance();
    // A tap while the sheet is up only closes it; the menus take another tap.
    if (!sheet->isHide()) {
        sheet->hide();
        return;
    }
    if (!m_setterManager) return;
    // Worked out only when the menus are about to appear, because the bookmark button isn't seen
    // before that.
    if (m_setterManager->topIsHide()) {
        bool marked = false;
        if (const auto page = currentReaderController()) {
            const std::string barrage = m_readerSetter->isBarrageOpen ? "1" : "0";
            const ns::Range shown = page->textRange;
            for (const auto& mark : QMBookMarkDAL::getMarkWith(bookId(), std::to_string(page->current_index), barrage)) {
                // Only the start of a mark counts, so it is still found after the page breaks have
                // moved. A mark at 520 belongs to a page of 400 with length 300, which covers 400
                // to 699; one at 700 belongs to the next page.
                const std::size_t at = ns::rangeFromString(QMSafeString(mark->offset_range)).location;
                if (at >= shown.location && at < shown.location + shown.length) marked = true;
            }
        }
        m_setterManager->setbookMarkBtnSelect(marked);
    }
    m_setterManager->showOrHideManagerViewsOnView(view());
    // Read after the toggle above, so the status bar shows together with the menus and goes with
    // them.
    setStatusBarHidden(m_setterManager->topIsHide());
}

bool QMScrollViewController::failedGRAttached() const
{
    kMainQueue.check();
    // Tests isViewLoaded first, so that merely asking doesn't load the view. The cast below is
    // needed because view() can't be called on a const screen.
    if (!m_failedGR || !isViewLoaded()) return false;
    const auto& recognizers = const_cast<QMScrollViewController*>(this)->view()->gestureRecognizers();
    return std::find(recognizers.begin(), recognizers.end(), m_failedGR) != recognizers.end();
}

// The tap brings up the menus while no readable page is there to ask for them. One recogniser is
// made and reused, and it is added only if it isn't on the view already.
void QMScrollViewController::attachFailedGR()
{
    if (!m_failedGR) {
        m_failedGR = ui::TapGestureRecognizer::create([weak = weakSelf()](ui::GestureRecognizer&) {
            if (auto self = weak.lock()) self->showTopAndBottomView();
        });
    }
    if (!failedGRAttached()) view()->addGestureRecognizer(m_failedGR);
}

void QMScrollViewController::detachFailedGR()
{
    if (m_failedGR && isViewLoaded()) view()->removeGestureRecognizer(m_failedGR);
}

// An empty retry leaves the failed view's earlier action in place, so pass one wherever the reader
// can repeat the step.
void QMScrollViewController::showFailedView(std::function<void()> retry)
{
    if (retry) failedView()->clickedRefreshAgain(std::move(retry));
    setFailedViewHidden(false);
    attachFailedGR();
}

void QMScrollViewController::createGuidePageView()
{
    kMainQueue.check();
    // The window owns the guide and this screen only watches it, so the weak pointer turns empty
    // once the guide has been closed and doubles as the test for whether it still shows.
    if (m_guideView.lock()) return;
    auto window = ui::Window::keyWindow();
    if (!window) return;
    const ui::Rect bounds(ui::Point{}, view()->bounds().size);
    auto guide = ui::View::create(bounds);
    guide->setBackgroundColor(ui::Color::black());
    guide->setAlpha(kGuideAlpha);
    auto button = ui::Button::create(bounds);
    if (auto image = TJReaderPictures::imageNamed(kGuideImageName))
        button->setBackgroundImage(image->resizableWithCapInsets(ui::EdgeInsets{}));
    button->setAccessibilityIdentifier(kGuideImageName);
    // The guide owns the button and the button owns this action; a strong pointer here would close
    // the circle and keep both alive.
    std::weak_ptr<ui::View> weakGuide = guide;
    button->addAction(ui::ControlEventTouchUpInside, [weakGuide](ui::Control&) {
        if (auto shown = weakGuide.lock()) shown->removeFromSuperview();
    });
    guide->addSubview(button);
    window->addSubview(guide);
    m_guideView = guide;
}

// --- the menus' choices ------------------------------------------------------------------------

void QMScrollViewController::setterManagerSaveBookmark(QMSetterManager&, bool save)
{
    kMainQueue.check();
    const auto page = currentReaderController();
    if (!page) return;
    QMBookMark mark;
    mark.book_id = bookId();
    mark.chapter_index = std::to_string(page->current_index);
    mark.offset_range = ns::stringFromRange(page->textRange);
    // Book, chapter and range are filled in by now and are all that a removal is given. The rest
    // is needed only for saving.
    if (!save) {
        QMBookMarkDAL::deleteMark(mark);
        return;
    }
    mark.chapter_title = page->chapterTitle();
    const std::string& text = page->text();
    // The page's first line is the excerpt. Without a line break find returns npos, and substr
    // then takes the whole text.
    mark.mark_content = text.substr(0, text.find('\n'));
    const double now = QMDateManager::convertDateToTimeInterval(ns::now(), true);
    mark.mark_time = std::to_string(static_cast<long long>(std::llround(now)));
    mark.barrage_open = m_readerSetter->isBarrageOpen ? "1" : "0";
    QMBookMarkDAL::updateTableWith(mark);
}

void QMScrollViewController::setterManagerShowCatalogueWith(QMSetterManager&, std::weak_ptr<CatalogueDelegate> picks)
{
    kMainQueue.check();
    auto catalogue = QMScreenRoutes::make(QMScreenRoutes::shared().catalogue, m_book, false, std::move(picks));
    if (auto navigation = navigationController(); navigation && catalogue) qmPushViewController(*navigation, catalogue);
}

void QMScrollViewController::setterManagerClickCatalogue(QMSetterManager&, std::int64_t chapter)
{
    kMainQueue.check();
    jumpToChapter(chapter, kFirstPageRange);
}

void QMScrollViewController::setterManagerClickBookmark(QMSetterManager&, std::int64_t chapter, const std::string& range)
{
    kMainQueue.check();
    jumpToChapter(chapter, range);
}

void QMScrollViewController::jumpToChapter(std::int64_t chapter, const std::string& range)
{
    const std::string id = bookId();
    // The target is saved before the catalogue is loaded again, because setBookSource opens
    // whatever place is saved. If the stored list turns out not to reach that chapter, the shown
    // page stays.
    QMCommonManager::saveCurrentChapter(chapter, id);
    QMCommonManager::saveCurrentPage(range, id);
    onNewSerialQueue(kDataQueue, [weak = weakSelf(), id] {
        auto stored = QMChapterDAL::getAllChatperWith(id, true);
        ns::dispatchAsyncMain([weak, stored = std::move(stored)]() mutable {
            auto self = weak.lock();
            if (!self) return;
            self->m_catalogueArray = std::move(stored);
            self->setBookSource();
        });
    });
}

// The reached place counts only if it lies in this chapter and on this page; otherwise the page's
// start is used. With 520 reached, a page of 400 with length 300 gives 520, and a page of 700 with
// length 300 gives 700.
std::size_t QMScrollViewController::placeOnPage(const QMReaderViewController& page) const
{
    if (m_reached && m_reached->chapter == page.current_index && page.textRange.contains(m_reached->location))
        return m_reached->location;
    return page.textRange.location;
}

// Cuts the shown chapter again after a change of font, row height or box, and shows the page that
// holds the same text. Change the setter first, then call this.
void QMScrollViewController::repaginateKeepingText()
{
    const auto page = currentReaderController();
    if (!page || !paginatorHolds(page->current_index)) return;
    // NOTE: the page that holds the place reached, not the one that holds most of the
    // page shown: that one may start after the place (the text between skipped), and
    // each change would move the reader again from where the last one left him.
    const std::size_t reached = placeOnPage(*page);
    m_reached = Reached{page->current_index, reached};
    // Needed even after paginatorHolds, which leaves the settings alone when the chapter is
    // already loaded.
    m_paginaterManager->contentFont = m_readerSetter->font;
    m_paginaterManager->rowHeight = m_readerSetter->rowHeight;
    m_paginaterManager->textReaderSize = m_readerSetter->textReadSize;
    m_paginaterManager->paginateChapter();
    // The place is passed on, not the new page's start. If 520 is reached and the new page starts
    // at 450, a second change still looks for 520, so repeated changes don't drift backwards.
    showPage(m_paginaterManager->pageOfLocation(reached));
}

void QMScrollViewController::setterManagerSetReadViewFontSize(QMSetterManager&, std::int64_t fontSize)
{
    kMainQueue.check();
    // A size below nothing would wrap to an enormous one; it reads 0.
    m_readerSetter->font = static_cast<std::uint64_t>(std::max<std::int64_t>(0, fontSize));
    repaginateKeepingText();
}

void QMScrollViewController::setterManagerSetReadTextRowHeight(QMSetterManager&, std::int64_t rowHeight)
{
    kMainQueue.check();
    m_readerSetter->rowHeight = rowHeight;
    repaginateKeepingText();
}

void QMScrollViewController::setterManagerSetReadViewBackgroundColor(QMSetterManager&, std::int64_t theme)
{
    kMainQueue.check();
    setWordColorAndThemeColor(theme);
    const auto page = currentReaderController();
    if (!page || !paginatorHolds(page->current_index)) return;
    // Colours don't move page breaks, so the same page number is built again. The paginator had to
    // be brought back first, as it may have been left on a neighbouring chapter.
    showPage(page->currentPage);
}

void QMScrollViewController::setterManagerSetBarrageShowInViewAtLeftOrRight(QMSetterManager&, bool left)
{
    kMainQueue.check();
    // The page shares this setter, so the side has to be changed before drawReaderViewAgain, which
    // compares it with the side last drawn and rebuilds only if it differs.
    m_readerSetter->isDanmuAtLeft = left;
    const auto page = currentReaderController();
    if (!page) return;
    const auto cached = m_tsukkomiDict.find(std::to_string(page->current_index));
    page->setTsukkomiDict(cached != m_tsukkomiDict.end() ? cached->second : QMReaderView::TsukkomiDict());
    page->drawReaderViewAgain();
}

// --- the more menu ---------------------------------------------------------------------------------

std::vector<std::string> QMScrollViewController::moreMenuTitles(bool full)
{
    kMainQueue.check();
    if (full) return {"后台下载或更新", "投推荐票", "投月票", "订阅", "打赏", "章节报错", "进入书评区"};
    return {"后台下载或更新", "投推荐票", "章节报错", "进入书评区"};
}

void QMScrollViewController::setterManagerClickedBtnShowMore(QMSetterManager&)
{
    kMainQueue.check();
    // Built once, as tall as its rows: the number of titles times the row height, plus padding.
    // Later calls only show it or put it away.
    if (!m_moreView) {
        const auto titles = moreMenuTitles(QMSafeString(m_book->originate) == kOriginateFull);
        const double width = screenSize().width;
        m_moreView = RQTitleView::create(ui::Rect(width - kMoreMenuRightInset, kMoreMenuTop, kMoreMenuWidth,
                                                  kMoreMenuRowHeight * static_cast<double>(titles.size()) + kMoreMenuPadding));
        m_moreView->setBackgroundColor(ui::Color::rgba(1, 0, 0, 1));
        m_moreView->isTitleView = false;
        m_moreView->moreDelegate = std::static_pointer_cast<MoreDelegate>(weakSelf().lock());
        m_moreView->setDataSource(titles);
    }
    if (m_moreView->isAppear())
        m_moreView->dismiss();
    else
        m_moreView->show();
}

void QMScrollViewController::showOperateSheet(std::uint64_t type)
{
    auto sheet = QMOperateView::shareInstance();
    sheet->setType(type);
    sheet->delegate = std::static_pointer_cast<OperateDelegate>(weakSelf().lock());
    sheet->show();
}

void QMScrollViewController::jumpToRecommendArea()
{
    kMainQueue.check();
    auto area = QMScreenRoutes::make(QMScreenRoutes::shared().reviewArea, bookId());
    if (auto navigation = navigationController(); navigation && area)
        navigation->pushViewController(area, ui::Animated::Yes);
}

void QMScrollViewController::didSelectIndexType(unsigned type)
{
    kMainQueue.check();
    if (m_moreView) m_moreView->dismiss();
    // The types don't follow the order of the titles: 2 starts the caching, whose title comes
    // first in both lists, and 0 opens the review area, whose title comes last. A number without a
    // case only closes the menu.
    switch (type) {
    case 0: jumpToRecommendArea(); break;
    case 2: updateBook(); break;
    case 3: showOperateSheet(QMOperateView::kTypeRecommend); break;
    case 4: showOperateSheet(QMOperateView::kTypeMonthVote); break;
    case 5: showOperateSheet(QMOperateView::kTypeSubscribe); break;
    case 6: showOperateSheet(QMOperateView::kTypeAward); break;
    case 7: {
        const auto page = currentReaderController();
        auto report = QMScreenRoutes::make(QMScreenRoutes::shared().chapterReport,
                                             QMSafeString(m_book->book_name) + " " +
                                                 (page ? page->chapterTitle() : std::string()));
        if (auto navigation = navigationController(); navigation && report)
            navigation->pushViewController(report, ui::Animated::Yes);
        break;
    }
    default: break;
    }
}

void QMScrollViewController::setterManagerSetBarrageSpeed(QMSetterManager&, std::int64_t speed)
{
    kMainQueue.check();
    if (m_danmuManager) m_danmuManager->setDanmuRunSpeed(static_cast<double>(speed));
}

void QMScrollViewController::setterManagerSetBarrageViewBackgroundColor(QMSetterManager&, std::optional<ui::Color> color,
                                                                        std::int64_t)
{
    kMainQueue.check();
    if (m_danmuManager) m_danmuManager->setBandColor(color);
}

// --- paragraph and bullet comments ---------------------------------------------------------------

const QMReaderView::TsukkomiDict* QMScrollViewController::tsukkomiOfChapter(std::uint64_t chapter) const
{
    // The pointer leads into the cache and lasts until that chapter's entry is erased, which
    // happens at a chapter's edge. Use it at once and don't keep it.
    kMainQueue.check();
    const auto found = m_tsukkomiDict.find(std::to_string(chapter));
    return found == m_tsukkomiDict.end() ? nullptr : &found->second;
}

void QMScrollViewController::loadTsukkomiIfMissing(std::int64_t chapter)
{
    const std::string key = std::to_string(chapter);
    // A chapter loaded with no comments has an empty entry and counts as loaded, so it isn't asked
    // for on each turn. One still loading isn't asked for twice.
    if (chapter < 1 || m_tsukkomiDict.count(key) || m_tsukkomiLoading.count(key)) return;
    getTsukkomiFromServeWithPage(0, key);
}

void QMScrollViewController::getTsukkomiFromServeWithPage(std::int64_t page, const std::string& chapterText)
{
    kMainQueue.check();
    // A chapter number outside the catalogue has no comments to load.
    const std::int64_t number = QMTextInteger(chapterText);
    if (!chapterAtIndex(number - 1) || page < 0) return;
    const std::string key = std::to_string(number);
    // Page 0 begins a new load with a number of its own, which outdates the one before. If load 7
    // is under way and page 0 is asked for again as load 8, a late answer to 7 no longer matches
    // and is dropped, so pages of two loads never mix.
    if (page == 0 || !m_tsukkomiLoad.count(key)) {
        m_tsukkomiLoad[key] = ++m_tsukkomiLoads;
        m_tsukkomiLoading.insert(key);
    }
    requestTsukkomiPage(page, number, m_tsukkomiLoad[key]);
}

// Fetches one page of a chapter's comments and asks for the following one from its own answer, so
// the pages arrive in order. The load number is passed along unchanged from page to page.
void QMScrollViewController::requestTsukkomiPage(std::int64_t page, std::int64_t number, std::uint64_t load)
{
    const auto chapter = chapterAtIndex(number - 1);
    if (!chapter) return;
    const std::string key = std::to_string(number);
    json params = json::object();
    params["chapter_id"] = QMSafeString(chapter->chapter_id);
    params["count"] = kTsukkomiPageSize;
    params["page"] = page;
    auto weak = weakSelf();
    // The load is over: its chapter may be asked for again.
    auto finished = [weak, key, load] {
        auto self = weak.lock();
        // An outdated load must not clear the mark, since it now belongs to the newer one.
        if (self && self->m_tsukkomiLoad[key] == load) self->m_tsukkomiLoading.erase(key);
    };
    QMWebInstance::shareInstance()->asynPostWithDict(
        params, kTsukkomiListPath,
        [weak, page, key, number, load, finished](const json& data) {
            auto self = weak.lock();
            if (!self || self->m_tsukkomiLoad[key] != load) return;
            const QMTsukkomiAnswer answer(data);
            const json& list = answer.tsukkomi_list;
            // NOTE: an answer without a list is no page: the cache keeps what it held.
            if (!list.is_array()) {
                finished();
                return;
            }
            auto& entry = self->m_tsukkomiDict[key];
            // Cleared only once a usable first page is here, so the old comments stay visible
            // until then. Later pages add to the entry.
            if (page == 0) entry.clear();
            const std::size_t received = putTsukkomiPage(entry, list);
            // NOTE: a page that brought nothing ends the paging, whatever total the
            // answer claims: a wrong total never asks for pages without end.
            const std::int64_t total = QMTsukkomiAnswer::count(answer.total_num).value_or(0);
            // If a page held 50 and the total were 120, page 0 (50 < 120) and page 1 (100 < 120)
            // would ask on, and page 2 (150) would end the load. A missing total counts as 0 and
            // ends it after the first page.
            if (received > 0 && (page + 1) * kTsukkomiPageSize < total)
                self->requestTsukkomiPage(page + 1, number, load);
            else
                finished();

            const auto shown = self->currentReaderController();
            if (!shown || static_cast<std::int64_t>(shown->current_index) != number) return;
            // Sets the full counts rather than adding to them, because the entry holds the earlier
            // pages as well and would otherwise be counted twice.
            for (const auto& [paragraph, comments] : entry)
                shown->addTsukkmoiNumberAtParagraphIndex(QMTextInteger(paragraph),
                                                         static_cast<std::int64_t>(comments.size()), false);
            // The band is refilled from the whole cache, so it plays the pages loaded so far and
            // not just this one.
            if (self->m_readerSetter->isBarrageOpen) {
                if (self->m_danmuManager) self->m_danmuManager->currentChapterIndex = -1;
                self->openDanmu(true);
            }
        },
        [finished](const QMRequestFailure&) { finished(); });
}

std::size_t QMScrollViewController::putTsukkomiPage(QMReaderView::TsukkomiDict& entry, const json& list)
{
    kMainQueue.check();
    // Counts the objects received, and the caller ends the paging at 0. Entries of another kind
    // are skipped and don't count.
    std::size_t taken = 0;
    if (!list.is_array()) return taken;
    for (const auto& item : list) {
        if (!item.is_object()) continue;
        ++taken;
        std::shared_ptr<const QMTsukkomi> tsukkomi = QMTsukkomi::initWithDict(item);
        // Each one first: a list holds the server's order reversed.
        auto& comments = entry[std::to_string(tsukkomi->paragraph_index)];
        // With A, B, C received for a paragraph the entry reads C, B, A, and a D from the next
        // page goes in front of them.
        comments.insert(comments.begin(), std::move(tsukkomi));
    }
    return taken;
}

void QMScrollViewController::getTsukkomiNumberFromServer(const std::string& chapterId)
{
    kMainQueue.check();
    json params = json::object();
    params["chapter_id"] = chapterId;
    QMWebInstance::shareInstance()->asynPostWithDict(params, kTsukkomiNumPath, [](const json&) {},
                                                     [](const QMRequestFailure&) {});
}

std::shared_ptr<DanmuDataSource> QMScrollViewController::danmuSourceOf(const QMTsukkomi& tsukkomi)
{
    const auto simple = TJSimplifyTsukkomi::tsukkomiWithLongModel(tsukkomi);
    auto source = DanmuManager::converTsukkomiIntoDanmuSource(*simple);
    source->gender = simple->gender == 1;
    return source;
}

// Switches the band on or off, and also serves to refill it while it is on, so it may be called
// repeatedly. It changes the text box too but builds no pages: the callers that really switch the
// band run repaginateKeepingText afterwards.
void QMScrollViewController::openDanmu(bool open)
{
    kMainQueue.check();
    m_readerSetter->isBarrageOpen = open;
    const ui::Size screen = screenSize();
    if (!open) {
        m_readerSetter->textReadSize = {screen.width - kTextInsetWidth, screen.height - kTextInsetHeight};
        if (m_danmuManager) m_danmuManager->showDanmuView(false);
        return;
    }
    m_readerSetter->textReadSize = {screen.width - kTextInsetWidth, screen.height - kTextInsetHeightBarrage};
    if (!m_danmuManager) {
        m_danmuManager = DanmuManager::create();
        m_danmuManager->delegate = std::static_pointer_cast<DanmuManagerDelegate>(weakSelf().lock());
        m_danmuManager->setDanmuFrame({0, screen.height - kBandHeight, screen.width, kBandHeight});
    }
    // The band is made once and lies along the bottom of the screen. It is brought to the front on
    // each call because the page view may have been added over it.
    if (m_danmuManager->danmuView()->superview() != view()) view()->addSubview(m_danmuManager->danmuView());
    view()->bringSubviewToFront(m_danmuManager->danmuView());

    // The saved chapter's comments, paragraph by paragraph in number order.
    const std::uint64_t chapter = QMBookSource::getCurrentChapterIndexWithBookID(bookId());
    std::vector<std::shared_ptr<DanmuDataSource>> sources;
    if (const auto* entry = tsukkomiOfChapter(chapter)) {
        // The cache is sorted by text, where "10" comes before "2", so the paragraph numbers are
        // read as integers and sorted again. The vectors are only pointed to, not copied.
        std::vector<std::pair<std::int64_t, const std::vector<std::shared_ptr<const QMTsukkomi>>*>> paragraphs;
        for (const auto& [paragraph, comments] : *entry) paragraphs.emplace_back(QMTextInteger(paragraph), &comments);
        std::stable_sort(paragraphs.begin(), paragraphs.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        const auto played = chapterAtIndex(static_cast<std::int64_t>(chapter) - 1);
        const std::string chapterId = played ? QMSafeString(played->chapter_id) : std::string();
        for (const auto& [paragraph, comments] : paragraphs)
            for (const auto& tsukkomi : *comments)
                // A comment that shows nothing would fly invisibly and hold its lane. An
                // own comment still waiting flies on its own road, first and in green.
                if (tsukkomi && DanmuView::hasShownText(tsukkomi->tsukkomi_content.value_or("")) &&
                    !m_ownComments.waits(chapterId, QMSafeString(tsukkomi->tsukkomi_id),
                                         QMSafeString(tsukkomi->tsukkomi_content)))
                    sources.push_back(danmuSourceOf(*tsukkomi));
    }
    // Set before handOwnComments, which finds the chapter whose own comments are due by this
    // number.
    m_danmuManager->currentChapterIndex = static_cast<std::int64_t>(chapter);
    m_danmuManager->changeDataArray(sources);
    handOwnComments();
    // A band that stood still has to be set going again in the way its state needs. One that is
    // already running simply goes on with the new list.
    switch (m_danmuManager->state()) {
    case DanmuManager::Stopped: m_danmuManager->showDanmuView(true); break;
    case DanmuManager::Paused: m_danmuManager->resumeDanmu(); break;
    case DanmuManager::Empty: m_danmuManager->restartDanmu(); break;
    default: break;
    }
}

void QMScrollViewController::openBarrageView()
{
    kMainQueue.check();
    QMCommonManager::saveBarrageFlag(true);
    // openDanmu comes before the pagination because it sets the smaller text box that the pages
    // are then cut to. closeDanmu keeps the same order for the larger one.
    openDanmu(true);
    repaginateKeepingText();
}

void QMScrollViewController::closeDanmu()
{
    kMainQueue.check();
    QMCommonManager::saveBarrageFlag(false);
    openDanmu(false);
    repaginateKeepingText();
}

void QMScrollViewController::sendDanmu()
{
    kMainQueue.check();
    if (!m_commentView) {
        m_commentView = QMCommentView::create();
        m_commentView->setDelegate(std::static_pointer_cast<QMCommentDelegate>(weakSelf().lock()));
        m_commentView->setAnswerComment(false);
    }
    m_commentView->show();
}

std::string QMScrollViewController::addToCache(const std::string& chapter, const std::shared_ptr<const QMTsukkomi>& tsukkomi)
{
    const std::string paragraph = std::to_string(tsukkomi->paragraph_index);
    auto& comments = m_tsukkomiDict[chapter][paragraph];
    // Compares pointers, so this catches the same object given twice. Repeated announcements of
    // one comment have already been turned away by m_ownComments.add in both callers.
    if (std::find(comments.begin(), comments.end(), tsukkomi) == comments.end()) comments.insert(comments.begin(), tsukkomi);
    return paragraph;
}

void QMScrollViewController::postComment(const std::string& text)
{
    kMainQueue.check();
    // The paragraph comments of this screen pass no posting gate.
    const auto page = currentReaderController();
    const auto chapter = page ? chapterAtIndex(static_cast<std::int64_t>(page->current_index) - 1) : nullptr;
    if (!chapter) return;
    const std::string chapterId = QMSafeString(chapter->chapter_id);
    // Number and id are taken when the comment is sent, so it is filed under this chapter even if
    // the reader has turned to another by the time the answer comes.
    const std::string number = std::to_string(page->current_index);
    json params = json::object();
    params["book_id"] = QMSafeString(chapter->book_id).empty() ? bookId() : QMSafeString(chapter->book_id);
    params["chapter_id"] = chapterId;
    // NOTE: the comment belongs to the paragraph at the top of the page shown, in the
    // numbering of the page's markers, rather than always to the first paragraph.
    params["paragraph_index"] = page->renderView()->paragraphIndex() + 1;
    params["tsukkomi_content"] = text;
    QMWebInstance::shareInstance()->asynPostWithDict(
        params, kAddTsukkomiPath,
        [weak = weakSelf(), chapterId, number](const json& data) {
            // Told whether or not this screen still shows; its bullet comments are its own.
            QMHandle::showAlertViewWith(kPostSuccessToast);
            auto self = weak.lock();
            if (!self) return;
            std::shared_ptr<const QMTsukkomi> tsukkomi = QMTsukkomi::initWithDict(QMTsukkomiAnswer(data).tsukkomi_info);
            // An answer about another chapter is added nowhere.
            if (QMSafeString(tsukkomi->chapter_id) != chapterId || !self->m_ownComments.add(tsukkomi)) return;
            self->addToCache(number, tsukkomi);
            const auto shown = self->currentReaderController();
            // The marker grows by one only if the chapter is still the one shown. Otherwise the
            // cached entry supplies the count when its page is built.
            if (shown && std::to_string(shown->current_index) == number)
                shown->addTsukkmoiNumberAtParagraphIndex(tsukkomi->paragraph_index, 1, true);
            // True means the band exists and was given something, so the pointer may be used here
            // without another test.
            if (self->handOwnComments()) DanmuOwnComments::letFly(*self->m_danmuManager);
        },
        [](const QMRequestFailure&) {});
}

void QMScrollViewController::refreshBarrage(const std::shared_ptr<const QMTsukkomi>& tsukkomi)
{
    kMainQueue.check();
    // Announced again, it is the same comment: counted and flown once.
    if (!m_ownComments.add(tsukkomi)) return;
    const auto page = currentReaderController();
    const auto chapter = page ? chapterAtIndex(static_cast<std::int64_t>(page->current_index) - 1) : nullptr;
    // A comment on a chapter that isn't shown reaches neither cache nor marker, but it is still
    // offered to the band below, which may be playing a different chapter from the page.
    if (chapter && QMSafeString(chapter->chapter_id) == QMSafeString(tsukkomi->chapter_id)) {
        addToCache(std::to_string(page->current_index), tsukkomi);
        page->addTsukkmoiNumberAtParagraphIndex(tsukkomi->paragraph_index, 1, true);
    }
    if (handOwnComments()) DanmuOwnComments::letFly(*m_danmuManager);
}

// Hands the band the reader's own waiting comments for the chapter it plays. It gives false while
// bullet comments are off, before the band is made and when its chapter number isn't in the
// catalogue; -1, for instance, looks up position -2 and finds nothing.
bool QMScrollViewController::handOwnComments()
{
    if (!m_readerSetter->isBarrageOpen || !m_danmuManager) return false;
    const auto played = chapterAtIndex(m_danmuManager->currentChapterIndex - 1);
    return played && m_ownComments.handTo(*this, *m_danmuManager, QMSafeString(played->chapter_id));
}

void QMScrollViewController::presentViewController(const std::string&, std::int64_t paragraph)
{
    kMainQueue.check();
    const auto page = currentReaderController();
    const auto chapter = page ? chapterAtIndex(static_cast<std::int64_t>(page->current_index) - 1) : nullptr;
    auto navigation = navigationController();
    if (!chapter || !navigation) return;
    if (auto comments = QMScreenRoutes::make(QMScreenRoutes::shared().paragraphComments, QMSafeString(chapter->chapter_id),
                                              std::to_string(paragraph)))
        qmPushViewController(*navigation, comments);
}

// --- tickets, reward and purchases -------------------------------------------------------------------

void QMScrollViewController::jumpToStore()
{
    kMainQueue.check();
    auto navigation = navigationController();
    if (auto recharge = QMScreenRoutes::make(QMScreenRoutes::shared().rechargeCentre); navigation && recharge)
        navigation->pushViewController(recharge, ui::Animated::Yes);
}

void QMScrollViewController::showGetYP()
{
    kMainQueue.check();
    auto navigation = navigationController();
    if (auto guide = QMScreenRoutes::make(QMScreenRoutes::shared().monthlyTicketGuide); navigation && guide)
        navigation->pushViewController(guide, ui::Animated::Yes);
}

void QMScrollViewController::castRecommendVote(std::int64_t count)
{
    kMainQueue.check();
    loadingView()->startAnimating();
    // Takes any arguments, so the same function ends the spinner when called plainly on success
    // and when passed as the failure handler, which receives the failure.
    auto stop = [weak = weakSelf()](auto&&...) {
        if (auto self = weak.lock()) self->loadingView()->stopAnimating();
    };
    TJConsumeManager::tjConsumeRecommendBook(
        m_book, count,
        [stop] {
            stop();
            QMHandle::showAlertViewWith(kRecommendToast);
        },
        stop);
}

void QMScrollViewController::castMonthVote(std::int64_t count)
{
    kMainQueue.check();
    loadingView()->startAnimating();
    auto stop = [weak = weakSelf()](auto&&...) {
        if (auto self = weak.lock()) self->loadingView()->stopAnimating();
    };
    TJConsumeManager::tjConsumeTicketBook(
        m_book, count,
        [stop] {
            stop();
            QMHandle::showAlertViewWith(kMonthVoteToast);
        },
        stop);
}

namespace {

} // namespace

void QMScrollViewController::awardMoney(std::int64_t amount)
{
    kMainQueue.check();
    loadingView()->startAnimating();
    auto stop = [weak = weakSelf()](auto&&...) {
        if (auto self = weak.lock()) self->loadingView()->stopAnimating();
    };
    TJConsumeManager::tjConsumeAwardBook(
        m_book, amount,
        [stop](std::int64_t tickets) {
            stop();
            // Below 1 the plain message is shown; an award that brought 2 tickets puts that number
            // into the other message.
            QMHandle::showAlertViewWith(tickets < 1 ? std::string(kAwardToast) : withNumber(kAwardTicketsToast, tickets));
        },
        stop);
}

void QMScrollViewController::subscribe(bool wholeBook)
{
    kMainQueue.check();
    if (!m_book->isPaidBook()) {
        QMHandle::showAlertViewWith(kFreeBookToast);
        return;
    }
    auto weak = weakSelf();
    auto stop = [weak](auto&&...) {
        if (auto self = weak.lock()) self->loadingView()->stopAnimating();
    };
    // The whole book takes two steps: this one gets the first and last chapter, the count and the
    // price and puts them on the sheet, and confirmSubcrite sends the purchase. A count of 0 never
    // reaches the sheet.
    if (wholeBook) {
        loadingView()->startAnimating();
        TJConsumeManager::tjConsumeSubscribeAllOfBook(
            m_book,
            [weak, stop](std::shared_ptr<QMEveryChapter> first, std::shared_ptr<QMEveryChapter> last, std::int64_t count,
                         std::int64_t price) {
                stop();
                auto self = weak.lock();
                if (!self) return;
                if (count == 0) {
                    QMHandle::showAlertViewWith(kNothingToSubscribeToast);
                    return;
                }
                const auto& sheet = QMMiddleView::shareInstance();
                sheet->setDelegate(std::static_pointer_cast<QMMiddleViewDelegate>(self));
                sheet->setFirstChapter(std::move(first));
                sheet->setLastChapter(std::move(last));
                sheet->setTotleNumber(count);
                sheet->setTotleQmb(price);
                sheet->show();
            },
            stop);
        return;
    }
    const auto page = currentReaderController();
    const auto chapter = page ? chapterAtIndex(static_cast<std::int64_t>(page->current_index) - 1) : nullptr;
    if (!chapter) return;
    // A readable chapter is never bought again; the message says whether it was paid for or is
    // free.
    if (hasAccess(*chapter)) {
        QMHandle::showAlertViewWith(chapter->paid() ? kChapterPaidToast : kChapterFreeToast);
        return;
    }
    // Turned away before a request is sent. A balance equal to the price is enough.
    if (QMUserBase::shareInstance()->restQmb() < chapter->unitQmb()) {
        QMHandle::showAlertViewWith(kLowBalanceToast);
        return;
    }
    const std::string askedId = QMSafeString(chapter->chapter_id);
    loadingView()->startAnimating();
    TJConsumeManager::tjConsumeBuyChapter(
        bookId(), askedId,
        [weak, stop, askedId, bookId = bookId()](const json& data) {
            stop();
            auto self = weak.lock();
            if (!self) {
                // The chapter is the reader's whether or not this screen still shows: the
                // purchase turns the automatic one on all the same, and he is told so.
                TJCacheFlag::tj_cacheBool(true, TJCacheFlag::kBuyAppend, bookId);
                QMHandle::showSuccess(kAutoSubscribeTitle, kAutoSubscribeMessage);
                return;
            }
            const std::string id = self->bookId();
            const auto bought = self->applyChapterPurchase(data, askedId);
            if (!bought) return;
            // Buying one chapter turns the automatic purchase of the following ones on.
            TJCacheFlag::tj_cacheBool(true, TJCacheFlag::kBuyAppend, id);
            // The place is saved before setBookSource so that the bought chapter opens at its
            // start. The automatic purchase is on by then, so that call may also buy the
            // neighbouring chapters it fetches ahead.
            QMCommonManager::saveCurrentChapter(bought->chapter_index, id);
            QMCommonManager::saveCurrentPage(std::string(kFirstPageRange), id);
            self->setBookSource();
            QMHandle::showSuccess(kAutoSubscribeTitle, kAutoSubscribeMessage);
        },
        stop);
}

// Buys the chapters listed on the sheet. The spinner is stopped only while the screen lives, but
// the shared sheet is hidden either way, as it would otherwise stay up after the screen has gone.
void QMScrollViewController::confirmSubcrite()
{
    kMainQueue.check();
    loadingView()->startAnimating();
    auto weak = weakSelf();
    TJConsumeManager::tjConsumeConfirmSubscribeListedChaptersOfBook(
        m_book,
        [weak](std::shared_ptr<QMBook> book, std::int64_t tickets, std::vector<std::string> chapterIds) {
            // Told whether or not this screen still shows.
            auto self = weak.lock();
            if (self) self->loadingView()->stopAnimating();
            QMMiddleView::shareInstance()->hide();
            QMHandle::showAlertViewWith(tickets < 1 ? std::string(kWholeBookToast)
                                                    : withNumber(kWholeBookTicketsToast, tickets));
            if (!self) return;
            // NOTE: only the chapters the purchase lists become readable; a chapter the
            // answer leaves out keeps its state, here as in the chapter table.
            for (auto& chapter : self->m_catalogueArray)
                if (std::find(chapterIds.begin(), chapterIds.end(), QMSafeString(chapter->chapter_id)) != chapterIds.end())
                    chapter->auth_access = "1";
            // Accepts a null book, in which case m_book is only marked as on the shelf.
            self->takeBoughtBook(book);
            // Opens the saved place again: a chapter that was locked a moment ago now passes
            // hasAccess, and its text is downloaded.
            self->setBookSource();
        },
        [weak](const QMRequestFailure& failure) {
            if (auto self = weak.lock()) self->loadingView()->stopAnimating();
            // Not known yet whether the server took it: the reader has been told so; its
            // maker gone, nothing is shown.
            if (QMFailureToTell(failure.outcome())) QMHandle::showAlertViewWith(kWholeBookFailedToast);
            QMMiddleView::shareInstance()->hide();
        });
}
