// The follow lists of the demo server: the readers a reader follows and the readers
// who follow it, ten a page, each with their latest action, their newest item of the
// activity feed. The demo community's readers follow every reader. Follows themselves
// are made by the paragraph comment calls and kept in CommentStore. The big spenders of
// the week, the month and all time are fixed.
#include "server/DemoRoutes.h"

#include "server/CallFields.h"
#include "server/CommentStore.h"
#include "server/ReviewStore.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace server {

namespace {

using nlohmann::json;

constexpr int64_t kPageSize = 10;

// One item of "reader_list" for the reader `readerId`, as `viewerId` sees it, with
// their latest action; nothing for a reader the server does not know.
std::optional<json> listItem(DemoService& service, const std::string& readerId, const std::string& viewerId)
{
    auto info = communityReaderInfo(service, readerId, viewerId);
    if (!info) return std::nullopt;
    const auto action = latestAction(service, readerId);
    return json{{"reader_info", *info},
                {"last_dynamic_type", action ? action->type : std::string()},
                {"last_dynamic_ctime", action ? action->ctime : std::string()}};
}

Envelope listPage(DemoService& service, const DemoService::Call& call, const std::vector<std::string>& readerIds)
{
    std::vector<json> items;
    for (const auto& id : readerIds)
        if (auto item = listItem(service, id, call.reader->readerId)) items.push_back(std::move(*item));
    const int64_t page = shortNumberField(call, "page", 0);
    json list = json::array();
    for (int64_t i = page * kPageSize; i < int64_t(items.size()) && i < (page + 1) * kPageSize; ++i)
        list.push_back(items[size_t(i)]);
    return Envelope::success({{"reader_list", list}});
}

// "reader/get_following_list"
Envelope getFollowingList(DemoService& service, const DemoService::Call& call)
{
    return listPage(service, call, service.areaState<CommentStore>().following(call.reader->readerId));
}

// Who follows the reader: the demo community (which follows everyone but itself) first,
// then the others.
std::vector<std::string> followerIds(DemoService& service, const std::string& readerId)
{
    std::vector<std::string> ids;
    for (const auto& demo : CommentStore::demoReaders())
        if (readerId != demo.readerId) ids.push_back(demo.readerId);
    for (const auto& id : service.areaState<CommentStore>().followers(readerId))
        if (!CommentStore::demoReader(id)) ids.push_back(id);
    return ids;
}

// Whom the reader follows: a demo community reader every other reader of the server,
// anyone else those they chose.
size_t followingCount(DemoService& service, const std::string& readerId)
{
    if (CommentStore::demoReader(readerId))
        return CommentStore::demoReaders().size() - 1 + service.readers().readerCount();
    return service.areaState<CommentStore>().following(readerId).size();
}

// "reader/get_followed_list"
Envelope getFollowedList(DemoService& service, const DemoService::Call& call)
{
    return listPage(service, call, followerIds(service, call.reader->readerId));
}

// "reader/get_homepage_info": a reader as the viewer sees them, with their footmarks,
// follows, followers and works counted.
Envelope getHomepageInfo(DemoService& service, const DemoService::Call& call)
{
    const std::string readerId = call.field("reader_id");
    auto info = communityReaderInfo(service, readerId, call.reader->readerId);
    if (!info) return Envelope::failure(kCodeNotFound, "读者不存在");
    const DemoReaderCounts counts = readerCounts(service, readerId);
    return Envelope::success({{"reader_info", *info},
                              {"track_amount", std::to_string(counts.footmarks)},
                              {"following_amount", std::to_string(counts.following)},
                              {"followed_amount", std::to_string(counts.followers)},
                              {"upload_amount", std::to_string(readerWorks(service, readerId).size())}});
}

// The big spenders: the demo community and three readers who only spend, each with its
// spending of the week, the month and all time (in different orders), biggest first.
struct Spender {
    const char* readerId;
    const char* name; // only for those outside the demo community
    const char* gender;
    int64_t rechargedYuan; // at least a hundredth of the most they spent
    int64_t week;
    int64_t month;
    int64_t total;
};
constexpr Spender kSpenders[] = {
    {"90001", "", "", 0, 880, 2600, 12000},   {"90002", "", "", 0, 120, 4100, 9800},
    {"90003", "", "", 0, 450, 900, 31000},    {"90004", "", "", 0, 60, 1500, 5200},
    {"90005", "", "", 0, 990, 1990, 2300},    {"96001", "金色年华", "1", 468, 300, 5600, 46000},
    {"96002", "一掷千金", "2", 98, 1500, 3300, 8800}, {"96003", "打赏达人", "1", 158, 20, 700, 15500},
};

// "reader/get_consume_most": "time_type" week, month or total (total when missing).
Envelope getConsumeMost(DemoService& service, const DemoService::Call& call)
{
    const std::string span = call.field("time_type").empty() ? "total" : call.field("time_type");
    if (span != "week" && span != "month" && span != "total") return Envelope::failure(kCodeNotFound, "榜单不存在");
    auto amount = [&](const Spender& s) { return span == "week" ? s.week : span == "month" ? s.month : s.total; };
    std::vector<const Spender*> order;
    for (const auto& spender : kSpenders) order.push_back(&spender);
    std::stable_sort(order.begin(), order.end(), [&](const Spender* a, const Spender* b) { return amount(*a) > amount(*b); });
    json list = json::array();
    for (const Spender* s : order) {
        json info = communityReaderInfo(service, s->readerId, call.reader->readerId)
                        .value_or(json{{"reader_id", s->readerId},
                                       {"reader_name", s->name},
                                       {"avatar_thumb_url", ""},
                                       {"gender", s->gender},
                                       {"vip_lv", std::to_string(vipLevelForRecharge(s->rechargedYuan))},
                                       {"is_author", "0"},
                                       {"is_uploader", "0"},
                                       {"is_following", "0"}});
        list.push_back({{"reader_info", info},
                        {"week_consume_qmb", std::to_string(s->week)},
                        {"month_consume_qmb", std::to_string(s->month)},
                        {"total_consume_qmb", std::to_string(s->total)}});
    }
    return Envelope::success({{"reader_list", list}});
}

} // namespace

