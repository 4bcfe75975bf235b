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
// avatar places, and more than its badge counts. Fans subscribe or reward, so a book
// that is neither paid nor original has none.
int64_t pastFanCount(const DemoBook& book)
{
    if (!book.isPaid() && !book.original) return 0;
    static constexpr int64_t kCounts[] = {1200, 3, 23, 0};
    size_t sum = 0;
    for (const unsigned char c : book.bookId) sum += c;
    return kCounts[sum % std::size(kCounts)];
}

// Past support record n (from 0, the newest) of a book: its fans took turns casting
// monthly tickets and giving rewards, an hour apart; both are for original works only.
struct PastSupport {
    int64_t fan;
    bool tickets;
    int64_t num;
    int64_t hoursAgo;
};

std::vector<PastSupport> pastSupport(const DemoBook& book)
{
    const int64_t fans = book.original ? pastFanCount(book) : 0;
    std::vector<PastSupport> list;
    for (int64_t n = 0; n < std::min(fans, kMaxPastSupport); ++n) {
        const bool tickets = n % 2 == 0;
        list.push_back({n % fans, tickets, tickets ? n % 3 + 1 : (n % 5 + 1) * 100, n + 1});
    }
    return list;
}

// What each past fan spent on the book: subscriptions, more the higher they rank, and
// their rewards.
std::vector<int64_t> pastFanSpending(const DemoBook& book)
{
    const int64_t past = pastFanCount(book);
    std::vector<int64_t> spent(static_cast<size_t>(past), 0);
    for (int64_t n = 0; n < past; ++n) spent[size_t(n)] = (past - n) * 10;
    for (const auto& support : pastSupport(book))
        if (!support.tickets) spent[size_t(support.fan)] += support.num;
    return spent;
}

// A past fan's nickname: two halves, a pair of its own for each of a book's fans (up to
// 30 x 40 of them), starting at a place of the book's own so that books' fans differ.
std::string pastFanName(const DemoBook& book, int64_t n)
{
    static constexpr const char* kFirst[] = {
        "听雨", "南山", "半窗", "清风", "松间", "竹影", "小楼", "北海", "青衫", "夜航",
        "折柳", "月下", "江南", "孤舟", "溪亭", "西窗", "桃源", "山间", "落花", "白鹭",
        "云深", "秋水", "长亭", "烟波", "陌上", "东篱", "寒江", "晚照", "书斋", "梧桐"};
    static constexpr const char* kSecond[] = {
        "居士", "书客", "旧友", "闲人", "行者", "小筑", "读者", "归人", "拾遗", "故人",
        "过客", "听风", "煮茶", "看云", "寻梅", "渔夫", "散人", "守夜人", "采薇", "醉翁",
        "抄书人", "种花人", "踏雪", "问月", "吹笛", "提灯", "观潮", "晚归", "清欢", "知秋",
        "小满", "初晴", "微澜", "长歌", "独酌", "浅吟", "临帖", "画眉", "听蝉", "拾光"};
    constexpr int64_t kFirstCount = std::size(kFirst), kSecondCount = std::size(kSecond);
    const int64_t k = (n + static_cast<int64_t>(bookNumber(book, 13) % uint64_t(kFirstCount * kSecondCount)))
                      % (kFirstCount * kSecondCount);
    const int64_t first = k % kFirstCount;
    return std::string(kFirst[first]) + kSecond[(k / kFirstCount + first) % kSecondCount];
}

// Past fan n of a book as every row shows them: a plain reader whose badge is the
// grade their spending on the book needs recharged (a hundred of the currency to the
// yuan).
json pastFanInfo(const DemoBook& book, int64_t n, int64_t spent)
{
    return {{"reader_id", "8" + book.bookId + std::to_string(n + 1)},
            {"reader_name", pastFanName(book, n)},
            {"avatar_thumb_url", ""},
            {"gender", n % 2 == 0 ? "1" : "2"},
            {"vip_lv", std::to_string(vipLevelForRecharge((spent + 99) / 100))},
            {"exp_lv", "1"},
            {"is_author", "0"},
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
    const auto pastQmb = pastFanSpending(book);
    for (size_t n = 0; n < pastQmb.size(); ++n) fans.push_back({pastFanInfo(book, int64_t(n), pastQmb[n]), pastQmb[n]});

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
    const auto pastQmb = pastFanSpending(book);
    for (const auto& past : pastSupport(book))
        records.push_back({pastFanInfo(book, past.fan, pastQmb[size_t(past.fan)]), past.tickets, past.num,
                           now - 3600 * past.hoursAgo});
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
