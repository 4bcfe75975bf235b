/*
 * Keeps the rows in m_dateArray in step with the local message table. On opening, a stored page is
 * read on a worker queue and shown on the main queue, and then the server is asked for newer
 * messages. Those are stored and put on top, while load-more appends older stored ones below. The
 * table view takes its row count from m_dateArray, so the array must change before rows are
 * inserted or deleted. The newest fetched id lives in TJCacheFlag and outlasts the rows
 * themselves.
 */
#include "community/QMMessageCenterViewController.h"

#include "community/QMCommunityAnswer.h"
#include "community/QMMessageCenterTableViewCell.h"
#include "community/QMMessageDetailViewController.h"
#include "core/TJCacheFlag.h"
#include "core/dal/QMMessageDAL.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMRequestFailure.h"
#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/ListTable.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/TJCommonImages.h"
#include "frame/kit/TJCustomAlertView.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/NavigationController.h"

using nlohmann::json;

std::shared_ptr<QMMessageCenterViewController> QMMessageCenterViewController::create()
{
    return std::make_shared<QMMessageCenterViewController>();
}

void QMMessageCenterViewController::viewDidLoad()
{
    SubBaseViewController::viewDidLoad();
    setNavigationBarTitle(kTitle);
    setRightBtnWith(kClearTitle);

    const auto& device = ns::Device::current();
    m_kxtableView = ui::TableView::create({0, 0, device.screenWidth(), device.screenHeight() - layout::kNavigationBarHeight}, ui::TableViewStyle::Plain);
    m_kxtableView->registerClass<QMMessageCenterTableViewCell>(QMMessageCenterTableViewCell::kReuseIdentifier);
    // The table gets only weak references, because the screen owns the table and strong ones would
    // form a cycle. shared_from_this needs a screen already held by a shared_ptr, which create()
    // provides.
    auto self = std::static_pointer_cast<QMMessageCenterViewController>(shared_from_this());
    setUpListTable(*m_kxtableView, std::weak_ptr<ui::TableViewDataSource>(self),
                   std::weak_ptr<ui::TableViewDelegate>(self), {"message_center_list"});
    view()->addSubview(m_kxtableView);

    std::weak_ptr<QMMessageCenterViewController> weak = self;
    m_header = ui::RefreshHeader::attach(m_kxtableView, [weak] {
        if (auto screen = weak.lock()) screen->getMessageFromServer();
    });
    m_footer = ui::RefreshFooter::attach(m_kxtableView, [weak] {
        if (auto screen = weak.lock()) screen->footRefsh();
    });

    getDataFromSQL();
    TJCacheFlag::tj_cacheBool(false, TJCacheFlag::kHaveNewMessage);
}

void QMMessageCenterViewController::getDataFromSQL()
{
    // Read here on the main queue and captured by value, so the worker uses the id as it stood at
    // the call.
    const std::int64_t lastId = TJCacheFlag::tj_integerForKey(TJCacheFlag::kMaxMessageLastId);
    std::weak_ptr<QMMessageCenterViewController> weak =
        std::static_pointer_cast<QMMessageCenterViewController>(shared_from_this());
    auto queue = ns::DispatchQueue::serial(kQueueLabel);
    // The task holds its queue; the queue lets go of itself once the task has run.
    queue->async([queue, weak, lastId] {
        auto stored = QMMessageDAL::getTenDataFromSQLWithMessageId(lastId);
        // The worker waits until the main queue has run the block, which is why its local list can
        // be captured by reference and moved from. If the screen has gone meanwhile, the page is
        // dropped.
        ns::dispatchSyncMain([weak, &stored] {
            if (auto screen = weak.lock()) screen->showStoredMessages(std::move(stored));
        });
    });
}

void QMMessageCenterViewController::showStoredMessages(MessageList stored)
{
    m_dateArray = std::move(stored);
    m_shownStored = true;
    // With stored rows on screen the fetch runs quietly behind them. With none, the header is
    // started instead, so the reader sees that something is loading, and its handler makes the
    // request.
    if (!m_dateArray.empty()) {
        m_kxtableView->reloadData();
        getMessageFromServer();
    } else {
        m_header->beginRefreshing();
    }
}

