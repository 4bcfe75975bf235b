#include "reader/engine/TJPageController.h"
#include "core/util/QMCounts.h"
#include "core/util/QMValueKinds.h"
#include "platform/foundation/RunLoop.h"
#include "reader/engine/TJReaderPictures.h"

#include "core/TJUserDefaults.h"
#include "core/app/QMNotificationNames.h"
#include "core/app/TJEventAnalytics.h"
#include "core/dal/QMChapterDAL.h"
#include "core/dal/QMDivisionDAL.h"
#include "core/net/QMChangeEnds.h"
#include "core/store/ArchiveManager.h"
#include "core/store/QMCommonManager.h"
#include "core/store/TJReadTextManager.h"
#include "core/util/QMDateManager.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/LoadingView.h"
#include "frame/kit/NaviState.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/SubBaseViewController.h"
#include "frame/kit/TJCustomAlertView.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapIntent.h"
#include "platform/ui/Window.h"
#include "platform/ui/base/Image.h"
#include "reader/comments/ShowPostBarViewController.h"
#include "reader/comments/TJDanmuNumber.h"
#include "reader/engine/TJPaginateManager.h"
#include "reader/engine/TJReaderCell.h"
#include "reader/engine/TJReaderCellDelegate.h"
#include "reader/engine/TJReaderSetter.h"
#include "reader/screen/TJSyncRecordAlert.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

std::string key(std::int64_t readIndex)
{
    return std::to_string(readIndex);
}

// Looked at, never copied: a long chapter's text is hundreds of kB.
bool hasText(const QMEveryChapter& chapter)
{
    return !QMSafeStringView(chapter.chapter_content).empty();
}

// The page cells' delegate: forwards to the engine while it lives.
class CellDelegate : public TJReaderCellDelegate {
public:
    explicit CellDelegate(std::weak_ptr<TJPageController> engine) : m_engine(std::move(engine)) {}
    void turnOverPreviousPage() override
    {
        if (auto engine = m_engine.lock()) engine->turnOverPreviousPage();
    }
    void turnOverNextPage() override
    {
        if (auto engine = m_engine.lock()) engine->turnOverNextPage();
    }
    void showTopAndBottomTools() override
    {
        if (auto engine = m_engine.lock()) engine->showTopAndBottomTools();
    }
    void presentPostTsukkomiViewControllerWithParagraphIndex(const std::string& paragraphIndex) override
    {
        if (auto engine = m_engine.lock()) engine->presentPostTsukkomiViewControllerWithParagraphIndex(paragraphIndex);
    }

private:
    std::weak_ptr<TJPageController> m_engine;
};

} // namespace

namespace {

// A worker queue of the engine: one serial queue with a thread of its own for the whole
// app, unless a test has handed in one it holds.
struct WorkerQueue {
    const char* label;
    std::shared_ptr<ns::DispatchQueue> replacement;
    std::shared_ptr<ns::DispatchQueue> queue()
    {
        if (replacement) return replacement;
        if (!own) own = ns::DispatchQueue::serial(label);
        return own;
    }
    std::shared_ptr<ns::DispatchQueue> own;
};

WorkerQueue& paginationWorker()
{
    static WorkerQueue worker{"reader.pagination", nullptr, nullptr};
    return worker;
}

WorkerQueue& glyphWorker()
{
    static WorkerQueue worker{"reader.glyphs", nullptr, nullptr};
    return worker;
}

} // namespace

void TJPageController::setPaginationQueue(std::shared_ptr<ns::DispatchQueue> queue)
{
    kMainQueue.check();
    paginationWorker().replacement = std::move(queue);
}

std::shared_ptr<ns::DispatchQueue> TJPageController::paginationQueue() { kMainQueue.check(); return paginationWorker().queue(); }

void TJPageController::setGlyphQueue(std::shared_ptr<ns::DispatchQueue> queue)
{
    kMainQueue.check();
    glyphWorker().replacement = std::move(queue);
}

std::shared_ptr<ns::DispatchQueue> TJPageController::glyphQueue() { kMainQueue.check(); return glyphWorker().queue(); }

TJPageController::TJPageController(Token, const std::shared_ptr<SubBaseViewController>& viewController,
                                   std::string bookId)
    : m_viewController(viewController)
    , m_bookId(std::move(bookId))
{
    kMainQueue.check();
}

TJPageController::~TJPageController()
{
    // The guide lies on the window, above every screen: a reader closed before it was
    // tapped away (by a route that pops it) must not leave it covering the app.
    if (auto guide = m_guideView.lock()) guide->removeFromSuperview();
}

TJPageController::Ptr TJPageController::initWithViewController(const std::shared_ptr<SubBaseViewController>& viewController,
                                                               std::string bookId)
{
    kMainQueue.check();
    auto engine = std::make_shared<TJPageController>(Token{}, viewController, std::move(bookId));
    engine->m_cellDelegate = std::make_shared<CellDelegate>(engine);
    engine->setDirection(kDirectionHorizontal);
    engine->m_stateChangeKnownObserver = ns::NotificationCenter::defaultCenter().addObserver(
        std::string(kStateChangeKnownNotification), [weak = std::weak_ptr(engine)](const ns::Notification& note) {
            if (auto self = weak.lock()) self->purchaseFoundMade(note.userInfo);
        });
    return engine;
}

// --- fields -----------------------------------------------------------------------

const std::shared_ptr<ui::TableView>& TJPageController::tableView()
{
    kMainQueue.check();
    if (!m_tableView) {
        m_tableView = ui::TableView::create({}, ui::TableViewStyle::Plain);
        // A reader turning pages by taps turns one page per tap, however quick.
        ui::TapIntent::setEachTapStandsAlone(*m_tableView);
        m_tableView->setShowsVerticalScrollIndicator(false);
        m_tableView->setShowsHorizontalScrollIndicator(false);
        m_tableView->setScrollsToTop(false);
        m_tableView->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
        const std::shared_ptr<TJPageController> self = shared_from_this();
        m_tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
        m_tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
        m_tableView->registerClass(kReaderCellIdentifier, [] {
            return std::make_shared<TJReaderCell>(ui::TableViewCellStyle::Default, kReaderCellIdentifier);
        });
    }
    // A theme change shows on the next use of the table, without a reload.
    if (m_readerSetter && m_readerSetter->themeColor) m_tableView->setBackgroundColor(m_readerSetter->themeColor);
    return m_tableView;
}

