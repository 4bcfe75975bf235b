/*
 * Drives a running DemoServer over HTTP and compares its answers with the DemoLibrary it was
 * given. The fixture starts the server with a reader store in a temporary directory; post() sends
 * a form, and decode() deciphers the body with the shared pass phrase and parses it into a Reply.
 * Tests that need a reader call registerDevice() first, then pass its result through account(),
 * which supplies the login fields for later calls. Texts, pictures and the token exchange are
 * fetched by plain GET and checked without deciphering. The last tests exercise the reader store,
 * the start errors and the file-driven clock directly.
 */
#include "core/QMCipher.h"
#include "core/QMEnvelope.h"
#include "platform/foundation/Sandbox.h"
#include "server/DemoRoutes.h"
#include "server/DemoServer.h"
#include "tests/server/LoopbackClient.h"
#include "tests/support/TempSandbox.h"

#include "platform/ui/base/Image.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <ctime>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <thread>

using nlohmann::json;
using server::DemoLibrary;

namespace {

// Given to the server and used again in decode(), so both ends must keep the same value: with
// another one the envelopes would no longer decipher and code() would be empty.
constexpr const char* kPassPhrase = "DemoServerTestPassPhrase01234567";

// The tests rely on this exact shape: the first book must have two divisions, the first of them
// holding two chapters, and its first chapter is the text up to the first "%" line without the
// colour escapes. Editing the poems or the limits moves these boundaries.
std::shared_ptr<const DemoLibrary> fixtureLibrary()
{
    // Two books: the first with volumes of two chapters, the second with one chapter.
    const std::string poems = "\x1b[32m《春晓》\x1b[m\n春眠不觉晓\n%\n处处闻啼鸟\n%\n夜来风雨声\n%\n花落知多少\n%\n"
                              "\x1b[32m《静夜思》\x1b[m\n床前明月光\n";
    // Tiny limits let a few lines of verse fill several chapters and more than one division, which
    // the catalogue test needs.
    DemoLibrary::Options options;
    options.chapterCharacters = 8;
    options.chaptersPerDivision = 2;
    return std::make_shared<const DemoLibrary>(DemoLibrary::fromSources(
        {{"poems", "小诗集", "佚名", "1", "诗", "几首小诗。", 2001, poems},
         {"saying", "一句话", "佚名", "2", "格言", "一句。", 2002, "要有礼貌\n"}},
        options));
}

// One decoded answer. The defaults, status 0 and a null envelope, are what a caller sees when no
// answer arrived.
struct Reply {
    int status = 0;
    std::string contentType;
    json envelope; // null when the body did not decipher to JSON

    // Gives an empty string when the envelope is not an object, so comparing codes fails as an
    // ordinary expectation instead of throwing.
    std::string code() const { return envelope.is_object() ? envelope.value("code", "") : ""; }
    // Throws when there is no "data" member, so check code() first. The reference points into this
    // Reply, which must therefore outlive it.
    const json& data() const { return envelope.at("data"); }
};

// Every test gets its own sandbox, library and server, so readers registered in one test are not
// there in the next.
class DemoServerTest : public ::testing::Test {
protected:
    void SetUp() override { startServer(); }

    // Kept apart from SetUp() so that a test can start a second server on the same data directory.
    // The assertions return from this function alone: a failure during SetUp() keeps the test body
    // from running, but a test that calls this itself carries on.
    void startServer()
    {
        std::string error;
        auto readers = server::ReaderStore::open(dataDirectory(), error);
        ASSERT_TRUE(readers) << error;
        // The store is moved into the server, so afterwards the readers are reached through
        // demo->service().readers().
        demo = std::make_unique<server::DemoServer>(library, std::move(readers), kPassPhrase);
        // Port 0 asks the system for a free port, which lets tests run side by side. The real
        // address is known only after the start and is read from baseURL().
        ASSERT_TRUE(demo->start(0, error)) << error;
    }

    // The same path on each call, which is how a restarted server finds the readers stored by the
    // one before.
    std::filesystem::path dataDirectory() const { return sandbox.root() / "server"; }

    // The path is given without its leading slash, as in "signup/auto_reg". A new client is made
    // for each call, so no connection is carried over from a server that has since been restarted.
    Reply post(const std::string& path, const httplib::Params& params)
    {
        auto client = test::loopbackClient(demo->baseURL());
        return decode(client.Post("/" + path, params));
    }

