#pragma once
// One tab of a discussion area: the area's posts in one order ("1" latest reply, "2"
// latest post, "3" most replies), ten a page, with pull-to-refresh and load-more. A
// page of nine posts or fewer ends the paging until the next pull-down; the page
// counter moves on only when a page has come, so a failed load-more is asked again. A
// row opens the post's detail, its avatar the author's homepage. "暂无数据" shows over
// an empty list only. Main queue only.
#include "community/QMBBSModel.h"
#include "community/SameCategoryMarkCell.h"
#include "core/net/QMServerPaths.h"
#include "frame/kit/TJSubMoreViewController.h"
#include "platform/foundation/MainQueueChecker.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TJSubDiscussAreaViewController : public TJSubMoreViewController, public ClickPersonImageDelegate {
public:
    static constexpr const char* kListPath = QMServerPaths::kBBSList;
    static constexpr int kPageCount = 10;
    static constexpr const char* kEmptyText = "暂无数据";

    void viewDidLoad() override;
    void headerRefreshing() override;
    void footerRefreshing() override;
    // Asks for one page (0 first) of this tab's posts.
    void getDataFromServerWithPage(std::int64_t page);
    // Opens the post author's homepage.
    void transferreaderID(const QMBBSModel& post) override;

    bool isDiscuss() const { kMainQueue.check(); return m_isDiscuss; }
    void setIsDiscuss(bool isDiscuss) { kMainQueue.check(); m_isDiscuss = isDiscuss; }
    // The tab: 0 latest reply, 1 latest post, 2 most replies (anything else counts as 0).
    std::uint64_t discussAndBookHlepType() const { kMainQueue.check(); return m_type; }
    void setDiscussAndBookHlepType(std::uint64_t type) { kMainQueue.check(); m_type = type == 1 || type == 2 ? type : 0; }
    const std::map<std::string, std::string>& orderDic();
    std::int64_t page() const { kMainQueue.check(); return m_page; }
    const std::vector<std::shared_ptr<QMBBSModel>>& posts() const { kMainQueue.check(); return m_posts; }

    int numberOfRowsInSection(ui::TableView&, int) override { kMainQueue.check(); return static_cast<int>(m_posts.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    double heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    std::string className() const override { return "TJSubDiscussAreaViewController"; }

private:
    void showPage(std::int64_t page, const nlohmann::json& data);

    bool m_isDiscuss = true;
    std::uint64_t m_type = 0;
    std::map<std::string, std::string> m_orderDic;
    std::int64_t m_page = 0;
    std::vector<std::shared_ptr<QMBBSModel>> m_posts;
    // Answers of an older request (a pull-down during a load-more) are dropped.
    unsigned m_generation = 0;
    static constexpr ns::MainQueueChecker kMainQueue{"TJSubDiscussAreaViewController"};
};