void TJPageController::setDirection(std::uint64_t direction)
{
    kMainQueue.check();
    m_direction = direction;
    const auto& table = tableView();
    const TJPageGeometry g = TJPageGeometry::current();
    const ui::Point offset = table->contentOffset();
    if (direction == kDirectionHorizontal) {
        // The table lies on its side: its rows (one screen wide) run along the screen's
        // x axis, so its own bounds are one text box wide and one screen tall.
        table->setTransform(ui::AffineTransform::rotation(-std::numbers::pi / 2));
        table->setPagingEnabled(true);
        table->setDecelerationRate(1.0);
        table->setBounds(ui::Rect(offset, ui::Size{g.textBoxHeight, g.screenWidth}));
        table->setCenter(ui::Point{g.screenWidth / 2, g.top + g.textBoxHeight / 2});
    } else {
        table->setTransform(ui::AffineTransform::identity());
        table->setPagingEnabled(false);
        table->setDecelerationRate(0.2);
        table->setBounds(ui::Rect(offset, ui::Size{g.screenWidth, g.textBoxHeight}));
        table->setFrame(ui::Rect(0, g.top, g.screenWidth, g.textBoxHeight));
    }
    table->setScrollEnabled(direction != kDirectionTap);
}

const std::shared_ptr<TJReadTextManager>& TJPageController::readTextManager()
{
    kMainQueue.check();
    if (!m_readTextManager) m_readTextManager = std::make_shared<TJReadTextManager>(m_bookId);
    return m_readTextManager;
}

std::optional<ui::IndexPath> TJPageController::visiablePath()
{
    kMainQueue.check();
    if (!m_tableView) return std::nullopt;
    const std::vector<ui::IndexPath> paths = m_tableView->indexPathsForVisibleRows();
    if (paths.empty()) return std::nullopt;
    return paths.back();
}

std::shared_ptr<TJPaginateManager> TJPageController::paginageManager()
{
    kMainQueue.check();
    const auto path = visiablePath();
    return paginateManagerWithIndex((path ? path->section : 0) + 1);
}

std::int64_t TJPageController::currentReadPage()
{
    kMainQueue.check();
    const auto path = visiablePath();
    return path ? path->row : 0;
}

std::shared_ptr<QMEveryChapter> TJPageController::visibleChapter()
{
    const auto path = visiablePath();
    if (!path) return nullptr;
    auto it = m_paginateDict.find(key(path->section + 1));
    return it == m_paginateDict.end() ? nullptr : it->second->chapter();
}

std::shared_ptr<TJPaginateManager> TJPageController::paginateManagerWithIndex(std::int64_t readIndex)
{
    kMainQueue.check();
    std::shared_ptr<TJPaginateManager> manager;
    auto it = m_paginateDict.find(key(readIndex));
    if (it != m_paginateDict.end()) manager = it->second;
    else manager = TJPaginateManager::create();
    const TJPageGeometry g = TJPageGeometry::current();
    manager->contentFont = m_readerSetter ? m_readerSetter->font : QMCommonManager::fontSize();
    manager->fontType = QMCommonManager::readerFontStyle();
    manager->isFanTi = QMCommonManager::readerFontModeForFanTi();
    manager->textReaderSize = ui::Size{g.textBoxWidth, g.textBoxHeight};
    manager->rowHeight = m_readerSetter ? m_readerSetter->rowHeight : QMCommonManager::readRowHeight();
    return manager;
}

// --- the table ----------------------------------------------------------------------

int TJPageController::numberOfSectionsInTableView(ui::TableView&)
{
    kMainQueue.check();
    return static_cast<int>(std::clamp<std::int64_t>(m_totalCount, 0, INT_MAX));
}

int TJPageController::numberOfRowsInSection(ui::TableView&, int section)
{
    kMainQueue.check();
    auto it = m_paginateDict.find(key(std::int64_t(section) + 1));
    if (it == m_paginateDict.end()) return 0;
    const auto& chapter = it->second->chapter();
    if (chapter && !chapter->readable()) return 1;
    return static_cast<int>(std::min<std::size_t>(it->second->pageCount(), INT_MAX));
}

double TJPageController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    kMainQueue.check();
    const TJPageGeometry g = TJPageGeometry::current();
    return m_direction == kDirectionHorizontal ? g.screenWidth : g.textBoxHeight;
}

std::shared_ptr<ui::TableViewCell> TJPageController::cellForRowAtIndexPath(ui::TableView& table,
                                                                          const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    const auto manager = paginateManagerWithIndex(std::int64_t(indexPath.section) + 1);
    auto cell = std::dynamic_pointer_cast<TJReaderCell>(table.dequeueReusableCell(kReaderCellIdentifier, indexPath));
    if (!cell) return nullptr;
    cell->delegate = m_cellDelegate;
    cell->setDirection(m_direction);
    cell->readerSetter = m_readerSetter;
    const auto page = static_cast<std::size_t>(indexPath.row);
    cell->firstParagraphIndex = manager->firstParagraphIndex(page);
    const auto& chapter = manager->chapter();
    std::optional<TJDanmuNumberDict> counts;
    if (chapter) {
        auto found = m_danmuDict.find(QMSafeString(chapter->chapter_id));
        if (found != m_danmuDict.end()) counts = found->second;
    }
    cell->setTsukkomiDict(std::move(counts));
    if (!chapter) return cell;

    if (chapter->readable()) {
        if (hasText(*chapter)) {
            const std::size_t count = manager->pageCount();
            cell->refreshCellWithContentText(manager->stringOfPage(page), QMSafeString(chapter->chapter_title),
                                             manager->isFirstPage(page), count > 0 && manager->isLastPage(page));
        } else {
            cell->showErrorMessage(kEmptyChapterMessage);
        }
    } else {
        cell->showErrorMessage(kLockedChapterMessage);
    }
    if (auto owner = delegate())
        owner->updateTopBarTitle(QMSafeString(chapter->chapter_title), chapter->chapter_index,
                                 QMSafeString(chapter->division_id), manager->rangOfPage(page));
    return cell;
}

void TJPageController::willDisplayCell(ui::TableView&, const std::shared_ptr<ui::TableViewCell>&,
                                       const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    if (m_restoringPlace) return;
    announcePageOfSection(indexPath.section);
}

void TJPageController::announcePageOfSection(int section)
{
    const auto manager = paginateManagerWithIndex(std::int64_t(section) + 1);
    const auto& chapter = manager->chapter();
    if (!chapter) return;
    auto owner = delegate();
    if (!owner) return;
    if (chapter->readable()) {
        owner->hideOperateionView();
    } else if (m_tableView && (m_tableView->isDragging() || m_tableView->isDecelerating())) {
        // NOTE: a locked page glimpsed while the reader moves the pages may never be
        // reached (dragged back, or scrolled past): the owner hears of it only when the
        // pages come to rest on it, since it may buy the chapter then.
        m_lockedPageComing = true;
    } else if (isStoredCurrentChapter(chapter->read_index)) {
        owner->showOperationViewWithType(TJPageControllerDelegate::kOperationViewChapterPurchase);
    }
    // NOTE: another chapter's locked page that comes into view while nobody moves the
    // pages (the table laid out again while the chapter read has no pages) was not
    // reached either: the owner would buy it. A tap turn tells the owner once the
    // pages rest.
    if (m_readerSetter && m_readerSetter->isBarrageOpen) owner->didMoveToReadChapter(chapter);
}

