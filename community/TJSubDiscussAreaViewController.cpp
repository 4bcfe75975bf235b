/*
 * Loads and shows one tab of forum posts. Pull-down asks for page 0 and load-more for m_page; both
 * go through getDataFromServerWithPage, whose current answer ends in showPage, where rows are
 * replaced or appended and the table is reloaded. Table callbacks read the parsed posts in
 * m_posts. A generation number ties each answer to the latest request, so late answers change
 * nothing.
 */
#include "community/TJSubDiscussAreaViewController.h"

#include "community/QMCommunityAnswer.h"
#include "community/QMBookCommentDetailViewController.h"
#include "community/QMPersonalIndexViewController.h"
#include "core/app/TJEventAnalytics.h"
#include "core/model/QMCommunityRecord.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMRequestFailure.h"
#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"
#include "platform/ui/NavigationController.h"

const std::map<std::string, std::string>& TJSubDiscussAreaViewController::orderDic()
{
    kMainQueue.check();
    // Filled on first use, so a request made before viewDidLoad still finds its order. The key is
    // the tab type as text, the value what the server is sent: tab 2 sends "3".
    if (m_orderDic.empty()) m_orderDic = {{"0", "1"}, {"1", "2"}, {"2", "3"}};
    return m_orderDic;
}

void TJSubDiscussAreaViewController::viewDidLoad()
{
    kMainQueue.check();
    TJSubMoreViewController::viewDidLoad();
    const auto& table = tableView();
    table->registerClass<SameCategoryMarkCell>(SameCategoryMarkCell::kReuseIdentifier);
    table->setAccessibilityIdentifier("discuss_posts");
    (void)orderDic();
}

void TJSubDiscussAreaViewController::headerRefreshing()
{
    kMainQueue.check();
    TJSubMoreViewController::headerRefreshing();
    // Page 0 makes showPage replace the rows; the old ones stay on screen until that answer comes.
    getDataFromServerWithPage(0);
}

void TJSubDiscussAreaViewController::footerRefreshing()
{
    kMainQueue.check();
    // Before the first page there is nothing to continue.
    if (m_page == 0) {
        // The spinner has to be stopped here, since no request is sent whose answer would stop it.
        if (footer()) footer()->endRefreshing();
        return;
    }
    getDataFromServerWithPage(m_page);
}

void TJSubDiscussAreaViewController::getDataFromServerWithPage(std::int64_t page)
{
    kMainQueue.check();
    const auto order = orderDic().find(std::to_string(m_type));
    const nlohmann::json params = {{"bbs_type", m_isDiscuss ? "1" : "2"},
                                   {"order", order == orderDic().end() ? std::string("1") : order->second},
                                   {"page", page},
                                   {"count", kPageCount}};
    // Every request makes the earlier ones stale. If load-more runs as generation 4 and a
    // pull-down starts generation 5, the answer to 4 is dropped and cannot append its page to the
    // fresh list.
    const unsigned generation = ++m_generation;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // Gives the screen only while it is alive and this request is still the latest, otherwise
    // null. Both callbacks test it, so a stale failure does not stop the refresh of a newer
    // request either.
    auto current = [weak, generation]() -> std::shared_ptr<TJSubDiscussAreaViewController> {
        auto self = std::dynamic_pointer_cast<TJSubDiscussAreaViewController>(weak.lock());
        return self && self->m_generation == generation ? self : nullptr;
    };
    QMWebInstance::shareInstance()->asynPostWithDict(
        params, kListPath,
        [current, page](const nlohmann::json& data) {
            if (auto self = current()) self->showPage(page, data);
        },
        [current](const QMRequestFailure&) {
            // The client told the failure; the list and the page counter stay.
            if (auto self = current()) self->tableViewEndRefreshing();
        });
}

