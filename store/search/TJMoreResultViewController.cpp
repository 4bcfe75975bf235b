/*
 * Loads search results page by page and shows them in one section, with a second section for the
 * server's suggested books when there are any. Header and footer refreshes both go through
 * getDataFromServerWithPage, whose accepted answers reach handleAnswer; that fills m_books,
 * m_likeArray and m_chapterDict and moves m_page on. m_generation ties answers to the newest
 * request, and cleanData raises it to drop those still under way. The table methods read the lists
 * through bookAt, where a null result stands for the row with the empty text.
 */
#include "store/search/TJMoreResultViewController.h"

#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/TJSeparatedView.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "store/QMBookListAnswer.h"
#include "store/detail/QMBookDetailViewController.h"
#include "store/lists/QMOneBookTableViewCell.h"

namespace {

constexpr double kNoHeight = 0.1;

} // namespace

void TJMoreResultViewController::viewDidLoad()
{
    kMainQueue.check();
    TJSubMoreViewController::viewDidLoad();
    const auto& table = tableView();
    table->setAccessibilityIdentifier("search_results_" + std::to_string(m_categoryType));
    table->registerClass<QMOneBookTableViewCell>(kCellIdentifier);
    // Hidden until a first answer came.
    noneRecordLabel()->setText(kEmptyText);
    noneRecordLabel()->setHidden(true);
}

// Leaves m_page and the rows alone: only a good answer for page 0 replaces them, so a failed
// refresh keeps both the list and its place in the paging.
void TJMoreResultViewController::headerRefreshing()
{
    kMainQueue.check();
    TJSubMoreViewController::headerRefreshing();
    getDataFromServerWithPage(0);
}

void TJMoreResultViewController::footerRefreshing()
{
    kMainQueue.check();
    TJSubMoreViewController::footerRefreshing();
    // Before the keyword's first page arrived there is nothing to continue.
    if (!m_answered) {
        if (footer()) footer()->endRefreshing();
        return;
    }
    // m_page is the next page to ask for and moves only on a good answer, so after a failure the
    // next pull asks for the same page again.
    getDataFromServerWithPage(m_page);
}

void TJMoreResultViewController::cleanData()
{
    kMainQueue.check();
    // The list starts over: the requests under way are given up (their answers are
    // dropped and their controls end, so the page can be loaded again at once), and the
    // paging waits for a new first page.
    ++m_generation;
    m_page = 0;
    m_answered = false;
    if (header()) header()->endRefreshing();
    if (footer()) footer()->endRefreshing();
    emptyLists();
}

// Clears the rows and their chapters together and hides the empty text, so a caller that wants the
// text shown must unhide it afterwards. It leaves m_page, m_answered and m_generation to the
// caller.
void TJMoreResultViewController::emptyLists()
{
    m_likeArray.clear();
    m_chapterDict.clear();
    m_books.clear();
    dataArray().clear();
    noneRecordLabel()->setHidden(true);
    if (tableView()) tableView()->reloadData();
}

void TJMoreResultViewController::getDataFromServerWithPage(long page)
{
    kMainQueue.check();
    nlohmann::json params = nlohmann::json::object();
    params["key"] = m_searchKey;
    params["type"] = std::to_string(m_categoryType);
    params["page"] = std::to_string(page);
    params["count"] = std::to_string(kPageCount);
    // Raised for each request, so a newer one outdates all before it. If requests 4 and 5 are both
    // out, the answer to 4 finds m_generation at 5 and is ignored, even when it arrives last.
    const unsigned generation = ++m_generation;
    const std::string key = m_searchKey;
    // Weak, so a pending request does not keep a closed page alive; its answer then finds no page
    // and does nothing.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    // Only the answer of this page's newest request for the keyword it shows now counts:
    // typing sends a request per change, and answers may come in any order.
    auto current = [weakSelf, generation, key]() -> std::shared_ptr<TJMoreResultViewController> {
        auto self = std::dynamic_pointer_cast<TJMoreResultViewController>(weakSelf.lock());
        return self && self->m_generation == generation && self->m_searchKey == key ? self : nullptr;
    };
    QMWebInstance::shareInstance()->asynPostWithDict(
        params, kSearchBookListPath,
        [current, page](const nlohmann::json& data) {
            if (auto self = current()) self->handleAnswer(page, data);
        },
        [current](const QMRequestFailure&) {
            if (auto self = current()) self->tableViewEndRefreshing();
        });
}