    // Also used directly for answers to requests that post() cannot build, such as multipart
    // forms.
    Reply decode(const httplib::Result& result)
    {
        Reply reply;
        // Without a result there is nothing to dereference. The failure is recorded here, and the
        // empty Reply then fails the caller's check of the code too.
        if (!result) {
            ADD_FAILURE() << "no answer: " << httplib::to_string(result.error());
            return reply;
        }
        reply.status = result->status;
        reply.contentType = result->get_header_value("Content-Type");
        // The last argument turns parse exceptions off: deciphered text that is not JSON gives a
        // discarded value. Like null, that is not an object, so code() is empty.
        if (auto text = QMDecipherText(result->body, kPassPhrase))
            reply.envelope = json::parse(*text, nullptr, false);
        return reply;
    }

    // Registers a device and returns the answer's data.
    json registerDevice(const std::string& uuid, const std::string& gender = "1")
    {
        // Failure is noted with EXPECT because the ASSERT macros cannot be used in a function that
        // returns a value. The caller then gets an empty object, which account() accepts.
        const Reply reply = post("signup/auto_reg", {{"uuid", uuid}, {"gender", gender}, {"channel", "App Store"}});
        EXPECT_EQ(reply.code(), kResultCodeSuccess) << reply.envelope.dump();
        return reply.code() == kResultCodeSuccess ? reply.data() : json::object();
    }

    // Picks the two fields that identify a logged-in reader out of a login answer. Missing members
    // become empty strings, which the server is expected to refuse.
    static httplib::Params account(const json& login)
    {
        // A registration that failed has been reported already: go on without crashing.
        return {{"account", login.value("reader_info", json::object()).value("account", "")},
                {"login_token", login.value("login_token", "")}};
    }

    // Works on its own copy of the parameters. Params is a multimap, so a name that is already
    // present gets a second value and the first is not replaced.
    static httplib::Params with(httplib::Params params, std::initializer_list<std::pair<std::string, std::string>> more)
    {
        for (const auto& [name, value] : more) params.emplace(name, value);
        return params;
    }

    // Declared before the server because members are destroyed in reverse order: the server, whose
    // store lies under this directory, goes first.
    test::TempSandbox sandbox;
    // Shared with the server, so the expected values in the tests come from the very object it
    // answers from.
    std::shared_ptr<const DemoLibrary> library = fixtureLibrary();
    std::unique_ptr<server::DemoServer> demo;
};

} // namespace

TEST_F(DemoServerTest, RegistersADeviceReaderAndAnswersItsProfile)
{
    const Reply reply = post("signup/auto_reg", {{"uuid", "iPhone-0001"}, {"gender", "2"}, {"channel", "App Store"}});
    EXPECT_EQ(reply.status, 200);
    // The type is text/html even though the body is an enciphered envelope, so a client cannot
    // tell the format from this header.
    EXPECT_EQ(reply.contentType, "text/html");
    ASSERT_EQ(reply.code(), kResultCodeSuccess) << reply.envelope.dump();
    const json& data = reply.data();
    const json& info = data.at("reader_info");
    EXPECT_EQ(info.at("gender"), "2");
    EXPECT_FALSE(info.at("account").get<std::string>().empty());
    const std::string readerId = info.at("reader_id");
    EXPECT_FALSE(readerId.empty());
    // The id travels as a string but must consist of digits alone; the restart test converts it to
    // a number to compare the order.
    EXPECT_EQ(readerId.find_first_not_of("0123456789"), std::string::npos) << readerId;
    for (const char* key : {"avatar_thumb_url", "avatar_url", "base_status", "email", "exp_lv", "exp_value", "is_author",
                            "is_uploader", "phone_num", "reader_name", "vip_lv", "vip_value", "book_age", "is_bind",
                            "is_bind_qq", "is_bind_weixin"})
        EXPECT_TRUE(info.contains(key)) << key;
    EXPECT_TRUE(info.at("category_prefer").is_array());
    for (const char* key : {"rest_qmb", "rest_yp", "rest_recommend"}) EXPECT_TRUE(data.at("prop_info").contains(key)) << key;
    for (const char* key : {"track_amount", "following_amount", "followed_amount", "one_more_task", "user_code"})
        EXPECT_TRUE(data.contains(key)) << key;
    EXPECT_EQ(data.at("login_token").get<std::string>().size(), 32u);

    // Shows that the account and token just handed out are accepted by a call that needs a login,
    // and that it answers for the same reader.
    const Reply profile = post("reader/get_my_info", account(data));
    ASSERT_EQ(profile.code(), kResultCodeSuccess) << profile.envelope.dump();
    EXPECT_EQ(profile.data().at("reader_info").at("account"), info.at("account"));
    EXPECT_EQ(profile.data().at("user_code"), data.at("user_code"));
    EXPECT_TRUE(profile.data().at("category_prefer").is_array());
}