void TJSubDiscussAreaViewController::showPage(std::int64_t page, const nlohmann::json& data)
{
    tableViewEndRefreshing();
    // A null list is let through as an empty page; the check below rejects only other kinds of
    // value.
    const nlohmann::json list = QMCommunityAnswer(data).bbs_list;
    // An answer without a data object, or with a "bbs_list" that is there but no list, is
    // damaged: a failed page, which leaves the rows and the page counter as they are.
    if (!data.is_object() || (!list.is_null() && !list.is_array())) return;
    // Holds the next page to ask for: after page 0 it is 1, which also lets footerRefreshing
    // through.
    m_page = page + 1;
    if (page == 0) {
        // Cleared only now that a valid page has come, so a failed pull-down leaves the old rows.
        // The parsed posts and the raw items are cleared and filled together, keeping the same
        // index for the same post.
        m_posts.clear();
        dataArray().clear();
    }
    size_t received = 0;
    if (list.is_array())
        for (const auto& item : list) {
            if (!item.is_object()) continue;
            // Counted before the model is built, because the count says how full the server's page
            // was. With ten records of which one is unusable, nine rows are added but paging goes
            // on.
            ++received;
            // A post whose ids are not of their kinds could open nothing: it makes no row.
            auto post = QMBBSModel::modelWithJSON(item);
            if (!post) continue;
            m_posts.push_back(std::move(post));
            dataArray().push_back(item);
        }
    if (received > 0) {
        noneRecordLabel()->removeFromSuperview();
        // Fewer than ten records mark the last page: 10 keeps load-more going, 9 ends it.
        if (received < static_cast<size_t>(kPageCount)) tableViewEndRefreshingWithNoMoreData();
    } else if (m_posts.empty()) {
        showMessageTip(kEmptyText);
    }
    // Runs for an empty page too, so that a pull-down that finds nothing removes the old rows from
    // the table.
    tableView()->reloadData();
}

std::shared_ptr<ui::TableViewCell> TJSubDiscussAreaViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                        const ui::IndexPath& path)
{
    kMainQueue.check();
    auto cell = std::dynamic_pointer_cast<SameCategoryMarkCell>(
        table.dequeueReusableCell(SameCategoryMarkCell::kReuseIdentifier, path));
    if (!cell) cell = std::make_shared<SameCategoryMarkCell>();
    // The cell reports avatar taps through this delegate, which leads to transferreaderID. It is
    // set on each fill because a cell may be new.
    cell->ClickPersonDeleage = std::dynamic_pointer_cast<TJSubDiscussAreaViewController>(shared_from_this());
    if (path.row >= 0 && static_cast<size_t>(path.row) < m_posts.size())
        cell->getMessageModel(m_posts[static_cast<size_t>(path.row)], path, m_posts);
    return cell;
}

double TJSubDiscussAreaViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path)
{
    kMainQueue.check();
    if (path.row < 0 || static_cast<size_t>(path.row) >= m_posts.size()) return 0;
    const auto row = static_cast<size_t>(path.row);
    // The last row is measured differently, so loading another page changes the height of the row
    // that was last; the full reload in showPage takes care of that.
    return SameCategoryMarkCell::rowHeight(*m_posts[row], row + 1 == m_posts.size());
}

void TJSubDiscussAreaViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path)
{
    kMainQueue.check();
    table.deselectRowAtIndexPath(path, false);
    if (path.row < 0 || static_cast<size_t>(path.row) >= m_posts.size()) return;
    TJEventAnalytics::tj_event("discover_bbs_item");
    auto detail = QMBookCommentDetailViewController::create();
    detail->setIsBBS(true);
    detail->setBbs_id(QMSafeString(m_posts[static_cast<size_t>(path.row)]->bbs_id));
    if (auto navigation = navigationController()) navigation->pushViewController(detail, ui::Animated::Yes);
}

void TJSubDiscussAreaViewController::transferreaderID(const QMBBSModel& post)
{
    kMainQueue.check();
    // A post without a reader still opens a homepage, built from an empty model, instead of
    // dereferencing null.
    const QMBaseModel reader = post.reader ? *post.reader : QMBaseModel();
    auto homepage = QMPersonalIndexViewController::create();
    homepage->setReader_id(QMSafeString(reader.reader_id));
    homepage->setPersonalType(personalTypeForReader(reader));
    if (auto navigation = navigationController()) navigation->pushViewController(homepage, ui::Animated::Yes);
}