void TJPageController::announceLockedPageAtRest()
{
    if (!m_lockedPageComing) return;
    m_lockedPageComing = false;
    const auto chapter = visibleChapter();
    if (!chapter || chapter->readable()) return;
    if (auto owner = delegate()) owner->showOperationViewWithType(TJPageControllerDelegate::kOperationViewChapterPurchase);
}

void TJPageController::scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate)
{
    kMainQueue.check();
    if (auto owner = delegate()) owner->hideAllOperationViews();
    if (!willDecelerate) announceLockedPageAtRest();
}

void TJPageController::scrollViewDidEndDecelerating(ui::ScrollView&)
{
    kMainQueue.check();
    if (const auto path = visiablePath()) paginateBeforeAndAfterChapterAtIndex(std::int64_t(path->section) + 1);
    announceLockedPageAtRest();
}

// --- tap turning ----------------------------------------------------------------------

void TJPageController::turnOverPreviousPage()
{
    kMainQueue.check();
    const auto& table = tableView();
    const double y = table->contentOffset().y;
    const double h = table->bounds().height();
    if (y > h) table->setContentOffset(ui::Point{0, y - h}, false);
    else table->setContentOffset(ui::Point{0, 0}, false);
    m_lockedPageComing = true;
    scrollViewDidEndDragging(*table, false);
    scrollViewDidEndDecelerating(*table);
}

void TJPageController::turnOverNextPage()
{
    kMainQueue.check();
    const auto& table = tableView();
    const double y = table->contentOffset().y;
    const double h = table->bounds().height();
    if (y < table->contentSize().height - h) table->setContentOffset(ui::Point{0, y + h}, false);
    m_lockedPageComing = true;
    scrollViewDidEndDragging(*table, false);
    scrollViewDidEndDecelerating(*table);
}

void TJPageController::showTopAndBottomTools()
{
    kMainQueue.check();
    if (auto owner = delegate()) owner->showTopAndBottomBarTools();
}

// --- screen helpers ---------------------------------------------------------------------

ui::View* TJPageController::hostView() const
{
    auto screen = viewController();
    if (!screen) return nullptr;
    return screen->view().get();
}

void TJPageController::startLoading()
{
    if (auto screen = viewController()) screen->loadingView()->startAnimating();
}

void TJPageController::stopLoading()
{
    if (auto screen = viewController()) screen->loadingView()->stopAnimating();
}

void TJPageController::takeTableOffScreen()
{
    if (m_tableView) m_tableView->removeFromSuperview();
}

bool TJPageController::isStoredCurrentChapter(std::int64_t readIndex) const
{
    return readIndex == this->readIndex();
}

void TJPageController::showChapterDataError()
{
    QMCommonManager::deleteReadInfoWith(m_bookId);
    showChapterDataAlert();
}

void TJPageController::showChapterDataAlert()
{
    // NOTE: the notice word is the alert's title and the explanation its message.
    std::weak_ptr<SubBaseViewController> weakScreen = m_viewController;
    TJCustomAlertView::showTitle(kNoticeTitle, kChapterDataErrorTitle, {kChapterDataErrorButton},
                                 [weakScreen](size_t) {
                                     auto screen = weakScreen.lock();
                                     if (!screen) return;
                                     if (auto navigation = screen->navigationController())
                                         navigation->popViewController(ui::Animated::Yes);
                                 });
}

void TJPageController::askForRetry(TJPageControllerDelegate::RetryBlock retry)
{
    if (auto owner = delegate()) owner->showTryAgainActionViewBlock(std::move(retry));
}

// --- opening ------------------------------------------------------------------------------

void TJPageController::showReaderViewWithTurnPageDitection(std::uint64_t direction, bool withUpdateCatalogue)
{
    kMainQueue.check();
    m_paginateDict.clear();
    m_danmuDict.clear();
    m_refetched.settleAll();
    m_loading.clear();
    m_paginating.clear();
    ++m_paginationGeneration;
    m_waitingForChapter = false;
    m_refreshedForMissing = false;
    setDirection(direction);
    // Read again only when the database wrote something since the last reading: a setting
    // change reopens the book without touching it.
    if (const auto mark = QMDataBaseMark::now(); mark != m_stored.readAt) {
        m_stored = {mark, QMDivisionDAL::getAllDivisionWithBookId(m_bookId),
                    QMChapterDAL::getChapterTotalCountWithBookId(m_bookId)};
    }
    // Records of their own, as a reading gives: what is done to them leaves the kept ones.
    m_divisionArr.clear();
    for (const auto& division : m_stored.divisions)
        m_divisionArr.push_back(division ? std::make_shared<QMDivision>(*division) : nullptr);
    m_totalCount = m_stored.totalCount;
    m_tableView->reloadData();

    // NOTE: volumes stored without any chapter (a first opening cut short) are opened
    // like a book without volumes, so reading starts once the catalogue arrives.
    if (!m_divisionArr.empty() && m_totalCount > 0) {
        // A stored chapter missing at the start waits for the walk that follows.
        if (withUpdateCatalogue) m_walkActive = true;
        startRead();
        if (withUpdateCatalogue) refreshCatalogue();
        return;
    }
    startLoading();
    auto owner = delegate();
    if (!owner) return;
    const std::uint64_t generation = ++m_walkGeneration;
    m_walkActive = true;
    std::weak_ptr<TJPageController> weak = weak_from_this();
    owner->updateDivisionComplete(
        [weak, generation](const QMDivision::List& divisions) {
            auto self = weak.lock();
            if (!self || generation != self->m_walkGeneration) return;
            self->stopLoading();
            self->m_divisionArr = divisions;
            self->checkCatalogueChanged(0, true);
        },
        [weak, generation, direction, withUpdateCatalogue](const QMRequestFailure&) {
            auto self = weak.lock();
            if (!self || generation != self->m_walkGeneration) return;
            self->m_walkActive = false;
            self->stopLoading();
            self->askForRetry([weak, direction, withUpdateCatalogue] {
                if (auto again = weak.lock()) again->showReaderViewWithTurnPageDitection(direction, withUpdateCatalogue);
            });
        });
}

void TJPageController::refreshCatalogue()
{
    auto owner = delegate();
    if (!owner) return;
    const std::uint64_t generation = ++m_walkGeneration;
    m_walkActive = true;
    std::weak_ptr<TJPageController> weak = weak_from_this();
    owner->updateDivisionComplete(
        [weak, generation](const QMDivision::List& divisions) {
            auto self = weak.lock();
            if (!self || generation != self->m_walkGeneration) return;
            self->m_divisionArr = divisions;
            self->checkCatalogueChanged(0, false);
        },
        [weak, generation](const QMRequestFailure&) {
            auto self = weak.lock();
            if (!self || generation != self->m_walkGeneration) return;
            self->m_walkActive = false;
            // A refresh in the background fails quietly: the stored catalogue serves.
            // One the reader waits for offers a retry instead.
            if (!self->m_waitingForChapter) return;
            self->stopLoading();
            self->takeTableOffScreen();
            self->askForRetry([weak] {
                auto again = weak.lock();
                if (!again) return;
                again->startLoading();
                again->refreshCatalogue();
            });
        });
}