// The same device logs in twice: its account stays, its token is replaced, and from then on the
// first token must fail.
TEST_F(DemoServerTest, EachLoginGivesAFreshTokenAndStaleTokensAreRefused)
{
    const json first = registerDevice("iPhone-0002");
    const Reply again = post("signup/auto_login", {{"uuid", "iPhone-0002"}, {"channel", "App Store"}});
    ASSERT_EQ(again.code(), kResultCodeSuccess);
    const json& second = again.data();
    EXPECT_EQ(second["reader_info"]["account"], first["reader_info"]["account"]);
    EXPECT_EQ(second["reader_info"]["gender"], "1"); // kept: a login sends no gender
    EXPECT_NE(second["login_token"], first["login_token"]);

    // Starting from the pair that works, the other rows replace or leave out the token or the
    // account. All of these give the same code, so an answer does not tell which part was wrong.
    const struct {
        const char* name;
        httplib::Params params;
        std::string_view code;
    } cases[] = {
        {"current token", account(second), kResultCodeSuccess},
        {"stale token", account(first), kResultCodeLoginTokenOutTime},
        {"no token", {{"account", first["reader_info"].value("account", "")}}, kResultCodeLoginTokenOutTime},
        {"no account", {{"login_token", second.value("login_token", "")}}, kResultCodeLoginTokenOutTime},
        {"unknown account", {{"account", "fv1"}, {"login_token", second.value("login_token", "")}}, kResultCodeLoginTokenOutTime},
    };
    for (const auto& c : cases) {
        const Reply reply = post("reader/get_my_info", c.params);
        EXPECT_EQ(reply.code(), c.code) << c.name;
        // A refusal must also carry a text in "tip", not just a code.
        if (c.code != kResultCodeSuccess) {
            EXPECT_FALSE(reply.envelope.value("tip", "").empty()) << c.name;
        }
    }
    // The shelves need a login too.
    EXPECT_EQ(post("bookshelf/get_shelf_list", account(first)).code(), kResultCodeLoginTokenOutTime);

    // A device the server has not seen is registered by its first login.
    const Reply other = post("signup/auto_login", {{"uuid", "iPad-0003"}});
    ASSERT_EQ(other.code(), kResultCodeSuccess);
    EXPECT_NE(other.data()["reader_info"]["account"], first["reader_info"]["account"]);
    // Two readers after three sign-ins: the repeated login of the first device added none, and the
    // unseen device added one.
    EXPECT_EQ(demo->service().readers().readerCount(), 2u);
}

TEST_F(DemoServerTest, RefusesUnusableDeviceIdentifiers)
{
    // Covers an empty identifier, one with a space, one of 200 characters and one ending in a
    // newline.
    for (const std::string& uuid : {std::string(), std::string("iPhone 0004"), std::string(200, 'A'), std::string("iPhone-\n")}) {
        const Reply reply = post("signup/auto_reg", {{"uuid", uuid}, {"gender", "1"}});
        EXPECT_EQ(reply.code(), kResultCodeUUIDMistoken) << uuid;
    }
    // A refused registration must leave nothing behind in the store.
    EXPECT_EQ(demo->service().readers().readerCount(), 0u);
}

