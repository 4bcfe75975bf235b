// The reader's calls of the demo server: the purchase of a paid chapter, and the
// readers' reports ("setting/app_feedback"), kept in "feedback.log" under the server's
// data folder, one JSON line each (reader, type, text, time). Each reader
// has a wallet: a balance of the currency, recommendation and monthly tickets (a few of
// each at first), the chapters it bought, the one-time grants it took (gift codes, task
// bonuses) and what it gave books (tickets, rewards, subscriptions: the books' figures
// count them), kept in "purchases.json" under the server's data folder with the
// store transactions credited by recharges, rewritten atomically (owner-only) after
// every change. The reading record ("bookshelf/set_last_read_chapter") is answered by
// the service itself.
#include "server/DemoRoutes.h"

#include "core/QMEnvelope.h"

#include "platform/foundation/Sandbox.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>

namespace server {

namespace {

using nlohmann::json;

constexpr const char* kPurchasesFile = "purchases.json";
constexpr const char* kFeedbackFile = "feedback.log";
constexpr std::string_view kCodeBadFeedback = "300008";

constexpr std::string_view kTipNotPaid = "该章节无需购买";

using Wallet = DemoWallet;

// A support as the purchases file keeps it; nothing for an item that is not one.
std::optional<DemoSupport> supportFromJSON(const json& item)
{
    auto text = [&](const char* key) { return item.contains(key) && item[key].is_string(); };
    auto number = [&](const char* key) { return item.contains(key) && item[key].is_number_integer(); };
    if (!item.is_object() || !text("book_id") || !number("kind") || !number("amount") || !number("time")) return std::nullopt;
    const int64_t kind = item["kind"].get<int64_t>();
    if (kind < int64_t(DemoSupport::Kind::Recommend) || kind > int64_t(DemoSupport::Kind::Subscription)) return std::nullopt;
    return DemoSupport{item["book_id"].get<std::string>(), DemoSupport::Kind(kind), item["amount"].get<int64_t>(),
                       item["time"].get<int64_t>()};
}

json supportsJSON(const std::vector<DemoSupport>& supports)
{
    json list = json::array();
    for (const auto& support : supports)
        list.push_back({{"book_id", support.bookId},
                        {"kind", int64_t(support.kind)},
                        {"amount", support.amount},
                        {"time", support.time}});
    return list;
}

// The balances and bought chapters of every reader. Locks itself.
class ReaderPurchases {
public:
    explicit ReaderPurchases(DemoService& service)
        : path_(service.dataDirectory() / kPurchasesFile)
    {
        load();
    }

    Wallet wallet(const std::string& readerId) const
    {
        std::lock_guard lock(mutex_);
        const auto found = wallets_.find(readerId);
        return found == wallets_.end() ? Wallet() : found->second;
    }

    // Runs `change` on a copy of the reader's wallet; a successful answer is kept once
    // the copy is saved, any other answer leaves the wallet as it was.
    Envelope change(const std::string& readerId, const std::function<Envelope(Wallet&)>& change)
    {
        std::lock_guard lock(mutex_);
        auto wallets = wallets_;
        Envelope answer = change(wallets[readerId]);
        if (answer.code != kResultCodeSuccess) return answer;
        if (!save(wallets, recharges_)) return Envelope::failure(kCodeServerError, "服务器繁忙，请稍后再试");
        wallets_ = std::move(wallets);
        return answer;
    }

    enum class Outcome { Bought, AlreadyOwned, TooLow, NotSaved };
    // Buys `chapter` for the reader when the balance covers its price; the state is
    // saved before the answer, and left as it was when it cannot be.
    Outcome buy(const std::string& readerId, const DemoChapter& chapter, int64_t now, Wallet& after)
    {
        std::lock_guard lock(mutex_);
        auto wallets = wallets_;
        Wallet& wallet = wallets[readerId];
        if (wallet.chapters.count(chapter.chapterId)) {
            after = wallet;
            return Outcome::AlreadyOwned;
        }
        if (wallet.balance < chapter.unitQmb) {
            after = wallet;
            return Outcome::TooLow;
        }
        wallet.balance -= chapter.unitQmb;
        wallet.chapters.insert(chapter.chapterId);
        wallet.supports.push_back({chapter.bookId, DemoSupport::Kind::Subscription, chapter.unitQmb, now});
        if (!save(wallets, recharges_)) return Outcome::NotSaved;
        wallets_ = std::move(wallets);
        after = wallets_[readerId];
        return Outcome::Bought;
    }

