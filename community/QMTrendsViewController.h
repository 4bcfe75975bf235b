#pragma once
// The activity feed "动态": the community's recent reviews, posts and paragraph
// comments for the logged-in reader, ten a page, with pull-to-refresh and load-more. A
// row's author opens the author's homepage, its upper half the posted item, its lower
// half the book's detail page (or the post). An empty page shows the toast
// "没有更多数据". The page counter moves on only when a page has come, so a failed
// load-more is asked again. Owns its table; main queue only.
#include "community/QMTrendModel.h"
#include "community/TrendsTableViewCell.h"
#include "core/net/QMServerPaths.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"

#include <cstdint>
#include <memory>
#include <vector>

class QMTrendsViewController : public SubBaseViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate,
                               public ClickCellDeleagete {
public:
    static constexpr const char* kTitle = "动态";
    static constexpr const char* kListPath = QMServerPaths::kDynamicList;
    static constexpr int kPageCount = 10;
    static constexpr const char* kNoMoreToast = "没有更多数据";

    static std::shared_ptr<QMTrendsViewController> create();

    void viewDidLoad() override;
    void headerRefresh();
    void footerRefresh();
    // Asks for one page (0 first).
    void getMessageFromServerWithPage(std::int64_t page);

    void jumpToPersonalIndexPage(const ui::IndexPath& indexPath) override;
    void clickTopCell(const ui::IndexPath& indexPath) override;
    void clickBottomCell(const ui::IndexPath& indexPath) override;

    const std::shared_ptr<ui::TableView>& tableView() const { kMainQueue.check(); return m_tableView; }
    const ui::RefreshHeader::Ptr& header() const { kMainQueue.check(); return m_header; }
    const ui::RefreshFooter::Ptr& footer() const { kMainQueue.check(); return m_footer; }
    const std::vector<std::shared_ptr<QMTrendModel>>& dataArray() const { kMainQueue.check(); return m_dataArray; }
    // The page the next load-more asks for.
    std::int64_t page() const { kMainQueue.check(); return m_page; }

    int numberOfRowsInSection(ui::TableView&, int) override { kMainQueue.check(); return static_cast<int>(m_dataArray.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return TrendsTableViewCell::kHeight; }

    std::string className() const override { return "QMTrendsViewController"; }

private:
    void showPage(std::int64_t page, const nlohmann::json& data);
    void endRefreshing();
    std::shared_ptr<QMTrendModel> itemAt(const ui::IndexPath& indexPath) const;
    void push(const std::shared_ptr<ui::ViewController>& screen);

    std::shared_ptr<ui::TableView> m_tableView;
    ui::RefreshHeader::Ptr m_header;
    ui::RefreshFooter::Ptr m_footer;
    std::vector<std::shared_ptr<QMTrendModel>> m_dataArray;
    std::int64_t m_page = 0;
    unsigned m_generation = 0;
    static constexpr ns::MainQueueChecker kMainQueue{"QMTrendsViewController"};
};
