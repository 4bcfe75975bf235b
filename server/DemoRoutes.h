#pragma once
// The demo server's calls by area of the app, each table in a file of its own; the
// service answers the core calls itself and appends these in this order.
#include "server/DemoService.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace server {

struct DemoComment;

std::vector<DemoService::Route> shelfScreenRoutes(); // shelf management (ShelfRoutes.cpp)
std::vector<DemoService::Route> storeRoutes();       // book details and book lists (StoreRoutes.cpp)
std::vector<DemoService::Route> recommendRoutes();   // the recommendation tab's channel pages (RecommendRoutes.cpp)
std::vector<DemoService::Route> readerRoutes();      // reading records, paid chapters (ReaderRoutes.cpp)
std::vector<DemoService::Route> commentRoutes();     // paragraph comments (CommentRoutes.cpp)
std::vector<DemoService::Route> spendRoutes();       // tickets, rewards, whole books (SpendRoutes.cpp)
std::vector<DemoService::Route> followRoutes();      // the follow lists (FollowRoutes.cpp)
std::vector<DemoService::Route> reviewRoutes();      // review and post details, comments, replies (ReviewRoutes.cpp)
std::vector<DemoService::Route> messageRoutes();     // messages, letters, a reader's works, reports (MessageRoutes.cpp)
// A reader's works, in the library's order (MessageRoutes.cpp).
std::vector<const DemoBook*> readerWorks(DemoService& service, const std::string& readerId);
std::vector<DemoService::Route> rankRoutes();        // the rankings, previews and pages by span (RankRoutes.cpp)
std::vector<DemoService::Route> searchRoutes();      // search results, module and filtered book lists (SearchRoutes.cpp)


std::vector<DemoService::Route> categoryRoutes();    // a category's or a tag's books, filtered (CategoryRoutes.cpp)
// A category's icon: its address, and the PNG of a GET path (nothing for another path).
std::string categoryIconURL(std::string_view baseURL, std::string_view categoryIndex);
std::optional<std::string> categoryIconPNG(std::string_view path);

std::vector<DemoService::Route> signupRoutes();      // account login, codes, binding, password reset (SignupRoutes.cpp)
// "signup/auto_reg" with "oauth_type" and the enciphered "oauth_open_id": the reader of
// that QQ or WeChat open id, registered on first use (SignupRoutes.cpp).
Envelope oauthLogin(DemoService& service, const DemoService::Call& call);

// What a reader has done in the community, as the personal centre and the homepage
// count it: footmarks (paragraph comments, reviews and posts written), readers followed
// and followers, the demo community among them (FollowRoutes.cpp).
struct DemoReaderCounts {
    size_t footmarks = 0;
    size_t following = 0;
    size_t followers = 0;
};
DemoReaderCounts readerCounts(DemoService& service, const std::string& readerId);

// The "reader_info" of a community reader (a demo community reader or a registered
// one) as `viewerId` sees it, the same in every row that shows them: the VIP grade their
// recharges reach, the level of their experience, the author marks of their works
// (an author of original works, or an uploader), their avatar; nothing for a reader
// the server does not know (FollowRoutes.cpp).
std::optional<nlohmann::json> communityReaderInfo(DemoService& service, const std::string& readerId,
                                                  const std::string& viewerId);
// The VIP grade a recharge total in yuan reaches, by the rule the recharge centre shows
// ("等级权限"): 3 (高V) from 120, 2 (初V) from 30, else 0 (FollowRoutes.cpp).
int64_t vipLevelForRecharge(int64_t yuan);
// A registered reader's VIP grade (FollowRoutes.cpp).
int64_t readerVipLevel(const DemoService& service, const std::string& readerId);
// The recommendation tickets the daily sign-in gives at a VIP grade, as the recharge
// centre's rights promise them (ProfileRoutes.cpp).
int64_t signInRecommendTickets(int64_t vipLevel);

