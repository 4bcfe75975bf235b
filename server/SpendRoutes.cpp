// The demo server's spending calls on one book: recommendation and monthly tickets, a
// reward in the currency, the price of the chapters still to buy and their purchase,
// and the help page on earning monthly tickets. Balances and tickets live in the
// readers' wallets (ReaderRoutes.cpp); every call checks them itself and refuses with a
// code and a tip, whatever the app checked before.
#include "server/DemoRoutes.h"

#include "core/QMEnvelope.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <optional>

namespace server {

namespace {

using nlohmann::json;

constexpr std::string_view kCodeTicketsTooFew = "300006";
constexpr std::string_view kCodeBadAmount = "300007";
constexpr std::string_view kTipNoRecommend = "推荐票不足";
constexpr std::string_view kTipNoMonthTicket = "月票不足";
constexpr std::string_view kTipBadAmount = "数量不正确";
constexpr std::string_view kTipNothingToBuy = "没有可订阅的章节";
// No call spends more than this at once.
constexpr int64_t kMaxAmount = 100'000'000;

// A positive whole number of at most kMaxAmount, or nothing.
std::optional<int64_t> amount(const std::string& text)
{
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kMaxAmount)
        return std::nullopt;
    return value;
}

// Monthly tickets a reward earns: the table of the reward page, by VIP grade.
int64_t ticketsForReward(int64_t qmb, int64_t vipLevel)
{
    if (vipLevel != 2 && vipLevel != 3) return 0;
    const int64_t factor = vipLevel == 3 ? 2 : 1;
    if (qmb >= 100000) return 66 * factor;
    if (qmb >= 10000) return 6 * factor;
    if (qmb >= 1500) return 1 * factor;
    return 0;
}

// The paid chapters of `book` the wallet has not bought, in reading order.
std::vector<const DemoChapter*> chaptersToBuy(const DemoBook& book, const DemoWallet& wallet)
{
    std::vector<const DemoChapter*> out;
    for (const auto& division : book.divisions)
        for (const auto& chapter : division.chapters)
            if (chapter.paid && !wallet.chapters.count(chapter.chapterId)) out.push_back(&chapter);
    return out;
}

int64_t priceOf(const std::vector<const DemoChapter*>& chapters)
{
    int64_t price = 0;
    for (const auto* chapter : chapters) price += chapter->unitQmb;
    return price;
}

// "book/give_recommend" and "book/give_yp": `count` tickets of one kind on a known book.
// The tickets join the book's figures and feed in the same save.
Envelope castTickets(DemoService& service, const DemoService::Call& call, int64_t DemoWallet::*tickets,
                     DemoSupport::Kind kind, std::string_view tipTooFew)
{
    const DemoBook* book = service.library().book(call.field("book_id"));
    if (!book) return Envelope::failure(kCodeNotFound, "书籍不存在");
    const auto count = amount(call.field("count"));
    if (!count) return Envelope::failure(kCodeBadAmount, kTipBadAmount);
    Envelope answer = changeWallet(service, call.reader->readerId, [&](DemoWallet& wallet) {
        if (wallet.*tickets < *count) return Envelope::failure(kCodeTicketsTooFew, tipTooFew);
        wallet.*tickets -= *count;
        wallet.supports.push_back({book->bookId, kind, *count, service.now()});
        return Envelope::success(json::object());
    });
    if (answer.code != kResultCodeSuccess) return answer;
    return Envelope::success(service.readerData(*call.reader));
}

Envelope giveRecommend(DemoService& service, const DemoService::Call& call)
{
    return castTickets(service, call, &DemoWallet::recommendTickets, DemoSupport::Kind::Recommend, kTipNoRecommend);
}

Envelope giveMonthTickets(DemoService& service, const DemoService::Call& call)
{
    return castTickets(service, call, &DemoWallet::monthTickets, DemoSupport::Kind::MonthTickets, kTipNoMonthTicket);
}

// "book/reward": `qmb` of the currency to a known book; the VIP grade's tickets come back.
Envelope reward(DemoService& service, const DemoService::Call& call)
{
    const DemoBook* book = service.library().book(call.field("book_id"));
    if (!book) return Envelope::failure(kCodeNotFound, "书籍不存在");
    const auto qmb = amount(call.field("qmb"));
    if (!qmb) return Envelope::failure(kCodeBadAmount, kTipBadAmount);
    const int64_t vipLevel = readerVipLevel(service, call.reader->readerId);
    Envelope answer = changeWallet(service, call.reader->readerId, [&](DemoWallet& wallet) {
        if (wallet.balance < *qmb) return Envelope::failure(kCodeBalanceTooLow, kTipBalanceTooLow);
        wallet.balance -= *qmb;
        wallet.monthTickets += ticketsForReward(*qmb, vipLevel);
        wallet.supports.push_back({book->bookId, DemoSupport::Kind::Reward, *qmb, service.now()});
        return Envelope::success(json::object());
    });
    if (answer.code != kResultCodeSuccess) return answer;
    return Envelope::success(service.readerData(*call.reader));
}

// "book/get_price": what is left to buy of a book.
Envelope getPrice(DemoService& service, const DemoService::Call& call)
{
    const DemoBook* book = service.library().book(call.field("book_id"));
    if (!book) return Envelope::failure(kCodeNotFound, "书籍不存在");
    const auto left = chaptersToBuy(*book, readerWallet(service, call.reader->readerId));
    json info = {{"chapter_num", static_cast<int64_t>(left.size())}, {"price", priceOf(left)}};
    if (!left.empty()) {
        info["first_chapter_info"] = DemoService::chapterInfo(*left.front());
        info["last_chapter_info"] = DemoService::chapterInfo(*left.back());
    }
    return Envelope::success({{"buy_info", info}});
}

// "book/buy": every paid chapter of the book not bought yet, at their total price.
Envelope buyBook(DemoService& service, const DemoService::Call& call)
{
    const DemoBook* book = service.library().book(call.field("book_id"));
    if (!book) return Envelope::failure(kCodeNotFound, "书籍不存在");
    json bought = json::array();
    Envelope answer = changeWallet(service, call.reader->readerId, [&](DemoWallet& wallet) {
        const auto left = chaptersToBuy(*book, wallet);
        if (left.empty()) return Envelope::failure(kCodeNotFound, kTipNothingToBuy);
        const int64_t price = priceOf(left);
        if (wallet.balance < price) return Envelope::failure(kCodeBalanceTooLow, kTipBalanceTooLow);
        wallet.balance -= price;
        wallet.supports.push_back({book->bookId, DemoSupport::Kind::Subscription, price, service.now()});
        for (const auto* chapter : left) {
            wallet.chapters.insert(chapter->chapterId);
            bought.push_back(chapter->chapterId);
        }
        return Envelope::success(json::object());
    });
    if (answer.code != kResultCodeSuccess) return answer;
    json data = service.readerData(*call.reader);
    // The chapters this purchase opened, for a client that marks exactly those.
    data["chapter_id_list"] = std::move(bought);
    std::string shelfId;
    data["book_info"] = boughtBookShelfItem(service, *call.reader, *book, shelfId);
    data["book_info"]["is_buy"] = "1";
    data["shelf_id"] = shelfId;
    return Envelope::success(std::move(data));
}

std::string monthTicketHelp(const DemoService&)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>如何获得月票</title></head><body>"
           "<h1>如何获得月票</h1>"
           "<p>1、打赏作品：VIP读者打赏1500青芒币及以上可获赠月票，VIP等级越高获赠越多。</p>"
           "<p>2、全本订阅：订阅整本书籍可获赠月票。</p>"
           "<p>3、月票每月初清零，请在当月投出。</p>"
           "</body></html>";
}

} // namespace

std::vector<DemoService::Route> spendRoutes()
{
    return {
        {"book/give_recommend", DemoService::Login::Required, giveRecommend},
        {"book/give_yp", DemoService::Login::Required, giveMonthTickets},
        {"book/reward", DemoService::Login::Required, reward},
        {"book/get_price", DemoService::Login::Required, getPrice},
        {"book/buy", DemoService::Login::Required, buyBook},
    };
}

std::vector<DemoService::Page> spendPages()
{
    return {
        {"setting/view_yp", "text/html; charset=utf-8", monthTicketHelp},
    };
}

} // namespace server
