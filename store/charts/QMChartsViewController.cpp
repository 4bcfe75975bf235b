/*
 * Shows a preview of each store ranking, one table section apiece. Loading requests every ranking:
 * a cached copy is shown at once and the server's answer then replaces it, both through
 * handleReceiveData, which files the books in m_dataDict under the ranking's key. The table
 * methods turn a section number into a ranking position through positionOfSection, because
 * rankings with nothing received have no section. Taps push the full ranking or the book's page
 * and log an event.
 */
#include "store/charts/QMChartsViewController.h"

#include "core/app/TJEventAnalytics.h"
#include "core/net/QMFailureShapes.h"
#include "core/net/TJRequestManager.h"
#include "core/store/TJCache.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/UIViewLines.h"
#include "platform/foundation/Device.h"
#include "platform/ui/NavigationController.h"
#include "store/QMBookListAnswer.h"
#include "store/charts/TJMoreChartViewController.h"
#include "store/detail/QMBookDetailViewController.h"

#include <algorithm>

namespace {

using nlohmann::json;

// The "更多" button of the module header.
constexpr std::uint64_t kMoreButtonType = 3;

} // namespace

// This table, keyArray and cacheKeyArray are parallel: position 3 is "订阅榜", "buy" and the
// subscribe cache key. An entry added or moved in one must be added or moved in all three.
const std::array<std::string, QMChartsViewController::kRankingCount>& QMChartsViewController::headerTitleArray()
{
    kMainQueue.check();
    static const std::array<std::string, kRankingCount> titles = {"点击榜", "收藏榜", "推荐榜", "订阅榜", "月票榜", "吐槽榜"};
    return titles;
}

// Each key is the "order" sent to the server, the key into m_dataDict and the ending of the
// accessibility identifiers.
const std::array<std::string, QMChartsViewController::kRankingCount>& QMChartsViewController::keyArray()
{
    // Any thread: a table of constants.
    static const std::array<std::string, kRankingCount> keys = {"click", "favor", "recommend", "buy", "yp", "tsukkomi"};
    return keys;
}

const std::array<std::string_view, QMChartsViewController::kRankingCount>& QMChartsViewController::cacheKeyArray()
{
    // Any thread: a table of constants.
    static const std::array<std::string_view, kRankingCount> keys = {
        TJCache::kTJCacheForRankingClickKey,     TJCache::kTJCacheForRankingFavorKey,
        TJCache::kTJCacheForRankingRecommendKey, TJCache::kTJCacheForRankingSubscribeKey,
        TJCache::kTJCacheForRankingYPKey,        TJCache::kTJCacheForRankingTCKey};
    return keys;
}

void QMChartsViewController::viewDidLoad()
{
    kMainQueue.check();
    TJTableviewController::viewDidLoad();
    m_dataDict.clear();
    const auto& table = tableView();
    // Registered before the requests start, since cellForRowAtIndexPath dequeues cells by this
    // identifier.
    table->registerClass<QMScrollTableViewCell>(kScrollCellIdentifier);
    // Placed on the screen, as the tab frame's bars are, and kept there: the view of a
    // tab is resized to stop short of the tab bar after it loads.
    const auto& device = ns::Device::current();
    table->setAutoresizingMask(ui::AutoresizingNone);
    table->setFrame({0, kTableTop, device.screenWidth(), std::max(0.0, device.screenHeight() - kTableTop - kTableBottom)});
    table->setAccessibilityIdentifier("charts_table");
    // Comes last: a cached ranking fills and reloads the table within this call, so the table must
    // be ready by then.
    getMessageFromServer();
}

void QMChartsViewController::getMessageFromServer()
{
    kMainQueue.check();
    // The requests do not wait for one another. Their answers may come in any order, yet the
    // sections keep the order of keyArray.
    for (size_t i = 0; i < kRankingCount; ++i) requestDataWithIndex(i, keyArray()[i]);
}

