// The demo community read as a member reads it, over the whole demo library: what one
// answer says of a reader or a book agrees with what every other answer says of them.
// A follower's latest action is their newest item of the activity feed; a fan counts
// the reader among those they follow; a badge is at least what the reader's recharges
// (or spending) reach by the rule the recharge centre shows, and the same in every
// row; the supporters read like readers and only a writer carries the author mark; a
// writer's works agree on being original; a free book has no subscribers; nobody
// answers themselves with a canned line; a finished book's readers are not promised
// weekly chapters.
#include "core/QMCipher.h"
#include "core/QMEnvelope.h"
#include "server/DemoRoutes.h"
#include "server/ReviewStore.h"
#include "tests/server/DemoServiceFixture.h"
#include "tests/support/InstalledDemoLibrary.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

using nlohmann::json;
using server::Envelope;

namespace {

class DemoCommunityAgreesTest : public test::DemoServiceTest {
protected:
    DemoCommunityAgreesTest()
    {
        std::string error;
        installed = test::installedDemoLibrary(error);
        if (installed) library = installed;
        skipReason = error;
    }

    void SetUp() override
    {
        if (!installed) GTEST_SKIP() << skipReason;
        DemoServiceTest::SetUp();
        service->setBaseURL("http://127.0.0.1:1");
        me = login("device-community");
        myId = service->handle("reader/get_my_info", me).data["reader_info"].value("reader_id", "");
    }

    json answer(const std::string& path, const Fields& more = {})
    {
        const Envelope reply = service->handle(path, with(me, more));
        EXPECT_EQ(reply.code, kResultCodeSuccess) << path << ": " << reply.tip;
        return reply.data;
    }

    // Every item of a paged list.
    std::vector<json> all(const std::string& path, const std::string& key, Fields more = {})
    {
        std::vector<json> items;
        for (int page = 0; page < 50; ++page) {
            more["page"] = std::to_string(page);
            more["count"] = "50";
            const json list = answer(path, more).value(key, json::array());
            if (list.empty()) break;
            items.insert(items.end(), list.begin(), list.end());
        }
        return items;
    }

    // The feed item's piece: its review, post or paragraph comment.
    static const json& feedPiece(const json& item)
    {
        const std::string type = item.value("dynamic_type", "");
        return item[type == "review" ? "review_info" : type == "bbs" ? "bbs_info" : "tsukkomi_info"];
    }

    // The VIP grade the recharge centre's rule gives a recharge total in yuan.
    static int vipGradeOf(int64_t yuan) { return yuan >= 120 ? 3 : yuan >= 30 ? 2 : 0; }
    // The badge a row shows: "3" high, "2" low, anything else none.
    static int grade(const json& info)
    {
        const int level = std::atoi(info.value("vip_lv", "0").c_str());
        return level == 2 || level == 3 ? level : 0;
    }