TEST_F(DemoServerTest, ANewReaderStartsWithOneShelfOfDemoBooks)
{
    const json login = registerDevice("iPhone-0005");
    const Reply shelves = post("bookshelf/get_shelf_list", account(login));
    ASSERT_EQ(shelves.code(), kResultCodeSuccess);
    const json& list = shelves.data().at("shelf_list");
    // Has to stop the test on failure, because list[0] is read right after it.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].at("shelf_name"), "我的书架");
    EXPECT_EQ(list[0].at("reader_id"), login["reader_info"]["reader_id"]);
    for (const char* key : {"shelf_id", "shelf_index", "book_limit"}) EXPECT_TRUE(list[0].contains(key)) << key;

    const std::string shelfId = list[0].at("shelf_id");
    const Reply books =
        post("bookshelf/get_shelf_book_list", with(account(login), {{"shelf_id", shelfId}, {"last_mod_time", ""}, {"direction", "prev"}}));
    ASSERT_EQ(books.code(), kResultCodeSuccess) << books.envelope.dump();
    const json& items = books.data().at("book_list");
    // Together with the set of ids this proves that each book of the library appears once: the
    // count matches here, and a duplicate would make the set smaller.
    ASSERT_EQ(items.size(), library->books().size());
    std::set<std::string> ids;
    for (const auto& item : items) {
        for (const char* key : {"mod_time", "is_buy", "last_read_chapter_id", "last_read_chapter_update_time"})
            EXPECT_TRUE(item.contains(key)) << key;
        const json& book = item.at("book_info");
        ids.insert(book.at("book_id").get<std::string>());
        const auto* known = library->book(book.at("book_id").get<std::string>());
        // Must be fatal, since the checks below dereference the pointer.
        ASSERT_NE(known, nullptr);
        EXPECT_EQ(book.at("book_name"), known->bookName);
        // Amounts are sent as decimal strings, not JSON numbers, hence the conversion of the
        // library's values.
        EXPECT_EQ(book.at("chapter_amount"), std::to_string(known->chapterAmount));
        EXPECT_EQ(book.at("total_word_count"), std::to_string(known->totalWordCount));
        const json& last = book.at("last_chapter_info");
        EXPECT_EQ(last.at("book_id"), known->bookId); // the shelf files the latest chapter by it
        EXPECT_EQ(last.at("chapter_id"), known->lastChapter().chapterId);
        EXPECT_EQ(last.at("uptime"), known->uptime);
    }
    EXPECT_EQ(ids.size(), library->books().size());

    // Another reader's shelf and an unknown shelf are not this reader's.
    const json other = registerDevice("iPhone-0006");
    // Both cases give the not-found code, so a reader cannot learn from the answer that another
    // reader's shelf exists.
    EXPECT_EQ(post("bookshelf/get_shelf_book_list", with(account(other), {{"shelf_id", shelfId}})).code(), server::kCodeNotFound);
    EXPECT_EQ(post("bookshelf/get_shelf_book_list", with(account(login), {{"shelf_id", "9"}})).code(), server::kCodeNotFound);
}