void TJPageController::checkCatalogueChanged(std::int64_t index, bool withRead)
{
    kMainQueue.check();
    const std::uint64_t generation = m_walkGeneration;
    if (index < 0 || index >= std::int64_t(m_divisionArr.size())) {
        m_walkActive = false;
        ns::NotificationCenter::defaultCenter().post(kCatalogueLoadedNotification);
        if (m_waitingForChapter) {
            // Every volume is merged and the stored chapter is still not there.
            m_waitingForChapter = false;
            stopLoading();
            showChapterDataError();
            return;
        }
        compareReadRecord();
        return;
    }
    if (withRead) startLoading();
    auto owner = delegate();
    if (!owner) return;
    std::weak_ptr<TJPageController> weak = weak_from_this();
    owner->catalogueHaveNewChapterWithDivisionId(
        m_divisionArr[std::size_t(index)],
        [weak, generation, index, withRead](const std::shared_ptr<QMDivision>& division) {
            auto self = weak.lock();
            if (!self || generation != self->m_walkGeneration) return;
            self->divisionMerged(index, withRead, division);
        },
        [weak, generation, index, withRead](const QMRequestFailure&) {
            auto self = weak.lock();
            if (!self || generation != self->m_walkGeneration) return;
            if (withRead || self->m_waitingForChapter) {
                self->stopLoading();
                self->takeTableOffScreen();
                self->askForRetry([weak, index, withRead] {
                    if (auto again = weak.lock()) again->checkCatalogueChanged(index, withRead);
                });
                return;
            }
            self->m_walkActive = false;
        });
}

void TJPageController::divisionMerged(std::int64_t index, bool withRead, const std::shared_ptr<QMDivision>& division)
{
    if (division && index < std::int64_t(m_divisionArr.size())) m_divisionArr[std::size_t(index)] = division;
    m_totalCount = QMChapterDAL::getChapterTotalCountWithBookId(m_bookId);

    if (withRead) {
        stopLoading();
        startRead();
    } else if (m_waitingForChapter) {
        // The stored chapter may be in the volume just merged (the table comes back on
        // screen after a retry).
        m_tableView->reloadData();
        startRead();
    } else if (const auto visible = visibleChapter()) {
        const auto row = QMChapterDAL::getChapterWithBookId(m_bookId, QMSafeString(visible->chapter_id));
        if (!row || !row->is_valid || row->read_index <= 0) {
            // The chapter in view is gone: the reader picks a place anew from the start.
            QMHandle::showAlertViewWith(kCatalogueRearrangedToast);
            QMCommonManager::saveCurrentChapter(1, m_bookId);
            QMCommonManager::saveCurrentPage(std::string(QMCommonManager::kFirstPageRange), m_bookId);
            m_walkActive = false;
            showReaderViewWithTurnPageDitection(m_direction, false);
            return;
        }
        if (row->read_index != visible->read_index) {
            // NOTE: chapters were added or removed before the one in view; it keeps its
            // place under its new number and the walk goes on.
            const auto path = visiablePath();
            const auto manager = paginateManagerWithIndex(visible->read_index);
            const ns::Range range = manager->rangOfPage(path ? std::size_t(path->row) : 0);
            QMCommonManager::saveCurrentPlace(row->read_index, ns::stringFromRange(range),
                                              placeOnPage(visible->read_index, range), m_bookId);
            showReaderViewWithTurnPageDitection(m_direction, false);
        } else if (index == std::int64_t(m_divisionArr.size()) - 1 &&
                   (!division || QMSafeString(visible->division_id) != QMSafeString(division->division_id))) {
            saveNewestChapterAndReload();
        }
    } else if (index == std::int64_t(m_divisionArr.size()) - 1) {
        saveNewestChapterAndReload();
    }
    checkCatalogueChanged(index + 1, false);
}

void TJPageController::saveNewestChapterAndReload()
{
    auto newest = QMChapterDAL::getChapterWithBookIdReadIndex(m_bookId, m_totalCount);
    if (newest) ArchiveManager::archiveSaveLastestChapterWith(newest, QMSafeString(newest->book_id));
    m_tableView->reloadData();
}

void TJPageController::startRead()
{
    kMainQueue.check();
    const auto& table = tableView();
    if (auto screen = viewController()) {
        const auto& host = screen->view();
        if (table->superview() != host) host->addSubview(table);
        host->sendSubviewToBack(table);
    }
    paginateChapterBeforeReadWithIndex(readIndex());
}

// --- loading chapters ------------------------------------------------------------------

void TJPageController::paginateChapterBeforeReadWithIndex(std::int64_t readIndex)
{
    kMainQueue.check();
    std::shared_ptr<QMEveryChapter> chapter = chapterWithText(readIndex);
    const bool current = isStoredCurrentChapter(readIndex);
    if (!chapter) {
        if (!current) return;
        if (m_walkActive) {
            // NOTE: the stored chapter's volume is not merged yet; reading waits for it
            // instead of forgetting the place.
            if (!m_waitingForChapter) startLoading();
            m_waitingForChapter = true;
            return;
        }
        if (!m_refreshedForMissing) {
            // Opened at a stored place without a catalogue walk: fetch the catalogue once
            // and wait for the chapter's volume.
            m_refreshedForMissing = true;
            m_waitingForChapter = true;
            startLoading();
            refreshCatalogue();
            return;
        }
        m_waitingForChapter = false;
        stopLoading();
        showChapterDataError();
        return;
    }
    if (current && m_waitingForChapter) {
        m_waitingForChapter = false;
        stopLoading();
    }

    const std::string chapterId = QMSafeString(chapter->chapter_id);
    const bool fetchedBefore = m_refetched.hasRun(chapterId);
    const std::string access = QMSafeString(chapter->auth_access);
    if (access.empty() || chapter->readable()) {
        // NOTE: a text that is missing, empty or does not decipher is fetched again
        // even when the row says cached; once per opening, so a server that sends no
        // text shows the empty page instead of being asked for ever.
        const bool readable = !access.empty() && chapter->cached() && hasText(*chapter);
        if (!readable && !fetchedBefore) {
            cacheChapterContentOnBackground(chapter);
            return;
        }
        turnOverChapter(chapter, current);
        if (current) paginateNeighboursLater();
        return;
    }

    if (m_purchased.hasRun(chapterId)) {
        // Bought already and still locked: no second purchase.
        if (current) showChapterDataAlert();
        return;
    }
    auto owner = delegate();
    if (!owner) return;
    if (!m_loading.insert(readIndex).second) return;
    std::weak_ptr<TJPageController> weak = weak_from_this();
    const std::uint64_t generation = m_paginationGeneration;
    owner->checkChapterBuyPermissions(chapter, current, [weak, chapter, readIndex, generation](TJBuyResult result) {
        auto self = weak.lock();
        if (!self) return;
        if (generation != self->m_paginationGeneration) {
            // NOTE: asked before the book was shown again. Only a purchase made counts,
            // and only when the showing since is not loading the chapter itself: that
            // one asked again and hears the same answer (one purchase per chapter is
            // under way), so the text is fetched once.
            if (result == TJBuyResult::Bought && !self->m_loading.count(readIndex)) self->buyChapterSuccess(chapter);
            return;
        }
        self->m_loading.erase(readIndex);
        switch (result) {
        case TJBuyResult::NoMoney: self->haveNoMoreMoney(); break;
        case TJBuyResult::Bought: self->buyChapterSuccess(chapter); break;
        case TJBuyResult::Failed: self->buyChapterFailed(chapter); break;
        case TJBuyResult::NoPermission: self->havrNoPermissions(chapter); break;
        case TJBuyResult::MakerLeft: break;
        }
    });
}