void QMMessageCenterViewController::getMessageFromServer()
{
    // Read anew for each request, so a fetch continues from the newest id that the previous one
    // recorded.
    const json params = {{"last_message_id", TJCacheFlag::tj_integerForKey(TJCacheFlag::kMaxMessageLastId)}};
    std::weak_ptr<QMMessageCenterViewController> weak =
        std::static_pointer_cast<QMMessageCenterViewController>(shared_from_this());
    QMWebInstance::shareInstance()->asynPostWithDict(
        params, kMessageListPath,
        [weak](const json& data) {
            auto screen = weak.lock();
            if (!screen) return;
            // The fetch after a stored page starts without the header, so it may have nothing to
            // end here.
            if (screen->m_header->isRefreshing()) screen->m_header->endRefreshing();
            screen->takeNewMessages(data);
        },
        [weak](const QMRequestFailure&) {
            auto screen = weak.lock();
            // A failure leaves the rows and the newest id untouched, so the next pull asks from
            // the same point again.
            if (screen && screen->m_header->isRefreshing()) screen->m_header->endRefreshing();
        });
}

void QMMessageCenterViewController::takeNewMessages(const json& data)
{
    const QMCommunityAnswer answer(data);
    const json* list = &answer.message_list;
    if (!list->is_array()) return;

    // Numbers the new messages after those stored. With a base of 40 and an answer holding ids 103
    // and 102, they get modelId 41 and 42, land in rows 0 and 1, and the newest id becomes 103.
    const std::int64_t base = QMMessageDAL::getLargestModelIdFromLocal();
    std::int64_t newest = TJCacheFlag::tj_integerForKey(TJCacheFlag::kMaxMessageLastId);
    int added = 0;
    for (const auto& item : *list) {
        // An item that names no message cannot be kept or asked past: it is left out.
        if (!item.is_object()) continue;
        auto message = std::make_shared<QMMessageListModel>(item);
        // A skipped item does not raise `added`, so the row positions and modelId values of the
        // others stay without gaps.
        if (message->message_id <= 0 || !message->valuesOfTheirKinds(item)) continue;
        message->modelId = base + 1 + added;
        // Inserting at `added` instead of at the front keeps the answer's own order above the
        // older rows.
        m_dateArray.insert(m_dateArray.begin() + added, message);
        QMMessageDAL::updateTableWith(*message);
        // The newest id fetched only grows, so the server is never asked again for
        // messages the reader has seen (and perhaps deleted).
        if (message->message_id > newest) newest = message->message_id;
        ++added;
    }
    if (added == 0) return;
    // Recorded only after the loop has passed each accepted message to the message table; recorded
    // earlier, an interruption could leave messages that are neither stored nor asked for again.
    TJCacheFlag::tj_cacheInteger(newest, TJCacheFlag::kMaxMessageLastId);
    // True when older rows existed before: 3 old and 2 new make 5, so rows 0 and 1 slide in. When
    // all rows are new, the table is reloaded whole.
    if (added < static_cast<int>(m_dateArray.size())) {
        std::vector<ui::IndexPath> rows;
        for (int i = 0; i < added; ++i) rows.push_back({0, i});
        m_kxtableView->insertRows(rows, ui::TableViewRowAnimation::Fade);
    } else {
        m_kxtableView->reloadData();
    }
}

void QMMessageCenterViewController::footRefsh()
{
    if (m_dateArray.empty()) {
        QMHandle::showAlertViewWith(kNoMoreText);
    } else {
        const std::int64_t lastId = m_dateArray.back()->message_id;
        const int before = static_cast<int>(m_dateArray.size());
        // Compares with the current last row, which moves as messages are appended, so ids must
        // strictly fall. After a last row of 50, a page of 50, 49, 48 adds just 49 and 48, and no
        // row appears twice.
        for (const auto& message : QMMessageDAL::getTenDataFromSQLWithMessageId(lastId))
            if (message && message->message_id < m_dateArray.back()->message_id) m_dateArray.push_back(message);
        // The old size is the first new index: 10 rows growing to 19 insert rows 10 to 18.
        std::vector<ui::IndexPath> rows;
        for (int i = before; i < static_cast<int>(m_dateArray.size()); ++i) rows.push_back({0, i});
        if (!rows.empty()) m_kxtableView->insertRows(rows, ui::TableViewRowAnimation::Fade);
    }
    // Reached from both branches, since the footer must stop even when nothing was added.
    m_footer->endRefreshing();
}

