/*
 * Fetches one ranking page by page and shows it as rows. A pull-down asks for page 0 and a pull-up
 * for m_page; both go through getDataFromServerWithPage, whose answer extends the books, their
 * chapters and the base class's ids before the table reloads. m_generation lets only the newest
 * request touch this state, and m_loading holds back a pull-up while a request runs. The order key
 * and span are read when a request is made, so they must be set before it.
 */
#include "store/charts/TJSubMoreChartVIewController.h"

#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"
#include "platform/ui/NavigationController.h"
#include "store/QMBookListAnswer.h"
#include "store/detail/QMBookDetailViewController.h"
#include "store/lists/QMOneBookTableViewCell.h"

// Filled at the first call and then kept in the member, so the returned reference stays valid as
// long as this page lives.
const std::map<std::string, std::string>& TJSubMoreChartVIewController::keyDict()
{
    if (m_keyDict.empty()) m_keyDict = {{"0", "week"}, {"1", "month"}, {"2", "total"}};
    return m_keyDict;
}

void TJSubMoreChartVIewController::viewDidLoad()
{
    TJSubMoreViewController::viewDidLoad();
    m_chapterArray.clear();
    const auto& table = tableView();
    table->registerClass<QMOneBookTableViewCell>(kCellIdentifier);
    table->setAccessibilityIdentifier("chart_books");
}

void TJSubMoreChartVIewController::headerRefreshing()
{
    TJSubMoreViewController::headerRefreshing();
    getDataFromServerWithPage(0);
}

void TJSubMoreChartVIewController::footerRefreshing()
{
    // Before the first page arrived there is nothing to continue, and while a page is
    // on its way the pull-up waits for it rather than asking twice.
    if (m_page == 0 || m_loading) {
        // Ended here because this pull-up starts no request whose answer would end it.
        if (footer()) footer()->endRefreshing();
        return;
    }
    getDataFromServerWithPage(m_page);
}

void TJSubMoreChartVIewController::getDataFromServerWithPage(int page)
{
    // A span outside 0 to 2 has no entry and is sent as an empty "time_type".
    const auto span = keyDict().find(std::to_string(m_chartRankingType));
    nlohmann::json params = {{"order", m_rankingKey},
                             {"time_type", span == keyDict().end() ? std::string() : span->second},
                             {"page", std::to_string(page)},
                             {"count", std::to_string(kPageCount)}};
    // Taking a new number makes earlier requests stale: if a pull-up is number 4 and a pull-down
    // then takes 5, the late answer finds 4 against 5 and is dropped. It leaves m_loading set as
    // well, since the newer request is still running.
    const unsigned generation = ++m_generation;
    m_loading = true;
    // Held weakly, so a running request does not keep a closed page alive; current() then yields
    // null.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    auto current = [weakSelf, generation]() -> std::shared_ptr<TJSubMoreChartVIewController> {
        auto self = std::dynamic_pointer_cast<TJSubMoreChartVIewController>(weakSelf.lock());
        return self && self->m_generation == generation ? self : nullptr;
    };
    QMWebInstance::shareInstance()->asynPostWithDict(
        params, kRankListPath,
        [current, page](const nlohmann::json& data) {
            auto self = current();
            if (!self) return;
            self->m_loading = false;
            self->tableViewEndRefreshing();
            // A "book_list" that is there but no list is a damaged answer: a failed one.
            const QMBookListAnswer answer(data);
            if (QMBookListAnswer::damaged(answer.book_list)) return;
            // The old rows go only once a usable first page is here, so a failed pull-down leaves
            // the list and m_page as they were.
            if (page == 0) {
                self->m_books.clear();
                self->m_chapterArray.clear();
                self->dataArray().clear();
            }
            // A short page is told by what the server sent; a book keyed by a damaged id
            // makes no row.
            const QMListedBooks listed = QMBookListAnswer::booksOf(answer.book_list);
            listed.appendTo(self->m_books, self->m_chapterArray);
            listed.appendIdsTo(self->dataArray());
            // After page 0 this is 1 again however many pages were loaded before, because their
            // rows were just cleared.
            self->m_page = page + 1;
            // An empty later page keeps the earlier rows and ends the paging, 0 being less than
            // 10; the empty tip is for a list without a single row.
            if (!self->m_books.empty()) {
                self->noneRecordLabel()->removeFromSuperview();
                // A short page is the ranking's last one.
                if (listed.sent < static_cast<size_t>(kPageCount)) self->tableViewEndRefreshingWithNoMoreData();
            } else {
                self->showMessageTip(kEmptyText);
            }
            self->tableView()->reloadData();
        },
        [current](const QMRequestFailure&) {
            auto self = current();
            if (!self) return;
            self->m_loading = false;
            self->tableViewEndRefreshing();
        });
}

int TJSubMoreChartVIewController::numberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(m_books.size());
}

std::shared_ptr<ui::TableViewCell> TJSubMoreChartVIewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                      const ui::IndexPath& path)
{
    auto cell = std::dynamic_pointer_cast<QMOneBookTableViewCell>(table.dequeueReusableCell(kCellIdentifier, path));
    if (!cell) return TJSubMoreViewController::cellForRowAtIndexPath(table, path);
    if (path.row >= 0 && static_cast<size_t>(path.row) < m_books.size()) {
        const auto row = static_cast<size_t>(path.row);
        // A row beyond the end of m_chapterArray is drawn with a null chapter instead of reading
        // past it.
        cell->refreshOneBookCellWithModel(*m_books[row], row < m_chapterArray.size() ? m_chapterArray[row] : nullptr,
                                          m_rankMessageType, path);
    }
    return cell;
}

double TJSubMoreChartVIewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return QMOneBookTableViewCell::rowHeight();
}

void TJSubMoreChartVIewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path)
{
    table.deselectRowAtIndexPath(path, false);
    if (path.row < 0 || static_cast<size_t>(path.row) >= m_books.size()) return;
    auto detail = std::make_shared<QMBookDetailViewController>();
    detail->setBookID(QMSafeString(m_books[static_cast<size_t>(path.row)]->book_id));
    if (auto navigation = navigationController()) navigation->pushViewController(detail, ui::Animated::Yes);
}