// The chapter's row with its text: the text shown before a setting change while the
// row still says it is the same readable, stored chapter, else its file deciphered.
std::shared_ptr<QMEveryChapter> TJPageController::chapterWithText(std::int64_t readIndex)
{
    kMainQueue.check();
    if (!m_shownTexts.empty()) {
        auto row = QMChapterDAL::getChapterWithBookIdReadIndex(m_bookId, readIndex);
        if (!row) return row;
        const auto shown = m_shownTexts.find(QMSafeString(row->chapter_id));
        if (shown != m_shownTexts.end() && row->readable() && row->cached() &&
            shown->second->readable() && QMSafeString(row->uptime) == QMSafeString(shown->second->uptime)) {
            row->chapter_content = shown->second->chapter_content;
            return row;
        }
    }
    std::shared_ptr<QMEveryChapter> chapter;
    readTextManager()->readTextWithIndex(readIndex, [&chapter](std::shared_ptr<QMEveryChapter> found) {
        chapter = std::move(found);
    });
    return chapter;
}

void TJPageController::cacheChapterContentOnBackground(std::shared_ptr<QMEveryChapter> chapter)
{
    kMainQueue.check();
    if (!chapter) return;
    auto owner = delegate();
    if (!owner) return;
    const std::int64_t readIndex = chapter->read_index;
    // A neighbour already on its way is not asked for twice.
    if (!m_loading.insert(readIndex).second && !isStoredCurrentChapter(readIndex)) return;
    if (isStoredCurrentChapter(readIndex)) startLoading();
    std::weak_ptr<TJPageController> weak = weak_from_this();
    owner->checkChapterContent(
        chapter,
        [weak, chapter, readIndex](const std::shared_ptr<QMEveryChapter>& fetched) {
            auto self = weak.lock();
            if (!self) return;
            self->m_loading.erase(readIndex);
            const std::string chapterId = QMSafeString(chapter->chapter_id);
            (void)self->m_refetched.tryStart(chapterId);
            if (!fetched) return;
            if (self->m_purchased.hasRun(chapterId) && !fetched->readable()) {
                // The server took the purchase but still says the chapter is locked (or
                // says nothing of it): the chapter's data is wrong, and buying it again
                // would not mend it.
                self->stopLoading();
                if (self->isStoredCurrentChapter(readIndex)) self->showChapterDataAlert();
                return;
            }
            if (self->isStoredCurrentChapter(fetched->read_index)) {
                self->stopLoading();
                self->startRead();
            } else if (fetched->readable()) {
                self->turnOverChapter(fetched, false);
            }
        },
        [weak, chapter, readIndex](const QMRequestFailure&) {
            auto self = weak.lock();
            if (!self) return;
            self->m_loading.erase(readIndex);
            self->stopLoading();
            if (!self->isStoredCurrentChapter(readIndex)) return;
            self->takeTableOffScreen();
            self->askForRetry([weak, chapter] {
                if (auto again = weak.lock()) again->cacheChapterContentOnBackground(chapter);
            });
        });
}

void TJPageController::haveNoMoreMoney()
{
    kMainQueue.check();
    QMHandle::showAlertViewWith(kNoMoneyToast);
}

void TJPageController::buyChapterSuccess(std::shared_ptr<QMEveryChapter> chapter)
{
    kMainQueue.check();
    if (!chapter) return;
    (void)m_purchased.tryStart(QMSafeString(chapter->chapter_id));
    chapter->auth_access = "1";
    cacheChapterContentOnBackground(chapter);
}

void TJPageController::buyChapterFailed(std::shared_ptr<QMEveryChapter> chapter)
{
    kMainQueue.check();
    if (!chapter || !isStoredCurrentChapter(chapter->read_index)) return;
    TJCustomAlertView::showMessage(kBuyFailedMessage, kNoticeTitle);
}

void TJPageController::havrNoPermissions(std::shared_ptr<QMEveryChapter> chapter)
{
    kMainQueue.check();
    if (!chapter) return;
    turnOverChapter(chapter, isStoredCurrentChapter(chapter->read_index));
    paginateBeforeAndAfterChapterAtIndex(readIndex());
    // Only the chapter read: a neighbour in view only because the chapter read has no
    // pages was not reached.
    const auto visible = visibleChapter();
    if (visible && QMSafeString(visible->chapter_id) == QMSafeString(chapter->chapter_id)
        && isStoredCurrentChapter(chapter->read_index))
        if (auto owner = delegate())
            owner->showOperationViewWithType(TJPageControllerDelegate::kOperationViewChapterPurchase);
}

void TJPageController::purchaseFoundMade(const nlohmann::json& userInfo)
{
    kMainQueue.check();
    // The chapter bought, or "" for the whole book.
    const auto bought = QMChangeEnds::namesPurchaseOf(userInfo, m_bookId);
    if (!bought) return;
    bool lockedShown = false;
    for (const auto& [index, manager] : m_paginateDict) {
        const auto& chapter = manager->chapter();
        if (!chapter || chapter->readable()) continue;
        const std::string id = QMSafeString(chapter->chapter_id);
        if (!bought->empty() && id != *bought) continue;
        // Bought: a page still locked after this is the chapter's data, never a reason
        // to buy it again.
        (void)m_purchased.tryStart(id);
        lockedShown = true;
    }
    // The place is kept; the chapters are read again from their rows, bought now.
    if (lockedShown) reloadDataWithCleanOldData(true, false);
}

void TJPageController::paginateBeforeAndAfterChapterAtIndex(std::int64_t readIndex)
{
    kMainQueue.check();
    auto it = m_paginateDict.find(key(readIndex));
    if (it != m_paginateDict.end()) {
        const auto& chapter = it->second->chapter();
        // A reader standing on a locked chapter causes no further requests.
        if (chapter && !chapter->readable()) return;
    }
    paginateChapterAfterCurrentChapter(readIndex);
    paginateChapterBeforeCurrentChapter(readIndex);
}