    // Credits each transaction of `items` that no reader was credited with yet to the
    // reader, all in one save; a transaction is never credited twice.
    RechargeOutcome credit(const std::string& readerId, const std::vector<RechargeItem>& items, int64_t now)
    {
        std::lock_guard lock(mutex_);
        auto wallets = wallets_;
        auto recharges = recharges_;
        RechargeOutcome outcome;
        for (const auto& item : items) {
            const auto found = recharges.find(item.transactionId);
            if (found != recharges.end()) {
                ++(found->second.readerId == readerId ? outcome.creditedBefore : outcome.creditedToOthers);
                continue;
            }
            wallets[readerId].balance += item.qmb;
            recharges[item.transactionId] = Recharge{readerId, item.productId, item.qmb, now};
            ++outcome.credited;
        }
        if (outcome.credited == 0) return outcome;
        if (!save(wallets, recharges)) {
            outcome = RechargeOutcome();
            outcome.saved = false;
            return outcome;
        }
        wallets_ = std::move(wallets);
        recharges_ = std::move(recharges);
        return outcome;
    }

    std::vector<DemoReaderSupport> supports(const std::string& bookId) const
    {
        std::lock_guard lock(mutex_);
        std::vector<DemoReaderSupport> list;
        for (const auto& [readerId, wallet] : wallets_)
            for (const auto& support : wallet.supports)
                if (support.bookId == bookId) list.push_back({readerId, support});
        std::stable_sort(list.begin(), list.end(), [](const DemoReaderSupport& a, const DemoReaderSupport& b) {
            return a.support.time < b.support.time;
        });
        return list;
    }

    std::vector<CreditedRecharge> recharges(const std::string& readerId) const
    {
        std::lock_guard lock(mutex_);
        std::vector<CreditedRecharge> list;
        for (const auto& [transactionId, recharge] : recharges_)
            if (recharge.readerId == readerId)
                list.push_back({transactionId, recharge.productId, recharge.qmb, recharge.ctime});
        std::stable_sort(list.begin(), list.end(),
                         [](const CreditedRecharge& a, const CreditedRecharge& b) { return a.ctime > b.ctime; });
        return list;
    }

private:
    void load()
    {
        const auto text = ns::readFile(path_);
        if (!text) return;
        const json state = json::parse(*text, nullptr, false);
        if (!state.is_object() || !state.contains("wallets") || !state["wallets"].is_object()) {
            std::fprintf(stderr, "folvane-server: %s is not a purchases file; starting without purchases\n",
                         path_.string().c_str());
            return;
        }
        for (const auto& [readerId, item] : state["wallets"].items()) {
            if (!item.is_object()) continue;
            Wallet wallet;
            if (item.contains("balance") && item["balance"].is_number_integer()) wallet.balance = item["balance"].get<int64_t>();
            if (item.contains("month_tickets") && item["month_tickets"].is_number_integer())
                wallet.monthTickets = item["month_tickets"].get<int64_t>();
            if (item.contains("recommend_tickets") && item["recommend_tickets"].is_number_integer())
                wallet.recommendTickets = item["recommend_tickets"].get<int64_t>();
            if (item.contains("chapters") && item["chapters"].is_array())
                for (const auto& id : item["chapters"])
                    if (id.is_string()) wallet.chapters.insert(id.get<std::string>());
            if (item.contains("grants") && item["grants"].is_array())
                for (const auto& key : item["grants"])
                    if (key.is_string()) wallet.grants.insert(key.get<std::string>());
            if (item.contains("supports") && item["supports"].is_array())
                for (const auto& given : item["supports"])
                    if (auto support = supportFromJSON(given)) wallet.supports.push_back(std::move(*support));
            wallets_[readerId] = std::move(wallet);
        }
        if (state.contains("recharges") && state["recharges"].is_object()) {
            for (const auto& [transactionId, item] : state["recharges"].items()) {
                if (!item.is_object() || !item.contains("reader_id") || !item["reader_id"].is_string()) continue;
                Recharge recharge;
                recharge.readerId = item["reader_id"].get<std::string>();
                if (item.contains("product_id") && item["product_id"].is_string())
                    recharge.productId = item["product_id"].get<std::string>();
                if (item.contains("qmb") && item["qmb"].is_number_integer()) recharge.qmb = item["qmb"].get<int64_t>();
                if (item.contains("ctime") && item["ctime"].is_number_integer()) recharge.ctime = item["ctime"].get<int64_t>();
                recharges_[transactionId] = std::move(recharge);
            }
        }
    }

