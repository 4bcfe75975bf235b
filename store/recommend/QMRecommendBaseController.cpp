/*
 * Loads the block list of a channel, shows it as a table and acts on banner and announcement taps.
 * loadPage drives getDataLocalData, which fills dataArray from the cache first and then from the
 * server, and calls back each time so that the table is made or reloaded. The table's row count,
 * heights and cells are all read from dataArray, so whoever changes it must reload the table.
 * Handlers that outlive a call reach the page through weak pointers. The end of a load is passed
 * to the parent container, which handles a failure when there are no rows to show.
 */
#include "store/recommend/QMRecommendBaseController.h"

#include "core/app/TJEventAnalytics.h"
#include "core/net/QMFailureShapes.h"
#include "core/net/TJRequestManager.h"
#include "core/store/TJCache.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "frame/kit/ListTable.h"
#include "frame/kit/QMWebViewController.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/UIViewLines.h"
#include "platform/foundation/Device.h"
#include "platform/ui/NavigationController.h"
#include "store/detail/QMBookDetailViewController.h"
#include "store/lists/QMCategoryBookViewController.h"
#include "store/recommend/QMPrefectureTableViewCell.h"
#include "store/recommend/QMRecommendTableViewCell.h"
#include "store/recommend/QMRecommendViewController.h"

#include <algorithm>
#include <cctype>

namespace {

using nlohmann::json;

// Reuse identifiers used both by registerClass in initSubviews and by the dequeue calls in
// cellForRowAtIndexPath. If a name were registered for another class, the cast after the dequeue
// would give null and the row would come out blank.
constexpr const char* kCarouselCell = "QMCarouselTableViewCell";
constexpr const char* kRecommendCell = "QMRecommendTableViewCell";
constexpr const char* kPrefectureCell = "QMPrefectureTableViewCell";

bool isWebAddress(const std::string& address)
{
    std::string lower = address.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.starts_with("http://") || lower.starts_with("https://");
}

} // namespace

std::string_view QMRecommendBaseController::cacheKeyFor(std::int64_t urlType)
{
    kMainQueue.check();
    if (urlType == kMaleType) return TJCache::kTJCacheForRecommendMaleKey;
    if (urlType == kFanFictionType) return TJCache::kTJCacheForRecommendTRKey;
    return TJCache::kTJCacheForRecommendPreferKey;
}

std::string QMRecommendBaseController::eventName(std::string_view base, std::int64_t urlType)
{
    kMainQueue.check();
    return std::string(base) + "_" + std::to_string(urlType);
}

double QMRecommendBaseController::carouselHeight()
{
    kMainQueue.check();
    return UIViewLines::screenScaledSize(ns::Device::current().isPad() ? 264 : 110);
}

// baseType chooses the case and the cast then confirms the class; a block whose number and class
// disagree gets height 0. cellForRowAtIndexPath goes by class alone, so a new kind of block has to
// be added in both places.
double QMRecommendBaseController::heightForBlock(const QMBaseRecommend& block)
{
    kMainQueue.check();
    switch (block.baseType) {
    case QMBaseRecommend::kCarouselType: {
        const auto* carousel = dynamic_cast<const QMCarouelRecommend*>(&block);
        if (!carousel) return 0;
        // Banners and announcement lines count separately: a block with lines but no banners is
        // only as high as QMSubtitlesView::kHeight, and one with neither has height 0.
        const bool banners = !carousel->carouselArray.empty(), lines = !carousel->trumpetArray.empty();
        return (banners ? carouselHeight() : 0) + (lines ? QMSubtitlesView::kHeight : 0);
    }
    case QMBaseRecommend::kModuleType: {
        const auto* module = dynamic_cast<const QMMainRecommend*>(&block);
        if (!module) return 0;
        const double rows = QMRecommendTableViewCell::firstBlockHeight(*module) + QMRecommendTableViewCell::secondBlockHeight(*module);
        // A module without book rows loses its header and band too; otherwise an empty module
        // would show as a bare title.
        return rows == 0 ? 0 : rows + QMRecommendHeaderView::kHeight + QMRecommendTableViewCell::kTopBand;
    }
    case QMBaseRecommend::kPrefectureType: {
        const auto* prefecture = dynamic_cast<const QMPrefectureRecommend*>(&block);
        return prefecture ? QMPrefectureTableViewCell::heightForTiles(prefecture->prefectureArray.size()) : 0;
    }
    default:
        return 0;
    }
}

