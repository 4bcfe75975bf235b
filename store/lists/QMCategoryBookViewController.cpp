/*
 * Loads a book list page by page and shows it as table rows. Every load, whether from the first
 * display, a pull-down, a pull-up or a new filter, ends in getMessageFromServerWithPage, which
 * builds the parameters for the kind and numbers the request so that only the newest one may
 * change the list. Books and chapters are parallel lists sharing one row index. The kind, title
 * and ids must be set before the view loads, because viewDidLoad picks the controls and starts the
 * first request from them.
 */
#include "store/lists/QMCategoryBookViewController.h"

#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/DefaultColor.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/UIFontCategory.h"
#include "platform/foundation/Device.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "store/QMBookListAnswer.h"
#include "store/TJStoreImages.h"
#include "store/detail/QMBookDetailViewController.h"
#include "store/lists/QMOneBookTableViewCell.h"

std::string QMCategoryBookViewController::pathForKind(int vcType)
{
    kMainQueue.check();
    switch (vcType) {
    case 0:
        return kBookListPath;
    case 1:
        return kModuleMoreListPath;
    case 2:
    case 3:
        return kFilterBookListPath;
    default:
        return {};
    }
}

void QMCategoryBookViewController::viewDidLoad()
{
    kMainQueue.check();
    TJSubMoreViewController::viewDidLoad();
    setNavigationBarTitle(m_navTitle);
    if (hasFilter()) setRightBtnWithWithImage();
    const auto& table = tableView();
    // The list fills the screen under the navigation bar, whatever height the screen
    // has when it loads (its height follows the screen's).
    table->setFrame(view()->bounds());
    table->setAccessibilityIdentifier("category_books");
    table->registerClass<QMOneBookTableViewCell>(kCellIdentifier);
    if (m_vcType == 1) {
        // A module's whole list comes in one answer: no refresh controls.
        if (header()) header()->remove();
        if (footer()) footer()->remove();
        // Asked for directly, since there is no header left to start the load.
        getMessageFromServerWithPage(0);
        return;
    }
    if (header()) header()->beginRefreshing();
}

void QMCategoryBookViewController::setRightBtnWithWithImage()
{
    m_filterButton = ui::Button::create({0, 0, 44, 44});
    m_filterButton->setImage(TJStoreImages::imageNamed(kFilterImageName));
    m_filterButton->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
    m_filterButton->setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
    m_filterButton->setAccessibilityIdentifier("list_filter");
    // The controller owns the button and the button owns this action, so a strong pointer here
    // would keep both alive forever.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    m_filterButton->addAction(ui::ControlEventTouchUpInside, [weakSelf](ui::Control&) {
        if (auto self = std::dynamic_pointer_cast<QMCategoryBookViewController>(weakSelf.lock())) self->rightBtnClicked();
    });
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(m_filterButton));
}

void QMCategoryBookViewController::rightBtnClicked()
{
    kMainQueue.check();
    auto picker = std::make_shared<SelectReaderLovedViewController>();
    picker->setIsFavour(false);
    picker->setDelegate(std::dynamic_pointer_cast<QMCategoryBookViewController>(shared_from_this()));
    if (auto navigation = navigationController()) navigation->pushViewController(picker, ui::Animated::Yes);
}

void QMCategoryBookViewController::sortWithOrderDict(const std::map<std::string, std::string>& orderDict)
{
    kMainQueue.check();
    m_selectDic = orderDict;
    // Without a header nothing is requested now, but the filter is already stored and goes into
    // the next request.
    if (!header()) return;
    // A pull-down already under way asks again, now with the filter.
    if (header()->isRefreshing())
        headerRefreshing();
    else
        header()->beginRefreshing();
}

void QMCategoryBookViewController::headerRefreshing()
{
    kMainQueue.check();
    TJSubMoreViewController::headerRefreshing();
    getMessageFromServerWithPage(0);
}

void QMCategoryBookViewController::footerRefreshing()
{
    kMainQueue.check();
    // Before the first page arrived there is nothing to continue, and while a pull-down
    // runs its answer decides where the list goes on.
    if (m_vcType == 1 || !m_pageArrived || (header() && header()->isRefreshing())) {
        // The pull-up is ended by hand, as no request follows whose answer would end it.
        if (footer()) footer()->endRefreshing();
        return;
    }
    getMessageFromServerWithPage(m_page);
}

