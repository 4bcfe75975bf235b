// The demo server's follow lists straight through DemoService: the demo community
// following every new reader with their badges and latest actions, following back,
// the readers followed with their own latest comment, pages of ten, and the login.
#include "server/CommentStore.h"
#include "tests/server/DemoServiceFixture.h"

#include <gtest/gtest.h>

using nlohmann::json;
using server::CommentStore;
using server::DemoLibrary;
using server::Envelope;

namespace {

// Each test registers one or more devices through signup/auto_reg, keeps the credentials from the
// answer as Fields and sends them along with every successful follow or list call. Follows are
// made by one login and then read back through the lists of another or the same login, so the
// calls must run in that order. Expected sizes are computed from CommentStore::demoReaders() and
// not written as fixed numbers, but the community still has to be small enough for the paging the
// tests assume.
constexpr const char* kFollowing = "reader/get_following_list";
constexpr const char* kFollowed = "reader/get_followed_list";

class FollowRoutesTest : public test::DemoServiceTest {
protected:
    // Uses EXPECT, because a fatal ASSERT can only return from a void function. The value() calls
    // turn a missing member into an empty string but throw on a number, so ids and token must come
    // as JSON strings.
    Fields loginWithId(const std::string& uuid)
    {
        const Envelope reply = service->handle("signup/auto_reg", {{"uuid", uuid}, {"gender", "2"}});
        EXPECT_EQ(reply.code, kResultCodeSuccess);
        return {{"account", reply.data["reader_info"].value("account", "")},
                {"login_token", reply.data.value("login_token", "")},
                {"reader_id", reply.data["reader_info"].value("reader_id", "")},
                {"reader_name", reply.data["reader_info"].value("reader_name", "")}};
    }

    // An answer without reader_list reads as an empty page.
    json list(const char* path, const Fields& me, const std::string& page = "0")
    {
        const Envelope reply = service->handle(path, with(me, {{"page", page}}));
        EXPECT_EQ(reply.code, kResultCodeSuccess) << reply.tip;
        return reply.data.value("reader_list", json::array());
    }

    // Keeps the list's order, so comparing two results checks the order as well as the members.
    static std::vector<std::string> ids(const json& items)
    {
        std::vector<std::string> found;
        for (const auto& item : items) found.push_back(item["reader_info"].value("reader_id", ""));
        return found;
    }
};

TEST_F(FollowRoutesTest, TheDemoCommunityFollowsEveryNewReader)
{
    const auto me = loginWithId("device-1");
    EXPECT_TRUE(list(kFollowing, me).empty());
    const json followers = list(kFollowed, me);
    ASSERT_EQ(followers.size(), CommentStore::demoReaders().size());
    bool sawHighVip = false, sawLowVip = false;
    for (const auto& item : followers) {
        const json& info = item["reader_info"];
        EXPECT_FALSE(info.value("reader_name", "").empty());
        EXPECT_EQ(info.value("is_following", ""), "0");
        // Each has written something, their latest action, by the server's clock.
        EXPECT_TRUE((std::set<std::string>{"bbs", "review", "tsukkomi"}).count(item.value("last_dynamic_type", ""))) << item.dump();
        EXPECT_EQ(item.value("last_dynamic_ctime", "").size(), 19u) << item.dump();
        // This compares text, which matches time order only while both strings share one
        // fixed-width form with the largest unit first.
        EXPECT_LE(item.value("last_dynamic_ctime", ""), DemoLibrary::timeText(now)) << item.dump();
        sawHighVip |= info.value("vip_lv", "") == "3";
        sawLowVip |= info.value("vip_lv", "") == "2";
    }
    EXPECT_TRUE(sawHighVip && sawLowVip);
}

TEST_F(FollowRoutesTest, FollowingBackShowsOnBothLists)
{
    const auto me = loginWithId("device-1");
    // Index 1 needs a community of at least two readers.
    const std::string demoId = CommentStore::demoReaders()[1].readerId;
    ASSERT_EQ(service->handle("reader/follow", with(me, {{"reader_id", demoId}})).code, kResultCodeSuccess);
    const json following = list(kFollowing, me);
    ASSERT_EQ(ids(following), (std::vector<std::string>{demoId}));
    EXPECT_EQ(following[0]["reader_info"].value("is_following", ""), "1");
    EXPECT_FALSE(following[0].value("last_dynamic_type", "").empty()) << "their latest action";
    // The flag tells whether the asking reader follows the entry, so among these followers only
    // the one followed back turns to "1".
    for (const auto& item : list(kFollowed, me))
        EXPECT_EQ(item["reader_info"].value("is_following", ""), item["reader_info"]["reader_id"] == demoId ? "1" : "0");

    // Another reader who follows me is listed after the demo community, with no latest
    // action until it writes a comment.
    const auto other = loginWithId("device-2");
    ASSERT_EQ(service->handle("reader/follow", with(other, {{"reader_id", me.at("reader_id")}})).code, kResultCodeSuccess);
    json followers = list(kFollowed, me);
    ASSERT_EQ(followers.size(), CommentStore::demoReaders().size() + 1);
    // back() is the newest follower only while the community plus one fits on the first page.
    EXPECT_EQ(followers.back()["reader_info"].value("reader_id", ""), other.at("reader_id"));
    EXPECT_EQ(followers.back()["reader_info"].value("reader_name", ""), other.at("reader_name"));
    EXPECT_EQ(followers.back().value("last_dynamic_type", ""), "");
    EXPECT_EQ(followers.back().value("last_dynamic_ctime", ""), "");

    ASSERT_EQ(service->handle("reader/unfollow", with(me, {{"reader_id", demoId}})).code, kResultCodeSuccess);
    EXPECT_TRUE(list(kFollowing, me).empty());
}

TEST_F(FollowRoutesTest, ListsComeTenAPageAndNeedALogin)
{
    const auto me = loginWithId("device-0");
    // Twelve fans overfill a page of ten whatever the community's size. Each needs its own uuid to
    // count as a separate reader.
    for (int i = 1; i <= 12; ++i) {
        const auto fan = loginWithId("fan-" + std::to_string(i));
        ASSERT_EQ(service->handle("reader/follow", with(fan, {{"reader_id", me.at("reader_id")}})).code,
                  kResultCodeSuccess);
    }
    const size_t total = CommentStore::demoReaders().size() + 12;
    EXPECT_EQ(list(kFollowed, me, "0").size(), 10u);
    // Holds for a community of up to eight: 8 + 12 = 20 leaves 10 here and nothing on page 2,
    // while a ninth reader would spill onto page 2.
    EXPECT_EQ(list(kFollowed, me, "1").size(), total - 10);
    EXPECT_TRUE(list(kFollowed, me, "2").empty());
    // A page that is no plain number is the first.
    EXPECT_EQ(ids(list(kFollowed, me, "-1")), ids(list(kFollowed, me, "0")));
    EXPECT_EQ(ids(list(kFollowed, me, "x")), ids(list(kFollowed, me, "0")));

    // The account is a real one, so the refusal is tested against the token and not against an
    // unknown reader.
    for (const char* path : {kFollowing, kFollowed})
        EXPECT_EQ(service->handle(path, {{"account", me.at("account")}, {"login_token", "stale"}}).code, "200100");
}

} // namespace