TEST_F(DemoServerTest, ServesAFreeChaptersPlainTextAtItsTextAddress)
{
    const auto& chapter = library->books()[0].divisions[0].chapters[0];
    // The test depends on the fixture's first chapter being free; if that changes, it stops here
    // and not at a confusing later check.
    ASSERT_FALSE(chapter.paid);
    const Reply info = post("chapter/get_chapter_info", {{"chapter_id", chapter.chapterId}});
    ASSERT_EQ(info.code(), kResultCodeSuccess);
    const std::string url = info.data().at("chapter_info").value("txt_url", "");
    ASSERT_TRUE(url.starts_with(demo->baseURL() + "/")) << url;

    auto client = test::loopbackClient(demo->baseURL());
    // The client already knows the host, so the base is cut off and the rest, starting with "/",
    // is requested. The prefix check above makes this cut valid.
    const auto text = client.Get(url.substr(demo->baseURL().size()));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->status, 200);
    EXPECT_EQ(text->get_header_value("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(text->body, chapter.text);

    // An unknown id, an empty one and one with a parent step must all be answered 404.
    for (const std::string path : {"/chapter_txt/none", "/chapter_txt/", "/chapter_txt/../setting/view_yp"}) {
        const auto missing = client.Get(path);
        ASSERT_TRUE(missing) << path;
        EXPECT_EQ(missing->status, 404) << path;
    }
}

TEST_F(DemoServerTest, AnswersTheWeChatTokenExchangeWithPlainJSON)
{
    auto client = test::loopbackClient(demo->baseURL());
    struct Case {
        std::string query;
        std::string openId; // empty: an error answer
    };
    // The first row is complete. The others each spoil one thing: an empty code, another grant
    // type, a missing secret. The id is derived from the code, so "c1" gives "demo-open-c1".
    const std::vector<Case> cases = {
        {"appid=wx1&secret=s&code=c1&grant_type=authorization_code", "demo-open-c1"},
        {"appid=wx1&secret=s&code=&grant_type=authorization_code", ""},
        {"appid=wx1&secret=s&code=c1&grant_type=refresh_token", ""},
        {"appid=wx1&code=c1&grant_type=authorization_code", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const auto got = client.Get(std::string(server::kWeChatTokenPath) + "?" + c.query);
        ASSERT_TRUE(got);
        // Errors come with status 200 as well; a caller has to look for "errcode" in the body to
        // notice them.
        EXPECT_EQ(got->status, 200);
        EXPECT_EQ(got->get_header_value("Content-Type"), "application/json");
        // Parsed directly, as this answer is not enciphered like those read through post().
        const auto answer = nlohmann::json::parse(got->body);
        if (c.openId.empty()) {
            EXPECT_TRUE(answer.contains("errcode"));
            EXPECT_FALSE(answer.contains("openid"));
        } else {
            EXPECT_EQ(answer.at("openid"), c.openId);
        }
    }
}

TEST_F(DemoServerTest, AnswersTheCatalogueAndTheChapterText)
{
    const auto& book = library->books()[0];
    ASSERT_EQ(book.divisions.size(), 2u);

    const Reply divisions = post("book/get_division_list", {{"book_id", book.bookId}});
    ASSERT_EQ(divisions.code(), kResultCodeSuccess);
    const json& list = divisions.data().at("division_list");
    ASSERT_EQ(list.size(), 2u);
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& division = book.divisions[i];
        EXPECT_EQ(list[i].at("division_id"), division.divisionId);
        EXPECT_EQ(list[i].at("division_index"), division.divisionIndex);
        EXPECT_EQ(list[i].at("division_name"), division.name);
        EXPECT_EQ(list[i].at("description"), division.description);
        EXPECT_EQ(list[i].at("division_description"), division.description);
        EXPECT_EQ(list[i].at("max_update_time"), division.maxUpdateTime);
        EXPECT_EQ(list[i].at("max_chapter_index"), division.maxChapterIndex);
    }

    // Changed chapters: all for an empty time, the later ones for an earlier time, none
    // for the volume's own time; the volume's maxima come every time.
    const auto& volume = book.divisions[0];
    ASSERT_EQ(volume.chapters.size(), 2u);
    // The comparison is strict: with the first chapter's own time as the limit, that chapter is
    // left out and one remains. The volume's latest time leaves none, and a date before both
    // chapters leaves two.
    const struct {
        std::string since;
        size_t expected;
    } cases[] = {{"", 2}, {volume.chapters[0].uptime, 1}, {volume.maxUpdateTime, 0}, {"2000-01-01 00:00:00", 2}};
    for (const auto& c : cases) {
        const Reply reply =
            post("chapter/get_updated_chapter_by_division_id", {{"division_id", volume.divisionId}, {"last_update_time", c.since}});
        ASSERT_EQ(reply.code(), kResultCodeSuccess) << c.since;
        EXPECT_EQ(reply.data().at("max_update_time"), volume.maxUpdateTime);
        EXPECT_EQ(reply.data().at("max_chapter_index"), volume.maxChapterIndex);
        const json& chapters = reply.data().at("chapter_list");
        ASSERT_EQ(chapters.size(), c.expected) << c.since;
        for (size_t i = 0; i < chapters.size(); ++i) {
            // The answer holds the last chapters of the volume in order. With one expected out of
            // two, the index is 2 - 1 + 0 = 1, the second chapter.
            const auto& expected = volume.chapters[volume.chapters.size() - c.expected + i];
            EXPECT_EQ(chapters[i].at("chapter_id"), expected.chapterId);
            EXPECT_EQ(chapters[i].at("chapter_index"), expected.chapterIndex);
            EXPECT_EQ(chapters[i].at("chapter_title"), expected.title);
            EXPECT_EQ(chapters[i].at("division_id"), volume.divisionId);
            EXPECT_EQ(chapters[i].at("book_id"), book.bookId);
            EXPECT_EQ(chapters[i].at("word_count"), std::to_string(expected.wordCount));
            EXPECT_EQ(chapters[i].at("auth_access"), "1");
            EXPECT_EQ(chapters[i].at("is_valid"), "1");
        }
    }

    const auto& chapter = volume.chapters[0];
    const Reply text = post("chapter/get_chapter_info", {{"chapter_id", chapter.chapterId}});
    ASSERT_EQ(text.code(), kResultCodeSuccess);
    const json& info = text.data().at("chapter_info");
    EXPECT_EQ(info.at("chapter_id"), chapter.chapterId);
    EXPECT_EQ(info.at("txt_content"), chapter.text);
    EXPECT_EQ(info.at("chapter_content"), chapter.text);
    EXPECT_EQ(info.at("author_say"), "");
    EXPECT_EQ(info.at("chapter_title"), "第1章 春晓");
    // The colour escapes around the heading in the source must be gone and the heading itself kept
    // as the first line. The chapter title above is built from that heading without its brackets.
    EXPECT_EQ(chapter.text, "《春晓》\n春眠不觉晓");

    const struct {
        const char* path;
        const char* field;
    } unknown[] = {{"book/get_division_list", "book_id"},
                   {"chapter/get_updated_chapter_by_division_id", "division_id"},
                   {"chapter/get_chapter_info", "chapter_id"}};
    // An id that matches nothing gives a proper failure envelope with a tip, whichever of the
    // three calls receives it.
    for (const auto& c : unknown) {
        const Reply reply = post(c.path, {{c.field, "../1"}});
        EXPECT_EQ(reply.code(), server::kCodeNotFound) << c.path;
        EXPECT_FALSE(reply.envelope.value("tip", "").empty()) << c.path;
    }
}

TEST_F(DemoServerTest, AnswersTheMetadata)
{
    const Reply reply = post("meta/get_meta_data", {});
    ASSERT_EQ(reply.code(), kResultCodeSuccess);
    const json& data = reply.data();
    ASSERT_FALSE(data.at("category_list").empty());
    size_t categories = 0;
    for (const auto& group : data.at("category_list")) {
        EXPECT_TRUE(group.contains("category_type_name"));
        for (const auto& category : group.at("category_detail")) {
            ++categories;
            for (const char* key : {"category_id", "category_index", "category_name", "category_type", "category_icon", "category_num"})
                EXPECT_TRUE(category.contains(key)) << key;
        }
    }
    // Without this count, groups with empty details would pass, because the inner loop would check
    // nothing.
    EXPECT_GT(categories, 0u);
    EXPECT_FALSE(data.at("quick_reply_list").empty());
    EXPECT_TRUE(data.at("quick_reply_list")[0].is_string());
    ASSERT_FALSE(data.at("exp_lv_list").empty());
    EXPECT_TRUE(data.at("exp_lv_list")[0].contains("reach_value"));
    // The search suggestion is the name of the fixture's first book, so this list comes from the
    // library.
    EXPECT_EQ(data.at("hot_key_list")[0].at("search_key"), "小诗集");
    EXPECT_EQ(data.at("url_list").at("share_url"), demo->baseURL() + "/share");
}

TEST_F(DemoServerTest, UnknownCallsGetAFailureEnvelopeAndOtherMethodsA404)
{
    const Reply reply = post("bookcity/not_a_call", {});
    // An unknown call is still an HTTP success; the failure is told by the code in the envelope. A
    // GET on a known call, below, is refused at the HTTP level instead.
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.code(), server::kCodeUnknownCall);
    EXPECT_FALSE(reply.envelope.value("tip", "").empty());

    auto client = test::loopbackClient(demo->baseURL());
    const auto got = client.Get("/reader/get_my_info");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 404);
}