void QMChartsViewController::requestDataWithIndex(size_t index, const std::string& title)
{
    kMainQueue.check();
    if (index >= kRankingCount) return;
    const std::string_view cacheKey = cacheKeyArray()[index];
    // A cached ranking is shown straight away and the indicator is not started for it; the request
    // below goes out in either case.
    if (const auto cached = TJCache::tj_JSONStringForCacheKey(cacheKey)) {
        // A text that does not parse holds the ranking with no books until its answer.
        handleReceiveData(json::parse(*cached, nullptr, false), title);
        tableView()->reloadData();
    } else {
        loadingView()->startAnimating();
    }

    // The handlers hold the screen weakly, so a request under way does not keep a closed screen
    // alive. self() then gives null and they do nothing.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<QMChartsViewController>(weak.lock()); };
    // Shared by the handlers for data and for completion, which are separate lambdas and must see
    // the same flag. Once it is set, later data is ignored and completion no longer counts as a
    // failure.
    auto answered = std::make_shared<bool>(false);
    // A ranking that ends without a list (a transport error, a refused code, an answer
    // that is no object) keeps what it had and stops the indicator.
    auto failed = [self] {
        if (auto tab = self()) tab->loadingView()->stopAnimating();
    };
    m_requests[index] =
        TJRequestManager::manager()
            ->signalPOSTWithMatchString(kRankListPath, {{"order", title}, {"count", kPreviewCount}})
            .subscribeNext(
                [self, answered, cacheKey, title](const json& data) {
                    auto tab = self();
                    // A "book_list" that is there but no list is a damaged answer: it
                    // neither replaces the ranking nor its cache.
                    if (!tab || !data.is_object() || *answered) return;
                    const QMBookListAnswer answer(data);
                    // A list that is missing or null is not damaged: it passes as an answer with
                    // no books and empties both the ranking and its cache.
                    if (QMBookListAnswer::damaged(answer.book_list)) return;
                    *answered = true;
                    // What is kept and shown is what the records hold, merged over what
                    // the cache holds: a book the records left out is neither shown nor
                    // written, and a cached book's value the answer damages stays.
                    const json held = json::parse(TJCache::tj_JSONStringForCacheKey(cacheKey).value_or(""), nullptr, false);
                    const json kept = answer.keptBookList(held);
                    // The same `kept` is shown and cached, so the next load starts from what the
                    // screen showed last.
                    tab->handleReceiveData(kept, title);
                    (void)TJCache::tj_cacheJSONString(kept.dump(), cacheKey);
                    tab->tableView()->reloadData();
                    tab->loadingView()->stopAnimating();
                },
                QMFailureShapes::failed([failed](const QMRequestFailure&) { failed(); }),
                [answered, failed] {
                    // Covers a request that completes without a usable list, which would otherwise
                    // leave the indicator turning.
                    if (!*answered) failed();
                });
}

void QMChartsViewController::handleReceiveData(const json& data, const std::string& title)
{
    kMainQueue.check();
    // The lookup creates the entry even when there are no books, and the entry is what gives the
    // ranking its section. Clearing it first makes the answer replace the cached books instead of
    // adding to them.
    auto& list = m_dataDict[title];
    list.clear();
    for (const auto& item : QMBookListAnswer::booksOf(QMBookListAnswer(data).book_list).items) list.push_back(item.book);
}

// Lists the positions that have an entry, in the order of keyArray. With only "favor" and "yp"
// received it gives 1 and 4, so section 0 is "favor" and section 1 is "yp".
std::vector<size_t> QMChartsViewController::heldPositions() const
{
    kMainQueue.check();
    std::vector<size_t> positions;
    for (size_t i = 0; i < kRankingCount; ++i)
        if (m_dataDict.count(keyArray()[i])) positions.push_back(i);
    return positions;
}

// Returns kRankingCount for a section with no ranking, so callers must test for it before they
// index the tables. With positions 1 and 4 held, section 1 gives 4 and section 2 gives
// kRankingCount.
size_t QMChartsViewController::positionOfSection(int section) const
{
    const auto positions = heldPositions();
    if (section < 0 || static_cast<size_t>(section) >= positions.size()) return kRankingCount;
    return positions[static_cast<size_t>(section)];
}

int QMChartsViewController::numberOfSectionsInTableView(ui::TableView&)
{
    kMainQueue.check();
    return static_cast<int>(heldPositions().size());
}

int QMChartsViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    kMainQueue.check();
    // A ranking's books all go into one cell, so a section has a single row however many books it
    // holds.
    return positionOfSection(section) < kRankingCount ? 1 : 0;
}