void QMRecommendBaseController::viewDidLoad()
{
    kMainQueue.check();
    SubBaseViewController::viewDidLoad();
    // Anything put into dataArray before the view loads is dropped here, so a load has to start
    // after this point.
    dataArray.clear();
}

void QMRecommendBaseController::viewWillAppear(bool animated)
{
    kMainQueue.check();
    SubBaseViewController::viewWillAppear(animated);
    // Counts appearances, not loads, so it is sent whether or not the page has data.
    TJEventAnalytics::tj_event(eventName(TJEventAnalytics::kRecommendEnter, urlTYpe));
}

// Runs in two stages. A cached text is parsed and reported through localBlock before this method
// returns; the request is then sent in either case, and its answer replaces the cached rows later.
// serverBlock is called only with true, since failures go to the container through
// requestSuccessOrNot instead.
void QMRecommendBaseController::getDataLocalData(std::function<void()> localBlock, std::function<void(bool)> serverBlock)
{
    kMainQueue.check();
    const std::string_view key = cacheKeyFor(urlTYpe);
    if (const auto cached = TJCache::tj_JSONStringForCacheKey(key)) {
        // A text that is no JSON object gives an empty page.
        handleReceiveDataWithResponseObject(json::parse(*cached, nullptr, false));
        if (localBlock) localBlock();
    } else {
        // The spinner appears only when there is no cached text; with one, the request runs behind
        // the rows already shown.
        loadingView()->startAnimating();
    }

    // The handlers below may run after the page is gone. Each one locks this pointer first and
    // does nothing when it gets null.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<QMRecommendBaseController>(weak.lock()); };
    // Shared because both the answer and the completion handler need it after this method has
    // returned; a local variable would be gone by then.
    auto answered = std::make_shared<bool>(false);
    // Any end without a usable answer (a transport error, a refused code, an answer
    // that is no object) is a failed load.
    auto failed = [self] {
        auto page = self();
        if (!page) return;
        page->loadingView()->stopAnimating();
        page->requestSuccessOrNot(false);
    };
    // The subscription is kept in a member, so it is not tied to this call and a later load
    // assigns over it.
    m_request = TJRequestManager::manager()
                    ->signalPOSTWithMatchString(kIndexListPath, {{"tab_type", std::to_string(urlTYpe)}})
                    .subscribeNext(
                        [self, answered, serverBlock, key](const json& data) {
                            // Returning without setting the flag marks the answer as unusable, and
                            // the completion handler then reports the failure. Once a usable
                            // answer was taken, further ones are ignored.
                            auto page = self();
                            if (!page || !data.is_object() || *answered) return;
                            // What is kept and shown is what the records hold, merged over
                            // what the cache holds: an item the records left out is neither
                            // shown nor written, and a cached book's value the answer damages
                            // stays.
                            const json held =
                                json::parse(TJCache::tj_JSONStringForCacheKey(key).value_or(""), nullptr, false);
                            const QMRecommendPage records(data, held);
                            // A damaged answer is a failed load: the page and its cache stay.
                            if (records.damaged) return;
                            *answered = true;
                            page->loadingView()->stopAnimating();
                            (void)TJCache::tj_cacheJSONString(records.dictionary().dump(), key);
                            // Must come before serverBlock, which reloads the table from
                            // dataArray, and before requestSuccessOrNot, which looks at whether it
                            // is empty.
                            page->dataArray = records.blocks();
                            if (serverBlock) serverBlock(true);
                            page->requestSuccessOrNot(true);
                        },
                        QMFailureShapes::failed([failed](const QMRequestFailure&) { failed(); }),
                        [answered, failed] {
                            // A stream can complete normally without having given a usable answer,
                            // for example after a damaged one. Without this check the spinner
                            // would keep turning and the container would not be told.
                            if (!*answered) failed();
                        });
}

// Serves the cached text; the server path fills dataArray from its merged records instead. The
// parse there does not throw on bad text but yields a discarded value, which arrives here like any
// other.
void QMRecommendBaseController::handleReceiveDataWithResponseObject(const json& data)
{
    kMainQueue.check();
    dataArray = QMRecommendPageModel(data);
}

// A failure counts only when there is nothing to show: if cached rows are present, a failed
// request still hides the failed panel and the rows stay. Outside a QMRecommendViewController the
// result is dropped.
void QMRecommendBaseController::requestSuccessOrNot(bool success)
{
    kMainQueue.check();
    auto container = std::dynamic_pointer_cast<QMRecommendViewController>(parentViewController());
    if (!container) return;
    if (!success && dataArray.empty()) {
        container->requestAgain();
        return;
    }
    container->setFailedViewHidden(true);
}

