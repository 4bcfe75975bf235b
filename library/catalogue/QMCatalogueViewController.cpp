/*
 * Shows a book's chapters grouped by volume, with a second table of bookmarks when the book is in
 * the shelf, and passes the picked place to the delegate. m_divisionArray and m_catalogueArray run
 * in parallel: the list at a position holds the chapters of the volume at that position. Inside
 * the reader they are filled from the store and read again on a notice; elsewhere the stored
 * catalogue is shown first and a server refresh then replaces it volume by volume. Both arrays
 * stay in ascending order, and the descending view is made by index mapping when the table asks
 * for rows. Store reads for the first display run on a global queue, and their results are taken
 * over on the main queue.
 */
#include "library/catalogue/QMCatalogueViewController.h"

#include "core/app/TJEventAnalytics.h"
#include "core/dal/QMBookMarkDAL.h"
#include "core/dal/QMChapterDAL.h"
#include "core/dal/QMDivisionDAL.h"
#include "core/net/QMFailureShapes.h"
#include "core/store/ArchiveManager.h"
#include "core/store/QMCommonManager.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/ListTable.h"
#include "frame/kit/NaviState.h"
#include "frame/kit/QMSameCategoryHeaderView.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/TJTableHeaderTitleView.h"
#include "library/TJCatalogueManager.h"
#include "library/catalogue/BookmarkTableViewCell.h"
#include "library/catalogue/CatalogueTableViewCell.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Dispatch.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

namespace {

// The button names the order a tap will switch to, not the one on display: "倒序" stands while the
// list is ascending and "正序" while it is descending.
constexpr const char* kDescendingTitle = "正序";
constexpr const char* kAscendingTitle = "倒序";

} // namespace

QMCatalogueViewController::~QMCatalogueViewController()
{
    // An observer exists only when the screen was opened in the reader, hence the test.
    if (m_noticeObserver) ns::NotificationCenter::defaultCenter().removeObserver(m_noticeObserver);
}

std::string QMCatalogueViewController::bookId() const
{
    return m_book ? QMSafeString(m_book->book_id) : std::string();
}

void QMCatalogueViewController::viewDidLoad()
{
    kMainQueue.check();
    SubBaseViewController::viewDidLoad();
    setNavigationBarTitle(m_book ? QMSafeString(m_book->book_name) : std::string());
    setRightBtnWith(kAscendingTitle);
    m_divisionArray.clear();
    m_catalogueArray.clear();
    m_orderByASC = true;
    // The place being read counts from 1 through the whole book. It is set before any data arrives
    // because both the green row and the first scroll depend on it.
    m_readIndex = static_cast<std::int64_t>(QMCommonManager::getReadedChapterBeforeWithBookID(bookId()));
    // The tables must exist before a load ends, since handleDataWithShowReadRow() stops early
    // without the chapter table.
    createTableViews();
    if (m_isInReader) {
        getDateFormLocal(false);
        // The notification centre holds the block, so a strong pointer in it would keep the screen
        // alive and its destructor would never remove the observer.
        std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
        m_noticeObserver = ns::NotificationCenter::defaultCenter().addObserver(
            kCatalogueLoadingNotification, [weakSelf](const ns::Notification&) {
                if (auto self = std::dynamic_pointer_cast<QMCatalogueViewController>(weakSelf.lock()))
                    self->didReceiveNotice();
            });
    } else {
        getDataFromServer();
    }
}

void QMCatalogueViewController::viewWillAppear(bool animated)
{
    kMainQueue.check();
    SubBaseViewController::viewWillAppear(animated);
    // This runs again each time the screen comes back into view; without the flag another tab bar
    // would be stacked on the first.
    if (m_appearedOnce) return;
    m_appearedOnce = true;
    if (m_book && m_book->inShelf()) setNavigationBarBottomView();
}

