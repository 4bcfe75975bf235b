// The demo server's category calls: a tag's and a category's books by kind, ten a page
// with a short last page; a category's books narrowed by tags and filters, with the
// category's tags; bad conditions refused; and the category icons the metadata links to,
// drawn and served by their plain index only.
#include "core/QMEnvelope.h"
#include "platform/ui/base/Image.h"
#include "server/DemoRoutes.h"
#include "server/DemoServer.h"
#include "server/DemoService.h"
#include "tests/server/LoopbackClient.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>
#include <httplib.h>

using nlohmann::json;
using server::DemoLibrary;
using server::DemoService;

namespace {

// Twelve one-chapter books tagged "诗" in category 1 (books 1-6 also "古典"), one paid
// book of twelve chapters tagged "诗" in category 1, one book of category 2.
std::shared_ptr<const DemoLibrary> library()
{
    // Together with the paid book below, tag 诗 and category 1 both hold 13 books, so a page of ten
    // is followed by one of three. 古典 is on books 1 to 6 only, and category 2 keeps one book that
    // must not leak into either list.
    std::vector<server::FortuneSource> sources;
    for (int i = 1; i <= 12; ++i)
        sources.push_back({"s" + std::to_string(i), "诗" + std::to_string(i), "佚名", "1", i <= 6 ? "诗,古典" : "诗", "简介",
                           4000 + i, "第" + std::to_string(i) + "首\n"});
    // Twelve entries, each closed by a "%" line, give this book its twelve chapters.
    std::string long_;
    for (int i = 0; i < 12; ++i) long_ += "长诗第" + std::to_string(i) + "段\n%\n";
    sources.push_back({"paid", "长诗", "佚名", "1", "诗", "简介", 4100, long_});
    sources.push_back({"saying", "格言集", "佚名", "2", "格言", "简介", 4200, "要有礼貌\n"});
    DemoLibrary::Options options;
    // A target of one character keeps entries from being joined into one chapter. The free limit
    // stays at its default, and the counts of 12 free books and 1 paid book below depend on it.
    options.chapterCharacters = 1;
    return std::make_shared<const DemoLibrary>(DemoLibrary::fromSources(sources, options));
}

class CategoryRoutesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        auto readers = server::ReaderStore::open(sandbox.root() / "server", error);
        ASSERT_TRUE(readers) << error;
        // A fixed clock makes the replies independent of when the test runs. The store is moved
        // in, so the service owns it from here on.
        service = std::make_unique<DemoService>(books, std::move(readers), [] { return int64_t{1900000000}; });
    }

    // No login is added to the fields: the calls made through here are answered without an
    // account.
    server::Envelope call(const std::string& path, DemoService::Fields fields) { return service->handle(path, fields); }
    // A reply without book_list gives an empty vector, and a book without a name still adds an
    // empty string, so the size is the number of books sent.
    static std::vector<std::string> names(const server::Envelope& reply)
    {
        std::vector<std::string> out;
        for (const auto& book : reply.data.value("book_list", json::array())) out.push_back(book.value("book_name", ""));
        return out;
    }

    // Declared first and so destroyed last: the folder outlives the service whose reader store was
    // opened inside it.
    test::TempSandbox sandbox;
    std::shared_ptr<const DemoLibrary> books = library();
    std::unique_ptr<DemoService> service;
};