// Needs the page to be owned by a shared_ptr already, because shared_from_this throws otherwise.
// Each call makes and adds another table, so callers check tableView first.
void QMRecommendBaseController::initSubviews()
{
    kMainQueue.check();
    const auto& device = ns::Device::current();
    tableView = ui::TableView::create({0, 0, device.screenWidth(), device.screenHeight() - layout::kNavigationBarHeight - 48 - 38});
    auto self = std::static_pointer_cast<QMRecommendBaseController>(shared_from_this());
    // The page owns the table, so the table gets weak pointers back; strong ones would keep both
    // alive for good.
    setUpListTable(*tableView, std::weak_ptr<ui::TableViewDataSource>(self), std::weak_ptr<ui::TableViewDelegate>(self),
                   {"recommend_page_" + std::to_string(urlTYpe), false});
    tableView->registerClass<QMCarouselTableViewCell>(kCarouselCell);
    tableView->registerClass<QMRecommendTableViewCell>(kRecommendCell);
    tableView->registerClass<QMPrefectureTableViewCell>(kPrefectureCell);
    view()->addSubview(tableView);
}

// A row past the end and a null block both get height 0, so a table asking with an outdated index
// does no harm.
double QMRecommendBaseController::heightForCellAtIndex(size_t index) const
{
    kMainQueue.check();
    return index < dataArray.size() && dataArray[index] ? heightForBlock(*dataArray[index]) : 0;
}

// afterAnswer runs only once a server answer is on screen, not after the cached page and not after
// a failure.
void QMRecommendBaseController::loadPage(std::function<void()> afterAnswer)
{
    kMainQueue.check();
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<QMRecommendBaseController>(weak.lock()); };
    getDataLocalData(
        [self] {
            auto page = self();
            if (!page) return;
            // On a repeated load the table already exists and is only reloaded, which avoids
            // stacking a second one over it.
            if (!page->tableView)
                page->initSubviews();
            else
                page->tableView->reloadData();
        },
        [self, afterAnswer](bool success) {
            auto page = self();
            if (!page || !success) return;
            // Still without a table here when nothing was cached, since the local block did not
            // run.
            if (!page->tableView) page->initSubviews();
            page->tableView->reloadData();
            if (afterAnswer) afterAnswer();
        });
}

int QMRecommendBaseController::numberOfRowsInSection(ui::TableView&, int) { kMainQueue.check(); return static_cast<int>(dataArray.size()); }

double QMRecommendBaseController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path)
{
    kMainQueue.check();
    return path.row < 0 ? 0 : heightForCellAtIndex(static_cast<size_t>(path.row));
}

// The block's class picks the cell, which is then refilled completely because it may have shown
// another block before. Every path returns a cell: a bad index, an unknown block or a failed cast
// gives a plain one.
std::shared_ptr<ui::TableViewCell> QMRecommendBaseController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                   const ui::IndexPath& path)
{
    kMainQueue.check();
    if (path.row < 0 || path.row >= static_cast<int>(dataArray.size())) return ui::TableViewCell::create();
    const auto& block = dataArray[static_cast<size_t>(path.row)];
    auto self = std::static_pointer_cast<QMRecommendBaseController>(shared_from_this());
    std::shared_ptr<ui::TableViewCell> row;
    if (auto carousel = std::dynamic_pointer_cast<QMCarouelRecommend>(block)) {
        auto cell = std::dynamic_pointer_cast<QMCarouselTableViewCell>(table.dequeueReusableCell(kCarouselCell, path));
        if (cell) {
            // Set on every dequeue, so that banner and announcement taps of a reused cell reach
            // this page.
            cell->delegate = std::weak_ptr<QMCarouselTableViewCellDelegate>(self);
            cell->refreshCarouselCellWithModel(*carousel);
        }
        row = cell;
    } else if (auto module = std::dynamic_pointer_cast<QMMainRecommend>(block)) {
        auto cell = std::dynamic_pointer_cast<QMRecommendTableViewCell>(table.dequeueReusableCell(kRecommendCell, path));
        if (cell) cell->refreshRecommendCellWith(module, self);
        row = cell;
    } else if (auto prefecture = std::dynamic_pointer_cast<QMPrefectureRecommend>(block)) {
        auto cell = std::dynamic_pointer_cast<QMPrefectureTableViewCell>(table.dequeueReusableCell(kPrefectureCell, path));
        if (cell) cell->refreshPrefectureCellWithModel(prefecture, self);
        row = cell;
    }
    if (!row) return ui::TableViewCell::create();
    // The band separates a row from the one above it, so row 0 has none.
    if (path.row > 0) {
        UIViewLines::addSeparateAreaAtTop(row);
    } else if (auto band = row->viewWithTag(UIViewLines::kTopArea)) {
        // A reused row that moved to the top keeps no band.
        band->removeFromSuperview();
    }
    return row;
}