    // A store transaction credited to a reader.
    struct Recharge {
        std::string readerId;
        std::string productId;
        int64_t qmb = 0;
        int64_t ctime = 0;
    };

    bool save(const std::map<std::string, Wallet>& wallets, const std::map<std::string, Recharge>& recharges) const
    {
        json list = json::object();
        for (const auto& [readerId, wallet] : wallets)
            list[readerId] = {{"balance", wallet.balance},
                              {"month_tickets", wallet.monthTickets},
                              {"recommend_tickets", wallet.recommendTickets},
                              {"chapters", wallet.chapters},
                              {"grants", wallet.grants},
                              {"supports", supportsJSON(wallet.supports)}};
        json credited = json::object();
        for (const auto& [transactionId, recharge] : recharges)
            credited[transactionId] = {{"reader_id", recharge.readerId},
                                       {"product_id", recharge.productId},
                                       {"qmb", recharge.qmb},
                                       {"ctime", recharge.ctime}};
        return ns::writeFileAtomically(path_, json{{"wallets", list}, {"recharges", credited}}.dump(2) + "\n");
    }

    std::filesystem::path path_;
    mutable std::mutex mutex_;
    std::map<std::string, Wallet> wallets_;
    std::map<std::string, Recharge> recharges_;
};

// The reader the call names, logged in or not.
std::optional<DemoReader> callingReader(const DemoService& service, const DemoService::Call& call)
{
    if (call.reader) return call.reader;
    return service.readers().authenticate(call.field("account"), call.field("login_token"));
}

} // namespace

json boughtBookShelfItem(DemoService& service, const DemoReader& reader, const DemoBook& book, std::string& shelfId)
{
    int64_t modTime = 0;
    for (const auto& shelf : reader.shelves) {
        for (const auto& entry : shelf.books) {
            if (entry.bookId != book.bookId) continue;
            shelfId = shelf.shelfId;
            modTime = entry.modTime;
        }
    }
    if (shelfId.empty() && !reader.shelves.empty()) shelfId = reader.shelves.front().shelfId;
    return {{"book_info", service.bookInfo(book)},
            {"mod_time", std::to_string(modTime)},
            {"is_buy", "0"}};
}

namespace {

// The readers already told that the adjusted demo book's catalogue must be rebuilt.
// Kept for the server's run only. Locks itself.
class CatalogueRestores {
public:
    explicit CatalogueRestores(DemoService&) {}
    // True the first time a reader asks for the book's list from a stored chapter.
    bool firstAsk(const std::string& readerId, const std::string& bookId)
    {
        std::lock_guard lock(mutex_);
        return told_.insert(readerId + "/" + bookId).second;
    }

private:
    std::mutex mutex_;
    std::set<std::string> told_;
};

// "chapter/get_chapter_list": the book's chapters after "chapter_index" ("0": from the
// first), all of them or the first "count". The list is whole again ("need_restore")
// when the "chapter_id" sent is not the book's chapter at that index, and once for each
// reader of the library's last book, whose catalogue the demo takes as adjusted by its
// author since the reader stored it.
Envelope getChapterList(DemoService& service, const DemoService::Call& call)
{
    const DemoBook* book = service.library().book(call.field("book_id"));
    if (!book) return Envelope::failure(kCodeNotFound, "书籍不存在");
    int64_t after = 0;
    int64_t count = 0;
    try {
        after = std::stoll(call.field("chapter_index"));
        if (!call.field("count").empty()) count = std::stoll(call.field("count"));
    } catch (const std::exception&) {
        return Envelope::failure(kCodeNotFound, "章节不存在");
    }
    bool restore = false;
    if (after > 0) {
        const DemoChapter* known = nullptr;
        for (const auto& division : book->divisions)
            for (const auto& chapter : division.chapters)
                if (chapter.chapterIndex == after) known = &chapter;
        const std::string sentId = call.field("chapter_id");
        restore = !known || (!sentId.empty() && sentId != known->chapterId);
        if (!restore && book->bookId == service.library().books().back().bookId) {
            const auto reader = callingReader(service, call);
            restore = service.areaState<CatalogueRestores>().firstAsk(reader ? reader->readerId : "", book->bookId);
        }
    }
    if (restore) after = 0;
    json list = json::array();
    for (const auto& division : book->divisions) {
        for (const auto& chapter : division.chapters) {
            if (chapter.chapterIndex <= after) continue;
            if (count > 0 && static_cast<int64_t>(list.size()) >= count) break;
            json item = DemoService::chapterInfo(chapter);
            item["auth_access"] = readerMayReadChapter(service, call, chapter) ? "1" : "0";
            item["txt_url"] = service.chapterTextURL(chapter);
            item["author_say"] = "";
            list.push_back(std::move(item));
        }
    }
    return Envelope::success({{"need_restore", restore}, {"chapter_list", list}});
}

// "chapter/buy": one paid chapter for the logged-in reader.
Envelope buyChapter(DemoService& service, const DemoService::Call& call)
{
    const DemoChapter* chapter = service.library().chapter(call.field("chapter_id"));
    if (!chapter) return Envelope::failure(kCodeNotFound, "章节不存在");
    const DemoBook* book = service.library().book(chapter->bookId);
    if (!book) return Envelope::failure(kCodeNotFound, "书籍不存在");
    if (!chapter->paid) return Envelope::failure(kCodeNotFound, kTipNotPaid);

    Wallet wallet;
    switch (service.areaState<ReaderPurchases>().buy(call.reader->readerId, *chapter, service.now(), wallet)) {
    case ReaderPurchases::Outcome::TooLow: return Envelope::failure(kCodeBalanceTooLow, kTipBalanceTooLow);
    case ReaderPurchases::Outcome::NotSaved: return Envelope::failure(kCodeServerError, "服务器繁忙，请稍后再试");
    case ReaderPurchases::Outcome::Bought:
    case ReaderPurchases::Outcome::AlreadyOwned: break;
    }
    json data = service.readerData(*call.reader);
    json info = DemoService::chapterInfo(*chapter);
    info["auth_access"] = "1";
    data["chapter_info"] = info;
    std::string shelfId;
    data["book_info"] = boughtBookShelfItem(service, *call.reader, *book, shelfId);
    data["shelf_id"] = shelfId;
    return Envelope::success(std::move(data));
}

// "bookshelf/favor": the book goes onto the reader's first shelf (a book already on one
// of the reader's shelves stays where it is); the answer is the book with its shelf
// entry's time and purchase flag beside it, and the shelf that holds it.
Envelope favorBook(DemoService& service, const DemoService::Call& call)
{
    const std::string bookId = call.field("book_id");
    const DemoBook* book = service.library().book(bookId);
    if (!book) return Envelope::failure(kCodeNotFound, "书籍不存在");
    const int64_t now = service.now();
    std::string shelfId;
    Envelope answer = service.changeReader(call, [&](DemoReader& reader) {
        for (const auto& shelf : reader.shelves) {
            for (const auto& entry : shelf.books)
                if (entry.bookId == bookId) shelfId = shelf.shelfId;
        }
        if (!shelfId.empty()) return Envelope::success(json::object());
        if (reader.shelves.empty()) return Envelope::failure(kCodeNotFound, "书架不存在");
        DemoShelf& first = reader.shelves.front();
        int64_t limit = 0;
        try {
            limit = std::stoll(first.bookLimit);
        } catch (const std::exception&) {
            limit = 0; // a limit that is no number limits nothing
        }
        if (limit > 0 && static_cast<int64_t>(first.books.size()) >= limit)
            return Envelope::failure(kCodeShelfFull, "书架已满");
        DemoShelfBook entry;
        entry.bookId = bookId;
        entry.modTime = now;
        first.books.push_back(entry);
        shelfId = first.shelfId;
        return Envelope::success(json::object());
    });
    if (answer.code != kResultCodeSuccess) return answer;
    const json entry = {{"book_info", service.bookInfo(*book)}, {"mod_time", std::to_string(now)}, {"is_buy", "0"}};
    return Envelope::success({{"reader_book_info", entry}, {"shelf_id", shelfId}});
}

} // namespace

bool readerMayReadChapter(DemoService& service, const DemoService::Call& call, const DemoChapter& chapter)
{
    if (!chapter.paid) return true;
    const auto reader = callingReader(service, call);
    if (!reader) return false;
    return service.areaState<ReaderPurchases>().wallet(reader->readerId).chapters.count(chapter.chapterId) != 0;
}

std::string readerBalance(const DemoService& service, const std::string& readerId)
{
    return std::to_string(readerWallet(service, readerId).balance);
}

DemoWallet readerWallet(const DemoService& service, const std::string& readerId)
{
    // NOTE: the area state is made on first use, which changes the service's table of
    // states but not what the caller sees of the service.
    auto& mutableService = const_cast<DemoService&>(service);
    return mutableService.areaState<ReaderPurchases>().wallet(readerId);
}

Envelope changeWallet(DemoService& service, const std::string& readerId,
                      const std::function<Envelope(DemoWallet&)>& change)
{
    return service.areaState<ReaderPurchases>().change(readerId, change);
}

RechargeOutcome creditRecharges(DemoService& service, const std::string& readerId, const std::vector<RechargeItem>& items)
{
    return service.areaState<ReaderPurchases>().credit(readerId, items, service.now());
}

std::vector<DemoReaderSupport> bookSupports(const DemoService& service, const std::string& bookId)
{
    auto& mutableService = const_cast<DemoService&>(service);
    return mutableService.areaState<ReaderPurchases>().supports(bookId);
}

std::vector<CreditedRecharge> readerRecharges(const DemoService& service, const std::string& readerId)
{
    auto& mutableService = const_cast<DemoService&>(service);
    return mutableService.areaState<ReaderPurchases>().recharges(readerId);
}

namespace {

// The readers' reports, oldest first, rewritten atomically (owner-only) after each.
// Locks itself.
class FeedbackLog {
public:
    explicit FeedbackLog(DemoService& service)
        : path_(service.dataDirectory() / kFeedbackFile)
    {
        if (const auto text = ns::readFile(path_)) text_ = *text;
    }