void TJPageController::paginateNeighboursLater()
{
    std::weak_ptr<TJPageController> weak = weak_from_this();
    ns::dispatchAsyncMain([weak, generation = m_paginationGeneration] {
        auto self = weak.lock();
        if (!self || generation != self->m_paginationGeneration) return;
        self->paginateBeforeAndAfterChapterAtIndex(self->readIndex());
    });
}

void TJPageController::paginateChapterAfterCurrentChapter(std::int64_t readIndex)
{
    kMainQueue.check();
    if (readIndex < m_totalCount && !m_paginateDict.count(key(readIndex + 1)) && !m_loading.count(readIndex + 1)
        && !m_paginating.count(readIndex + 1))
        paginateChapterBeforeReadWithIndex(readIndex + 1);
}

void TJPageController::paginateChapterBeforeCurrentChapter(std::int64_t readIndex)
{
    kMainQueue.check();
    if (readIndex > 1 && !m_paginateDict.count(key(readIndex - 1)) && !m_loading.count(readIndex - 1)
        && !m_paginating.count(readIndex - 1))
        paginateChapterBeforeReadWithIndex(readIndex - 1);
}

void TJPageController::turnOverChapter(std::shared_ptr<QMEveryChapter> chapter, bool refreshAll)
{
    kMainQueue.check();
    if (!chapter) return;
    const std::string chapterId = QMSafeString(chapter->chapter_id);
    if (hasText(*chapter) && !m_danmuDict.count(chapterId)) {
        if (auto owner = delegate()) {
            std::weak_ptr<TJPageController> weak = weak_from_this();
            owner->updateDanmuDataWithChapterId(chapterId, [weak, chapterId](const TJDanmuNumberDict& counts) {
                auto self = weak.lock();
                if (!self) return;
                self->m_danmuDict[chapterId] = counts;
                const auto visible = self->visibleChapter();
                if (visible && QMSafeString(visible->chapter_id) == chapterId)
                    self->reloadDataWithCleanOldData(false, false);
            });
        }
    }
    const std::int64_t index = chapter->read_index;
    auto manager = paginateManagerWithIndex(index);
    if (!manager->chapter()) {
        const bool locked = !chapter->readable();
        if (locked || QMSafeStringView(chapter->chapter_content).size() <= kInlinePaginationBytes) {
            manager->paginateChapter(chapter);
        } else {
            if (!m_paginating.count(index)) paginateElsewhere(chapter, manager->settings());
            // A neighbour gains its rows when its pages arrive.
            if (!refreshAll) return;
            // The stored chapter shows the pages from the stored place at once.
            manager->paginateFrom(chapter, readLocation(), kPagesShownFirst);
        }
        m_paginateDict[key(index)] = manager;
    }
    // The page in view is recorded before the sections before it gain rows.
    if (!refreshAll) saveReadProgress();
    // NOTE: the reload first shows the rows at the old offset, where the rows gained
    // before the chapter read push another chapter's page into view for a moment. That
    // page is never reached: announced, a locked one would be bought as the chapter
    // read, then the one before it, and so on. Only the pages in view once the place
    // is restored are announced.
    m_restoringPlace = true;
    tableView()->reloadData();
    scrollToRecordLocation();
    m_restoringPlace = false;
    for (const auto& path : tableView()->indexPathsForVisibleRows()) announcePageOfSection(path.section);
    warmNeighbourFontSizes();
}

void TJPageController::warmNeighbourFontSizes()
{
    const auto path = visiablePath();
    if (!path) return;
    const std::int64_t chapterIndex = std::int64_t(path->section) + 1;
    // While the chapter in view is paginated elsewhere, its arrival comes back here: the
    // glyphs wait until the first frames at the new settings are drawn.
    if (m_paginating.count(chapterIndex)) return;
    const auto manager = paginateManagerWithIndex(chapterIndex);
    const TJPaginateManager::Settings settings = manager->settings();
    if (m_warmedSettings == settings) return;
    // At a smaller size the page in view takes in text of the next page too.
    std::string text = manager->stringOfPage(std::size_t(path->row)) + manager->stringOfPage(std::size_t(path->row) + 1);
    if (text.empty()) return;
    m_warmedSettings = settings;
    std::vector<TJPaginateManager::Settings> neighbours;
    for (const int step : {1, -1}) {
        if (step < 0 && settings.contentFont <= 1) continue;
        neighbours.push_back(settings);
        neighbours.back().contentFont = std::uint64_t(std::int64_t(settings.contentFont) + step);
    }
    // The first layout at a size new to this thread waits while Pango matches its faces
    // on a thread of Pango's own, and the glyph thread's matches are its own: started
    // here, they are done before the tap.
    for (const auto& neighbour : neighbours) TJPaginateManager::prepareFonts(neighbour, text);
    // The first frame at a size never drawn before rasterises every glyph of its page,
    // tens of milliseconds on the main thread; done here ahead of the tap, that frame
    // finds them ready.
    glyphQueue()->async([neighbours, text = std::move(text), scale = ns::Device::current().scale()] {
        for (const auto& neighbour : neighbours) TJPaginateManager::warmGlyphs(neighbour, text, scale);
    });
}

void TJPageController::paginateElsewhere(const std::shared_ptr<QMEveryChapter>& chapter,
                                         const TJPaginateManager::Settings& settings)
{
    const std::int64_t index = chapter->read_index;
    m_paginating[index] = chapter;
    std::weak_ptr<TJPageController> weak = weak_from_this();
    const std::uint64_t generation = m_paginationGeneration;
    // Only plain values cross to the worker and back; its layout objects stay on it.
    paginationQueue()->async(
        [weak, generation, index, settings, text = QMSafeString(chapter->chapter_content)]() mutable {
            auto pages = std::make_shared<TJPaginateManager::Pages>(TJPaginateManager::paginate(settings, std::move(text)));
            ns::dispatchAsyncMain([weak, generation, index, settings, pages] {
                auto self = weak.lock();
                if (!self || generation != self->m_paginationGeneration) return;
                self->paginationArrived(index, settings, std::move(*pages));
            });
        });
}

