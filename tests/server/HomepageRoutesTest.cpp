// The demo server's homepage calls straight through DemoService: a reader's homepage
// record with its counts and follow flag, the pages of ten of their paragraph comments,
// reviews and posts (one demo reader with more than a page, one with exactly ten), a
// new reader's footmarks once it has written, unknown readers and the login; and the
// reader's own record counting what the homepage counts.
#include "server/CommentStore.h"
#include "server/ReviewStore.h"
#include "tests/server/DemoServiceFixture.h"

#include <gtest/gtest.h>

using nlohmann::json;
using server::CommentStore;
using server::Envelope;

namespace {

constexpr const char* kHomepage = "reader/get_homepage_info";
constexpr const char* kTsukkomi = "reader/get_reader_tsukkomi_list";
constexpr const char* kReviews = "reader/get_reader_review_list";
constexpr const char* kPosts = "reader/get_reader_bbs_list";

class HomepageRoutesTest : public test::DemoServiceTest {
protected:
    HomepageRoutesTest()
    {
        // Three books whose first chapters have four paragraphs each, as the seeded
        // chapters of the demo library have.
        const std::string entry = "床前明月光\n疑是地上霜\n举头望明月\n低头思故乡\n%\n";
        std::vector<server::FortuneSource> sources;
        for (int i = 1; i <= 3; ++i)
            sources.push_back({"s" + std::to_string(i), "书" + std::to_string(i), "佚名", "1", "诗", "简介", 3000 + i,
                               entry + entry});
        // The first demo community reader wrote the first book.
        sources[0].writerId = server::CommentStore::demoReaders()[0].readerId;
        library = std::make_shared<const server::DemoLibrary>(server::DemoLibrary::fromSources(sources, {}));
    }

    Fields me(const std::string& uuid = "device-1")
    {
        const Envelope reply = service->handle("signup/auto_reg", {{"uuid", uuid}, {"gender", "1"}});
        EXPECT_EQ(reply.code, kResultCodeSuccess);
        return {{"account", reply.data["reader_info"].value("account", "")},
                {"login_token", reply.data.value("login_token", "")},
                {"reader_id", reply.data["reader_info"].value("reader_id", "")}};
    }

    json page(const char* path, const Fields& viewer, const std::string& readerId, int number)
    {
        const Envelope reply =
            service->handle(path, with(viewer, {{"reader_id", readerId}, {"count", "10"}, {"page", std::to_string(number)}}));
        EXPECT_EQ(reply.code, kResultCodeSuccess) << reply.tip;
        const char* key = path == kTsukkomi ? "tsukkomi_list" : path == kReviews ? "review_list" : "bbs_list";
        return reply.data.value(key, json::array());
    }

    json homepage(const Fields& viewer, const std::string& readerId)
    {
        const Envelope reply = service->handle(kHomepage, with(viewer, {{"reader_id", readerId}}));
        EXPECT_EQ(reply.code, kResultCodeSuccess) << reply.tip;
        return reply.data;
    }
};

TEST_F(HomepageRoutesTest, OneDemoReaderHasMoreThanAPageAndOneExactlyTen)
{
    const auto viewer = me();
    const std::string first = CommentStore::demoReaders()[0].readerId;
    const std::string second = CommentStore::demoReaders()[1].readerId;

    json all = json::array();
    for (int number = 0; number < 3; ++number)
        for (const auto& item : page(kTsukkomi, viewer, first, number)) all.push_back(item);
    EXPECT_EQ(page(kTsukkomi, viewer, first, 0).size(), 10u);
    EXPECT_EQ(page(kTsukkomi, viewer, first, 1).size(), 2u);
    ASSERT_EQ(all.size(), 12u);
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i]["reader_info"].value("reader_id", ""), first);
        EXPECT_FALSE(all[i].value("book_name", "").empty());
        EXPECT_FALSE(all[i].value("chapter_title", "").empty());
        if (i > 0) {
            EXPECT_GE(all[i - 1].value("ctime", ""), all[i].value("ctime", "")) << "newest first";
        }
    }
    EXPECT_EQ(page(kTsukkomi, viewer, second, 0).size(), 10u);
    EXPECT_TRUE(page(kTsukkomi, viewer, second, 1).empty());

    // Reviews and posts by their authors.
    for (const auto& review : page(kReviews, viewer, second, 0))
        EXPECT_EQ(review["reader_info"].value("reader_id", ""), second);
    EXPECT_FALSE(page(kReviews, viewer, second, 0).empty());
    const std::string poster = CommentStore::demoReaders()[2].readerId;
    const json posts = page(kPosts, viewer, poster, 0);
    ASSERT_FALSE(posts.empty());
    EXPECT_EQ(posts[0]["reader_info"].value("reader_id", ""), poster);
    EXPECT_FALSE(posts[0].value("bbs_title", "").empty());
}