TEST_F(CategoryRoutesTest, ATagsAndACategorysBooksComeByKindTenAPage)
{
    // The tag and the category cover the same 13 books, so one set of expectations serves both
    // calls.
    for (const auto& [path, key, value] : {std::tuple{"bookcity/get_tag_book_list", "tag", "诗"},
                                           std::tuple{"bookcity/get_category_book_list", "category_index", "1"}}) {
        SCOPED_TRACE(path);
        // Pages count from 0: of 13 books, page 0 has 10, page 1 has 3 and page 2 none.
        const auto first = call(path, {{key, value}, {"type", "1"}, {"page", "0"}, {"count", "10"}});
        ASSERT_EQ(first.code, kResultCodeSuccess);
        EXPECT_EQ(names(first).size(), 10u);
        // The most recommended first.
        std::vector<long long> recommended;
        // The amounts arrive as strings and are compared as numbers, since as text "9" would sort
        // above "10".
        for (const auto& book : first.data["book_list"]) recommended.push_back(std::stoll(book.value("total_recommend", "0")));
        // Ascending when read backwards means descending with ties allowed.
        EXPECT_TRUE(std::is_sorted(recommended.rbegin(), recommended.rend()));
        EXPECT_EQ(names(call(path, {{key, value}, {"type", "1"}, {"page", "1"}, {"count", "10"}})).size(), 3u);
        EXPECT_TRUE(names(call(path, {{key, value}, {"type", "1"}, {"page", "2"}, {"count", "10"}})).empty());
        EXPECT_TRUE(first.data["book_list"][0].contains("last_chapter_info"));

        // Newest first; the finished ones are all; the free ones leave the paid book out.
        const auto newest = call(path, {{key, value}, {"type", "2"}, {"page", "0"}, {"count", "20"}});
        std::vector<std::string> times;
        for (const auto& book : newest.data["book_list"]) times.push_back(book.value("uptime", ""));
        EXPECT_TRUE(std::is_sorted(times.rbegin(), times.rend()));
        // A count of 20 is above the 13 books, so one page shows the whole result.
        EXPECT_EQ(names(call(path, {{key, value}, {"type", "3"}, {"page", "0"}, {"count", "20"}})).size(), 13u);
        const auto free = names(call(path, {{key, value}, {"type", "4"}, {"page", "0"}, {"count", "20"}}));
        EXPECT_EQ(free.size(), 12u);
        EXPECT_EQ(std::count(free.begin(), free.end(), "长诗"), 0);
        // Types 1 to 4 are the known ones; the next number is refused, not treated as some
        // default.
        EXPECT_EQ(call(path, {{key, value}, {"type", "5"}}).code, "300002");
    }
    // Page and count are left out here, and the defaults still have room for all six books.
    EXPECT_EQ(names(call("bookcity/get_tag_book_list", {{"tag", "古典"}, {"type", "1"}})).size(), 6u);
    EXPECT_EQ(names(call("bookcity/get_category_book_list", {{"category_index", "2"}, {"type", "1"}})),
              std::vector<std::string>{"格言集"});
}