TEST_F(DemoServerTest, BooksComeWithCoversAndTheCarouselWithPicturesDrawnForEachBook)
{
    const json login = registerDevice("iPhone-0009");
    const Reply shelves = post("bookshelf/get_shelf_list", account(login));
    const std::string shelfId = shelves.data().at("shelf_list")[0].at("shelf_id");
    const Reply books =
        post("bookshelf/get_shelf_book_list", with(account(login), {{"shelf_id", shelfId}, {"last_mod_time", ""}, {"direction", "prev"}}));
    const Reply carousel = post("bookcity/get_carousel", with(account(login), {{"carousel_position", "1"}}));
    ASSERT_EQ(carousel.code(), kResultCodeSuccess);

    std::vector<std::string> links;
    // A missing cover becomes an empty link, which then fails the prefix check below instead of
    // being skipped.
    for (const auto& item : books.data().at("book_list")) links.push_back(item["book_info"].value("cover", ""));
    for (const auto& item : carousel.data().at("carousel_list")) links.push_back(item.value("carousel_cover", ""));
    ASSERT_FALSE(links.empty());
    auto client = test::loopbackClient(demo->baseURL());
    std::set<std::string> distinct;
    for (const auto& link : links) {
        SCOPED_TRACE(link);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. It must hold before the base is cut off in the next request.
        ASSERT_EQ(link.rfind(demo->baseURL() + "/picture/", 0), 0u);
        const auto got = client.Get(link.substr(demo->baseURL().size()));
        ASSERT_TRUE(got);
        EXPECT_EQ(got->status, 200);
        const auto image = ui::Image::fromData(got->body);
        ASSERT_TRUE(image) << "not a picture";
        // Something is drawn on it: more than one colour, and the title in white.
        size_t white = 0;
        // Reads every second pixel in both directions, about a quarter of the picture, which is
        // enough to find the title and keeps the loop short.
        for (int y = 0; y < image->pixelHeight(); y += 2)
            for (int x = 0; x < image->pixelWidth(); x += 2) {
                const ui::Color c = image->pixelAt(x, y);
                if (c.red > 0.95 && c.green > 0.95 && c.blue > 0.95) ++white;
            }
        // More than 20 near-white samples are asked for, so that a few stray bright pixels do not
        // count as a title.
        EXPECT_GT(white, 20u);
        distinct.insert(got->body);
    }
    // Compares the picture bytes across covers and carousel together, so a book's cover and its
    // carousel picture must differ too.
    EXPECT_EQ(distinct.size(), links.size()) << "each book its own picture";

    // Only the pictures of known books, by plain id.
    for (const char* path : {"/picture/cover/999999.png", "/picture/cover/../../etc/passwd", "/picture/cover/.png",
                             "/picture/other/200101.png", "/picture/cover/200101.jpg"}) {
        const auto got = client.Get(path);
        ASSERT_TRUE(got) << path;
        EXPECT_EQ(got->status, 404) << path;
    }
}

