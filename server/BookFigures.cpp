// One record per demo book from which every figure the server answers of it comes: the
// clicks, recommendations, readers who keep it, monthly tickets, subscriptions,
// paragraph comments and fans. The record has two parts: a past made up from the book's
// id (so the same book always has the same past, and books differ from each other), and
// what the readers of this server gave it since (tickets, rewards, subscriptions, kept
// in their wallets). The fans' tickets and rewards of the past are the book's feed, and
// its monthly tickets count them; a reader's own gift joins both.
#include "server/DemoRoutes.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace server {

namespace {

using nlohmann::json;

// The feed shows at most this many records of the past.
constexpr int64_t kMaxPastSupport = 40;

// A number of the book's own, different for each `salt`.
uint64_t bookNumber(const DemoBook& book, uint64_t salt)
{
    uint64_t hash = 1469598103934665603ull ^ (salt * 0x9E3779B97F4A7C15ull);
    for (const unsigned char c : book.bookId) hash = (hash ^ c) * 1099511628211ull;
    hash ^= hash >> 29;
    hash *= 0xBF58476D1CE4E5B9ull;
    return hash ^ (hash >> 32);
}

int64_t figureBetween(const DemoBook& book, uint64_t salt, int64_t low, int64_t high)
{
    return low + static_cast<int64_t>(bookNumber(book, salt) % static_cast<uint64_t>(high - low + 1));
}

// How many fans a book had before this server: none, a few, more than the detail page's
// avatar places, and more than its badge counts.
int64_t pastFanCount(const DemoBook& book)
{
    static constexpr int64_t kCounts[] = {1200, 3, 23, 0};
    size_t sum = 0;
    for (const unsigned char c : book.bookId) sum += c;
    return kCounts[sum % std::size(kCounts)];
}

// Past support record n (from 0, the newest) of a book: its fans took turns casting
// monthly tickets and giving rewards, an hour apart.
struct PastSupport {
    int64_t fan;
    bool tickets;
    int64_t num;
    int64_t hoursAgo;
};

std::vector<PastSupport> pastSupport(const DemoBook& book)
{
    const int64_t fans = pastFanCount(book);
    std::vector<PastSupport> list;
    for (int64_t n = 0; n < std::min(fans, kMaxPastSupport); ++n) {
        const bool tickets = n % 2 == 0;
        list.push_back({n % fans, tickets, tickets ? n % 3 + 1 : (n % 5 + 1) * 100, n + 1});
    }
    return list;
}

json pastFanInfo(const DemoBook& book, int64_t n)
{
    const std::string number = std::to_string(n + 1);
    return {{"reader_id", "8" + book.bookId + number},
            {"reader_name", "书友" + number},
            {"avatar_thumb_url", ""},
            {"gender", n % 2 == 0 ? "1" : "2"},
            {"vip_lv", "0"},
            {"exp_lv", "1"},
            {"is_author", n == 0 ? "1" : "0"},
            {"is_uploader", "0"},
            {"is_following", "0"}};
}

bool spendsOnTheBook(DemoSupport::Kind kind)
{
    return kind == DemoSupport::Kind::Reward || kind == DemoSupport::Kind::Subscription;
}

// Seconds in a week and in a month, for what the readers gave lately.
constexpr int64_t kFigureWeek = 7 * 24 * 3600;
constexpr int64_t kFigureMonth = 30 * 24 * 3600;

} // namespace

DemoBookFigures bookFigures(const DemoService& service, const DemoBook& book)
{
    DemoBookFigures f;
    f.totalClick = figureBetween(book, 1, 30000, 1600000);
    f.monthClick = f.totalClick / figureBetween(book, 2, 6, 14);
    f.weekClick = f.monthClick / figureBetween(book, 3, 3, 5);
    f.totalFavor = f.totalClick / figureBetween(book, 4, 12, 30);
    f.monthFavor = f.totalFavor / figureBetween(book, 5, 6, 14);
    f.weekFavor = f.monthFavor / figureBetween(book, 6, 3, 5);
    f.totalRecommend = f.totalClick / figureBetween(book, 7, 40, 120);
    f.monthRecommend = f.totalRecommend / figureBetween(book, 8, 6, 14);
    f.weekRecommend = f.monthRecommend / figureBetween(book, 9, 3, 5);
    f.subscriptions = book.isPaid() ? f.totalClick / figureBetween(book, 10, 20, 60) : 0;
    f.tsukkomi = f.totalClick / figureBetween(book, 11, 50, 200);
    f.fans = pastFanCount(book);
    for (const auto& past : pastSupport(book))
        if (past.tickets) f.currentYp += past.num;
    // Tickets of the months before, from the same fans.
    f.totalYp = f.currentYp + (f.fans > 0 ? figureBetween(book, 12, 10, 400) : 0);

    const int64_t now = service.now();
    std::set<std::string> spenders;
    for (const auto& [readerId, support] : bookSupports(service, book.bookId)) {
        const bool week = support.time > now - kFigureWeek, month = support.time > now - kFigureMonth;
        switch (support.kind) {
        case DemoSupport::Kind::Recommend:
            f.totalRecommend += support.amount;
            f.monthRecommend += month ? support.amount : 0;
            f.weekRecommend += week ? support.amount : 0;
            break;
        case DemoSupport::Kind::MonthTickets:
            f.totalYp += support.amount;
            f.currentYp += month ? support.amount : 0;
            break;
        case DemoSupport::Kind::Subscription: f.subscriptions += 1; break;
        case DemoSupport::Kind::Reward: break;
        }
        if (spendsOnTheBook(support.kind)) spenders.insert(readerId);
    }
    f.fans += static_cast<int64_t>(spenders.size());
    return f;
}

