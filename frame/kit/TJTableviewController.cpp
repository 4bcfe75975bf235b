/*
 * Creates a grouped table on the first read of tableView(), with this controller as its data
 * source and delegate, and puts it in the view when the screen loads. Later reads return the same
 * table. The cells made here are blank default ones.
 */
#include "frame/kit/TJTableviewController.h"

#include "frame/kit/ListTable.h"
#include "frame/kit/TJBaseCell.h"
#include "frame/kit/TJTableHeaderSeparateView.h"
#include "platform/ui/TableViewCell.h"

void TJTableviewController::viewDidLoad()
{
    SubBaseViewController::viewDidLoad();
    const auto& table = tableView();
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    view()->addSubview(table);
}

const std::shared_ptr<ui::TableView>& TJTableviewController::tableView()
{
    if (!m_tableView) {
        m_tableView = ui::TableView::create(view()->bounds(), ui::TableViewStyle::Grouped);
        // Needs the controller to be held by a shared_ptr already, so tableView() must not be
        // called from a constructor.
        auto self = shared_from_this();
        // Each pointer shares the controller's ownership count but points at the matching
        // interface base, so no second count is created.
        setUpListTable(*m_tableView,
                       std::shared_ptr<ui::TableViewDataSource>(self, static_cast<ui::TableViewDataSource*>(this)),
                       std::shared_ptr<ui::TableViewDelegate>(self, static_cast<ui::TableViewDelegate*>(this)), {""});
        // The registered name and the identifier given to the view are the same string, so a view
        // made here can be found again under that name.
        m_tableView->registerHeaderFooterClass("TJTableHeaderSeparateView", [] {
            return std::make_shared<TJTableHeaderSeparateView>("TJTableHeaderSeparateView");
        });
        m_tableView->registerClass("TJBaseCell", [] { return std::make_shared<TJBaseCell>(ui::TableViewCellStyle::Default, "TJBaseCell"); });
    }
    return m_tableView;
}

std::shared_ptr<ui::TableViewCell> TJTableviewController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath&)
{
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    // Nothing to reuse yet: the new cell carries the identifier asked for above, so it can be
    // reused later.
    if (!cell) cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, kCellIdentifier);
    return cell;
}
