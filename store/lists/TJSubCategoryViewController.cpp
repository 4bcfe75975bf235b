/*
 * Pages through a server list of books and shows them as rows. A pull-down asks for page 0 and a
 * pull-up for m_page; both go through getDataFromServerWithPage, and a good answer lands in
 * handleAnswer, which replaces or extends the rows and moves m_page on. The book and chapter
 * arrays run in parallel, one entry each per row, so they must be cleared and filled together.
 */
#include "store/lists/TJSubCategoryViewController.h"

#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"
#include "platform/ui/NavigationController.h"
#include "store/detail/QMBookDetailViewController.h"
#include "store/QMBookListAnswer.h"
#include "store/lists/QMOneBookTableViewCell.h"

using nlohmann::json;

void TJSubCategoryViewController::viewDidLoad()
{
    kMainQueue.check();
    TJSubMoreViewController::viewDidLoad();
    m_books.clear();
    m_chapterArray.clear();
    tableView()->setAccessibilityIdentifier("sub_category_" + std::to_string(m_subCategoryType));
    tableView()->registerClass<QMOneBookTableViewCell>(kCellIdentifier);
}

void TJSubCategoryViewController::headerRefreshing()
{
    kMainQueue.check();
    TJSubMoreViewController::headerRefreshing();
    getDataFromServerWithPage(0);
}

void TJSubCategoryViewController::footerRefreshing()
{
    kMainQueue.check();
    TJSubMoreViewController::footerRefreshing();
    getDataFromServerWithPage(m_page);
}

void TJSubCategoryViewController::getDataFromServerWithPage(std::int64_t page)
{
    kMainQueue.check();
    json params = {{"type", std::to_string(m_subCategoryType)},
                   {"page", std::to_string(page)},
                   {"count", std::to_string(kPageCount)}};
    // The field name here and the path below turn on the same test and must change together: type
    // 0 sends the key as a tag, any other type as a category index.
    params[m_categoryType == 0 ? "tag" : "category_index"] = m_categoryKey;
    // Each request takes a new number and its callbacks keep a copy. If a pull-down takes 5 while
    // a pull-up holding 4 is still running, the answer to 4 finds m_generation at 5 and is
    // ignored, so old rows can't be appended to the new list.
    const unsigned generation = ++m_generation;
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    // Yields the page only while it is alive and this request is the newest; the weak reference
    // lets a closed page go before its answer comes.
    auto current = [weakSelf, generation]() -> std::shared_ptr<TJSubCategoryViewController> {
        auto self = std::static_pointer_cast<TJSubCategoryViewController>(weakSelf.lock());
        return self && self->m_generation == generation ? self : nullptr;
    };
    QMWebInstance::shareInstance()->asynPostWithDict(
        params, m_categoryType == 0 ? kTagBookListPath : kCategoryBookListPath,
        [current, page](const json& data) {
            if (auto self = current()) self->handleAnswer(data, page);
        },
        [current](const QMRequestFailure&) {
            if (auto self = current()) self->tableViewEndRefreshing();
        });
}

void TJSubCategoryViewController::handleAnswer(const json& data, std::int64_t page)
{
    // Done before the list is checked, so the early return below can't leave the refresh running.
    tableViewEndRefreshing();
    // An answer without a list is a failed one, not an empty page: the page is asked
    // for again and the paging goes on.
    const QMBookListAnswer answer(data);
    if (!answer.book_list.is_array()) return;
    // The old rows are dropped only once a usable first page is here, so a failed pull-down leaves
    // the list as it was.
    if (page == 0) {
        m_books.clear();
        m_chapterArray.clear();
        dataArray().clear();
    }
    // A short page is told by what the server sent; a book keyed by a damaged id makes
    // no row.
    const QMListedBooks listed = QMBookListAnswer::booksOf(answer.book_list);
    listed.appendTo(m_books, m_chapterArray);
    listed.appendIdsTo(dataArray());
    // Taken from the page asked for, not counted up: after page 0 the next pull-up asks for 1,
    // however far the list had gone before.
    m_page = page + 1;
    if (!m_books.empty()) {
        if (const auto& label = noneRecordLabel()) label->removeFromSuperview();
        // Ten books sent with one unusable give nine rows and paging goes on; nine sent end it.
        if (listed.sent < static_cast<size_t>(kPageCount)) tableViewEndRefreshingWithNoMoreData();
        tableView()->reloadData();
    } else {
        tableView()->reloadData();
        showMessageTip(kEmptyText);
    }
}

std::shared_ptr<ui::TableViewCell> TJSubCategoryViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                     const ui::IndexPath& path)
{
    kMainQueue.check();
    auto cell = std::dynamic_pointer_cast<QMOneBookTableViewCell>(table.dequeueReusableCell(kCellIdentifier, path));
    // The check covers m_books only; the chapter lookup relies on both arrays having the same
    // length.
    if (cell && path.row >= 0 && static_cast<size_t>(path.row) < m_books.size())
        cell->refreshOneBookCellWithModel(*m_books[static_cast<size_t>(path.row)],
                                          m_chapterArray[static_cast<size_t>(path.row)], QMOneBookTableViewCell::kTotalClick,
                                          path);
    return cell;
}

double TJSubCategoryViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    kMainQueue.check();
    return QMOneBookTableViewCell::rowHeight();
}

void TJSubCategoryViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path)
{
    kMainQueue.check();
    table.deselectRowAtIndexPath(path, false);
    if (path.row < 0 || static_cast<size_t>(path.row) >= m_books.size()) return;
    auto detail = std::make_shared<QMBookDetailViewController>();
    detail->setBookID(QMSafeString(m_books[static_cast<size_t>(path.row)]->book_id));
    if (auto navigation = navigationController()) navigation->pushViewController(detail, ui::Animated::Yes);
}