std::optional<int64_t> bookFigure(const DemoBookFigures& f, std::string_view order, std::string_view span)
{
    auto bySpan = [&](int64_t week, int64_t month, int64_t total) { return span == "week" ? week : span == "month" ? month : total; };
    if (order.starts_with("total_")) order.remove_prefix(6);
    if (order == "click") return bySpan(f.weekClick, f.monthClick, f.totalClick);
    if (order == "recommend") return bySpan(f.weekRecommend, f.monthRecommend, f.totalRecommend);
    if (order == "favor") return bySpan(f.weekFavor, f.monthFavor, f.totalFavor);
    if (order == "yp") return span == "total" ? f.totalYp : f.currentYp;
    if (order == "buy") return f.subscriptions;
    if (order == "tsukkomi") return f.tsukkomi;
    return std::nullopt;
}

std::vector<json> bookFans(DemoService& service, const DemoBook& book, const std::string& viewerId)
{
    struct Fan {
        json info;
        int64_t qmb;
    };
    std::vector<Fan> fans;
    const int64_t past = pastFanCount(book);
    std::vector<int64_t> pastQmb(static_cast<size_t>(past), 0);
    for (int64_t n = 0; n < past; ++n) pastQmb[size_t(n)] = (past - n) * 10;
    for (const auto& support : pastSupport(book))
        if (!support.tickets) pastQmb[size_t(support.fan)] += support.num;
    for (int64_t n = 0; n < past; ++n) fans.push_back({pastFanInfo(book, n), pastQmb[size_t(n)]});

    std::map<std::string, int64_t> spent; // by reader, in the order of their first gift
    std::vector<std::string> order;
    for (const auto& [readerId, support] : bookSupports(service, book.bookId)) {
        if (!spendsOnTheBook(support.kind)) continue;
        if (!spent.count(readerId)) order.push_back(readerId);
        spent[readerId] += support.amount;
    }
    for (const auto& readerId : order)
        if (auto info = communityReaderInfo(service, readerId, viewerId)) fans.push_back({std::move(*info), spent[readerId]});
    std::stable_sort(fans.begin(), fans.end(), [](const Fan& a, const Fan& b) { return a.qmb > b.qmb; });
    std::vector<json> list;
    for (auto& fan : fans) list.push_back({{"reader_info", std::move(fan.info)}, {"book_total_qmb", std::to_string(fan.qmb)}});
    return list;
}

std::vector<json> bookSupportFeed(DemoService& service, const DemoBook& book, const std::string& viewerId)
{
    struct Record {
        json info;
        bool tickets;
        int64_t num;
        int64_t time;
    };
    const int64_t now = service.now();
    std::vector<Record> records;
    for (const auto& past : pastSupport(book))
        records.push_back({pastFanInfo(book, past.fan), past.tickets, past.num, now - 3600 * past.hoursAgo});
    for (const auto& [readerId, support] : bookSupports(service, book.bookId)) {
        if (support.kind != DemoSupport::Kind::MonthTickets && support.kind != DemoSupport::Kind::Reward) continue;
        if (auto info = communityReaderInfo(service, readerId, viewerId))
            records.push_back({std::move(*info), support.kind == DemoSupport::Kind::MonthTickets, support.amount, support.time});
    }
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.time > b.time; });
    std::vector<json> list;
    for (auto& record : records)
        list.push_back({{"reader_info", std::move(record.info)},
                        {"operate_type", record.tickets ? "1" : "2"},
                        {"num", std::to_string(record.num)},
                        {"operate_time", DemoLibrary::timeText(record.time)}});
    return list;
}

} // namespace server