// A notice makes the next store read final: even an empty result stops the loading view.
void QMCatalogueViewController::didReceiveNotice() { kMainQueue.check(); getDateFormLocal(true); }

void QMCatalogueViewController::rightBtnClicked()
{
    kMainQueue.check();
    // Only the flag changes. The arrays stay as they are, and the reload below makes the section
    // and row mapping run the other way.
    m_orderByASC = !m_orderByASC;
    const std::string title = m_orderByASC ? kAscendingTitle : kDescendingTitle;
    auto item = navigationItem()->rightBarButtonItem();
    // The title is changed in place when the bar item wraps a button; otherwise the item is set
    // again with the new title.
    auto button = item ? std::dynamic_pointer_cast<ui::Button>(item->customView()) : nullptr;
    if (button) {
        button->setTitle(title, ui::ControlStateNormal);
        button->setTitle(title, ui::ControlStateDisabled);
    } else {
        setRightBtnWith(title);
    }
    if (m_catalogueTableView) m_catalogueTableView->reloadData();
}

void QMCatalogueViewController::leftBtnClicked()
{
    kMainQueue.check();
    if (auto navigation = navigationController()) qmPopViewController(*navigation);
}

void QMCatalogueViewController::createTableViews()
{
    const auto& device = ns::Device::current();
    const double width = device.screenWidth();
    const bool inShelf = m_book && m_book->inShelf();
    // A shelved book's tables start below the strip that setNavigationBarBottomView() fills later,
    // so bringing a table to the front does not cover the tabs.
    const double top = inShelf ? kTabBarHeight : 0;
    const ui::Rect frame{0, top, width, device.screenHeight() - layout::kNavigationBarHeight - top};

    auto self = std::dynamic_pointer_cast<QMCatalogueViewController>(shared_from_this());
    auto makeTable = [&](const std::string& name) {
        auto table = ui::TableView::create(frame, ui::TableViewStyle::Plain);
        setUpListTable(*table, self, self, {name, false});
        return table;
    };

    // For a book outside the shelf m_bookmarkTableView stays null. The table callbacks compare
    // addresses with it, so every call then takes the chapter branch.
    if (inShelf) {
        m_bookmarkTableView = makeTable("catalogue_bookmarks");
        m_bookmarkTableView->registerNib(kBookmarkCellIdentifier, [] {
            return std::make_shared<BookmarkTableViewCell>(ui::TableViewCellStyle::Default, kBookmarkCellIdentifier);
        });
        view()->addSubview(m_bookmarkTableView);
    }
    m_catalogueTableView = makeTable("catalogue_chapters");
    m_catalogueTableView->registerClass<CatalogueTableViewCell>(kCatalogueCellIdentifier);
    m_catalogueTableView->registerHeaderFooterClass(
        kHeaderIdentifier, [] { return std::make_shared<TJTableHeaderTitleView>(kHeaderIdentifier); });
    // Added after the bookmark table, which shares its frame, so the chapters are in front at
    // first.
    view()->addSubview(m_catalogueTableView);
}

void QMCatalogueViewController::setNavigationBarBottomView()
{
    m_tabBar = std::make_shared<QMSameCategoryHeaderView>(
        ui::Rect{0, 0, ns::Device::current().screenWidth(), kTabBarHeight});
    m_tabBar->transferArray({"目录", "书签"});
    m_tabBar->sdelegate = std::dynamic_pointer_cast<QMCatalogueViewController>(shared_from_this());
    view()->addSubview(m_tabBar);
}

