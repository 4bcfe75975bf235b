#pragma once
// A whole ranking, opened from the "更多" of its section on the rankings tab: under a
// title bar one page per time span, "周榜", "月榜" and "总榜" (the monthly-ticket
// ranking has no week page), each the ranking for its span ten books at a time, every
// row showing the metric that fits the ranking and the span. A page loads the first time
// it is shown. Owns its pages; main queue only.
#include "frame/kit/TJMoreViewController.h"
#include "platform/foundation/MainQueueChecker.h"

#include <cstdint>
#include <string>

class TJMoreChartViewController : public TJMoreViewController {
public:
    static constexpr const char* kMonthTicketTitle = "月票榜";

    // The ranking's title ("点击榜" ... "吐槽榜"): the screen's title; it decides the pages
    // and their metrics.
    const std::string& navigationTitle() const { kMainQueue.check(); return m_navigationTitle; }
    void setNavigationTitle(std::string title) { kMainQueue.check(); m_navigationTitle = std::move(title); }
    // The ranking's order key ("click" ... "tsukkomi"), handed to every page.
    const std::string& rankingKey() const { kMainQueue.check(); return m_rankingKey; }
    void setRankingKey(std::string key) { kMainQueue.check(); m_rankingKey = std::move(key); }

    // The metric kind of the one-book rows for a span (0 week, 1 month, 2 total) of
    // this screen's ranking.
    std::uint64_t convertRankingWithChartRankingType(std::uint64_t chartRankingType) const;
    static std::uint64_t metricKind(const std::string& rankingTitle, std::uint64_t chartRankingType);

    void viewDidLoad() override;

    std::string className() const override { return "TJMoreChartViewController"; }

private:
    std::string m_navigationTitle;
    std::string m_rankingKey;
    static constexpr ns::MainQueueChecker kMainQueue{"TJMoreChartViewController"};
};
