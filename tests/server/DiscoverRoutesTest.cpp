// The demo server's discover calls straight through DemoService: each discussion area's
// posts over more than a page in its three orders, a new post in its own area, the
// activity feed with all three kinds over pages, and the big spenders of each period,
// biggest first; unknown areas and periods refused, and the login.
#include "server/ReviewStore.h"
#include "tests/server/DemoServiceFixture.h"

#include <gtest/gtest.h>

#include <set>

using nlohmann::json;
using server::Envelope;
using server::ReviewStore;

namespace {

class DiscoverRoutesTest : public test::DemoServiceTest {
protected:
    // Fetches one page of ten posts, counted from page 0. A refusal is reported with the server's
    // tip but does not end the test.
    json posts(const Fields& me, const std::string& type, const std::string& order, const std::string& page)
    {
        const Envelope reply =
            service->handle("bbs/get_bbs_list", with(me, {{"bbs_type", type}, {"order", order}, {"page", page}, {"count", "10"}}));
        EXPECT_EQ(reply.code, kResultCodeSuccess) << reply.tip;
        return reply.data.value("bbs_list", json::array());
    }

    // Every post of an area in one order, page by page.
    std::vector<json> allPosts(const Fields& me, const std::string& type, const std::string& order)
    {
        // Reads until the first empty page, and ten pages at most, which is 100 posts. An area
        // with more would be cut there, and the comparisons between the orders would then cover
        // different posts.
        std::vector<json> all;
        for (int page = 0; page < 10; ++page) {
            const json list = posts(me, type, order, std::to_string(page));
            if (list.empty()) break;
            all.insert(all.end(), list.begin(), list.end());
        }
        return all;
    }
};

// No post is added here, so a fresh service must already have enough of them in both areas to fill
// more than one page.
TEST_F(DiscoverRoutesTest, EachAreaHasMoreThanAPageOfPostsInThreeOrders)
{
    const auto me = login("device-1");
    // Lives outside the loop over the areas, so a post id that turns up in both is caught; the
    // sets of titles and bodies further down start anew for each area.
    std::set<std::string> seen;
    for (const char* type : {"1", "2"}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(posts(me, type, "1", "0").size(), 10u);
        // Order 1 goes by the time of the last reply, 2 by the time of the post and 3 by the
        // number of comments, all from high to low, as the loop below checks.
        const auto byReply = allPosts(me, type, "1");
        const auto byTime = allPosts(me, type, "2");
        const auto byReplies = allPosts(me, type, "3");
        ASSERT_GT(byReply.size(), 10u);
        // Sorting may not lose or repeat posts, so the three lists must be equally long; this also
        // lets one index run through them.
        EXPECT_EQ(byTime.size(), byReply.size());
        EXPECT_EQ(byReplies.size(), byReply.size());
        for (size_t i = 1; i < byTime.size(); ++i) {
            // Times are compared as text, which follows their real order as long as the server
            // writes them in one fixed-width form with the largest unit first.
            EXPECT_GE(byTime[i - 1].value("ctime", ""), byTime[i].value("ctime", ""));
            // The amounts arrive as text and are parsed first, since as text 9 would rank above
            // 10.
            EXPECT_GE(std::stoi(byReplies[i - 1].value("comment_amount", "0")), std::stoi(byReplies[i].value("comment_amount", "0")));
            EXPECT_GE(byReply[i - 1].value("replytime", ""), byReply[i].value("replytime", ""));
        }
        auto ids = [](const std::vector<json>& list) {
            std::vector<std::string> out;
            for (const auto& post : list) out.push_back(post.value("bbs_id", ""));
            return out;
        };
        // Posts whose times and comment counts rose together would pass the loop above even if the
        // server ignored the order; different id lists rule that out.
        EXPECT_NE(ids(byTime), ids(byReplies)) << "the orders differ";
        // Readers wrote them: no two posts share a title or a body.
        std::set<std::string> titles, bodies;
        for (const auto& post : byTime) {
            // insert reports false in second when the value is already in the set, so a repeated
            // title fails right here and is printed.
            EXPECT_TRUE(titles.insert(post.value("bbs_title", "")).second) << post.value("bbs_title", "");
            EXPECT_TRUE(bodies.insert(post.value("bbs_content", "")).second) << post.value("bbs_content", "");
        }
        for (const auto& post : byTime) {
            EXPECT_TRUE(seen.insert(post.value("bbs_id", "")).second) << "a post belongs to one area";
            EXPECT_FALSE(post.value("bbs_title", "").empty());
            EXPECT_FALSE(post["reader_info"].value("reader_name", "").empty());
        }
    }
    EXPECT_EQ(service->handle("bbs/get_bbs_list", with(me, {{"bbs_type", "3"}})).code, "300031");
    // Any failure code will do for the call without a login; only the unknown area above is held
    // to an exact code.
    EXPECT_NE(service->handle("bbs/get_bbs_list", {{"bbs_type", "1"}}).code, kResultCodeSuccess);
}

TEST_F(DiscoverRoutesTest, ANewPostGoesIntoItsOwnArea)
{
    // The demo account has a bound phone, so the server takes its posts.
    const Envelope login = service->handle("signup/login", {{"login_name", "13800138000"}, {"passwd", "reader123"}});
    ASSERT_EQ(login.code, kResultCodeSuccess) << login.tip;
    // Built by hand because the fixture's login() registers a device and this reader signs in by
    // name; the local variable also hides that method here.
    const Fields me = {{"account", login.data["reader_info"].value("account", "")}, {"login_token", login.data.value("login_token", "")}};
    const Envelope added = service->handle("bbs/add_bbs", with(me, {{"bbs_type", "2"}, {"bbs_title", "求推荐好书"}, {"bbs_content", "最近书荒了"}}));
    ASSERT_EQ(added.code, kResultCodeSuccess) << added.tip;
    // Order 2 is newest first, so the post just added has to be at the top of the first page. The
    // search of the other area goes through its pages, as a misplaced post need not be at the top
    // there.
    EXPECT_EQ(posts(me, "2", "2", "0")[0].value("bbs_title", ""), "求推荐好书");
    for (const auto& post : allPosts(me, "1", "2")) EXPECT_NE(post.value("bbs_title", ""), "求推荐好书");
}

TEST_F(DiscoverRoutesTest, TheFeedMixesTheThreeKindsOverPagesNewestFirst)
{
    const auto me = login("device-1");
    std::set<std::string> kinds;
    size_t total = 0;
    // Kept from page to page, so the first item of a page is also compared with the last one of
    // the page before.
    std::string previous;
    for (int page = 0; page < 10; ++page) {
        const Envelope reply = service->handle("reader/get_dynamic_list", with(me, {{"page", std::to_string(page)}, {"count", "10"}}));
        ASSERT_EQ(reply.code, kResultCodeSuccess) << reply.tip;
        const json list = reply.data.value("dynamic_list", json::array());
        if (list.empty()) break;
        total += list.size();
        for (const auto& item : list) {
            const std::string kind = item.value("dynamic_type", "");
            kinds.insert(kind);
            // A bbs item stands alone, without a book. The other kinds name their book and carry
            // their own part under the kind's name, so review comes with review_info.
            if (kind == "bbs") {
                EXPECT_TRUE(item["bbs_info"].contains("bbs_id"));
                EXPECT_FALSE(item.contains("book_info"));
            } else {
                EXPECT_TRUE(item["book_info"].contains("book_id")) << kind;
                EXPECT_TRUE(item.contains(kind + "_info")) << kind;
            }
            if (kind == "tsukkomi") {
                // Must be a JSON number; digits sent as text would fail.
                EXPECT_TRUE(item["tsukkomi_info"]["paragraph_index"].is_number_integer());
            }
            // Whatever its kind, an item is no newer than the one above it.
            const std::string time = item[kind + "_info"].value("ctime", "");
            if (!previous.empty()) {
                // Equal times are allowed, so items of the same moment may come in either order.
                EXPECT_LE(time, previous) << kind << " after one of " << previous;
            }
            previous = time;
        }
        if (page == 0) {
            std::set<std::string> first;
            for (const auto& item : list) first.insert(item.value("dynamic_type", ""));
            // Sorting by time alone could fill the first page with one kind, so this is checked
            // apart from the set of kinds collected over the pages.
            EXPECT_EQ(first.size(), 3u) << "the first page shows every kind";
        }
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"bbs", "review", "tsukkomi"}));
    // More than ten items means the feed really went past its first page of ten.
    EXPECT_GT(total, 10u);
}