void QMCatalogueViewController::selectBtn(const std::shared_ptr<ui::Button>& button)
{
    kMainQueue.check();
    if (!button) return;
    // The tab's tag is the base plus its position in the array given to the tab bar: base for
    // chapters, base + 1 for bookmarks. Both tables stay in the view, and a tap only changes which
    // one is in front.
    if (button->tag() == QMSameCategoryHeaderView::kButtonTagBase && m_catalogueTableView) {
        view()->bringSubviewToFront(m_catalogueTableView);
    } else if (button->tag() == QMSameCategoryHeaderView::kButtonTagBase + 1 && m_bookmarkTableView) {
        view()->bringSubviewToFront(m_bookmarkTableView);
        m_bookmarkTableView->reloadData();
    }
    const std::string title = button->titleForState(ui::ControlStateNormal).value_or("");
    if (!title.empty()) kits::Analytics::event(TJEventAnalytics::kPageMenuChapterTab, {{"title", title}});
}

QMCatalogueViewController::StoredCatalogue QMCatalogueViewController::readStoredCatalogue(const std::string& bookId)
{
    StoredCatalogue stored;
    stored.divisions = QMDivisionDAL::getAllDivisionWithBookId(bookId);
    // One list is added per volume, even an empty one, so that list and volume positions keep
    // matching.
    for (const auto& division : stored.divisions)
        stored.chapters.push_back(QMChapterDAL::getDivisionChapter(QMSafeString(division->division_id), bookId));
    return stored;
}

void QMCatalogueViewController::getDateFormLocal(bool fromNotice)
{
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    // The book id is copied here on the calling thread, so the global queue never reads the
    // screen's members. The weak pointer lets the screen go away while the store is being read.
    ns::DispatchQueue::global()->async([weakSelf, fromNotice, id = bookId()] {
        auto stored = std::make_shared<StoredCatalogue>(readStoredCatalogue(id));
        ns::DispatchQueue::main()->async([weakSelf, fromNotice, stored] {
            auto self = std::dynamic_pointer_cast<QMCatalogueViewController>(weakSelf.lock());
            if (!self) return;
            self->m_divisionArray = std::move(stored->divisions);
            self->m_catalogueArray = std::move(stored->chapters);
            // An empty store before any notice means the catalogue may still be on its way, so the
            // loading view runs until didReceiveNotice() reads again. After a notice, empty is
            // taken as the answer.
            if (!self->m_divisionArray.empty() || fromNotice) {
                self->loadingView()->stopAnimating();
                self->handleDataWithShowReadRow(true);
            } else {
                self->loadingView()->startAnimating();
                self->handleDataWithShowReadRow(false);
            }
        });
    });
}

void QMCatalogueViewController::getDataFromServer()
{
    // Set already here so that the flag also covers the store read that comes before the request.
    m_refreshing = true;
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    ns::DispatchQueue::global()->async([weakSelf, id = bookId()] {
        auto stored = std::make_shared<StoredCatalogue>(readStoredCatalogue(id));
        ns::DispatchQueue::main()->async([weakSelf, stored] {
            auto self = std::dynamic_pointer_cast<QMCatalogueViewController>(weakSelf.lock());
            if (!self) return;
            // With nothing stored the arrays are left alone, and getDivisionAndUpdateChapter()
            // shows the loading view instead.
            if (!stored->divisions.empty()) {
                self->m_divisionArray = std::move(stored->divisions);
                self->m_catalogueArray = std::move(stored->chapters);
                self->handleDataWithShowReadRow(true);
            }
            self->getDivisionAndUpdateChapter();
        });
    });
}

