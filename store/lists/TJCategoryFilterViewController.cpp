#include "store/lists/TJCategoryFilterViewController.h"

#include "core/app/TJEventAnalytics.h"
#include "core/net/QMFailureShapes.h"
#include "core/net/TJRequestManager.h"
#include "core/util/QMSafeString.h"
#include "platform/foundation/Device.h"
#include "platform/ui/NavigationController.h"
#include "store/QMBookListAnswer.h"
#include "store/detail/QMBookDetailViewController.h"
#include "store/lists/QMOneBookTableViewCell.h"

using nlohmann::json;

void TJCategoryFilterViewController::viewDidLoad()
{
    kMainQueue.check();
    TJTableviewController::viewDidLoad();
    setNavigationBarTitle(m_category ? QMSafeString(m_category->category_name) : std::string());
    const double width = ns::Device::current().screenWidth();
    m_filterMenu = TJFilterMenuView::initWithFrame({0, 0, width, kMenuHeight}, {"标签", "排序", "筛选"});
    auto self = std::static_pointer_cast<TJCategoryFilterViewController>(shared_from_this());
    m_filterMenu->delegate = std::shared_ptr<TJFilterMenuDelegate>(self, static_cast<TJFilterMenuDelegate*>(this));
    view()->addSubview(m_filterMenu);
    m_bookArray.clear();
    m_chapterArray.clear();
    m_tagsArray.clear();

    const auto& table = tableView();
    // The list follows the screen's height too: made before the navigation sizes the
    // screen, it would otherwise keep the whole window's height and run under its
    // bottom edge, its last rows out of reach.
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    table->setFrame({0, kMenuHeight, width, std::max(0.0, view()->bounds().size.height - kMenuHeight)});
    table->setAccessibilityIdentifier("category_filter_books");
    table->registerClass<QMOneBookTableViewCell>(kCellIdentifier);
    std::weak_ptr<ui::ViewController> weakSelf = self;
    auto page = [weakSelf] { return std::static_pointer_cast<TJCategoryFilterViewController>(weakSelf.lock()); };
    m_header = ui::RefreshHeader::attach(table, [page] {
        if (auto screen = page()) screen->headerRefreshing();
    });
    m_footer = ui::RefreshFooter::attach(table, [page] {
        if (auto screen = page()) screen->footerRefreshing();
    });
    m_header->beginRefreshing();
}

void TJCategoryFilterViewController::headerRefreshing()
{
    kMainQueue.check();
    // A pull-up under way is dropped: its page would land in the reloaded list.
    if (m_footer && m_footer->isRefreshing()) m_footer->endRefreshing();
    requestFilterDataWithFilterConditions(m_conditionDict, 0);
}

void TJCategoryFilterViewController::footerRefreshing()
{
    kMainQueue.check();
    // The reload under way brings the first page; a pull-up now has nothing to follow.
    if (m_loadingPage == 0) {
        if (m_footer) m_footer->endRefreshing();
        return;
    }
    requestFilterDataWithFilterConditions(m_conditionDict, m_page);
}

void TJCategoryFilterViewController::requestFilterDataWithFilterConditions(const json& conditions, std::int64_t page)
{
    kMainQueue.check();
    json params = {{"category_index", m_category ? QMSafeString(m_category->category_index) : std::string()},
                   {"count", std::to_string(kPageCount)},
                   {"page", std::to_string(page)}};
    if (conditions.is_object())
        for (const auto& [key, value] : conditions.items()) params[key] = value;

    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    auto self = [weakSelf] { return std::static_pointer_cast<TJCategoryFilterViewController>(weakSelf.lock()); };
    auto answered = std::make_shared<bool>(false);
    auto failed = [self] {
        auto screen = self();
        if (!screen) return;
        screen->m_loadingPage.reset();
        screen->endRefreshing();
    };
    m_loadingPage = page;
    m_request = TJRequestManager::manager()
                    ->signalPOSTWithMatchString(kFilterSearchPath, params)
                    .subscribeNext(
                        [self, answered, failed, page](const json& data) {
                            *answered = true;
                            auto screen = self();
                            if (!screen) return;
                            // An answer without a list is a failed one, not an empty page.
                            const QMBookListAnswer answer(data);
                            if (!answer.book_list.is_array()) {
                                failed();
                                return;
                            }
                            screen->handleAnswer(answer, page);
                        },
                        QMFailureShapes::failed([failed](const QMRequestFailure&) { failed(); }),
                        // A refused code may end the signal without a value: the
                        // refresh ends as after an error.
                        [answered, failed] {
                            if (!*answered) failed();
                        });
}

void TJCategoryFilterViewController::handleAnswer(const QMBookListAnswer& answer, std::int64_t page)
{
    m_loadingPage.reset();
    endRefreshing();
    if (page == 0) {
        m_bookArray.clear();
        m_chapterArray.clear();
    }
    // A page's size counts every book the server sent, rows only those of their kinds.
    const QMListedBooks listed = QMBookListAnswer::booksOf(answer.book_list);
    listed.appendTo(m_bookArray, m_chapterArray);
    // Only a page that brought books moves the counter on: past the end, a pull-up asks
    // for the same page again.
    if (listed.sent > 0)
        m_page = page + 1;
    else if (page == 0)
        m_page = 0;
    if (m_tagsArray.empty()) m_tagsArray = answer.tagNames();
    tableView()->reloadData();
}

void TJCategoryFilterViewController::endRefreshing()
{
    ui::endListRefreshing(m_header, m_footer);
}

void TJCategoryFilterViewController::tj_filterMenu(TJFilterMenuView& menu, const json& didSelectedFilterTags)
{
    kMainQueue.check();
    // A copy: what the menu changes later without applying stays out of this page's requests.
    m_conditionDict = didSelectedFilterTags.is_object() ? didSelectedFilterTags : json::object();
    headerRefreshing();
    TJEventAnalytics::tj_event(kFilterEvent, menu.tj_eventKeyValues());
}

std::shared_ptr<ui::TableViewCell> TJCategoryFilterViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                        const ui::IndexPath& path)
{
    kMainQueue.check();
    auto cell = std::dynamic_pointer_cast<QMOneBookTableViewCell>(table.dequeueReusableCell(kCellIdentifier, path));
    if (cell && path.row >= 0 && static_cast<size_t>(path.row) < m_bookArray.size())
        cell->refreshOneBookCellWithModel(*m_bookArray[static_cast<size_t>(path.row)],
                                          m_chapterArray[static_cast<size_t>(path.row)], QMOneBookTableViewCell::kTotalClick,
                                          path);
    return cell;
}

double TJCategoryFilterViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    kMainQueue.check();
    return QMOneBookTableViewCell::rowHeight();
}

void TJCategoryFilterViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path)
{
    kMainQueue.check();
    table.deselectRowAtIndexPath(path, false);
    if (path.row < 0 || static_cast<size_t>(path.row) >= m_bookArray.size()) return;
    auto detail = std::make_shared<QMBookDetailViewController>();
    detail->setBookID(QMSafeString(m_bookArray[static_cast<size_t>(path.row)]->book_id));
    if (auto navigation = navigationController()) navigation->pushViewController(detail, ui::Animated::Yes);
}