    std::shared_ptr<const server::DemoLibrary> installed;
    std::string skipReason;
    Fields me;
    std::string myId;
};

TEST_F(DemoCommunityAgreesTest, AFollowersLatestActionIsTheirNewestItemOfTheFeed)
{
    const auto feed = all("reader/get_dynamic_list", "dynamic_list");
    ASSERT_FALSE(feed.empty());
    std::map<std::string, std::pair<std::string, std::string>> newest; // reader -> kind, time
    for (const auto& item : feed) {
        const json& piece = feedPiece(item);
        const std::string who = piece["reader_info"].value("reader_id", "");
        if (!newest.count(who)) newest[who] = {item.value("dynamic_type", ""), piece.value("ctime", "")};
    }
    const auto followers = all("reader/get_followed_list", "reader_list");
    ASSERT_FALSE(followers.empty());
    for (const auto& row : followers) {
        const std::string who = row["reader_info"].value("reader_id", "");
        SCOPED_TRACE(row["reader_info"].value("reader_name", who));
        const auto found = newest.find(who);
        if (found == newest.end()) {
            EXPECT_EQ(row.value("last_dynamic_type", ""), "") << "an action the feed does not show";
            continue;
        }
        EXPECT_EQ(row.value("last_dynamic_type", ""), found->second.first);
        EXPECT_EQ(row.value("last_dynamic_ctime", ""), found->second.second);
    }
}

TEST_F(DemoCommunityAgreesTest, FollowCountsAgreeWithTheLists)
{
    // Another reader who follows this one, and whom this one follows back.
    const Fields other = login("device-other");
    const std::string otherId = service->handle("reader/get_my_info", other).data["reader_info"].value("reader_id", "");
    ASSERT_EQ(service->handle("reader/follow", with(other, {{"reader_id", myId}})).code, kResultCodeSuccess);
    ASSERT_EQ(service->handle("reader/follow", with(me, {{"reader_id", otherId}})).code, kResultCodeSuccess);

    const auto followers = all("reader/get_followed_list", "reader_list");
    const auto following = all("reader/get_following_list", "reader_list");
    const json mine = answer("reader/get_homepage_info", {{"reader_id", myId}});
    EXPECT_EQ(mine.value("followed_amount", ""), std::to_string(followers.size()));
    EXPECT_EQ(mine.value("following_amount", ""), std::to_string(following.size()));
    const json myInfo = answer("reader/get_my_info");
    EXPECT_EQ(myInfo.value("followed_amount", ""), std::to_string(followers.size()));

    // Each fan counts this reader among those they follow.
    for (const auto& row : followers) {
        const std::string who = row["reader_info"].value("reader_id", "");
        SCOPED_TRACE(row["reader_info"].value("reader_name", who));
        const json page = answer("reader/get_homepage_info", {{"reader_id", who}});
        EXPECT_GE(std::atoll(page.value("following_amount", "0").c_str()), 1) << "a fan who follows no one";
    }
}

TEST_F(DemoCommunityAgreesTest, BadgesAreWhatTheRechargesReachAndTheSameInEveryRow)
{
    // The reader gives the first book a reward, so that they stand among its fans and in its feed.
    const std::string bookId = library->books().front().bookId;
    ASSERT_EQ(service->handle("book/reward", with(me, {{"book_id", bookId}, {"qmb", "10"}})).code, kResultCodeSuccess);

    std::map<std::string, std::set<std::string>> badges, levels; // reader -> every vip_lv / exp_lv shown
    auto seen = [&](const json& info) {
        const std::string who = info.value("reader_id", "");
        badges[who].insert(std::to_string(grade(info)));
        levels[who].insert(info.value("exp_lv", ""));
    };
    // Spending needs at least as much recharged: a hundred of the currency to the yuan.
    for (const char* span : {"week", "month", "total"})
        for (const auto& row : answer("reader/get_consume_most", {{"time_type", span}}).value("reader_list", json::array())) {
            SCOPED_TRACE(row["reader_info"].value("reader_name", ""));
            const int64_t spent = std::atoll(row.value(std::string(span) + "_consume_qmb", "0").c_str());
            EXPECT_GE(grade(row["reader_info"]), vipGradeOf(spent / 100)) << "spent " << spent;
            seen(row["reader_info"]);
        }
    for (const auto& book : library->books()) {
        for (const auto& row : all("book/get_book_fans_list", "reader_list", {{"book_id", book.bookId}})) {
            const int64_t spent = std::atoll(row.value("book_total_qmb", "0").c_str());
            EXPECT_GE(grade(row["reader_info"]), vipGradeOf(spent / 100)) << book.bookName << " spent " << spent;
            seen(row["reader_info"]);
        }
        for (const auto& row : all("book/get_book_operate_list", "consume_list", {{"book_id", book.bookId}})) seen(row["reader_info"]);
    }
    for (const auto& item : all("reader/get_dynamic_list", "dynamic_list")) seen(feedPiece(item)["reader_info"]);
    for (const auto& row : all("reader/get_followed_list", "reader_list")) seen(row["reader_info"]);

    // The reader's own recharges reach at least the badge they show.
    int64_t yuan = 0;
    for (const auto& record : all("recharge/get_recharge_record_list", "recharge_record_list"))
        yuan += std::atoll(record.value("rmb", "0").c_str());
    const json myInfo = answer("reader/get_my_info")["reader_info"];
    EXPECT_EQ(grade(myInfo), vipGradeOf(yuan)) << "recharged " << yuan << " yuan";
    seen(myInfo);
    ASSERT_TRUE(badges.count(myId)) << "the reader's reward shows no row of theirs";

    for (const auto& [who, shown] : badges) EXPECT_EQ(shown.size(), 1u) << who << " shows several badges";
    for (const auto& [who, shown] : levels) EXPECT_EQ(shown.size(), 1u) << who << " shows several levels";

    // A member with more footmarks than a level's days of writing is past the first level.
    for (const auto& row : all("reader/get_followed_list", "reader_list")) {
        const std::string who = row["reader_info"].value("reader_id", "");
        const json page = answer("reader/get_homepage_info", {{"reader_id", who}});
        if (std::atoll(page.value("track_amount", "0").c_str()) >= 100) {
            EXPECT_NE(row["reader_info"].value("exp_lv", ""), "1") << who << " with " << page.value("track_amount", "");
        }
    }
}

TEST_F(DemoCommunityAgreesTest, ANewReadersGradeIsWhatTheirRechargesReachNoMoreNoLess)
{
    // Each step recharges one package (transaction, product, its yuan); the grade then
    // shown is the rule's for the total so far, on the reader's own record and in the
    // rows others see: a reader who never recharged has none.
    struct Step {
        const char* transaction;
        const char* product;
        int64_t yuan;
    };
    const Step steps[] = {{"", "", 0}, {"g1", "first0", 6}, {"g2", "second1", 30}, {"g3", "third2", 68}, {"g4", "second1", 30}};
    const std::string bookId = library->books().front().bookId;
    int64_t total = 0;
    nlohmann::json inApp = json::array();
    for (const auto& step : steps) {
        if (*step.product) {
            inApp.push_back({{"transaction_id", step.transaction}, {"product_id", step.product}, {"quantity", 1}, {"purchase_date", 1}});
            const Envelope paid = service->handle(
                "recharge/verify_recharge",
                with(me, {{"receipt_data", QMBase64Encode(json{{"bundle_id", "folvane"}, {"in_app", inApp}}.dump())}}));
            ASSERT_EQ(paid.code, kResultCodeSuccess) << paid.tip;
            total += step.yuan;
        }
        SCOPED_TRACE("recharged " + std::to_string(total) + " yuan");
        EXPECT_EQ(grade(answer("reader/get_my_info")["reader_info"]), vipGradeOf(total));
        EXPECT_EQ(grade(answer("reader/get_homepage_info", {{"reader_id", myId}})["reader_info"]), vipGradeOf(total));
    }
    EXPECT_EQ(total, 134);
    ASSERT_EQ(service->handle("book/reward", with(me, {{"book_id", bookId}, {"qmb", "10"}})).code, kResultCodeSuccess);
    bool found = false;
    for (const auto& row : all("book/get_book_fans_list", "reader_list", {{"book_id", bookId}}))
        if (row["reader_info"].value("reader_id", "") == myId) {
            found = true;
            EXPECT_EQ(grade(row["reader_info"]), vipGradeOf(total));
        }
    EXPECT_TRUE(found);
}

TEST_F(DemoCommunityAgreesTest, SupportersReadLikeReadersAndOnlyWritersCarryTheAuthorMark)
{
    const std::regex numbered("书友[0-9]+");
    std::map<std::string, bool> hasWorks;
    auto writes = [&](const std::string& who) {
        if (!hasWorks.count(who))
            hasWorks[who] = !answer("reader/get_up_book_list", {{"reader_id", who}}).value("book_list", json::array()).empty();
        return hasWorks[who];
    };
    auto check = [&](const json& info, const std::string& where) {
        const std::string name = info.value("reader_name", "");
        EXPECT_FALSE(name.empty()) << where;
        EXPECT_FALSE(std::regex_match(name, numbered)) << where << ": " << name;
        if (info.value("is_author", "") == "1") {
            EXPECT_TRUE(writes(info.value("reader_id", ""))) << where << ": " << name;
        }
    };
    for (const auto& book : library->books()) {
        for (const auto& row : all("book/get_book_fans_list", "reader_list", {{"book_id", book.bookId}}))
            check(row["reader_info"], book.bookName + " fans");
        for (const auto& row : all("book/get_book_operate_list", "consume_list", {{"book_id", book.bookId}}))
            check(row["reader_info"], book.bookName + " feed");
    }
}

TEST_F(DemoCommunityAgreesTest, AWritersWorksAgreeWithTheirPageOnBeingOriginal)
{
    for (const auto& book : library->books()) {
        const json detail = answer("book/get_info_by_id", {{"book_id", book.bookId}});
        const json& writer = detail["up_reader_info"];
        const std::string who = writer.value("reader_id", "");
        // A book's author without an account of the community has no homepage.
        const Envelope page = service->handle("reader/get_homepage_info", with(me, {{"reader_id", who}}));
        if (page.code != kResultCodeSuccess) continue;
        const json& info = page.data["reader_info"];
        SCOPED_TRACE(book.bookName + " by " + info.value("reader_name", who));
        // The homepage titles its works original when its reader is an author and no uploader.
        const bool pageSaysOriginal = info.value("is_author", "") == "1" && info.value("is_uploader", "") != "1";
        for (const auto& work : answer("reader/get_up_book_list", {{"reader_id", who}}).value("book_list", json::array()))
            EXPECT_EQ(work.value("is_original", "") == "1", pageSaysOriginal) << work.value("book_name", "");
        EXPECT_EQ(detail["book_info"].value("is_original", "") == "1", pageSaysOriginal);
    }
}

TEST_F(DemoCommunityAgreesTest, AFreeBookHasNoSubscribersAndNothingToSubscribe)
{
    size_t free = 0;
    for (const auto& book : library->books()) {
        const json info = answer("book/get_info_by_id", {{"book_id", book.bookId}})["book_info"];
        if (info.value("is_paid", "") != "0") continue;
        ++free;
        SCOPED_TRACE(book.bookName);
        const json fans = answer("book/get_book_fans_list", {{"book_id", book.bookId}, {"page", "0"}});
        // Nobody subscribes to a free book; only an original one can be rewarded.
        if (info.value("is_original", "") != "1") {
            EXPECT_EQ(fans.value("total_num", ""), "0");
        }
        const Envelope price = service->handle("book/get_price", with(me, {{"book_id", book.bookId}}));
        if (price.code == kResultCodeSuccess) {
            EXPECT_EQ(price.data.value("chapter_num", "0"), "0");
        }
    }
    EXPECT_GT(free, 0u) << "the library has a free book to check";
}

TEST_F(DemoCommunityAgreesTest, NobodyAnswersThemselvesRepliesVaryAndTimesFollowEachOther)
{
    std::set<std::string> replyTexts;
    size_t replies = 0;
    auto walk = [&](const json& piece, bool isPost) {
        const std::string pieceId = piece.value(isPost ? "bbs_id" : "review_id", "");
        const std::string owner = piece["reader_info"].value("reader_id", "");
        const auto comments = all(isPost ? "bbs/get_bbs_comment_list" : "book/get_review_comment_list",
                                  isPost ? "bbs_comment_list" : "review_comment_list", {{isPost ? "bbs_id" : "review_id", pieceId}});
        const std::string serverNow = server::DemoLibrary::timeText(now);
        for (const auto& comment : comments) {
            const std::string text = comment.value("comment_content", "");
            // Said after the piece, and not after the server's now.
            EXPECT_GE(comment.value("ctime", ""), piece.value("ctime", "")) << pieceId << ": " << text;
            EXPECT_LE(comment.value("ctime", ""), serverNow) << pieceId << ": " << text;
            if (comment["reader_info"].value("reader_id", "") == owner) {
                EXPECT_EQ(text.find("楼主"), std::string::npos) << pieceId << ": the writer answers themselves: " << text;
            }
            const auto thread = all(isPost ? "bbs/get_bbs_comment_reply_list" : "book/get_review_comment_reply_list",
                                    isPost ? "bbs_comment_reply_list" : "review_comment_reply_list",
                                    {{"comment_id", comment.value("comment_id", "")}});
            std::set<std::string> inThread;
            for (const auto& reply : thread) {
                ++replies;
                replyTexts.insert(reply.value("reply_content", ""));
                EXPECT_TRUE(inThread.insert(reply.value("reply_content", "")).second)
                    << "a reply said twice in one thread: " << reply.value("reply_content", "");
                EXPECT_NE(reply["reader_info"].value("reader_id", ""), reply["old_reader_info"].value("reader_id", ""))
                    << "a reply to oneself: " << reply.value("reply_content", "");
                EXPECT_GE(reply.value("ctime", ""), comment.value("ctime", "")) << reply.value("reply_content", "");
                EXPECT_LE(reply.value("ctime", ""), serverNow) << "a reply from the future: " << reply.value("reply_content", "");
            }
        }
    };
    for (const auto& book : library->books())
        for (const auto& review : all("book/get_review_list", "review_list", {{"book_id", book.bookId}})) walk(review, false);
    for (const char* area : {"1", "2"})
        for (const auto& post : all("bbs/get_bbs_list", "bbs_list", {{"bbs_type", area}, {"order", "2"}})) walk(post, true);
    ASSERT_GT(replies, 20u);
    // More lines than the longest thread holds, so that threads differ from each other.
    EXPECT_GT(replyTexts.size(), server::ReviewStore::kLongReplies) << "the replies cycle a few lines";
}

TEST_F(DemoCommunityAgreesTest, NoPostPromisesChaptersOfAFinishedBook)
{
    const std::regex promise("每周|追更|更新|连载");
    for (const char* area : {"1", "2"})
        for (const auto& post : all("bbs/get_bbs_list", "bbs_list", {{"bbs_type", area}, {"order", "2"}})) {
            const std::string text = post.value("bbs_title", "") + post.value("bbs_content", "");
            for (const auto& book : library->books()) {
                // A work of several parts is named without its part.
                const std::string work = book.bookName.substr(0, book.bookName.find("（"));
                if (!book.finished || text.find("《" + work + "》") == std::string::npos) continue;
                EXPECT_FALSE(std::regex_search(text, promise)) << book.bookName << ": " << text;
            }
        }
}

TEST_F(DemoCommunityAgreesTest, TheReadersNewAvatarReachesTheRowsOthersSee)
{
    const std::string jpeg = "\xFF\xD8\xFF\xE0 picture";
    const Envelope changed = service->handle("reader/mod_my_info", me, {{"avatar", "photo.jpg", "image/jpeg", jpeg}});
    ASSERT_EQ(changed.code, kResultCodeSuccess) << changed.tip;
    const std::string avatar = changed.data["reader_info"].value("avatar_thumb_url", "");
    ASSERT_FALSE(avatar.empty());
    const std::string bookId = library->books().front().bookId;
    ASSERT_EQ(service->handle("book/reward", with(me, {{"book_id", bookId}, {"qmb", "10"}})).code, kResultCodeSuccess);
    bool found = false;
    for (const auto& row : all("book/get_book_fans_list", "reader_list", {{"book_id", bookId}}))
        if (row["reader_info"].value("reader_id", "") == myId) {
            found = true;
            EXPECT_EQ(row["reader_info"].value("avatar_thumb_url", ""), avatar);
        }
    EXPECT_TRUE(found);
    const json page = answer("reader/get_homepage_info", {{"reader_id", myId}});
    EXPECT_EQ(page["reader_info"].value("avatar_thumb_url", ""), avatar);
}

} // namespace