// One item of the activity feed: a review, a post or a reader's newest paragraph
// comment, with its time and writer (ReviewRoutes.cpp).
struct DemoFeedEntry {
    std::string type;     // "review", "bbs" or "tsukkomi"
    std::string ctime;    // "yyyy-MM-dd HH:mm:ss"
    std::string authorId;
    std::string pieceId;  // the review or post
    std::string bookId;   // the review's or the comment's book
    std::string tsukkomiId;
};
// The whole feed, newest first.
std::vector<DemoFeedEntry> communityFeed(DemoService& service);
// A reader's latest action: their newest item of the feed, if any.
std::optional<DemoFeedEntry> latestAction(DemoService& service, const std::string& readerId);
// One paragraph comment as the app reads it ("tsukkomi_info"), seen by the reader
// `viewerId` (CommentRoutes.cpp).
nlohmann::json tsukkomiInfo(DemoService& service, const DemoComment& comment, const std::string& viewerId);
std::vector<DemoService::Page> spendPages();         // how monthly tickets are earned (SpendRoutes.cpp)
std::vector<DemoService::Route> accountRoutes();     // the version offered, gift codes (AccountRoutes.cpp)
std::vector<DemoService::Page> accountPages();       // the about page and the user notice (AccountRoutes.cpp)
// The version the demo server offers as "ios_version" (the app's own), and a demo gift
// code worth 100 of the currency and 2 recommendation tickets, once per reader.
inline constexpr std::string_view kDemoIosVersion = "1.3.0";
inline constexpr std::string_view kDemoGiftCode = "QINGMANG100";
// The reader's profile (nickname, gender, preferences, avatar), QQ and WeChat binding,
// and the tasks with their bonuses (ProfileRoutes.cpp).
std::vector<DemoService::Route> profileRoutes();
// The address of the reader's uploaded avatar ("" for none), and its JPEG for a GET
// path (nothing for another path or an unknown picture).
std::string avatarURL(std::string_view baseURL, const DemoReader& reader);
std::optional<std::string> avatarJPEG(const DemoService& service, std::string_view path);
// Whether the reader's account is tied to a QQ ("qq") or WeChat ("weixin") open id.
bool oauthBound(const DemoReader& reader, const std::string& type);
std::vector<DemoService::Route> rechargeRoutes();    // receipt verification, payment orders (RechargeRoutes.cpp)

// The WeChat token exchange (GET kWeChatTokenPath with the login's query): WeChat's own
// plain JSON answer (OAuthRoutes.cpp).
inline constexpr std::string_view kWeChatTokenPath = "/sns/oauth2/access_token";
std::string weChatTokenAnswer(const std::map<std::string, std::string>& query);

// Paid chapters (ReaderRoutes.cpp), for the core answers: whether the reader the call
// names (by "account" and "login_token", logged in or not) may read `chapter` (a free
// one, or one that reader bought), and a reader's balance of the currency as text.
// What the server serves over GET: the pictures and the page of the recommendation
// tab (RecommendRoutes.cpp), by path without the leading "/"; nothing for any other.
struct DemoResource {
    std::string contentType;
    std::string body;
};
std::optional<DemoResource> recommendResource(std::string_view path);

bool readerMayReadChapter(DemoService& service, const DemoService::Call& call, const DemoChapter& chapter);
std::string readerBalance(const DemoService& service, const std::string& readerId);

// What a reader gave a book: recommendation or monthly tickets, a reward of the currency
// or a subscription (chapters bought, `amount` their price), at `time` (seconds since
// 1970). Kept in the reader's wallet in the same save as what it cost.
struct DemoSupport {
    enum class Kind { Recommend = 1, MonthTickets = 2, Reward = 3, Subscription = 4 };
    std::string bookId;
    Kind kind = Kind::Recommend;
    int64_t amount = 0;
    int64_t time = 0;
};

