#pragma once
// The two follow lists of the logged-in reader, opened from the personal centre's
// counters: "我的关注" (kind 0, the readers followed) and "我的粉丝" (kind 1, the
// followers), a page at a time from the server, with pull-to-refresh and load-more.
// A row opens that reader's homepage; in the followers list its button follows the
// reader back. A follow or unfollow made anywhere else reloads the list from its
// first page. Owns its table and rows; main thread.
#include "community/QMAttentionModel.h"
#include "community/QMAttentionViewCell.h"

#include "core/net/QMServerPaths.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QMAttentionViewController : public SubBaseViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public clickPersonHeadDelegate {
public:
    static constexpr const char* kFollowingListPath = QMServerPaths::kFollowingList;
    static constexpr const char* kFollowedListPath = QMServerPaths::kFollowedList;
    static constexpr const char* kFollowingTitle = "我的关注";
    static constexpr const char* kFollowersTitle = "我的粉丝";
    static constexpr const char* kNoFollowingText = "您还没有关注任何人";
    static constexpr const char* kNoFollowersText = "暂时无人关注您";
    static constexpr const char* kFollowFailedToast = "关注失败";

    static std::shared_ptr<QMAttentionViewController> create();
    ~QMAttentionViewController() override;

    void viewDidLoad() override;

    // Pull-to-refresh: the first page again.
    void headRefresh();
    // Load-more: the next page.
    void footRefresh();
    // Asks the server for one page of the list.
    void getMessageFromSerVerWithPage(std::int64_t page);
    // Follows the reader of that row back (followers list only).
    void selectAttentionBtnWithIndexPath(const ui::IndexPath& indexPath) override;

    std::uint64_t types() const { return m_types; }
    void setTypes(std::uint64_t types) { m_types = types; }
    const std::string& NavTitle() const { return m_navTitle; }
    void setNavTitle(std::string title) { m_navTitle = std::move(title); }

    const std::vector<std::shared_ptr<QMAttentionModel>>& dataArray() const { return m_dataArray; }
    std::int64_t page() const { return m_page; }
    const std::shared_ptr<ui::TableView>& tableView() const { return m_tableView; }
    const ui::RefreshHeader::Ptr& header() const { return m_header; }
    const ui::RefreshFooter::Ptr& footer() const { return m_footer; }

    int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(m_dataArray.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return QMAttentionViewCell::kRowHeight; }
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    std::string className() const override { return "QMAttentionViewController"; }

private:
    std::weak_ptr<QMAttentionViewController> weakSelf();
    void showPage(std::int64_t page, const nlohmann::json& data);
    void endRefreshing();

    std::shared_ptr<ui::TableView> m_tableView;
    ui::RefreshHeader::Ptr m_header;
    ui::RefreshFooter::Ptr m_footer;
    std::vector<std::shared_ptr<QMAttentionModel>> m_dataArray;
    // The page the next load-more asks for.
    std::int64_t m_page = 0;
    std::uint64_t m_types = QMAttentionViewCell::kFollowing;
    std::string m_navTitle;
    ns::ObserverToken m_attentionObserver;
};
