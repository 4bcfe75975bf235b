/*
 * Turns a ranking's title into its span pages, and hands each page its order key, span and metric
 * kind before headerBtnDidClicked runs.
 */
#include "store/charts/TJMoreChartViewController.h"

#include "store/charts/TJSubMoreChartVIewController.h"
#include "store/lists/QMOneBookTableViewCell.h"

#include <vector>

// In the first three rankings a span other than 0 and 1 counts as the total, so 收藏榜 gives 7, 8 and
// 6 for spans 0, 1 and 2. A title that matches no branch gets kRankPlace whatever the span.
std::uint64_t TJMoreChartViewController::metricKind(const std::string& title, std::uint64_t span)
{
    kMainQueue.check();
    if (title == "收藏榜") return span == 0 ? 7 : (span == 1 ? 8 : 6);
    if (title == "推荐榜") return span == 0 ? 4 : (span == 1 ? 5 : 3);
    if (title == "点击榜") return span == 0 ? 1 : (span == 1 ? 2 : 0);
    if (title == kMonthTicketTitle) return span == 1 ? 9 : 10;
    return QMOneBookTableViewCell::kRankPlace;
}

std::uint64_t TJMoreChartViewController::convertRankingWithChartRankingType(std::uint64_t chartRankingType) const
{
    kMainQueue.check();
    return metricKind(m_navigationTitle, chartRankingType);
}

void TJMoreChartViewController::viewDidLoad()
{
    kMainQueue.check();
    TJMoreViewController::viewDidLoad();
    setNavigationBarTitle(m_navigationTitle);
    const bool monthTickets = m_navigationTitle == kMonthTicketTitle;
    std::vector<std::string> titles = monthTickets ? std::vector<std::string>{"月榜", "总榜"}
                                                   : std::vector<std::string>{"周榜", "月榜", "总榜"};
    setHeaderTitles<TJSubMoreChartVIewController>(std::move(titles));
    const auto& pages = dataArray();
    for (size_t i = 0; i < pages.size(); ++i) {
        auto page = std::dynamic_pointer_cast<TJSubMoreChartVIewController>(pages[i]);
        if (!page) continue;
        // The monthly tickets have no week page, so their pages 0 and 1 take spans 1 and 2 and get
        // kinds 9 and 10.
        const std::uint64_t span = monthTickets ? i + 1 : i;
        page->setRankingKey(m_rankingKey);
        page->setChartRankingType(span);
        page->setRankMessageType(convertRankingWithChartRankingType(span));
    }
    headerBtnDidClicked();
}