DemoReaderCounts readerCounts(DemoService& service, const std::string& readerId)
{
    const auto& comments = service.areaState<CommentStore>();
    const auto& reviews = service.areaState<ReviewStore>();
    return {comments.commentsBy(readerId).size() + reviews.piecesBy(readerId, false).size() +
                reviews.piecesBy(readerId, true).size(),
            followingCount(service, readerId), followerIds(service, readerId).size()};
}

int64_t vipLevelForRecharge(int64_t yuan)
{
    return yuan >= 120 ? 3 : yuan >= 30 ? 2 : 0;
}

int64_t readerVipLevel(const DemoService& service, const std::string& readerId)
{
    // A registered reader's grade is what their recharges reach, by the rule the recharge
    // centre shows: a new reader has none.
    return vipLevelForRecharge(rechargedYuan(service, readerId));
}

std::optional<json> communityReaderInfo(DemoService& service, const std::string& readerId, const std::string& viewerId)
{
    json info = {{"reader_id", readerId},
                 {"is_following", service.areaState<CommentStore>().isFollowing(viewerId, readerId) ? "1" : "0"}};
    if (const DemoCommunityReader* demo = CommentStore::demoReader(readerId)) {
        info["reader_name"] = demo->name;
        info["gender"] = demo->gender;
        info["avatar_thumb_url"] = "";
        info["vip_lv"] = std::to_string(vipLevelForRecharge(demo->rechargedYuan));
        info["exp_lv"] = std::to_string(DemoService::levelForExperience(demo->experience));
    } else if (auto reader = service.readers().reader(readerId)) {
        info["reader_name"] = reader->readerName;
        info["gender"] = reader->gender;
        info["avatar_thumb_url"] = avatarURL(service.baseURL(), *reader);
        info["vip_lv"] = std::to_string(readerVipLevel(service, readerId));
        info["exp_lv"] = std::to_string(DemoService::levelForExperience(reader->expValue));
    } else {
        return std::nullopt;
    }
    // An author of original works only, or (with any book of others) an uploader.
    const auto works = readerWorks(service, readerId);
    const bool uploads = std::any_of(works.begin(), works.end(), [](const DemoBook* book) { return !book->original; });
    info["is_author"] = works.empty() ? "0" : "1";
    info["is_uploader"] = uploads ? "1" : "0";
    return info;
}

std::vector<DemoService::Route> followRoutes()
{
    return {
        {"reader/get_following_list", DemoService::Login::Required, &getFollowingList},
        {"reader/get_followed_list", DemoService::Login::Required, &getFollowedList},
        {"reader/get_homepage_info", DemoService::Login::Required, &getHomepageInfo},
        {"reader/get_consume_most", DemoService::Login::Required, &getConsumeMost},
    };
}

} // namespace server
