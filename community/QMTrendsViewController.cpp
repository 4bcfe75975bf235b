/*
 * Shows a paged feed in a table and opens other screens from taps on its rows. The refresh header
 * asks for page 0 and the footer for the page in m_page; both go through one request method, whose
 * answer ends in showPage. m_dataArray is the source for row counts, cells and taps, so it changes
 * before the table is told. m_generation ties an answer to the latest request, and older answers
 * are dropped.
 */
#include "community/QMTrendsViewController.h"

#include "community/QMCommunityAnswer.h"
#include "community/QMBookCommentDetailViewController.h"
#include "community/QMPersonalIndexViewController.h"
#include "core/model/QMCommunityRecord.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMRequestFailure.h"
#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/ListTable.h"
#include "frame/kit/NaviState.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/QMScreenRoutes.h"
#include "frame/kit/ScreenLayout.h"
#include "platform/foundation/Device.h"

std::shared_ptr<QMTrendsViewController> QMTrendsViewController::create()
{
    kMainQueue.check();
    return std::make_shared<QMTrendsViewController>();
}

void QMTrendsViewController::viewDidLoad()
{
    kMainQueue.check();
    SubBaseViewController::viewDidLoad();
    setNavigationBarTitle(kTitle);
    // A second call stops here, so the table is not rebuilt and no second pair of refresh controls
    // is attached.
    if (m_tableView) return;
    const auto& device = ns::Device::current();
    m_tableView = ui::TableView::create({0, 0, device.screenWidth(), device.screenHeight() - layout::kNavigationBarHeight}, ui::TableViewStyle::Plain);
    m_tableView->registerClass<TrendsTableViewCell>(TrendsTableViewCell::kReuseIdentifier);
    // shared_from_this needs the screen to be owned by a shared_ptr already, which create() sees
    // to.
    auto self = std::static_pointer_cast<QMTrendsViewController>(shared_from_this());
    // These pointers address the controller's data source and delegate bases but share the
    // controller's own reference count. A shared_ptr built from this alone would start a second
    // count and delete the screen twice.
    setUpListTable(
        *m_tableView, std::shared_ptr<ui::TableViewDataSource>(self, static_cast<ui::TableViewDataSource*>(this)),
        std::shared_ptr<ui::TableViewDelegate>(self, static_cast<ui::TableViewDelegate*>(this)), {"trends_list"});
    view()->addSubview(m_tableView);

    // The screen holds the header and footer, so their callbacks hold it weakly; a strong capture
    // would form a cycle.
    std::weak_ptr<QMTrendsViewController> weak = self;
    m_header = ui::RefreshHeader::attach(m_tableView, [weak] {
        if (auto screen = weak.lock()) screen->headerRefresh();
    });
    m_footer = ui::RefreshFooter::attach(m_tableView, [weak] {
        if (auto screen = weak.lock()) screen->footerRefresh();
    });
    // No request is made directly in this method: the first load depends on the header's callback
    // reaching headerRefresh, so the callback has to be attached before this.
    m_header->beginRefreshing();
}

void QMTrendsViewController::headerRefresh()
{
    kMainQueue.check();
    getMessageFromServerWithPage(0);
}

void QMTrendsViewController::footerRefresh()
{
    kMainQueue.check();
    // Before the first page there is nothing to continue.
    if (m_page == 0) {
        endRefreshing();
        return;
    }
    // m_page is already the next page: after page 0 was shown it is 1, and 1 is what is asked for
    // here.
    getMessageFromServerWithPage(m_page);
}

void QMTrendsViewController::getMessageFromServerWithPage(std::int64_t page)
{
    kMainQueue.check();
    const nlohmann::json params = {{"page", page},
                                   {"count", kPageCount}};
    // Numbers this request. If a load-more has number 2 and a pull-to-refresh then takes 3, the
    // answer to 2 no longer matches and is ignored, so its rows can't be added to the refreshed
    // list.
    const unsigned generation = ++m_generation;
    std::weak_ptr<QMTrendsViewController> weak = std::static_pointer_cast<QMTrendsViewController>(shared_from_this());
    // Gives the screen if it still exists and no newer request has started, otherwise null.
    // Success and failure both go through it, so an outdated failure does not stop the spinner of
    // the request that replaced it.
    auto current = [weak, generation]() -> std::shared_ptr<QMTrendsViewController> {
        auto self = weak.lock();
        return self && self->m_generation == generation ? self : nullptr;
    };
    QMWebInstance::shareInstance()->asynPostWithDict(
        params, kListPath,
        [current, page](const nlohmann::json& data) {
            if (auto self = current()) self->showPage(page, data);
        },
        [current](const QMRequestFailure&) {
            // The client told the failure; the list and the page counter stay.
            if (auto self = current()) self->endRefreshing();
        });
}

// Ends header and footer together, because a newer request may have replaced one started from the
// other control, whose own answer is then ignored.
void QMTrendsViewController::endRefreshing()
{
    ui::endListRefreshing(m_header, m_footer);
}