    bool append(const json& entry)
    {
        std::lock_guard lock(mutex_);
        std::string text = text_ + entry.dump() + "\n";
        if (!ns::writeFileAtomically(path_, text)) return false;
        text_ = std::move(text);
        return true;
    }

private:
    std::filesystem::path path_;
    mutable std::mutex mutex_;
    std::string text_;
};

// "setting/app_feedback": a text, with a type (a number) for the kinds that send one;
// general feedback on the app sends none.
Envelope appFeedback(DemoService& service, const DemoService::Call& call)
{
    const std::string type = call.field("feedback_type");
    const std::string content = call.field("feedback_content");
    const bool typeSent = call.fields.count("feedback_type") != 0;
    if ((typeSent && (type.empty() || type.find_first_not_of("0123456789") != std::string::npos)) || content.empty())
        return Envelope::failure(kCodeBadFeedback, "反馈内容不完整");
    const json entry = {{"reader_id", call.reader->readerId},
                        {"feedback_type", typeSent ? type : "0"},
                        {"feedback_content", content},
                        {"time", service.now()}};
    if (!service.areaState<FeedbackLog>().append(entry)) return Envelope::failure(kCodeServerError, "服务器繁忙，请稍后再试");
    return Envelope::success(json::object());
}

} // namespace

std::vector<DemoService::Route> readerRoutes()
{
    return {
        {"setting/app_feedback", DemoService::Login::Required, appFeedback},
        {"chapter/buy", DemoService::Login::Required, buyChapter},
        {"chapter/get_chapter_list", DemoService::Login::NotNeeded, getChapterList},
        {"bookshelf/favor", DemoService::Login::Required, favorBook},
    };
}

} // namespace server
