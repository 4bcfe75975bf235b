/*
 * Lists one reader's books in a table and opens a book's detail page on a tap. The reader id and
 * uploader flag must be set before viewDidLoad, which builds the table and sends the request. The
 * answer fills two stores: m_dataArray with a row for each usable book, and m_chapterDict with the
 * newest chapter by book id. Cells join the two again through that id.
 */
#include "community/QMUploadViewController.h"

#include "community/QMCommunityAnswer.h"
#include "core/model/QMBookListItem.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMRequestFailure.h"
#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/ListTable.h"
#include "frame/kit/QMScreenRoutes.h"
#include "frame/kit/ScreenLayout.h"
#include "platform/foundation/Device.h"
#include "platform/ui/NavigationController.h"
#include "store/lists/QMOneBookTableViewCell.h"

using nlohmann::json;

void QMUploadViewController::viewDidLoad()
{
    kMainQueue.check();
    SubBaseViewController::viewDidLoad();
    // The flag is read once here; changing it later leaves the title as it is.
    setNavigationBarTitle(m_isUploader ? kUploaderTitle : kAuthorTitle);

    const auto& device = ns::Device::current();
    m_tableView = ui::TableView::create({0, 0, device.screenWidth(), device.screenHeight() - layout::kNavigationBarHeight}, ui::TableViewStyle::Plain);
    m_tableView->registerClass<QMOneBookTableViewCell>(QMOneBookTableViewCell::kReuseIdentifier);
    auto self = std::static_pointer_cast<QMUploadViewController>(shared_from_this());
    // The screen owns the table, so the table is handed weak references back; strong ones would
    // keep both alive.
    setUpListTable(*m_tableView, std::weak_ptr<ui::TableViewDataSource>(self),
                   std::weak_ptr<ui::TableViewDelegate>(self), {"works_list"});
    view()->addSubview(m_tableView);

    // Comes last, so the table that takeBooks reloads exists before an answer can arrive.
    getAllBookFromServer();
}

void QMUploadViewController::getAllBookFromServer()
{
    kMainQueue.check();
    const json params = {{"reader_id", m_reader_id}};
    // An answer that comes after the screen has gone finds nothing to lock and is dropped. A
    // failed request leaves the rows as they were.
    std::weak_ptr<QMUploadViewController> weak = std::static_pointer_cast<QMUploadViewController>(shared_from_this());
    QMWebInstance::shareInstance()->asynGetWithDict(
        params, kBookListPath,
        [weak](const json& data) {
            if (auto screen = weak.lock()) screen->takeBooks(data);
        },
        [](const QMRequestFailure&) {});
}

// Adds to the rows already held and clears nothing, which suits one load for each screen. An
// answer without a list adds no rows.
void QMUploadViewController::takeBooks(const json& data)
{
    // Stands in for a missing or malformed chapter, so the book still gets a chapter object, built
    // from empty data. Being static, it outlives the reference bound to it below.
    static const json kNoChapter = json::object();
    const QMCommunityAnswer answer(data);
    if (answer.book_list.is_array())
        for (const auto& entry : answer.book_list) {
            auto book = QMBaseBook::listItem<QMBook>(entry);
            if (!book) continue;
            const json last = QMBookListItem(entry).last_chapter_info;
            const json& chapterInfo = last.is_object() ? last : kNoChapter;
            // A later entry of the same book replaces the chapter an earlier one left.
            m_chapterDict[QMSafeString(book->book_id)] = std::make_shared<QMEveryChapter>(chapterInfo);
            // Moved only now, since the line above still reads the id through book.
            m_dataArray.push_back(std::move(book));
        }
    m_tableView->reloadData();
}

int QMUploadViewController::numberOfRowsInSection(ui::TableView&, int)
{
    kMainQueue.check();
    return static_cast<int>(m_dataArray.size());
}

// Two rows may share a book id: if two entries carry id 7, both rows show the chapter of the
// second, because the map holds one chapter for an id.
std::shared_ptr<ui::TableViewCell> QMUploadViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                  const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    auto cell = std::dynamic_pointer_cast<QMOneBookTableViewCell>(
        table.dequeueReusableCell(QMOneBookTableViewCell::kReuseIdentifier, indexPath));
    // For a row outside the array the cell goes back without being filled, which keeps the index
    // below in range.
    if (!cell || indexPath.row < 0 || indexPath.row >= static_cast<int>(m_dataArray.size())) return cell;
    const auto& book = m_dataArray[static_cast<size_t>(indexPath.row)];
    std::shared_ptr<QMEveryChapter> chapter;
    // The key must be formed with QMSafeString just as takeBooks forms it, or the lookup misses
    // and the cell is given a null chapter.
    if (auto found = m_chapterDict.find(QMSafeString(book->book_id)); found != m_chapterDict.end()) chapter = found->second;
    cell->refreshOneBookCellWithModel(*book, chapter, QMOneBookTableViewCell::kTotalClick, indexPath);
    return cell;
}

double QMUploadViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    kMainQueue.check();
    return QMOneBookTableViewCell::rowHeight();
}

void QMUploadViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath)
{
    kMainQueue.check();
    // Done before the checks, so the highlight goes away even when no page opens.
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(m_dataArray.size())) return;
    auto detail = QMScreenRoutes::make(QMScreenRoutes::shared().bookDetail,
                                       QMSafeString(m_dataArray[static_cast<size_t>(indexPath.row)]->book_id));
    // The route may give no screen, and the controller may stand outside a navigation stack; in
    // either case the tap opens nothing.
    if (auto navigation = navigationController(); navigation && detail)
        navigation->pushViewController(detail, ui::Animated::Yes);
}
