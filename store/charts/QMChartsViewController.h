#pragma once
// The rankings tab, the second of the five tabs: six rankings of the book server
// (clicks, favourites, recommendations, subscriptions, monthly tickets, paragraph
// comments), each a section with its title and "更多" over a strip of up to six covers.
// Every preview is drawn from the JSON cache at once, then replaced by the server's
// answer, which is cached in its turn. The six requests run together and their answers
// come in any order; the sections are the rankings held so far, in position order, so a
// ranking that failed is simply absent. A cover opens its book, "更多" the whole
// ranking. Loads once, when its view loads. Owns its lists and requests; main queue only.
#include "core/model/QMBaseBook.h"
#include "core/net/QMServerPaths.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/TJTableviewController.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/signal/ScopedDisposable.h"
#include "store/recommend/QMRecommendHeaderView.h"
#include "store/recommend/QMScrollTableViewCell.h"

#include <nlohmann/json.hpp>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QMChartsViewController : public TJTableviewController,
                               public QMRecommendHeaderViewDelegate,
                               public QMScrollTableViewCellDelegate {
public:
    static constexpr const char* kTitle = "排行";
    static constexpr const char* kRankListPath = QMServerPaths::kRankBookList;
    static constexpr const char* kPreviewCount = "6";
    static constexpr size_t kRankingCount = 6;
    static constexpr const char* kScrollCellIdentifier = "QMScrollTableViewCell";
    // Clear of the navigation bar above and the tab bar below.
    static constexpr double kTableTop = layout::kNavigationBarHeight;
    static constexpr double kTableBottom = 48;
    static constexpr double kFirstHeaderHeight = 48;
    static constexpr double kHeaderHeight = 58;
    static constexpr const char* kMoreEvent = "rank_click_more";
    static constexpr const char* kBookEvent = "rank_click_module";

    // The three tables of the six positions: section title, order key, cache key.
    static const std::array<std::string, kRankingCount>& headerTitleArray();
    static const std::array<std::string, kRankingCount>& keyArray();
    static const std::array<std::string_view, kRankingCount>& cacheKeyArray();

    void viewDidLoad() override;

    // Loads the six rankings in position order.
    void getMessageFromServer();
    // One ranking: its cached list at once (or the loading indicator), then the server's.
    void requestDataWithIndex(size_t index, const std::string& title);
    // Replaces the list held under the order key `title` with the answer's "book_list".
    void handleReceiveData(const nlohmann::json& data, const std::string& title);

    // The lists held so far by order key; a key comes with the first list and stays.
    const std::map<std::string, std::vector<std::shared_ptr<QMBaseBook>>>& dataDict() const { kMainQueue.check(); return m_dataDict; }
    // The positions whose lists are held, in position order: section s shows the s-th.
    std::vector<size_t> heldPositions() const;

    int numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    double heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    double heightForHeaderInSection(ui::TableView& table, int section) override;
    double heightForFooterInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;

    void headerRightBtnClickedAtIndexPath(const ui::IndexPath& indexPath) override;
    void didSelectedBookWithBook(const std::shared_ptr<QMBaseBook>& book, long index,
                                 const ui::IndexPath& cellIndexPath) override;

    std::string className() const override { return "QMChartsViewController"; }

private:
    // The position shown by a section, or kRankingCount for none.
    size_t positionOfSection(int section) const;

    std::map<std::string, std::vector<std::shared_ptr<QMBaseBook>>> m_dataDict;
    std::array<sig::ScopedDisposable, kRankingCount> m_requests;
    static constexpr ns::MainQueueChecker kMainQueue{"QMChartsViewController"};
};