std::shared_ptr<ui::TableViewCell> QMChartsViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                const ui::IndexPath& path)
{
    kMainQueue.check();
    auto cell = std::dynamic_pointer_cast<QMScrollTableViewCell>(table.dequeueReusableCell(kScrollCellIdentifier, path));
    if (!cell) return TJTableviewController::cellForRowAtIndexPath(table, path);
    auto self = std::static_pointer_cast<QMChartsViewController>(shared_from_this());
    // This pointer shares ownership with the controller but points at its delegate base.
    cell->delegate = std::shared_ptr<QMScrollTableViewCellDelegate>(self, static_cast<QMScrollTableViewCellDelegate*>(this));
    const size_t position = positionOfSection(path.section);
    std::vector<std::shared_ptr<QMBaseBook>> books;
    if (position < kRankingCount) {
        const auto held = m_dataDict.find(keyArray()[position]);
        if (held != m_dataDict.end()) books = held->second;
    }
    // Called even with an empty list, so that a reused cell is given this ranking's data in place
    // of the last one's.
    cell->refreshScrollCellWithDataArray(books, path);
    return cell;
}

double QMChartsViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    kMainQueue.check();
    return QMScrollTableViewCell::rowHeight();
}

double QMChartsViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    kMainQueue.check();
    return section == 0 ? kFirstHeaderHeight : kHeaderHeight;
}

double QMChartsViewController::heightForFooterInSection(ui::TableView&, int) { return 0.1; }

std::shared_ptr<ui::View> QMChartsViewController::viewForHeaderInSection(ui::TableView&, int section)
{
    kMainQueue.check();
    const size_t position = positionOfSection(section);
    if (position >= kRankingCount) return nullptr;
    const double width = ns::Device::current().screenWidth();
    // Later sections are taller by this difference, as in heightForHeaderInSection, and the extra
    // room lies above the title for the separating band. The two methods must change together.
    const double top = section == 0 ? 0 : kHeaderHeight - kFirstHeaderHeight;
    auto holder = std::make_shared<ui::View>(ui::Rect{0, 0, width, top + QMRecommendHeaderView::kHeight});
    holder->setBackgroundColor(ui::Color::white());
    if (section > 0) UIViewLines::addSeparateAreaAtTop(holder);
    auto header = std::make_shared<QMRecommendHeaderView>(ui::Rect{0, top, width, QMRecommendHeaderView::kHeight});
    auto self = std::static_pointer_cast<QMChartsViewController>(shared_from_this());
    header->delegate = std::shared_ptr<QMRecommendHeaderViewDelegate>(self, static_cast<QMRecommendHeaderViewDelegate*>(this));
    header->indexPath = ui::IndexPath{section, 0};
    header->refreshHeaderViewWithTitle(headerTitleArray()[position], "", kMoreButtonType);
    header->setAccessibilityIdentifier("charts_header_" + keyArray()[position]);
    if (header->rightBtn) header->rightBtn->setAccessibilityIdentifier("charts_more_" + keyArray()[position]);
    holder->addSubview(header);
    return holder;
}

void QMChartsViewController::headerRightBtnClickedAtIndexPath(const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    // Looked up against the rankings held at the moment of the tap, since a section's number
    // shifts when a ranking earlier in the order arrives.
    const size_t position = positionOfSection(indexPath.section);
    if (position >= kRankingCount) return;
    const std::string& title = headerTitleArray()[position];
    auto more = std::make_shared<TJMoreChartViewController>();
    more->setRankingKey(keyArray()[position]);
    more->setNavigationTitle(title);
    // Without a navigation controller nothing is pushed, but the event below is still logged.
    if (auto navigation = navigationController()) navigation->pushViewController(more, ui::Animated::Yes);
    TJEventAnalytics::tj_event(kMoreEvent, {{"title", title}});
}

void QMChartsViewController::didSelectedBookWithBook(const std::shared_ptr<QMBaseBook>& book, long index,
                                                     const ui::IndexPath& cellIndexPath)
{
    kMainQueue.check();
    if (!book) return;
    auto detail = std::make_shared<QMBookDetailViewController>();
    detail->setBookID(QMSafeString(book->book_id));
    if (auto navigation = navigationController()) navigation->pushViewController(detail, ui::Animated::Yes);
    TJEventAnalytics::tj_event(kBookEvent, {{"module_index", std::to_string(cellIndexPath.row)},
                                            {"book_name", QMSafeString(book->book_name)},
                                            {"index", std::to_string(index)}});
}