void QMTrendsViewController::showPage(std::int64_t page, const nlohmann::json& data)
{
    // Comes before the check for damage, so a page that is rejected still stops the spinners.
    endRefreshing();
    // Copied into a value, since the answer object is a temporary that ends with this statement.
    const nlohmann::json list = QMCommunityAnswer(data).dynamic_list;
    // An answer without a data object, or with a "dynamic_list" that is there but no list, is
    // damaged: a failed page, which leaves the rows and the page counter as they are.
    if (!data.is_object() || (!list.is_null() && !list.is_array())) return;
    // Moves on even when entries of the page are skipped below, so the counter follows the
    // server's pages and not the number of rows. A null list counts as an empty page; as page 0 it
    // clears the feed.
    m_page = page + 1;
    if (page == 0) m_dataArray.clear();
    std::vector<ui::IndexPath> added;
    if (list.is_array())
        for (const auto& entry : list) {
            auto item = QMTrendModel::initWithDic(entry);
            // Entries that make no item take no row, so a page of ten may add fewer than ten.
            if (!item) continue;
            m_dataArray.push_back(std::move(item));
            // The index is taken after the push: with 10 rows present, the first new item makes
            // the size 11 and gets row 10. The paths handed to insertRows thus match the array it
            // reads.
            added.push_back({0, static_cast<int>(m_dataArray.size()) - 1});
        }
    if (page == 0)
        m_tableView->reloadData();
    else if (!added.empty())
        m_tableView->insertRows(added, ui::TableViewRowAnimation::Fade);
    // Looks at the server's list and not at the rows added: a page whose entries were all skipped
    // brings no toast.
    if (!list.is_array() || list.empty()) QMHandle::showAlertViewWith(kNoMoreToast);
}

// Gives the cell its item and its path; the click methods below take such a path to find the item
// again.
std::shared_ptr<ui::TableViewCell> QMTrendsViewController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path)
{
    kMainQueue.check();
    auto cell = std::dynamic_pointer_cast<TrendsTableViewCell>(table.dequeueReusableCell(TrendsTableViewCell::kReuseIdentifier, path));
    if (!cell) cell = std::make_shared<TrendsTableViewCell>();
    cell->clickControlDelegate = std::static_pointer_cast<QMTrendsViewController>(shared_from_this());
    if (auto item = itemAt(path)) cell->getTrendModel(*item, path);
    return cell;
}

// Returns null for a row outside the array: with 3 items, rows 0 to 2 give an item and 3 gives
// null. Callers must test the result, as a reload of page 0 may shorten the list. The section is
// ignored.
std::shared_ptr<QMTrendModel> QMTrendsViewController::itemAt(const ui::IndexPath& indexPath) const
{
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= m_dataArray.size()) return nullptr;
    return m_dataArray[static_cast<size_t>(indexPath.row)];
}

void QMTrendsViewController::push(const std::shared_ptr<ui::ViewController>& screen)
{
    if (auto navigation = navigationController()) navigation->pushViewController(screen, ui::Animated::Yes);
}

void QMTrendsViewController::jumpToPersonalIndexPage(const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    auto item = itemAt(indexPath);
    if (!item) return;
    // An item without an author gives an empty summary, so the homepage still opens, with whatever
    // id and type that summary yields.
    const QMBaseModel reader = item->reader();
    auto homepage = QMPersonalIndexViewController::create();
    homepage->setReader_id(QMSafeString(reader.reader_id));
    homepage->setPersonalType(personalTypeForReader(reader));
    push(homepage);
}

// Picks the target by the item's type. Ids are set on a detail screen before it is pushed, so it
// has them when its view loads.
void QMTrendsViewController::clickTopCell(const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    auto item = itemAt(indexPath);
    if (!item) return;
    if (item->type == QMTrendModel::kTsukkomi) {
        auto navigation = navigationController();
        // Tested before the comments screen is made, because qmPushViewController takes the
        // navigation by reference.
        if (!navigation || !item->tsukkomi) return;
        if (auto comments = QMScreenRoutes::make(QMScreenRoutes::shared().paragraphComments, QMSafeString(item->tsukkomi->chapter_id),
                                                  QMIntegerString(item->tsukkomi->paragraph_index)))
            qmPushViewController(*navigation, comments);
    } else if (item->type == QMTrendModel::kReview) {
        // Reviews and posts share one detail screen; setIsBBS tells it which of the two ids to
        // use.
        auto detail = QMBookCommentDetailViewController::create();
        detail->setIsBBS(false);
        detail->setReview_id(item->review ? QMSafeString(item->review->review_id) : std::string());
        push(detail);
    } else if (item->type == QMTrendModel::kBBS) {
        auto detail = QMBookCommentDetailViewController::create();
        detail->setIsBBS(true);
        detail->setBbs_id(item->bbs ? QMSafeString(item->bbs->bbs_id) : std::string());
        push(detail);
    }
}

void QMTrendsViewController::clickBottomCell(const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    auto item = itemAt(indexPath);
    if (!item) return;
    // A post has no book, so its lower half does the same as its upper half.
    if (item->type == QMTrendModel::kBBS) {
        clickTopCell(indexPath);
        return;
    }
    if (auto detail = QMScreenRoutes::make(QMScreenRoutes::shared().bookDetail,
                                              item->book ? QMSafeString(item->book->book_id) : std::string()))
        push(detail);
}
