// The demo server's messages, letters, works lists and reports: a new reader's greeting
// and first letter, newest first above the id asked for; a letter kept for its
// addressee and checked; each writer's works; reports recorded and checked.
#include "server/CommentStore.h"
#include "tests/server/DemoServiceFixture.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

class MessageRoutesTest : public test::DemoServiceTest {
protected:
    std::string readerIdOf(const Fields& login)
    {
        return service->handle("reader/get_my_info", login).data["reader_info"].value("reader_id", "");
    }

    json messages(const Fields& login, const std::string& lastId = "0")
    {
        const auto reply = service->handle("reader/get_message_list", with(login, {{"last_message_id", lastId}}));
        EXPECT_EQ(reply.code, kResultCodeSuccess) << reply.tip;
        return reply.data.value("message_list", json::array());
    }

    std::vector<std::string> bookIds(const std::string& readerId)
    {
        const auto reply = service->handle("reader/get_up_book_list", with(login("viewer"), {{"reader_id", readerId}}));
        EXPECT_EQ(reply.code, kResultCodeSuccess) << reply.tip;
        std::vector<std::string> ids;
        for (const auto& book : reply.data["book_list"]) ids.push_back(book.value("book_id", ""));
        return ids;
    }
};

TEST_F(MessageRoutesTest, ANewReaderFindsAGreetingAndALetterNewestFirst)
{
    const Fields me = login("device-a");
    const json list = messages(me);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["message_type"], "2");
    EXPECT_EQ(list[1]["message_type"], "1");
    EXPECT_GT(list[0]["message_id"].get<int64_t>(), list[1]["message_id"].get<int64_t>());
    EXPECT_EQ(list[0]["from_reader_info"]["reader_id"], "90002");
    EXPECT_EQ(list[0]["from_reader_info"]["reader_name"], server::CommentStore::demoReader("90002")->name);
    EXPECT_FALSE(list[0].value("sendtime", "").empty());

    // Only messages above the id asked for, and the greeting comes once.
    const std::string newest = std::to_string(list[0]["message_id"].get<int64_t>());
    EXPECT_TRUE(messages(me, newest).empty());
    EXPECT_EQ(messages(me).size(), 2u);
    EXPECT_EQ(messages(me, std::to_string(list[1]["message_id"].get<int64_t>())).size(), 1u);
    EXPECT_EQ(messages(me, "not a number").size(), 2u);
    EXPECT_EQ(service->handle("reader/get_message_list", {}).code, "200100") << "a login is needed";
}

TEST_F(MessageRoutesTest, ALetterIsKeptForItsAddressee)
{
    const Fields alice = login("device-a");
    const Fields bob = login("device-b");
    const json before = messages(bob);
    const std::string newest = std::to_string(before[0]["message_id"].get<int64_t>());

    const auto sent = service->handle("reader/send_message",
                                      with(alice, {{"reader_id", readerIdOf(bob)}, {"message_content", " 你好 "}}));
    ASSERT_EQ(sent.code, kResultCodeSuccess) << sent.tip;
    const json arrived = messages(bob, newest);
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_EQ(arrived[0]["message_type"], "2");
    EXPECT_EQ(arrived[0]["message_content"], " 你好 ") << "kept as typed";
    EXPECT_EQ(arrived[0]["from_reader_info"]["reader_id"], readerIdOf(alice));

    // Letters to the demo community are taken too.
    EXPECT_EQ(service->handle("reader/send_message", with(alice, {{"reader_id", "90002"}, {"message_content", "谢谢"}})).code,
              kResultCodeSuccess);
}

TEST_F(MessageRoutesTest, LettersAreChecked)
{
    const Fields alice = login("device-a");
    const std::string bob = readerIdOf(login("device-b"));
    const struct {
        const char* name;
        std::string to;
        std::string content;
        bool taken;
    } cases[] = {
        {"1000 units", bob, std::string(1000, 'a'), true},
        {"1001 units", bob, std::string(1001, 'a'), false},
        {"999 units and a wide character", bob, std::string(999, 'a') + "\xF0\x9F\x98\x80", false},
        {"empty", bob, "", false},
        {"not UTF-8", bob, "\xFF\xFE", false},
        {"an unknown reader", "nobody", "你好", false},
        {"no reader", "", "你好", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reply =
            service->handle("reader/send_message", with(alice, {{"reader_id", c.to}, {"message_content", c.content}}));
        EXPECT_EQ(reply.code == kResultCodeSuccess, c.taken) << reply.tip;
        if (!c.taken) {
            EXPECT_FALSE(reply.tip.empty());
        }
    }
}

TEST_F(MessageRoutesTest, WritersHaveWorksAndOthersNone)
{
    const auto& books = library->books();
    // A book's uploader, as its detail page names it, has that book.
    EXPECT_EQ(bookIds("9" + books[1].bookId), (std::vector<std::string>{books[1].bookId}));
    // The demo community's authors and uploaders share the books out; each book once.
    std::vector<std::string> all;
    for (const auto& reader : server::CommentStore::demoReaders()) {
        const auto ids = bookIds(reader.readerId);
        const bool writer = std::string_view(reader.isAuthor) == "1" || std::string_view(reader.isUploader) == "1";
        if (!writer) {
            EXPECT_TRUE(ids.empty()) << reader.readerId;
        }
        all.insert(all.end(), ids.begin(), ids.end());
    }
    EXPECT_EQ(all.size(), books.size());
    EXPECT_FALSE(bookIds(server::CommentStore::demoReaders()[0].readerId).empty());
    EXPECT_TRUE(bookIds("nobody").empty());
    const auto reply = service->handle("reader/get_up_book_list", with(login("viewer"), {{"reader_id", "9" + books[0].bookId}}));
    EXPECT_TRUE(reply.data["book_list"][0].contains("last_chapter_info"));
}

TEST_F(MessageRoutesTest, ReportsAreCheckedAndAnswered)
{
    const Fields me = login("device-a");
    const struct {
        const char* name;
        std::string readerId;
        std::string type;
        bool taken;
    } cases[] = {
        {"an unhealthy avatar", "90003", "1", true},
        {"improper content", "90003", "2", true},
        {"no such reason", "90003", "3", false},
        {"no reason", "90003", "", false},
        {"an unknown reader", "nobody", "1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reply = service->handle("reader/inform", with(me, {{"reader_id", c.readerId}, {"inform_type", c.type}}));
        EXPECT_EQ(reply.code == kResultCodeSuccess, c.taken) << reply.tip;
        if (c.taken) {
            EXPECT_EQ(reply.data["is_success"], true);
        }
    }
}

} // namespace