TEST_F(CategoryRoutesTest, TheFilterSearchNarrowsACategorysBooks)
{
    const std::string path = "bookcity/get_filter_search_book_list";
    const auto all = call(path, {{"category_index", "1"}, {"page", "0"}, {"count", "10"}});
    ASSERT_EQ(all.code, kResultCodeSuccess);
    EXPECT_EQ(names(all).size(), 10u);
    // JSON arrays compare in order: 诗, on all 13 books, has to come before 古典, on six, and each
    // tag appears once however many books carry it.
    EXPECT_EQ(all.data["tag_list"], json::parse(R"([{"tag_name":"诗"},{"tag_name":"古典"}])"));
    EXPECT_EQ(names(call(path, {{"category_index", "1"}, {"page", "1"}, {"count", "10"}})).size(), 3u);

    struct Case {
        DemoService::Fields conditions;
        size_t books;
    };
    // Two tags must both match: 古典 with 诗 gives 6, where either one alone being enough would give
    // 13. 格言 exists only in category 2, so it finds nothing here, and an empty tag array sets no
    // condition. The two is_paid values split the 13 books into 1 and 12.
    const Case cases[] = {
        {{{"tags", R"([{"tag":"古典","filter":"1"}])"}}, 6},
        {{{"tags", R"([{"tag":"古典","filter":"1"},{"tag":"诗","filter":"1"}])"}}, 6},
        {{{"tags", R"([{"tag":"格言","filter":"1"}])"}}, 0},
        {{{"tags", "[]"}}, 13},
        {{{"is_paid", "1"}}, 1},
        {{{"is_paid", "0"}}, 12},
        {{{"up_status", "1"}}, 13},
        {{{"up_status", "0"}}, 0},
        {{{"filter_word", "1"}}, 13},
        {{{"filter_word", "5"}}, 0},
        {{{"order", "uptime"}, {"is_paid", "0"}, {"tags", R"([{"tag":"古典","filter":"1"}])"}}, 6},
        {{{"filter_uptime", "4"}}, 0},
    };
    for (const auto& c : cases) {
        // Works on a copy, so that the failure message prints only the case's own conditions.
        auto fields = c.conditions;
        fields["category_index"] = "1";
        fields["count"] = "20";
        const auto reply = call(path, fields);
        ASSERT_EQ(reply.code, kResultCodeSuccess) << json(c.conditions).dump();
        EXPECT_EQ(names(reply).size(), c.books) << json(c.conditions).dump();
    }
    // Each set has one bad value beside a valid category, so the refusal can only come from that
    // value: tags that are not JSON, a tag entry without its name, an unknown order, out-of-range
    // or non-numeric choices and a negative page.
    for (const DemoService::Fields& bad : std::vector<DemoService::Fields>{
             {{"tags", "古典"}}, {{"tags", R"([{"filter":"1"}])"}}, {{"order", "name"}}, {{"filter_word", "9"}},
             {{"is_paid", "x"}}, {{"filter_uptime", "0"}}, {{"page", "-1"}}}) {
        auto fields = bad;
        fields["category_index"] = "1";
        EXPECT_EQ(call(path, fields).code, "300002") << json(bad).dump();
    }
}

TEST_F(CategoryRoutesTest, TheMetadataLinksEachCategoryToItsDrawnIcon)
{
    std::string error;
    // A folder apart from the one SetUp opened, so the two reader stores do not share state.
    auto readers = server::ReaderStore::open(sandbox.root() / "http", error);
    ASSERT_TRUE(readers) << error;
    server::DemoServer demo(books, std::move(readers), "CategoryRoutesTestPassPhrase0123");
    ASSERT_TRUE(demo.start(0, error)) << error;
    auto client = test::loopbackClient(demo.baseURL());

    // The metadata comes from the fixture's service, called directly, while the icons are fetched
    // from the demo server. Giving the service that server's base URL makes its links lead there.
    service->setBaseURL(demo.baseURL());
    const auto meta = call("meta/get_meta_data", {});
    std::vector<std::string> bodies;
    for (const auto& group : meta.data["category_list"])
        for (const auto& category : group["category_detail"]) {
            const std::string link = category.value("category_icon", "");
            SCOPED_TRACE(link);
            ASSERT_EQ(link, server::categoryIconURL(demo.baseURL(), category.value("category_index", "")));
            // The client already knows the host, so only the path after the base URL is passed.
            // The check above has to come first, as it shows the link is the expected one before
            // it is cut.
            const auto got = client.Get(link.substr(demo.baseURL().size()));
            ASSERT_TRUE(got);
            EXPECT_EQ(got->status, 200);
            // Decoding the body proves that it is a real picture, which the status alone would
            // not.
            const auto image = ui::Image::fromData(got->body);
            ASSERT_TRUE(image);
            EXPECT_EQ(image->pixelWidth(), 80);
            bodies.push_back(got->body);
        }
    // Stops the test before the indexing below if too few icons were collected.
    ASSERT_GE(bodies.size(), 3u);
    EXPECT_NE(bodies[0], bodies[1]) << "each category its own colour";
    for (const char* path : {"/picture/category/../../etc/passwd", "/picture/category/.png", "/picture/category/1.jpg",
                             "/picture/category/12345.png", "/picture/category/-1.png"}) {
        const auto got = client.Get(path);
        ASSERT_TRUE(got) << path;
        EXPECT_EQ(got->status, 404) << path;
    }
}

} // namespace