// Only the first block is looked at; a carousel further down would be drawn, but its taps would
// find no block here. The pointer belongs to dataArray and must not be kept once the array
// changes.
const QMCarouelRecommend* QMRecommendBaseController::carouselBlock() const
{
    return dataArray.empty() ? nullptr : dynamic_cast<const QMCarouelRecommend*>(dataArray.front().get());
}

void QMRecommendBaseController::pushBookDetail(const std::string& bookId)
{
    // An item naming no book (a featured book the answer left out, a banner or a line
    // without its id) opens nothing: a detail page for no book would ask for "".
    if (bookId.empty()) return;
    auto detail = std::make_shared<QMBookDetailViewController>();
    detail->setBookID(bookId);
    if (auto navigation = navigationController()) navigation->pushViewController(detail, ui::Animated::Yes);
}

void QMRecommendBaseController::pushWebPage(const std::string& address)
{
    if (!isWebAddress(address)) return;
    auto web = std::make_shared<QMWebViewController>();
    web->pageUrl = address;
    if (auto navigation = navigationController()) navigation->pushViewController(web, ui::Animated::Yes);
}

void QMRecommendBaseController::carouselDidSelectAtIndex(long index)
{
    kMainQueue.check();
    const QMCarouelRecommend* block = carouselBlock();
    if (!block || index < 0 || index >= static_cast<long>(block->carouselArray.size())) return;
    // A copy, so the values reported at the end do not depend on dataArray staying unchanged while
    // a page is pushed.
    const QMCarousel banner = block->carouselArray[static_cast<size_t>(index)];
    // Type 0 opens a book, 1 a web page and 2 a book list. Announcement lines number theirs
    // differently, so the two switches cannot be merged as they stand.
    switch (banner.carouselType()) {
    case 0:
        pushBookDetail(QMSafeString(banner.book_id));
        break;
    case 1:
        pushWebPage(QMSafeString(banner.page_url));
        break;
    case 2: {
        if (QMSafeString(banner.list_id).empty()) break;
        auto list = std::make_shared<QMCategoryBookViewController>();
        list->setNavTitle("");
        list->setVcType(0);
        list->setList_id(QMSafeString(banner.list_id));
        if (auto navigation = navigationController()) navigation->pushViewController(list, ui::Animated::Yes);
        break;
    }
    default:
        break;
    }
    // Sent for every valid index, even when the type is unknown or the banner's id is empty and
    // nothing was opened.
    TJEventAnalytics::tj_event(eventName(TJEventAnalytics::kRecommendBannerClick, urlTYpe),
                               {{"index", std::to_string(index)},
                                {"info", "carousel_id:" + QMSafeString(banner.carousel_id) + " book_id:" +
                                             QMSafeString(banner.book_id) + " list_id:" + QMSafeString(banner.list_id) +
                                             " page_url:" + QMSafeString(banner.page_url)}});
}

void QMRecommendBaseController::trumptDidSelectAtIndex(long index)
{
    kMainQueue.check();
    const QMCarouelRecommend* block = carouselBlock();
    if (!block || index < 0 || index >= static_cast<long>(block->trumpetArray.size())) return;
    const QMTrumpet line = block->trumpetArray[static_cast<size_t>(index)];
    // Here a book is 1 and a web page 2, one higher than for banners, and there is no list type.
    switch (line.trumpetType()) {
    case 1:
        pushBookDetail(QMSafeString(line.book_id));
        break;
    case 2:
        pushWebPage(QMSafeString(line.page_url));
        break;
    default:
        break;
    }
    TJEventAnalytics::tj_event(eventName(TJEventAnalytics::kRecommendXiaolaba, urlTYpe),
                               {{"index", std::to_string(index)},
                                {"info", "book_id:" + QMSafeString(line.book_id) + " page_url:" + QMSafeString(line.page_url)}});
}

void QMPerfectViewController::viewWillAppear(bool animated)
{
    QMRecommendBaseController::viewWillAppear(animated);
    // Coming back to a filled page sends no new request, while a page left empty by a failed load
    // tries again the next time it appears.
    if (dataArray.empty()) getDataFromServer();
}

void QMPerfectViewController::getDataFromServer()
{
    // The page's own outcome report hides the container's failed panel.
    loadPage();
}