void QMCatalogueViewController::getDivisionAndUpdateChapter()
{
    if (m_divisionArray.empty()) loadingView()->startAnimating();
    // The refresh is not tied to the screen: popped half-way, it still merges every
    // volume into the store; only the redraws stop.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    const std::string id = bookId();
    // Set again because the retry from the failed view enters here directly, after the failure
    // cleared it.
    m_refreshing = true;
    // Shared by the failure and the completion, so the flag is cleared whichever way the refresh
    // ends.
    auto ended = [weakSelf] {
        if (auto self = std::dynamic_pointer_cast<QMCatalogueViewController>(weakSelf.lock())) self->m_refreshing = false;
    };
    TJCatalogueManager::refreshCatalogueWithBookId(id).subscribeNext(
        [weakSelf, id](const TJCatalogueManager::RefreshEvent& event) {
            auto self = std::dynamic_pointer_cast<QMCatalogueViewController>(weakSelf.lock());
            if (!self) return;
            // An event without a volume number carries the new volume list. Each later one with a
            // number says which volume's chapters to read again from the store.
            if (!event.volume) {
                self->m_divisionArray = event.divisions;
                // Sections follow the volumes: lists of volumes the server no longer has go.
                if (self->m_catalogueArray.size() > self->m_divisionArray.size())
                    self->m_catalogueArray.resize(self->m_divisionArray.size());
                // With no volumes there is nothing to wait for, so the loading view stops here;
                // otherwise the first volume event stops it.
                if (self->m_divisionArray.empty()) {
                    self->loadingView()->stopAnimating();
                    self->handleDataWithShowReadRow(false);
                }
                return;
            }
            const size_t index = *event.volume;
            // A number past the current volume list has no volume id to read chapters by, so the
            // event is dropped.
            if (index >= self->m_divisionArray.size()) return;
            auto chapters =
                QMChapterDAL::getDivisionChapter(QMSafeString(self->m_divisionArray[index]->division_id), id);
            // A known position is replaced, and the next new one is appended. This relies on new
            // volumes arriving in order: with two lists loaded, number 2 becomes the third list.
            if (self->m_catalogueArray.size() > index)
                self->m_catalogueArray[index] = std::move(chapters);
            else
                self->m_catalogueArray.push_back(std::move(chapters));
            self->loadingView()->stopAnimating();
            // No scrolling here, or each arriving volume would pull the list away from where the
            // reader has moved it.
            self->handleDataWithShowReadRow(false);
        },
        QMFailureShapes::failed([weakSelf, ended](const QMRequestFailure&) {
            // Runs before the early returns below, so a failure with chapters on display clears
            // the flag too.
            ended();
            auto self = std::dynamic_pointer_cast<QMCatalogueViewController>(weakSelf.lock());
            if (!self) return;
            // Only a screen with nothing to show offers the retry; a failed volume leaves
            // what is shown.
            if (!self->m_catalogueArray.empty()) return;
            self->loadingView()->stopAnimating();
            // The failed view belongs to the screen, so the block it keeps must not own the screen
            // in return.
            std::weak_ptr<ui::ViewController> retryTarget = weakSelf;
            self->failedView()->clickedRefreshAgain([retryTarget] {
                if (auto screen = std::dynamic_pointer_cast<QMCatalogueViewController>(retryTarget.lock()))
                    screen->getDivisionAndUpdateChapter();
            });
            self->setFailedViewHidden(false);
        }),
        ended);
}

void QMCatalogueViewController::handleDataWithShowReadRow(bool showReadRow)
{
    if (m_book && m_book->inShelf()) {
        // Bookmarks are read from the store on every call, so each arriving volume refreshes them
        // along with the chapters.
        m_bookmarkArray = QMBookMarkDAL::getAllMarkWith(bookId(), QMCommonManager::isBarrageOpen() ? "1" : "0");
        if (m_bookmarkTableView) m_bookmarkTableView->reloadData();
    }
    if (!m_catalogueTableView) return;

    std::int64_t total = 0;
    for (const auto& list : m_catalogueArray) total += static_cast<std::int64_t>(list.size());
    // A place below 1 or beyond the chapters loaded so far has no row to scroll to, so the table
    // is just redrawn.
    if (m_readIndex > total || m_readIndex < 1) {
        m_catalogueTableView->reloadData();
        return;
    }
    // Finds the list that holds the place being read by adding up list sizes. With lists of 10, 20
    // and 30 and place 35, the first two are passed, leaving before at 30 and position at 2.
    std::int64_t before = 0;
    size_t position = 0;
    for (; position < m_catalogueArray.size(); ++position) {
        const auto count = static_cast<std::int64_t>(m_catalogueArray[position].size());
        if (before + count >= m_readIndex) break;
        before += count;
    }
    // The reload must come before the scroll, so that the table knows the new sections and rows
    // when it is sent to one of them.
    m_catalogueTableView->reloadData();
    if (!showReadRow || position >= m_catalogueArray.size()) return;
    // Place 35 after 30 chapters is row 4, and position 2 is section 3 because section 0 holds the
    // total. Descending, the same chapter is section 3 - 2 = 1, row 30 - 4 - 1 = 25.
    int row = static_cast<int>(m_readIndex - before - 1);
    int section = static_cast<int>(position) + 1;
    if (!m_orderByASC) {
        // The same chapter under the descending mapping.
        section = static_cast<int>(m_catalogueArray.size() - position);
        row = static_cast<int>(m_catalogueArray[position].size()) - row - 1;
    }
    m_catalogueTableView->scrollToRowAtIndexPath({section, row}, ui::TableViewScrollPosition::Middle, false);
}

