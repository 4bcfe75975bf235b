/*
 * Runs the paged loading behind the two spender lists, leaving title, request and row to
 * subclasses. viewDidLoad builds the table, hangs the pull-down and pull-up controls on it and
 * starts the first refresh. Both pulls end in requestDataFromServerWithPage, which calls the
 * subclass's requestPage and on success changes m_dataArray and m_page together before reloading
 * the table. m_generation decides which answer may touch that state, and m_loading holds back a
 * pull-up while a request is out.
 */
#include "store/detail/TJBookSpendListViewController.h"

#include "core/util/QMSafeString.h"
#include "frame/kit/ListTable.h"
#include "frame/kit/QMHandle.h"
#include "frame/kit/QMScreenRoutes.h"
#include "frame/kit/ScreenLayout.h"
#include "platform/foundation/Device.h"
#include "platform/ui/NavigationController.h"

void TJBookSpendListViewController::viewDidLoad()
{
    kMainQueue.check();
    SubBaseViewController::viewDidLoad();
    setNavigationBarTitle(screenTitle());
    const auto& device = ns::Device::current();
    m_tableView = ui::TableView::create({0, 0, device.screenWidth(), device.screenHeight() - layout::kNavigationBarHeight}, ui::TableViewStyle::Plain);
    // shared_from_this needs the controller to be owned by a shared_ptr already. The two pointers
    // below share that ownership while pointing at its data source and delegate bases.
    auto self = shared_from_this();
    setUpListTable(*m_tableView,
                   std::shared_ptr<ui::TableViewDataSource>(self, static_cast<ui::TableViewDataSource*>(this)),
                   std::shared_ptr<ui::TableViewDelegate>(self, static_cast<ui::TableViewDelegate*>(this)),
                   {rowIdentifier() + "_list"});
    registerRow(*m_tableView);

    // The refresh blocks hold the controller weakly: a strong capture would form a cycle through
    // the header and footer it owns.
    std::weak_ptr<ui::ViewController> weakSelf = self;
    auto screen = [weakSelf] { return std::dynamic_pointer_cast<TJBookSpendListViewController>(weakSelf.lock()); };
    m_header = ui::RefreshHeader::attach(m_tableView, [screen] {
        if (auto list = screen()) list->headerRefreshing();
    });
    m_footer = ui::RefreshFooter::attach(m_tableView, [screen] {
        if (auto list = screen()) list->footerRefreshing();
    });
    view()->addSubview(m_tableView);
    m_header->beginRefreshing();
}

void TJBookSpendListViewController::headerRefreshing()
{
    kMainQueue.check();
    // A pull-up under way is overtaken: its answer is dropped.
    if (m_footer && m_footer->isRefreshing()) m_footer->endRefreshing();
    requestDataFromServerWithPage(0);
}

void TJBookSpendListViewController::footerRefreshing()
{
    kMainQueue.check();
    // While a page is on its way the pull-up waits for it rather than asking twice.
    if (m_loading) {
        if (m_footer) m_footer->endRefreshing();
        return;
    }
    requestDataFromServerWithPage(m_page);
}

void TJBookSpendListViewController::endRefreshing()
{
    ui::endListRefreshing(m_header, m_footer);
}

void TJBookSpendListViewController::requestDataFromServerWithPage(std::int64_t page)
{
    kMainQueue.check();
    // Example: a pull-up takes generation 4, then a pull-down takes 5. The answer to 4 no longer
    // matches and returns before touching m_loading, which now belongs to request 5.
    const unsigned generation = ++m_generation;
    m_loading = true;
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    auto current = [weakSelf, generation]() -> std::shared_ptr<TJBookSpendListViewController> {
        auto self = std::dynamic_pointer_cast<TJBookSpendListViewController>(weakSelf.lock());
        return self && self->m_generation == generation ? self : nullptr;
    };
    requestPage(
        page,
        [current, page](Records records) {
            auto self = current();
            if (!self) return;
            self->m_loading = false;
            self->endRefreshing();
            if (page == 0) {
                // Old rows go only once page 0 has arrived, so a failed refresh leaves list and
                // counter as they were.
                self->m_dataArray.clear();
                self->m_page = 0;
            }
            if (records.empty()) {
                QMHandle::showAlertViewWith(kNoMoreToast);
            } else {
                self->m_dataArray.insert(self->m_dataArray.end(), records.begin(), records.end());
                // After page 0 brings records the counter is 1; if page 1 then comes back empty it
                // stays 1.
                self->m_page = page + 1;
            }
            self->m_tableView->reloadData();
        },
        [current](const QMRequestFailure&) {
            auto self = current();
            if (!self) return;
            self->m_loading = false;
            self->endRefreshing();
        });
}

int TJBookSpendListViewController::numberOfRowsInSection(ui::TableView&, int)
{
    kMainQueue.check();
    return static_cast<int>(m_dataArray.size());
}

double TJBookSpendListViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { kMainQueue.check(); return rowHeight(); }

void TJBookSpendListViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path)
{
    kMainQueue.check();
    table.deselectRowAtIndexPath(path, true);
    // The sign is tested before the cast, since a negative row would turn into a huge size_t.
    if (path.row < 0 || static_cast<size_t>(path.row) >= m_dataArray.size()) return;
    const auto& record = m_dataArray[static_cast<size_t>(path.row)];
    if (!record->readerModel) return;
    auto homepage = QMScreenRoutes::make(QMScreenRoutes::shared().homepage, *record->readerModel);
    if (auto navigation = navigationController(); navigation && homepage)
        navigation->pushViewController(homepage, ui::Animated::Yes);
}
