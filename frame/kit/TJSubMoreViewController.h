#pragma once
// A page of a server list loaded a page at a time: a full-size grouped table over
// `dataArray` (one section, one row per element) with pull-to-refresh at the top and an
// automatic load-more at the bottom. Subclasses keep their own page number and override
// headerRefreshing()/footerRefreshing() (calling the base first). Owns its table and
// rows. Main thread.
#include "frame/kit/SubBaseViewController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"

#include <nlohmann/json.hpp>

#include <vector>

class TJSubMoreViewController : public SubBaseViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "identifier";

    void viewDidLoad() override;

    // Made on first read: grouped, no indicator or separators, with its two controls.
    const std::shared_ptr<ui::TableView>& tableView();
    void setTableView(std::shared_ptr<ui::TableView> table) { m_tableView = std::move(table); }
    // The table's pull-to-refresh and load-more controls.
    const ui::RefreshHeader::Ptr& header() const { return m_attachedHeader; }
    const ui::RefreshFooter::Ptr& footer() const { return m_attachedFooter; }
    void setHeader(ui::RefreshHeader::Ptr header) { m_header = std::move(header); }
    void setFooter(ui::RefreshFooter::Ptr footer) { m_footer = std::move(footer); }

    std::vector<nlohmann::json>& dataArray() { return m_dataArray; }
    void setDataArray(std::vector<nlohmann::json> rows) { m_dataArray = std::move(rows); }

    // Ends the running refresh: the header's if it runs, else the footer's, else nothing.
    void tableViewEndRefreshing();
    // The load-more control enters no-more-data with its text hidden.
    void tableViewEndRefreshingWithNoMoreData();
    // Pull-to-refresh: the base ends a running load-more, resets no-more-data and shows
    // the footer text again.
    virtual void headerRefreshing();
    // Load-more: the base does nothing. The footer does not call it while a pull-to-refresh
    // runs (it ends at once), so the two never run together.
    virtual void footerRefreshing() {}

    double heightForHeaderInSection(ui::TableView&, int) override { return 0.01; }
    double heightForFooterInSection(ui::TableView&, int) override { return 0.01; }
    int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(m_dataArray.size()); }
    // "第<element>个cell" in a default cell; subclasses return their own cells.
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    std::string className() const override { return "TJSubMoreViewController"; }

private:
    std::shared_ptr<ui::TableView> m_tableView;
    std::vector<nlohmann::json> m_dataArray;
    ui::RefreshHeader::Ptr m_attachedHeader;
    ui::RefreshFooter::Ptr m_attachedFooter;
    // Stored by the setters only; the getters answer with the table's controls.
    ui::RefreshHeader::Ptr m_header;
    ui::RefreshFooter::Ptr m_footer;
};
