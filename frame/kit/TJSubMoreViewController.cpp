#include "frame/kit/TJSubMoreViewController.h"

#include "core/util/QMSafeString.h"
#include "frame/kit/ListTable.h"
#include "platform/ui/TableViewCell.h"

void TJSubMoreViewController::viewDidLoad()
{
    SubBaseViewController::viewDidLoad();
    m_dataArray.clear();
    const auto& table = tableView();
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    view()->addSubview(table);
}

const std::shared_ptr<ui::TableView>& TJSubMoreViewController::tableView()
{
    if (!m_tableView) {
        const ui::Size size = view()->frame().size;
        m_tableView = ui::TableView::create({{0, 0}, size}, ui::TableViewStyle::Grouped);
        // Made when the page loads, before its pager gives it its frame: the list follows
        // the page, so its last row ends where the page does, inside the screen.
        m_tableView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
        auto self = shared_from_this();
        setUpListTable(*m_tableView,
                       std::shared_ptr<ui::TableViewDataSource>(self, static_cast<ui::TableViewDataSource*>(this)),
                       std::shared_ptr<ui::TableViewDelegate>(self, static_cast<ui::TableViewDelegate*>(this)), {""});
        std::weak_ptr<ui::ViewController> weakSelf = self;
        auto page = [weakSelf]() { return std::dynamic_pointer_cast<TJSubMoreViewController>(weakSelf.lock()); };
        m_attachedHeader = ui::RefreshHeader::attach(m_tableView, [page] {
            if (auto self = page()) self->headerRefreshing();
        });
        m_attachedFooter = ui::RefreshFooter::attach(m_tableView, [page] {
            auto self = page();
            if (!self) return;
            // While a pull-down runs, its answer decides where the list goes on: a pull-up
            // then asks for nothing, or its answer would end the pull-down's control and
            // leave its own running for good.
            if (self->m_attachedHeader && self->m_attachedHeader->isRefreshing()) {
                self->m_attachedFooter->endRefreshing();
                return;
            }
            self->footerRefreshing();
        });
    }
    return m_tableView;
}

void TJSubMoreViewController::tableViewEndRefreshing()
{
    ui::endListRefreshing(m_attachedHeader, m_attachedFooter);
}

void TJSubMoreViewController::tableViewEndRefreshingWithNoMoreData()
{
    if (!m_attachedFooter) return;
    m_attachedFooter->endRefreshingWithNoMoreData();
    m_attachedFooter->setStateTextHidden(true);
}

void TJSubMoreViewController::headerRefreshing()
{
    if (!m_attachedFooter) return;
    // The list starts again from its first page: a pull-up under way is given up.
    m_attachedFooter->endRefreshing();
    m_attachedFooter->resetNoMoreData();
    m_attachedFooter->setStateTextHidden(false);
}

std::shared_ptr<ui::TableViewCell> TJSubMoreViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                 const ui::IndexPath& path)
{
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    if (!cell) cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, kCellIdentifier);
    if (path.row >= 0 && static_cast<size_t>(path.row) < m_dataArray.size())
        cell->textLabel()->setText("第" + QMSafeString(m_dataArray[static_cast<size_t>(path.row)]) + "个cell");
    return cell;
}