void QMMessageCenterViewController::rightBtnClicked()
{
    std::weak_ptr<QMMessageCenterViewController> weak =
        std::static_pointer_cast<QMMessageCenterViewController>(shared_from_this());
    // Nothing is cleared until the alert calls this handler, which holds the screen weakly so that
    // an open alert does not keep it alive.
    TJCustomAlertView::showMessage(kClearMessage, kClearAlertTitle, nullptr, [weak] {
        if (auto screen = weak.lock()) screen->clearAllMessages();
    });
}

void QMMessageCenterViewController::clearAllMessages()
{
    // The newest fetched id is deliberately not reset: the next fetch asks only for messages after
    // it, so cleared ones are not requested again.
    m_dateArray.clear();
    m_kxtableView->reloadData();
    QMMessageDAL::deleteAllMessages();
    QMHandle::showAlertViewWith(kClearedToast);
}

void QMMessageCenterViewController::deleteMessageAtRow(int row)
{
    // The row comes from a swipe action and the list may have changed since, so it is checked
    // again.
    if (row < 0 || row >= static_cast<int>(m_dateArray.size())) return;
    // The stored copy goes first, while the array still holds the message that identifies it.
    QMMessageDAL::deleteOneMark(*m_dateArray[static_cast<size_t>(row)]);
    m_dateArray.erase(m_dateArray.begin() + row);
    m_kxtableView->deleteRows({{0, row}}, ui::TableViewRowAnimation::Left);
}

int QMMessageCenterViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(m_dateArray.size());
}

std::shared_ptr<ui::TableViewCell> QMMessageCenterViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                        const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<QMMessageCenterTableViewCell>(
        table.dequeueReusableCell(QMMessageCenterTableViewCell::kReuseIdentifier, indexPath));
    // A row outside the list returns its cell unfilled instead of reading past the array.
    if (cell && indexPath.row >= 0 && indexPath.row < static_cast<int>(m_dateArray.size()))
        cell->refreshCellWithModel(*m_dateArray[static_cast<size_t>(indexPath.row)]);
    return cell;
}

double QMMessageCenterViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return QMMessageCenterTableViewCell::kRowHeight;
}

void QMMessageCenterViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(m_dateArray.size())) return;
    auto detail = std::make_shared<QMMessageDetailViewController>();
    detail->setMessageModel(m_dateArray[static_cast<size_t>(indexPath.row)]);
    if (auto navigation = navigationController()) navigation->pushViewController(detail, ui::Animated::Yes);
}

std::vector<ui::TableViewRowAction> QMMessageCenterViewController::editActionsForRowAtIndexPath(ui::TableView&,
                                                                                               const ui::IndexPath&)
{
    ui::TableViewRowAction remove;
    remove.style = ui::TableViewRowActionStyle::Destructive;
    remove.image = TJCommonImages::imageNamed(kDeleteImageName);
    remove.width = ns::Device::current().isPad() ? 95 : 68;
    remove.backgroundColor = DefaultColor::defaultRedColor();
    std::weak_ptr<QMMessageCenterViewController> weak =
        std::static_pointer_cast<QMMessageCenterViewController>(shared_from_this());
    // Uses the path handed over at the tap and not the one the action was built for, as a fetch
    // may have pushed the rows down in between.
    remove.handler = [weak](const ui::IndexPath& path) {
        auto screen = weak.lock();
        if (!screen) return;
        screen->deleteMessageAtRow(path.row);
        screen->m_kxtableView->closeSwipe(true);
    };
    return {remove};
}