void TJPageController::paginationArrived(std::int64_t readIndex, const TJPaginateManager::Settings& settings,
                                         TJPaginateManager::Pages pages)
{
    auto pending = m_paginating.find(readIndex);
    if (pending == m_paginating.end()) return;
    const std::shared_ptr<QMEveryChapter> chapter = pending->second;
    m_paginating.erase(pending);
    auto manager = paginateManagerWithIndex(readIndex);
    if (manager->settings() != settings) {
        // The text box changed meanwhile without a reopening: paginate it again.
        paginateElsewhere(chapter, manager->settings());
        return;
    }
    // The page in view is noted before the table gains the rows and found again after,
    // so the text in view stays. It is kept in memory only: arriving pages are no
    // reason to write the stored place (that happens as the reader turns or leaves).
    const auto path = visiablePath();
    std::optional<std::pair<std::int64_t, ns::Range>> inView;
    if (path) {
        if (m_direction == kDirectionVertical) {
            const ui::Rect rect = m_tableView->rectForRowAtIndexPath(*path);
            m_readCellOffset = rect.origin.y - m_tableView->contentOffset().y;
        }
        const std::int64_t chapterIndex = std::int64_t(path->section) + 1;
        inView = {chapterIndex, paginateManagerWithIndex(chapterIndex)->rangOfPage(std::size_t(path->row))};
    }
    manager->setPages(chapter, std::move(pages));
    m_paginateDict[key(readIndex)] = manager;
    const auto& table = tableView();
    table->reloadData();
    if (!inView) {
        scrollToRecordLocation();
        warmNeighbourFontSizes();
        return;
    }
    const std::int64_t section = inView->first - 1;
    const auto row = std::int64_t(paginateManagerWithIndex(inView->first)->pageOfRange(inView->second));
    if (section >= table->numberOfSections() || row >= table->numberOfRowsInSection(int(section))) return;
    table->scrollToRowAtIndexPath(ui::IndexPath{int(section), int(row)}, ui::TableViewScrollPosition::None, false);
    if (m_direction == kDirectionVertical) {
        const ui::Point offset = table->contentOffset();
        table->setContentOffset(ui::Point{offset.x, offset.y - m_readCellOffset}, false);
    }
    warmNeighbourFontSizes();
}

void TJPageController::reloadDataWithCleanOldData(bool clean, bool update)
{
    kMainQueue.check();
    if (clean) {
        saveReadProgress();
        // The texts do not change with the layout: the chapters shown are cut again from
        // the texts in memory (a long chapter's file is read and deciphered in tens of ms).
        for (const auto& [index, manager] : m_paginateDict)
            if (const auto& chapter = manager->chapter(); chapter && hasText(*chapter))
                m_shownTexts[QMSafeString(chapter->chapter_id)] = chapter;
        showReaderViewWithTurnPageDitection(m_direction, update);
        // The neighbours are cut in a task after this one (paginateNeighboursLater): their
        // texts stay until then, unless the book was opened anew meanwhile.
        std::weak_ptr<TJPageController> weak = weak_from_this();
        ns::dispatchAsyncMain([weak, generation = m_paginationGeneration] {
            auto self = weak.lock();
            if (self && generation == self->m_paginationGeneration) self->m_shownTexts.clear();
        });
        return;
    }
    if (!m_tableView) return;
    for (const auto& path : m_tableView->indexPathsForVisibleRows()) {
        auto cell = std::dynamic_pointer_cast<TJReaderCell>(m_tableView->cellForRowAtIndexPath(path));
        if (!cell) continue;
        std::optional<TJDanmuNumberDict> counts;
        auto it = m_paginateDict.find(key(std::int64_t(path.section) + 1));
        if (it != m_paginateDict.end() && it->second->chapter()) {
            auto found = m_danmuDict.find(QMSafeString(it->second->chapter()->chapter_id));
            if (found != m_danmuDict.end()) counts = found->second;
        }
        cell->setTsukkomiDict(std::move(counts));
        cell->reloadData();
    }
}

// --- progress ----------------------------------------------------------------------------

std::int64_t TJPageController::readIndex() const
{
    kMainQueue.check();
    return static_cast<std::int64_t>(QMCommonManager::getReadedChapterBeforeWithBookID(m_bookId));
}

std::int64_t TJPageController::readPage()
{
    kMainQueue.check();
    const auto stored = QMCommonManager::getReadedPageBeforeWithBookID(m_bookId);
    ns::Range range = stored ? ns::rangeFromString(*stored) : ns::Range{};
    // The page that holds the place the reader reached, kept beside the stored page:
    // after a change of layout that page starts before it.
    if (const std::size_t reached = readLocation(); reached != range.location) range = {reached, 0};
    return static_cast<std::int64_t>(paginateManagerWithIndex(readIndex())->pageOfRange(range));
}

std::size_t TJPageController::readLocation() const
{
    return static_cast<std::size_t>(QMCommonManager::getReadedPlaceWithBookID(m_bookId));
}

std::size_t TJPageController::placeOnPage(std::int64_t chapterIndex, ns::Range range) const
{
    const std::size_t reached = readLocation();
    return readIndex() == chapterIndex && range.contains(reached) ? reached : range.location;
}

void TJPageController::saveReadProgress()
{
    kMainQueue.check();
    const auto path = visiablePath();
    if (!path) return;
    if (m_direction == kDirectionVertical) {
        // Where the page's top stands below the table's top.
        const ui::Rect rect = m_tableView->rectForRowAtIndexPath(*path);
        m_readCellOffset = rect.origin.y - m_tableView->contentOffset().y;
    }
    const std::int64_t chapterIndex = std::int64_t(path->section) + 1;
    // NOTE: while the chapter read has no pages (its text is not here yet), the page in
    // view is another chapter's, one the reader never reached: the stored place stands
    // (moved there, a locked chapter would be bought as the chapter read).
    const std::int64_t stored = readIndex();
    if (chapterIndex != stored && stored >= 1 && stored <= INT_MAX
        && numberOfRowsInSection(*m_tableView, int(stored - 1)) == 0)
        return;
    const auto manager = paginateManagerWithIndex(chapterIndex);
    const ns::Range pageRange = manager->rangOfPage(std::size_t(path->row));
    // NOTE: what is stored is the range of the page in view. After a change of font,
    // spacing or mode the page that holds the reader's place starts earlier, and going
    // back to that page's start at every change would walk him back a page each time
    // (and a launch between changes forgets what memory holds): so the place he reached
    // is stored beside the page, as long as it lies on the page in view, and the next
    // layout shows the page that holds it.
    QMCommonManager::saveCurrentPlace(chapterIndex, ns::stringFromRange(pageRange), placeOnPage(chapterIndex, pageRange),
                                      m_bookId);
    if (const auto& chapter = manager->chapter()) {
        auto copy = std::make_shared<QMEveryChapter>(*chapter);
        copy->chapter_content = std::nullopt;
        nlohmann::json record = copy->encodeWithCoder();
        if ((!m_archivedChapter || *m_archivedChapter != record) &&
            ArchiveManager::archiveSaveReadChapterWith(copy, QMSafeString(copy->book_id)))
            m_archivedChapter = std::move(record);
    }
}

void TJPageController::scrollToRecordLocation()
{
    kMainQueue.check();
    const auto& table = tableView();
    const std::int64_t section = readIndex() - 1;
    const std::int64_t row = readPage();
    if (section < 0 || section >= table->numberOfSections()) return;
    if (row < 0 || row >= table->numberOfRowsInSection(int(section))) return;
    table->scrollToRowAtIndexPath(ui::IndexPath{int(section), int(row)}, ui::TableViewScrollPosition::None, false);
    if (m_direction == kDirectionVertical) {
        const ui::Point offset = table->contentOffset();
        table->setContentOffset(ui::Point{offset.x, offset.y - m_readCellOffset}, false);
    }
}

