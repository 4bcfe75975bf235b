#pragma once
// A base screen with a ready grouped table filling its view: no separators or scroll
// indicators, the screen as data source and delegate, 0.01-point section gaps, no rows
// until a subclass supplies them. Owns its table. Main thread.
#include "frame/kit/SubBaseViewController.h"
#include "platform/ui/TableView.h"

class TJTableviewController : public SubBaseViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "identifier";

    void viewDidLoad() override;
    // Made on first read.
    const std::shared_ptr<ui::TableView>& tableView();
    void setTableView(std::shared_ptr<ui::TableView> table) { m_tableView = std::move(table); }

    double heightForHeaderInSection(ui::TableView&, int) override { return 0.01; }
    double heightForFooterInSection(ui::TableView&, int) override { return 0.01; }
    int numberOfRowsInSection(ui::TableView&, int) override { return 0; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath&) override;

    std::string className() const override { return "TJTableviewController"; }

private:
    std::shared_ptr<ui::TableView> m_tableView;
};
