// The rankings of the demo server: six orders (clicks, favourites, recommendations,
// subscriptions, monthly tickets, paragraph comments), each over three spans (week,
// month, total), page by page, with a preview of the first few for the rankings tab
// (a call without "time_type" previews the total ranking). The demo library is small,
// so a ranking goes round it: 23 places, each with counts falling place by place, so
// that every metric a row can show has a number worth showing and the last page of
// ten is short. Made up from the library, the same every time.
#include "server/DemoRoutes.h"

#include "server/CallFields.h"

#include <algorithm>
#include <array>
#include <string>

namespace server {

namespace {

using nlohmann::json;

constexpr int64_t kPlaces = 23;

constexpr std::array<std::string_view, 6> kOrders = {"click", "favor", "recommend", "buy", "yp", "tsukkomi"};
constexpr std::array<std::string_view, 3> kSpans = {"week", "month", "total"};

// The book at `place` (from 0) of a ranking, with its counts. Each ranking and span
// starts at a book of its own, so the lists differ.
json rankedBook(const DemoService& service, size_t order, size_t span, int64_t place)
{
    const auto& books = service.library().books();
    const size_t at = (order * 2 + span + static_cast<size_t>(place)) % books.size();
    json book = service.bookInfo(books[at]);
    const int64_t left = kPlaces - place;
    // Clicks in the tens of thousands; the other counts smaller, each span above the last.
    const auto count = [left](int64_t step) { return std::to_string(left * step); };
    book["week_click"] = count(1234);
    book["month_click"] = count(5678);
    book["total_click"] = count(45678);
    book["week_recommend"] = count(7);
    book["month_recommend"] = count(31);
    book["total_recommend"] = count(420);
    book["week_favor"] = count(5);
    book["month_favor"] = count(22);
    book["total_favor"] = count(301);
    book["current_yp"] = count(3);
    book["total_yp"] = count(88);
    return book;
}

Envelope getRankBookList(DemoService& service, const DemoService::Call& call)
{
    const auto order = std::find(kOrders.begin(), kOrders.end(), call.field("order"));
    if (order == kOrders.end()) return Envelope::failure(kCodeNotFound, "排行榜不存在");
    const std::string timeType = call.field("time_type");
    const auto span = timeType.empty() ? kSpans.end() - 1 : std::find(kSpans.begin(), kSpans.end(), timeType);
    if (span == kSpans.end()) return Envelope::failure(kCodeNotFound, "排行榜不存在");
    json list = json::array();
    if (service.library().books().empty()) return Envelope::success({{"book_list", list}});
    const int64_t count = std::clamp<int64_t>(shortNumberField(call, "count", kDefaultPageCount), 1, kMaxPageCount);
    const int64_t page = shortNumberField(call, "page", 0);
    for (int64_t place = page * count; place < kPlaces && place < page * count + count; ++place)
        list.push_back(rankedBook(service, static_cast<size_t>(order - kOrders.begin()),
                                  static_cast<size_t>(span - kSpans.begin()), place));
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