TEST_F(HomepageRoutesTest, TheHomepageCountsFootmarksFollowsAndWorks)
{
    const auto viewer = me();
    const auto& author = CommentStore::demoReaders()[0];
    json data = homepage(viewer, author.readerId);
    EXPECT_EQ(data["reader_info"].value("reader_name", ""), author.name);
    EXPECT_EQ(data["reader_info"].value("is_following", ""), "0");
    const size_t tracks = page(kTsukkomi, viewer, author.readerId, 0).size() +
                          page(kTsukkomi, viewer, author.readerId, 1).size() +
                          page(kReviews, viewer, author.readerId, 0).size() + page(kPosts, viewer, author.readerId, 0).size();
    EXPECT_EQ(data.value("track_amount", ""), std::to_string(tracks));
    // The demo community follows every other reader: the others of the community and the viewer.
    EXPECT_EQ(data.value("following_amount", ""), std::to_string(CommentStore::demoReaders().size()));
    const std::string followers = data.value("followed_amount", "");
    EXPECT_FALSE(data.value("upload_amount", "").empty());
    EXPECT_NE(data.value("upload_amount", ""), "0") << "an author has works";

    // A follow shows in the flag and the follower count.
    ASSERT_EQ(service->handle("reader/follow", with(viewer, {{"reader_id", author.readerId}})).code, kResultCodeSuccess);
    data = homepage(viewer, author.readerId);
    EXPECT_EQ(data["reader_info"].value("is_following", ""), "1");
    EXPECT_EQ(data.value("followed_amount", ""), std::to_string(std::stoi(followers) + 1));

    // Unknown readers and stale logins are refused.
    EXPECT_NE(service->handle(kHomepage, with(viewer, {{"reader_id", "nobody"}})).code, kResultCodeSuccess);
    for (const char* path : {kHomepage, kTsukkomi, kReviews, kPosts})
        EXPECT_EQ(service->handle(path, {{"account", viewer.at("account")}, {"login_token", "stale"},
                                         {"reader_id", author.readerId}})
                      .code,
                  "200100")
            << path;
}

TEST_F(HomepageRoutesTest, ANewReadersFootmarksOnceItHasWritten)
{
    const auto reader = me();
    EXPECT_EQ(homepage(reader, reader.at("reader_id")).value("track_amount", ""), "0");
    EXPECT_TRUE(page(kTsukkomi, reader, reader.at("reader_id"), 0).empty());

    const auto& chapter = library->books()[2].divisions[0].chapters[0];
    const Envelope posted = service->handle("chapter/add_tsukkomi", with(reader, {{"book_id", chapter.bookId},
                                                                                 {"chapter_id", chapter.chapterId},
                                                                                 {"paragraph_index", "2"},
                                                                                 {"tsukkomi_content", "第一条"}}));
    ASSERT_EQ(posted.code, kResultCodeSuccess) << posted.tip;
    const json mine = page(kTsukkomi, reader, reader.at("reader_id"), 0);
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].value("tsukkomi_content", ""), "第一条");
    EXPECT_EQ(mine[0].value("book_name", ""), "书3");
    EXPECT_EQ(homepage(reader, reader.at("reader_id")).value("track_amount", ""), "1");
}

// The counts of the reader's own record (the login's and every later profile answer):
// its followers, the readers it follows and its footmarks, as its homepage and its
// follow lists have them.
TEST_F(HomepageRoutesTest, TheReadersOwnRecordCountsItsFollowsAndFootmarks)
{
    const Envelope login = service->handle("signup/auto_reg", {{"uuid", "device-1"}, {"gender", "1"}});
    const Fields reader = {{"account", login.data["reader_info"].value("account", "")},
                           {"login_token", login.data.value("login_token", "")}};
    const std::string myId = login.data["reader_info"].value("reader_id", "");
    const auto counts = [&](const Envelope& reply) {
        EXPECT_EQ(reply.code, kResultCodeSuccess) << reply.tip;
        return std::vector<std::string>{reply.data.value("followed_amount", ""), reply.data.value("following_amount", ""),
                                        reply.data.value("track_amount", "")};
    };
    const auto listed = [&](const char* path) {
        return std::to_string(service->handle(path, with(reader, {{"page", "0"}})).data.value("reader_list", json::array()).size());
    };
    const auto homepageCounts = [&] {
        const json data = homepage(reader, myId);
        return std::vector<std::string>{data.value("followed_amount", ""), data.value("following_amount", ""),
                                        data.value("track_amount", "")};
    };

    // A new reader: the demo community follows it, it follows nobody and wrote nothing.
    const std::string fans = std::to_string(CommentStore::demoReaders().size());
    const std::vector<std::string> fresh = {fans, "0", "0"};
    EXPECT_EQ(counts(login), fresh);
    EXPECT_EQ(counts(service->handle("reader/get_my_info", reader)), fresh);
    EXPECT_EQ(listed("reader/get_followed_list"), fans);

    // A follow and a paragraph comment show in the next profile answer.
    ASSERT_EQ(service->handle("reader/follow", with(reader, {{"reader_id", CommentStore::demoReaders()[1].readerId}})).code,
              kResultCodeSuccess);
    const auto& chapter = library->books()[2].divisions[0].chapters[0];
    ASSERT_EQ(service->handle("chapter/add_tsukkomi", with(reader, {{"book_id", chapter.bookId},
                                                                    {"chapter_id", chapter.chapterId},
                                                                    {"paragraph_index", "1"},
                                                                    {"tsukkomi_content", "一条间贴"}}))
                  .code,
              kResultCodeSuccess);
    const std::vector<std::string> now = {fans, "1", "1"};
    EXPECT_EQ(counts(service->handle("reader/get_my_info", reader)), now);
    EXPECT_EQ(homepageCounts(), now);
    EXPECT_EQ(listed("reader/get_following_list"), "1");

    // Another reader who follows it is one more follower.
    const auto other = me("device-2");
    ASSERT_EQ(service->handle("reader/follow", with(other, {{"reader_id", myId}})).code, kResultCodeSuccess);
    const std::string more = std::to_string(CommentStore::demoReaders().size() + 1);
    EXPECT_EQ(counts(service->handle("reader/get_my_info", reader)), (std::vector<std::string>{more, "1", "1"}));
    EXPECT_EQ(listed("reader/get_followed_list"), more);
}

} // namespace