TEST_F(DiscoverRoutesTest, TheBigSpendersOfEachPeriodComeBiggestFirst)
{
    const auto me = login("device-1");
    std::vector<std::string> leaders;
    for (const char* period : {"week", "month", "total"}) {
        SCOPED_TRACE(period);
        const Envelope reply = service->handle("reader/get_consume_most", with(me, {{"time_type", period}}));
        ASSERT_EQ(reply.code, kResultCodeSuccess) << reply.tip;
        const json list = reply.data.value("reader_list", json::array());
        ASSERT_GT(list.size(), 5u);
        // The amount's field is named after the period, such as week_consume_qmb for week.
        const std::string key = std::string(period) + "_consume_qmb";
        // The amounts are parsed before they are compared, since as text 900 would rank above
        // 1000. Equal amounts may stand next to each other.
        for (size_t i = 1; i < list.size(); ++i)
            EXPECT_GE(std::stoll(list[i - 1].value(key, "0")), std::stoll(list[i].value(key, "0")));
        for (const auto& entry : list) EXPECT_FALSE(entry["reader_info"].value("reader_name", "").empty());
        leaders.push_back(list[0]["reader_info"].value("reader_id", ""));
    }
    // Compares the leaders of week and total. Rankings that ignored the period would put the same
    // reader first in both.
    EXPECT_NE(leaders[0], leaders[2]) << "the periods rank differently";
    EXPECT_EQ(service->handle("reader/get_consume_most", with(me, {{"time_type", "year"}})).code, "300003");
}

} // namespace