void QMCategoryBookViewController::getMessageFromServerWithPage(int page)
{
    const std::string path = pathForKind(m_vcType);
    // An unknown kind has no path: the refresh controls are released and nothing is sent.
    if (path.empty()) {
        tableViewEndRefreshing();
        return;
    }
    nlohmann::json params = nlohmann::json::object();
    params["count"] = std::to_string(kPageCount);
    params["page"] = std::to_string(page);
    if (m_vcType == 0) params["list_id"] = m_list_id;
    if (m_vcType == 1) params["module_id"] = m_module_id;
    // The picker's values are written last, so a key it shares with the ones set here, such as
    // "order", replaces them. Without a chosen filter only the channel and the default order are
    // sent.
    if (hasFilter()) {
        params["tab_type"] = m_isFromMaleVC ? "1" : "2";
        params["order"] = m_vcType == 2 ? "uptime" : "newtime";
        // Sent as the picker gave them, empty values included.
        if (m_selectDic)
            for (const auto& [key, value] : *m_selectDic) params[key] = value;
    }

    // Each request takes a new number, and current() yields the controller only while that number
    // is still the latest. If a pull-up is request 5 and a pull-down then becomes request 6, the
    // answer to 5 finds no controller and changes neither the rows nor the refresh controls. The
    // weak pointer also lets the screen close while a request is running.
    const unsigned generation = ++m_generation;
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    auto current = [weakSelf, generation]() -> std::shared_ptr<QMCategoryBookViewController> {
        auto self = std::dynamic_pointer_cast<QMCategoryBookViewController>(weakSelf.lock());
        return self && self->m_generation == generation ? self : nullptr;
    };
    QMWebInstance::shareInstance()->asynPostWithDict(
        params, path,
        [current, page](const nlohmann::json& data) {
            auto self = current();
            if (!self) return;
            // Comes before the answer is checked, so that a damaged answer also stops the refresh
            // controls.
            self->tableViewEndRefreshing();
            // An answer without its book list is a failed one: the rows stay.
            const QMBookListAnswer answer(data);
            if (!answer.book_list.is_array()) return;
            const QMListedBooks listed = QMBookListAnswer::booksOf(answer.book_list);
            // Old rows are cleared only once a usable first page is here, so a failed pull-down
            // leaves the list as it was. The empty label is decided on page 0 alone; an empty
            // later page just shows the toast.
            if (page == 0) {
                self->m_books.clear();
                self->m_chapters.clear();
                self->showEmptyLabel(listed.items.empty());
            }
            // Every empty page says so; the footer stays ready, so a pull-up asks again.
            if (listed.items.empty()) QMHandle::showAlertViewWith(kNoMoreToast);
            // Must add equally many books and chapters, because a row reads both lists at the same
            // index.
            listed.appendTo(self->m_books, self->m_chapters);
            // Derived from the page answered, not counted up: page 0 sets it to 1, so a pull-down
            // also resets where pull-ups go on. An empty page counts too; after an empty page 3
            // the next pull-up asks for page 4.
            self->m_page = page + 1;
            self->m_pageArrived = true;
            self->tableView()->reloadData();
        },
        [current](const QMRequestFailure&) {
            if (auto self = current()) self->tableViewEndRefreshing();
        });
}

// The label is made on first need and then kept. It is laid over the table as a sibling in the
// screen's view, so it has to be removed once books arrive.
void QMCategoryBookViewController::showEmptyLabel(bool shown)
{
    if (!shown) {
        if (m_noNovelLabel) m_noNovelLabel->removeFromSuperview();
        return;
    }
    if (!m_noNovelLabel) {
        m_noNovelLabel = ui::Label::create(tableView()->frame());
        m_noNovelLabel->setText(kEmptyText);
        m_noNovelLabel->setTextColor(DefaultColor::defaultTextColor());
        m_noNovelLabel->setFont(UIFontCategory::defaultFontWithSize(14));
        m_noNovelLabel->setTextAlignment(text::TextAlignment::Center);
        m_noNovelLabel->setTag(1000);
    }
    view()->addSubview(m_noNovelLabel);
}

int QMCategoryBookViewController::numberOfRowsInSection(ui::TableView&, int) { kMainQueue.check(); return static_cast<int>(m_books.size()); }

std::shared_ptr<ui::TableViewCell> QMCategoryBookViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                      const ui::IndexPath& path)
{
    kMainQueue.check();
    auto cell = std::dynamic_pointer_cast<QMOneBookTableViewCell>(table.dequeueReusableCell(kCellIdentifier, path));
    // Only the book list is checked against the row, relying on the chapter list being just as
    // long.
    if (cell && path.row >= 0 && path.row < static_cast<int>(m_books.size()))
        cell->refreshOneBookCellWithModel(*m_books[static_cast<size_t>(path.row)], m_chapters[static_cast<size_t>(path.row)],
                                          QMOneBookTableViewCell::kTotalClick, path);
    return cell;
}

double QMCategoryBookViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    kMainQueue.check();
    return QMOneBookTableViewCell::rowHeight();
}

void QMCategoryBookViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path)
{
    kMainQueue.check();
    // Done before the range check, so the highlight goes away even if the row no longer has a
    // book.
    table.deselectRowAtIndexPath(path, true);
    if (path.row < 0 || path.row >= static_cast<int>(m_books.size())) return;
    auto detail = std::make_shared<QMBookDetailViewController>();
    detail->setBookID(QMSafeString(m_books[static_cast<size_t>(path.row)]->book_id));
    if (auto navigation = navigationController()) navigation->pushViewController(detail, ui::Animated::Yes);
}