// Runs only for answers that passed the check in getDataFromServerWithPage. The refresh controls
// end first, so they stop even when the answer turns out to hold no list.
void TJMoreResultViewController::handleAnswer(long page, const nlohmann::json& data)
{
    tableViewEndRefreshing();
    // An answer without its list of books found is a failed one: the rows stay.
    const QMBookListAnswer answer(data);
    if (!answer.search_book_list.is_array()) return;
    m_answered = true;
    // Old rows stay on screen until a good first page is here to replace them; later pages are
    // added below what is shown.
    if (page == 0) emptyLists();
    noneRecordLabel()->setHidden(false);
    // A short page is told by what the server sent; a book keyed by a damaged id makes
    // no row.
    auto take = [this](const QMListedBooks& listed, std::vector<std::shared_ptr<QMBook>>& into) {
        for (const auto& item : listed.items) {
            // Keyed by book id and shared by both sections, so a book listed twice shows the
            // chapter that came last in both of its rows.
            m_chapterDict[QMSafeString(item.book->book_id)] = item.lastChapter;
            into.push_back(item.book);
        }
    };
    const QMListedBooks found = QMBookListAnswer::booksOf(answer.search_book_list);
    take(found, m_books);
    found.appendIdsTo(dataArray());
    take(QMBookListAnswer::booksOf(answer.your_book_list), m_likeArray);
    // After page 0 the footer asks for page 1.
    m_page = page + 1;
    // Suggestions end the paging even after a full page. The count compared is what the server
    // sent, not the rows made: a full page with one damaged book gives one row fewer but still
    // lets the footer go on. This must follow the plain end of refreshing above, which would
    // otherwise come after the no-more-data state.
    if (!m_likeArray.empty() || found.sent < static_cast<size_t>(kPageCount)) tableViewEndRefreshingWithNoMoreData();
    tableView()->reloadData();
}

std::shared_ptr<QMEveryChapter> TJMoreResultViewController::chapterFor(const std::string& bookId) const
{
    kMainQueue.check();
    const auto found = m_chapterDict.find(bookId);
    return found == m_chapterDict.end() ? nullptr : found->second;
}

int TJMoreResultViewController::numberOfSectionsInTableView(ui::TableView&) { kMainQueue.check(); return m_likeArray.empty() ? 1 : 2; }

int TJMoreResultViewController::numberOfRowsInSection(ui::TableView&, int section)
{
    kMainQueue.check();
    // With no books the section still has one row, which cellForRowAtIndexPath uses for the empty
    // text; before a first answer that label is hidden and the row looks blank.
    if (section == 0) return m_books.empty() ? 1 : static_cast<int>(m_books.size());
    return static_cast<int>(m_likeArray.size());
}

// Null for a row outside its list, which includes row 0 of an empty m_books. The pointer leads
// into the vector itself, so it must not be kept across a change to the lists.
const std::shared_ptr<QMBook>* TJMoreResultViewController::bookAt(const ui::IndexPath& path) const
{
    const auto& list = path.section == 0 ? m_books : m_likeArray;
    if (path.row < 0 || static_cast<size_t>(path.row) >= list.size()) return nullptr;
    return &list[static_cast<size_t>(path.row)];
}

std::shared_ptr<ui::TableViewCell> TJMoreResultViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                    const ui::IndexPath& path)
{
    kMainQueue.check();
    const auto* book = bookAt(path);
    if (!book) {
        auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "");
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        const auto& label = noneRecordLabel();
        // There is a single label for the page, so it is taken out of any earlier cell before
        // going into this one.
        label->removeFromSuperview();
        label->setFrame({0, 0, view()->frame().size.width, 130});
        label->setText(kEmptyText);
        cell->contentView()->addSubview(label);
        return cell;
    }
    // Relies on viewDidLoad having registered QMOneBookTableViewCell under this identifier.
    auto cell = std::dynamic_pointer_cast<QMOneBookTableViewCell>(table.dequeueReusableCell(kCellIdentifier, path));
    if (cell)
        cell->refreshOneBookCellWithModel(**book, chapterFor(QMSafeString((*book)->book_id)),
                                          QMOneBookTableViewCell::kTotalClick, path);
    return cell;
}

double TJMoreResultViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    kMainQueue.check();
    return QMOneBookTableViewCell::rowHeight();
}

// The 43 matches the view built in viewForHeaderInSection, where the label starts at 10 and is 33
// high. The first section has no header view and gets only kNoHeight.
double TJMoreResultViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    kMainQueue.check();
    return section == 1 ? 43 : kNoHeight;
}

std::shared_ptr<ui::View> TJMoreResultViewController::viewForHeaderInSection(ui::TableView& table, int section)
{
    kMainQueue.check();
    if (section != 1) return nullptr;
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, table.frame().size.width, 43});
    header->addSubview(TJSeparatedView::defaultSeparatedView());
    auto label = ui::Label::create({ns::Device::current().isPad() ? 25.0 : 15.0, 10, 100, 33});
    label->setText(kLikeTitle);
    label->setFont(UIFontCategory::defaultFontWithSize(14));
    label->setTextColor(DefaultColor::defaultGreenColor());
    header->addSubview(label);
    return header;
}

void TJMoreResultViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path)
{
    kMainQueue.check();
    table.deselectRowAtIndexPath(path, false);
    const auto* book = bookAt(path);
    // A tap on the empty-text row has no book to open.
    if (!book) return;
    auto detail = std::make_shared<QMBookDetailViewController>();
    detail->setBookID(QMSafeString((*book)->book_id));
    if (auto navigation = navigationController()) navigation->pushViewController(detail, ui::Animated::Yes);
}

void TJMoreResultViewController::scrollViewWillBeginDragging(ui::ScrollView&)
{
    kMainQueue.check();
    // The page may sit in a parent that is not a TJSearchResultParent, or in none; the cast then
    // gives null and dragging does nothing more.
    if (auto parent = std::dynamic_pointer_cast<TJSearchResultParent>(parentViewController())) parent->hideKeyBoard();
}