TEST(DemoLibraryTags, TheDemoBooksTagsAreSentCommaSeparated)
{
    // No space and at least one comma means that each source must carry two or more tags, joined
    // without blanks.
    for (const auto& source : DemoLibrary::fortuneSources()) {
        EXPECT_EQ(source.tag.find(' '), std::string::npos) << source.tag;
        EXPECT_NE(source.tag.find(','), std::string::npos) << source.tag;
    }
}

TEST_F(DemoServerTest, ReadsMultipartAndLargeForms)
{
    auto client = test::loopbackClient(demo->baseURL());
    // The first two parts have no file name and act as form fields; the third is a file upload,
    // which must not disturb the reading of the others.
    const httplib::MultipartFormDataItems parts = {{"uuid", "iPhone-0007", "", ""}, {"gender", "2", "", ""},
                                                   {"file", "bytes", "a.jpg", "image/jpeg"}};
    const Reply multipart = decode(client.Post("/signup/auto_reg", parts));
    ASSERT_EQ(multipart.code(), kResultCodeSuccess);
    EXPECT_EQ(multipart.data()["reader_info"]["gender"], "2");

    // Far beyond httplib's own 8 KB limit for form bodies: 3000 characters of 9 bytes
    // each once percent-encoded.
    std::string longText;
    for (int i = 0; i < 3000; ++i) longText += "字";
    // The body comes to about 27,000 bytes. The call takes no "padding" field, so success shows
    // that the whole form was read and the extra field ignored.
    const Reply large = post("reader/get_my_info", with(account(multipart.data()), {{"padding", longText}}));
    EXPECT_EQ(large.code(), kResultCodeSuccess);
}

