// The rankings of the demo server: six orders (clicks, favourites, recommendations,
// subscriptions, monthly tickets, paragraph comments), each over three spans (week,
// month, total), page by page, with a preview of the first few for the rankings tab
// (a call without "time_type" previews the total ranking). Each ranks the library's
// books, each book once, by the figure of its record (BookFigures.cpp) that the ranking
// names, the highest first.
#include "server/DemoRoutes.h"

#include "server/CallFields.h"

#include <algorithm>
#include <array>
#include <string>

namespace server {

namespace {

using nlohmann::json;

constexpr std::array<std::string_view, 6> kOrders = {"click", "favor", "recommend", "buy", "yp", "tsukkomi"};
constexpr std::array<std::string_view, 3> kSpans = {"week", "month", "total"};

Envelope getRankBookList(DemoService& service, const DemoService::Call& call)
{
    const auto order = std::find(kOrders.begin(), kOrders.end(), call.field("order"));
    if (order == kOrders.end()) return Envelope::failure(kCodeNotFound, "排行榜不存在");
    const std::string timeType = call.field("time_type");
    const auto span = timeType.empty() ? kSpans.end() - 1 : std::find(kSpans.begin(), kSpans.end(), timeType);
    if (span == kSpans.end()) return Envelope::failure(kCodeNotFound, "排行榜不存在");

    std::vector<std::pair<const DemoBook*, int64_t>> ranked;
    for (const auto& book : service.library().books())
        ranked.emplace_back(&book, bookFigure(bookFigures(service, book), *order, *span).value_or(0));
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });

    json list = json::array();
    const int64_t count = std::clamp<int64_t>(shortNumberField(call, "count", kDefaultPageCount), 1, kMaxPageCount);
    const int64_t page = shortNumberField(call, "page", 0);
    const auto total = static_cast<int64_t>(ranked.size());
    for (int64_t place = page * count; place >= 0 && place < total && place < page * count + count; ++place)
        list.push_back(service.bookInfo(*ranked[size_t(place)].first));
    return Envelope::success({{"book_list", list}});
}

} // namespace

std::vector<DemoService::Route> rankRoutes()
{
    return {
        {"bookcity/get_rank_book_list", DemoService::Login::NotNeeded, getRankBookList},
    };
}

} // namespace server
