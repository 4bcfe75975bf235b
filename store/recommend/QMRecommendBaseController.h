#pragma once
// One channel page of the recommendation tab (featured, male or fan fiction, told
// apart by urlTYpe, sent as "tab_type"). It draws its last answer from the JSON cache
// at once, then asks "bookcity/get_index_list", replaces the whole page with the answer
// and caches it. A one-section table with one row per block of the page model: the
// carousel block first, then the server's modules and prefecture blocks, then the
// fixed modules of new and updated books. Banner and announcement taps are decided
// here; module and tile taps by their rows. The table is made when the first data
// arrives. Owns its model, table and request. Main queue only.
#include "core/net/QMServerPaths.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/signal/ScopedDisposable.h"
#include "platform/ui/TableView.h"
#include "store/recommend/QMCarouselTableViewCell.h"
#include "store/recommend/QMRecommendModel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QMRecommendBaseController : public SubBaseViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public QMCarouselTableViewCellDelegate {
public:
    static constexpr const char* kIndexListPath = QMServerPaths::kIndexList;
    static constexpr std::int64_t kFeaturedType = 3, kMaleType = 1, kFanFictionType = 2;

    std::int64_t urlTYpe = kFeaturedType;
    void setUrlTYpe(std::int64_t type) { kMainQueue.check(); urlTYpe = type; }

    // The page model, one block per row; empty until the first data.
    std::vector<std::shared_ptr<QMBaseRecommend>> dataArray;
    // Made by initSubviews; empty until the first data.
    std::shared_ptr<ui::TableView> tableView;

    // The cache key of a channel: 1 male, 2 fan fiction, anything else featured.
    static std::string_view cacheKeyFor(std::int64_t urlType);
    // A usage event's name: the base name, "_" and the channel number.
    static std::string eventName(std::string_view base, std::int64_t urlType);
    // The carousel's height: 110 points (264 on a tablet), scaled with a taller screen.
    static double carouselHeight();
    // The row height of one block (the band above a module or prefecture is included).
    static double heightForBlock(const QMBaseRecommend& block);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The cache-first load. `localBlock` runs when the cached page was put into
    // dataArray; `serverBlock` with true when an answer was. Neither runs on failure.
    void getDataLocalData(std::function<void()> localBlock, std::function<void(bool)> serverBlock);
    // Rebuilds dataArray from an answer's `data`; the table is not reloaded.
    void handleReceiveDataWithResponseObject(const nlohmann::json& data);
    // Tells the container how the load ended.
    void requestSuccessOrNot(bool success);
    void initSubviews();
    double heightForCellAtIndex(size_t index) const;

    // The load both callers use: the table is made on the first data and reloaded on
    // an answer.
    void loadPage(std::function<void()> afterAnswer = {});

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    double heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    void carouselDidSelectAtIndex(long index) override;
    void trumptDidSelectAtIndex(long index) override;

    std::string className() const override { return "QMRecommendBaseController"; }

private:
    const QMCarouelRecommend* carouselBlock() const;
    // Pushes a web page for an http or https address; anything else opens nothing.
    void pushWebPage(const std::string& address);
    void pushBookDetail(const std::string& bookId);

    sig::ScopedDisposable m_request;
    static constexpr ns::MainQueueChecker kMainQueue{"QMRecommendBaseController"};
};

// The three channel pages. The featured page loads itself when it is about to appear
// with no rows; the other two are loaded by the container when first shown.
class QMPerfectViewController : public QMRecommendBaseController {
public:
    QMPerfectViewController() { urlTYpe = kFeaturedType; }
    void viewWillAppear(bool animated) override;
    void getDataFromServer();
    std::string className() const override { return "QMPerfectViewController"; }
};

class QMMaleChannelViewController : public QMRecommendBaseController {
public:
    QMMaleChannelViewController() { urlTYpe = kMaleType; }
    std::string className() const override { return "QMMaleChannelViewController"; }
};

class QMFemaleChannelViewController : public QMRecommendBaseController {
public:
    QMFemaleChannelViewController() { urlTYpe = kFanFictionType; }
    std::string className() const override { return "QMFemaleChannelViewController"; }
};