TEST_F(DemoServerTest, KeepsReadersAcrossRestartsInAnOwnerOnlyFile)
{
    const json login = registerDevice("iPhone-0008");
    // The old server is stopped and destroyed before the new one opens the same data directory, so
    // that two stores never work on one file.
    demo->stop();
    demo.reset();
    startServer();
    // The token was issued before the restart, so it has to be part of what is stored.
    EXPECT_EQ(post("reader/get_my_info", account(login)).code(), kResultCodeSuccess);
    // The numbering goes on after the stored readers.
    const json next = registerDevice("iPhone-0009");
    // Compared as numbers, because as strings "10" would sort before "9".
    EXPECT_GT(std::stoll(next["reader_info"].value("reader_id", "0")), std::stoll(login["reader_info"].value("reader_id", "0")));

    struct stat info {};
    ASSERT_EQ(::stat((dataDirectory() / server::ReaderStore::kFileName).c_str(), &info), 0);
    // Masks off the file type and keeps the permission bits: the owner may read and write, and
    // nobody else has access.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(DemoServerTest, RegistersFromManyThreadsAtOnce)
{
    // Sized before the threads start, so the vector never moves and each thread writes to its own
    // element without a lock.
    std::vector<std::string> accounts(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < accounts.size(); ++i)
        threads.emplace_back([&, i] {
            // Each thread makes its own client, and takes its index by value because the loop
            // variable goes on changing.
            auto client = test::loopbackClient(demo->baseURL());
            const auto result = client.Post("/signup/auto_reg", httplib::Params{{"uuid", "iPhone-T" + std::to_string(i)}});
            // Failures inside a thread just leave its slot empty; the check for "" after the joins
            // reports them.
            if (!result) return;
            const auto text = QMDecipherText(result->body, kPassPhrase);
            if (!text) return;
            const json envelope = json::parse(*text, nullptr, false);
            if (envelope.is_object() && envelope.value("code", "") == kResultCodeSuccess)
                accounts[i] = envelope["data"]["reader_info"].value("account", "");
        });
    // The accounts may be read only after every thread has finished.
    for (auto& thread : threads) thread.join();
    const std::set<std::string> distinct(accounts.begin(), accounts.end());
    // Fewer distinct values than threads would mean that two registrations were given the same
    // account.
    EXPECT_EQ(distinct.size(), accounts.size());
    EXPECT_EQ(distinct.count(""), 0u);
    EXPECT_EQ(demo->service().readers().readerCount(), accounts.size());
}

TEST(ReaderStore, RefusesAStateFileItCannotReadAndLeavesItAlone)
{
    test::TempSandbox sandbox;
    const auto path = sandbox.root() / server::ReaderStore::kFileName;
    // Three kinds of damage: text that is not JSON, a reader entry with nothing but an id, and an
    // object without the list of readers.
    for (const std::string& text : {std::string("not json"), std::string(R"({"readers":[{"reader_id":1}]})"),
                                   std::string(R"({"other":[]})")}) {
        ASSERT_TRUE(ns::writeFileAtomically(path, text));
        std::string error;
        EXPECT_FALSE(server::ReaderStore::open(sandbox.root(), error)) << text;
        // The message must name the file, so that whoever starts the server knows which one to
        // look at.
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
        // The refused file must keep its exact content: opening may not replace it with an empty
        // store, which would lose the readers.
        EXPECT_EQ(ns::readFile(path), text);
    }
}

TEST(DemoServer, SaysWhyItCannotStart)
{
    test::TempSandbox sandbox;
    std::string error;
    server::DemoServer first(fixtureLibrary(), server::ReaderStore::open(sandbox.root() / "a", error), kPassPhrase);
    ASSERT_TRUE(first.start(0, error)) << error;
    // A server that is already running refuses a second start.
    EXPECT_FALSE(first.start(0, error));

    // Uses a directory of its own, so that the port is the only thing the two servers compete for.
    server::DemoServer second(fixtureLibrary(), server::ReaderStore::open(sandbox.root() / "b", error), kPassPhrase);
    EXPECT_FALSE(second.start(first.port(), error));
    EXPECT_NE(error.find(std::to_string(first.port())), std::string::npos) << error;
    // 70000 lies above 65535, the highest TCP port, and must be refused, not cut down to 16 bits.
    EXPECT_FALSE(second.start(70000, error));
}

namespace {

// A scripted app's clock runs ahead of the wall's by its waits; the server started
// with its clock file keeps that time, run on by the real time since it was written,
// and keeps its own while the file holds no time.
TEST_F(DemoServerTest, AClockFileGivesTheServerTheTimeWrittenThere)
{
    using server::DemoService;
    const auto file = sandbox.root() / "clock";
    // Made once, before the file exists, and used throughout: the clock has to look at the file
    // again on later calls.
    const auto clock = DemoService::clockFromFile(file);
    const auto system = [] { return static_cast<int64_t>(std::time(nullptr)); };
    // Within a few seconds of `expected`, as a busy machine's real time runs on.
    const auto near = [](int64_t seen, int64_t expected) { return seen >= expected && seen <= expected + 5; };

    EXPECT_TRUE(near(clock(), system())) << "no file yet";
    struct Case {
        const char* written;
        std::optional<int64_t> kept; // nothing: the system's time
    };
    // A plain number counts with or without a newline. An empty file, a word, trailing letters, a
    // negative number and a value too large for 64 bits all fall back to the system's time.
    for (const auto& c : {Case{"4102444800\n", 4102444800}, Case{"1700000000", 1700000000}, Case{"", std::nullopt},
                          Case{"soon\n", std::nullopt}, Case{"17000x\n", std::nullopt}, Case{"-60\n", std::nullopt},
                          Case{"99999999999999999999\n", std::nullopt}}) {
        SCOPED_TRACE(c.written);
        ASSERT_TRUE(ns::writeFileAtomically(file, c.written));
        // Taken before the clock is read, because near() accepts no value earlier than the
        // expected one.
        const int64_t before = system();
        EXPECT_TRUE(near(clock(), c.kept.value_or(before)));
    }

    // The server's calls read it: a server on the file's clock says what time it is.
    ASSERT_TRUE(ns::writeFileAtomically(file, "4102444800\n"));
    std::string error;
    // The fixture's own server is still running on its store, so this one gets a separate
    // directory.
    auto readers = server::ReaderStore::open(sandbox.root() / "other-server", error);
    ASSERT_TRUE(readers) << error;
    // The fourth argument replaces the server's source of time. It is never started, as now() can
    // be asked without a port.
    server::DemoServer onTheFile(library, std::move(readers), kPassPhrase, clock);
    EXPECT_TRUE(near(onTheFile.service().now(), 4102444800));
}

} // namespace