// What a reader can spend (ReaderRoutes.cpp). A new reader starts with enough of the
// currency for a few paid chapters, not a whole book, and a few tickets.
struct DemoWallet {
    static constexpr int64_t kStartBalance = 20;
    static constexpr int64_t kStartMonthTickets = 2;
    static constexpr int64_t kStartRecommendTickets = 3;
    int64_t balance = kStartBalance;
    int64_t monthTickets = kStartMonthTickets;
    int64_t recommendTickets = kStartRecommendTickets;
    std::set<std::string> chapters; // chapter ids bought
    // One-time grants taken ("gift:CODE", "task:TYPE", "daily:TYPE:DAY"): kept in the
    // same save as the credit they bring, so a grant is never used up uncredited.
    std::set<std::string> grants;
    std::vector<DemoSupport> supports; // oldest first
};
// Every reader's support of one book, oldest first.
struct DemoReaderSupport {
    std::string readerId;
    DemoSupport support;
};
std::vector<DemoReaderSupport> bookSupports(const DemoService& service, const std::string& bookId);

// One record per book (BookFigures.cpp) from which every figure the server answers of it
// is derived: made up from the book once and for all, plus what readers gave it since.
struct DemoBookFigures {
    int64_t totalClick = 0, monthClick = 0, weekClick = 0;
    int64_t totalRecommend = 0, monthRecommend = 0, weekRecommend = 0;
    int64_t totalFavor = 0, monthFavor = 0, weekFavor = 0; // readers who keep it
    int64_t currentYp = 0, totalYp = 0;                    // monthly tickets
    int64_t subscriptions = 0;
    int64_t tsukkomi = 0;
    int64_t fans = 0;
};
DemoBookFigures bookFigures(const DemoService& service, const DemoBook& book);
// The figure a ranking or a list order names ("click", "total_recommend", ...) over a
// span ("week", "month" or "total"); nothing for an unknown order.
std::optional<int64_t> bookFigure(const DemoBookFigures& figures, std::string_view order, std::string_view span);
// The book's fans, the biggest spender first: {"reader_info", "book_total_qmb"} each.
std::vector<nlohmann::json> bookFans(DemoService& service, const DemoBook& book, const std::string& viewerId);
// The book's feed of monthly tickets and rewards, newest first: {"reader_info",
// "operate_type" ("1" tickets, "2" a reward), "num", "operate_time"} each; the same
// tickets and rewards as its figures count.
std::vector<nlohmann::json> bookSupportFeed(DemoService& service, const DemoBook& book, const std::string& viewerId);
DemoWallet readerWallet(const DemoService& service, const std::string& readerId);
// Runs `change` on a copy of the reader's wallet; a successful answer is kept once the
// copy is saved (else the answer is a server error), any other leaves it as it was.
Envelope changeWallet(DemoService& service, const std::string& readerId,
                      const std::function<Envelope(DemoWallet&)>& change);
// The shelf item of a bought book (book_info, mod_time, is_buy), on the reader's shelf
// that holds it, else the first; `shelfId` gets that shelf.
nlohmann::json boughtBookShelfItem(DemoService& service, const DemoReader& reader, const DemoBook& book,
                                   std::string& shelfId);
// Recharges (ReaderRoutes.cpp keeps them with the balances): each store transaction of
// `items` that no reader was credited with yet is credited to `readerId`, all in one
// save; the outcome counts the new ones, those this reader already had and those
// another reader had.
struct RechargeItem {
    std::string transactionId;
    std::string productId;
    int64_t qmb = 0;
};
struct RechargeOutcome {
    size_t credited = 0;
    size_t creditedBefore = 0;
    size_t creditedToOthers = 0;
    bool saved = true; // false: nothing was credited, the state could not be saved
};
RechargeOutcome creditRecharges(DemoService& service, const std::string& readerId, const std::vector<RechargeItem>& items);
// The store transactions credited to `readerId`, newest first.
struct CreditedRecharge {
    std::string transactionId;
    std::string productId;
    int64_t qmb = 0;   // credited in all, bonus included
    int64_t ctime = 0; // seconds since 1970, the service's clock
};
std::vector<CreditedRecharge> readerRecharges(const DemoService& service, const std::string& readerId);
// What the reader recharged in all, in yuan (RechargeRoutes.cpp).
int64_t rechargedYuan(const DemoService& service, const std::string& readerId);

} // namespace server