// --- table ------------------------------------------------------------------

const QMEveryChapter::List* QMCatalogueViewController::chaptersForSection(int section) const
{
    // Section 0 has no list and gives null. With three lists, section 1 is position 0 ascending
    // and position 2 descending. The pointer leads into m_catalogueArray, so it must not be kept
    // across a change of that array.
    const int n = static_cast<int>(m_catalogueArray.size());
    if (section < 1 || section > n) return nullptr;
    return &m_catalogueArray[static_cast<size_t>(m_orderByASC ? section - 1 : n - section)];
}

std::shared_ptr<QMDivision> QMCatalogueViewController::divisionForSection(int section) const
{
    // The header names the volume of the list the section shows, so a volume list that
    // is longer than the lists loaded so far cannot shift the names.
    const int n = static_cast<int>(m_catalogueArray.size());
    if (section < 1 || section > n) return nullptr;
    const size_t position = static_cast<size_t>(m_orderByASC ? section - 1 : n - section);
    // A list without a matching volume gives null, and its header is then left without a name.
    return position < m_divisionArray.size() ? m_divisionArray[position] : nullptr;
}

std::shared_ptr<QMEveryChapter> QMCatalogueViewController::chapterAt(const ui::IndexPath& indexPath) const
{
    const auto* list = chaptersForSection(indexPath.section);
    if (!list) return nullptr;
    const int m = static_cast<int>(list->size());
    // Rows are mirrored inside their volume as well: with 20 chapters, row 0 is the last one,
    // index 19, when descending. This must stay the reverse of the mapping in
    // handleDataWithShowReadRow(), or the scroll would land on another chapter.
    const int row = m_orderByASC ? indexPath.row : m - indexPath.row - 1;
    if (row < 0 || row >= m) return nullptr;
    return (*list)[static_cast<size_t>(row)];
}

int QMCatalogueViewController::numberOfSectionsInTableView(ui::TableView& table)
{
    kMainQueue.check();
    if (&table == m_bookmarkTableView.get()) return 1;
    // One more than the lists, for section 0, which has a header with the chapter total and no
    // rows.
    return static_cast<int>(m_catalogueArray.size()) + 1;
}

int QMCatalogueViewController::numberOfRowsInSection(ui::TableView& table, int section)
{
    kMainQueue.check();
    if (&table == m_bookmarkTableView.get()) return static_cast<int>(m_bookmarkArray.size());
    const auto* list = chaptersForSection(section);
    return list ? static_cast<int>(list->size()) : 0;
}