double TJPageController::readProgress(std::uint64_t wordsBefore, ns::Range pageRange,
                                      std::int64_t totalWordCount)
{
    kMainQueue.check();
    const double total = static_cast<double>(totalWordCount);
    // NOTE: a book without a word count shows no progress rather than a division by 0.
    if (!(total > 0)) return 0;
    const double progress = (double(wordsBefore) + double(pageRange.location) + double(pageRange.length)) / total;
    return std::min(progress, 1.0);
}

// --- bookmarks and visible text ------------------------------------------------------------

std::optional<std::string> TJPageController::visiableText()
{
    kMainQueue.check();
    if (!m_tableView) return std::nullopt;
    const auto cells = m_tableView->visibleCells();
    if (cells.empty()) return std::nullopt;
    auto cell = std::dynamic_pointer_cast<TJReaderCell>(cells.front());
    if (!cell) return std::nullopt;
    // The table's visible area in the cell's own (upright) coordinates.
    const ui::Rect visible = cell->convertRectFromView(m_tableView->bounds(), m_tableView);
    return cell->textInHeight(visible.height() - visible.origin.y);
}

std::shared_ptr<QMBookMark> TJPageController::createABookMark()
{
    kMainQueue.check();
    auto mark = std::make_shared<QMBookMark>();
    const auto manager = paginageManager();
    const auto& chapter = manager->chapter();
    mark->book_id = m_bookId;
    if (chapter) {
        mark->chapter_title = QMSafeString(chapter->chapter_title);
        mark->chapter_index = std::to_string(chapter->read_index);
    }
    if (const auto text = visiableText()) mark->mark_content = text->substr(0, text->find('\n'));
    const double now = QMDateManager::convertDateToTimeInterval(ns::now(), true);
    mark->mark_time = std::to_string(static_cast<long long>(now));
    mark->offset_range = ns::stringFromRange(manager->rangOfPage(std::size_t(currentReadPage())));
    mark->barrage_open = m_readerSetter && m_readerSetter->isBarrageOpen ? "1" : "0";
    return mark;
}

// --- guide, cloud record, comments -----------------------------------------------------------

void TJPageController::compareReadRecord()
{
    kMainQueue.check();
    if (!TJUserDefaults::shareInstance().tj_boolForKey(TJUserDefaults::kReadGiudeCompleted)) {
        createGuidePageView();
        return;
    }
    auto owner = delegate();
    if (!owner) return;
    std::weak_ptr<TJPageController> weak = weak_from_this();
    owner->compareReadRecordComplete([weak](bool hasRecord, const std::string& chapterId, const std::string& time) {
        auto self = weak.lock();
        if (!self || !hasRecord) return;
        const auto cloud = QMChapterDAL::getChapterWithBookId(self->m_bookId, chapterId);
        if (!cloud) return;
        if (self->isChapterInView(*cloud)) return;
        const std::int64_t cloudIndex = cloud->read_index;
        TJSyncRecordAlert::showTitle(kSyncTitle, QMSafeString(cloud->chapter_title), time,
                                     TJReaderPictures::imageNamed(kCloudImageName), kSyncCancelTitle, kSyncConfirmTitle,
                                     [weak, cloudIndex] {
                                         auto again = weak.lock();
                                         if (!again) return;
                                         QMCommonManager::saveCurrentChapter(cloudIndex, again->m_bookId);
                                         QMCommonManager::saveCurrentPage(std::nullopt, again->m_bookId);
                                         again->showReaderViewWithTurnPageDitection(again->m_direction, false);
                                     });
    });
}

bool TJPageController::isChapterInView(const QMEveryChapter& chapter)
{
    if (const auto visible = visibleChapter())
        return QMSafeString(visible->chapter_id) == QMSafeString(chapter.chapter_id);
    // No page shows yet: the chapter in view is the one being opened. The walk's end and
    // the opened chapter's answer come in either order, and the reader asked to jump to
    // where he is opening would lose his page in it.
    return chapter.read_index == readIndex();
}

void TJPageController::createGuidePageView()
{
    kMainQueue.check();
    if (m_guideView.lock()) return;
    auto window = ui::Window::keyWindow();
    if (!window) return;
    const ui::View* host = hostView();
    const ui::Rect bounds = host ? host->bounds() : window->bounds();
    auto black = ui::View::create(ui::Rect(ui::Point{}, bounds.size));
    black->setBackgroundColor(ui::Color::black());
    black->setAlpha(0.8);
    auto button = ui::Button::create(ui::Rect(ui::Point{}, bounds.size));
    if (auto image = TJReaderPictures::imageNamed(kGuideImageName))
        button->setBackgroundImage(image->resizableWithCapInsets(ui::EdgeInsets{}));
    button->setAccessibilityIdentifier(kGuideImageName);
    std::weak_ptr<TJPageController> weak = weak_from_this();
    std::weak_ptr<ui::View> weakBlack = black;
    button->addAction(ui::ControlEventTouchUpInside, [weak, weakBlack](ui::Control&) {
        if (auto view = weakBlack.lock()) view->removeFromSuperview();
        TJUserDefaults::shareInstance().tj_setBool(true, TJUserDefaults::kReadGiudeCompleted);
        if (auto self = weak.lock()) self->compareReadRecord();
    });
    black->addSubview(button);
    window->addSubview(black);
    m_guideView = black;
}

void TJPageController::presentPostTsukkomiViewControllerWithParagraphIndex(const std::string& paragraphIndex)
{
    kMainQueue.check();
    TJEventAnalytics::tj_event(kDiscussOpenEvent);
    auto screen = ShowPostBarViewController::create();
    if (const auto chapter = visibleChapter()) screen->setChapter_id(QMSafeString(chapter->chapter_id));
    screen->setParagraph_index(paragraphIndex);
    auto owner = viewController();
    if (auto navigation = owner ? owner->navigationController() : nullptr) qmPushViewController(*navigation, screen);
}

void TJPageController::updateDanmuAmountWithParagraphIndex(std::int64_t paragraphIndex)
{
    kMainQueue.check();
    const auto visible = visibleChapter();
    if (!visible) return;
    auto it = m_danmuDict.find(QMSafeString(visible->chapter_id));
    if (it == m_danmuDict.end()) return;
    const std::string index = std::to_string(paragraphIndex);
    auto entry = it->second.find(index);
    if (entry != it->second.end() && entry->second) {
        entry->second->tsukkomi_num = std::to_string(QMAddCounts(entry->second->tsukkomiNum(), 1));
        return;
    }
    auto number = std::make_shared<TJDanmuNumber>(index, "1");
    it->second[index] = number;
}

void TJPageController::updateDanmuNumberOfChapter(const std::string& chapterId, const TJDanmuNumberDict& counts)
{
    kMainQueue.check();
    auto it = m_danmuDict.find(chapterId);
    if (it != m_danmuDict.end()) it->second = counts;
}