std::shared_ptr<ui::TableViewCell> QMCatalogueViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                    const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    if (&table == m_bookmarkTableView.get()) {
        auto cell = std::dynamic_pointer_cast<BookmarkTableViewCell>(
            table.dequeueReusableCell(kBookmarkCellIdentifier, indexPath));
        // A row outside the array still returns its cell, but unfilled.
        if (cell && indexPath.row >= 0 && indexPath.row < static_cast<int>(m_bookmarkArray.size()))
            cell->refreshCellWith(*m_bookmarkArray[static_cast<size_t>(indexPath.row)]);
        return cell;
    }
    auto cell =
        std::dynamic_pointer_cast<CatalogueTableViewCell>(table.dequeueReusableCell(kCatalogueCellIdentifier, indexPath));
    // The green row is found by read_index, while the scroll counts chapters through the lists.
    // The two meet on the same row as long as read_index runs 1, 2, 3 and so on through the
    // volumes.
    if (auto chapter = chapterAt(indexPath); cell && chapter)
        cell->refreshCellWith(*chapter, chapter->read_index == m_readIndex);
    return cell;
}

double QMCatalogueViewController::heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath&)
{
    kMainQueue.check();
    return &table == m_bookmarkTableView.get() ? kBookmarkRowHeight : kCatalogueRowHeight;
}

double QMCatalogueViewController::heightForHeaderInSection(ui::TableView& table, int)
{
    kMainQueue.check();
    return &table == m_bookmarkTableView.get() ? 0 : kSectionHeaderHeight;
}

double QMCatalogueViewController::heightForFooterInSection(ui::TableView&, int) { return 0; }

std::shared_ptr<ui::View> QMCatalogueViewController::viewForHeaderInSection(ui::TableView& table, int section)
{
    kMainQueue.check();
    if (&table == m_bookmarkTableView.get()) return nullptr;
    auto header = std::dynamic_pointer_cast<TJTableHeaderTitleView>(table.dequeueReusableHeaderFooterView(kHeaderIdentifier));
    if (!header) header = std::make_shared<TJTableHeaderTitleView>(kHeaderIdentifier);
    // Headers are reused between the total and the volumes, so both branches set the text and both
    // colours; one left out would keep the value of the header's last section.
    if (section == 0) {
        header->titleLabel->setText("共" + (m_book ? QMSafeString(m_book->chapter_amount) : std::string()) + "章");
        header->titleLabel->setTextColor(DefaultColor::defaultGreenColor());
        header->contentView()->setBackgroundColor(ui::Color::white());
    } else {
        auto division = divisionForSection(section);
        header->titleLabel->setText(division ? QMSafeString(division->division_name) : std::string());
        header->titleLabel->setTextColor(DefaultColor::defaultTextColor());
        header->contentView()->setBackgroundColor(DefaultColor::defaultBackgroundColor());
    }
    return header;
}

void QMCatalogueViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    // Popping may release the screen; keep it for the rest of the pick.
    auto keep = shared_from_this();
    table.deselectRowAtIndexPath(indexPath, true);
    if (&table == m_bookmarkTableView.get()) {
        if (indexPath.row < 0 || indexPath.row >= static_cast<int>(m_bookmarkArray.size())) return;
        // The mark is taken before the pop, and the delegate is called after it, when the screen
        // is already on its way out.
        auto mark = m_bookmarkArray[static_cast<size_t>(indexPath.row)];
        if (auto navigation = navigationController()) qmPopViewController(*navigation);
        if (auto target = delegate())
            target->selectBookmarkAtIndex(mark->chapterIndex(), QMSafeString(mark->offset_range));
        return;
    }
    auto chapter = chapterAt(indexPath);
    if (!chapter) return;
    if (auto navigation = navigationController()) qmPopViewController(*navigation);
    // read_index does not depend on the display order, so the delegate gets the same value for a
    // chapter in either direction.
    if (auto target = delegate()) target->selectCatalogueAtIndex(chapter->read_index);
    // Reached for a chapter pick only, as a bookmark pick has returned above. It comes after the
    // delegate has been told of the new place.
    if (m_book) ArchiveManager::archiveSaveLastestReadBook(m_book);
}
