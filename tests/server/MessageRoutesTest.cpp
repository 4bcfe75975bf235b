// The demo server's messages, letters, works lists and reports: a new reader's greeting
// and first letter, newest first above the id asked for; a letter kept for its
// addressee and checked; each writer's works; reports recorded and checked.
#include "server/CommentStore.h"
#include "tests/server/DemoServiceFixture.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

// Sends calls straight to the service's handle() as logged-in readers and judges the reply codes
// and JSON that come back. A login's fields are the base of a request, and with() adds the
// parameters of the call to them. readerIdOf() and messages() turn such a login into the reader's
// id and message list, while bookIds() asks for a writer's works as a separate viewer. The works
// test swaps in its own library and calls open() before it asks for anything.
class MessageRoutesTest : public test::DemoServiceTest {
protected:
    std::string readerIdOf(const Fields& login)
    {
        return service->handle("reader/get_my_info", login).data["reader_info"].value("reader_id", "");
    }

    json messages(const Fields& login, const std::string& lastId = "0")
    {
        // The id is an exclusive lower bound, sent as text; "0" lies below every message and so
        // asks for the whole list.
        const auto reply = service->handle("reader/get_message_list", with(login, {{"last_message_id", lastId}}));
        // EXPECT and not ASSERT: the fatal form returns from the function without a value, which
        // only a void function allows.
        EXPECT_EQ(reply.code, kResultCodeSuccess) << reply.tip;
        return reply.data.value("message_list", json::array());
    }

    std::vector<std::string> bookIds(const std::string& readerId)
    {
        // The caller is a third reader, so the list cannot depend on the writer asking for it.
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
    // Fatal on a wrong size, because indexing a const json array past its end is undefined.
    ASSERT_EQ(list.size(), 2u);
    // The letter stands above the greeting. Type "2" is also what a letter sent by another reader
    // carries in the next test.
    EXPECT_EQ(list[0]["message_type"], "2");
    EXPECT_EQ(list[1]["message_type"], "1");
    EXPECT_GT(list[0]["message_id"].get<int64_t>(), list[1]["message_id"].get<int64_t>());
    EXPECT_EQ(list[0]["from_reader_info"]["reader_id"], "90002");
    EXPECT_EQ(list[0]["from_reader_info"]["reader_name"], server::CommentStore::demoReader("90002")->name);
    EXPECT_FALSE(list[0].value("sendtime", "").empty());

    // Only messages above the id asked for, and the greeting comes once.
    const std::string newest = std::to_string(list[0]["message_id"].get<int64_t>());
    // The newest id itself is not repeated: a client that sends back the highest id it holds gets
    // only what is new.
    EXPECT_TRUE(messages(me, newest).empty());
    EXPECT_EQ(messages(me).size(), 2u);
    // Asking from the greeting's id leaves the letter alone.
    EXPECT_EQ(messages(me, std::to_string(list[1]["message_id"].get<int64_t>())).size(), 1u);
    // An id that is no number is answered like "0", with both messages and no error.
    EXPECT_EQ(messages(me, "not a number").size(), 2u);
    EXPECT_EQ(service->handle("reader/get_message_list", {}).code, "200100") << "a login is needed";
}

TEST_F(MessageRoutesTest, ALetterIsKeptForItsAddressee)
{
    const Fields alice = login("device-a");
    const Fields bob = login("device-b");
    const json before = messages(bob);
    // Bob already has his first messages, so their highest id is taken before Alice writes. Asking
    // above it later leaves her letter alone in the list.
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
    // The limit of 1000 counts UTF-16 units, not bytes or characters. The four-byte sequence is
    // one character but two units, so 999 + 2 = 1001 is refused, although it makes only 1000
    // characters.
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
        // One comparison serves both outcomes: the code must be success exactly when the row says
        // the letter is taken.
        EXPECT_EQ(reply.code == kResultCodeSuccess, c.taken) << reply.tip;
        // A refusal has to carry a text that can be shown to the reader.
        if (!c.taken) {
            EXPECT_FALSE(reply.tip.empty());
        }
    }
}

// A reader's works are the books that reader wrote: two for one demo writer, one for
// another, none for a reader who wrote none; a book without a demo writer belongs to the
// uploader its detail page names.
TEST_F(MessageRoutesTest, WritersHaveTheirOwnWorksAndOthersNone)
{
    const auto& writers = server::CommentStore::demoReaders();
    std::vector<server::FortuneSource> sources;
    for (int i = 1; i <= 4; ++i)
        sources.push_back({"s" + std::to_string(i), "书" + std::to_string(i), "佚名", "1", "诗", "简介", 3000 + i, "一句话\n"});
    // Books 1 and 3 go to the second demo writer and book 2 to the first. Book 4 keeps no writer,
    // and the third demo writer gets no book, so each kind of answer has its case.
    sources[0].writerId = sources[2].writerId = writers[1].readerId;
    sources[1].writerId = writers[0].readerId;
    library = std::make_shared<const server::DemoLibrary>(server::DemoLibrary::fromSources(sources, {}));
    open();
    const auto& books = library->books();
    // The works come in library order, so the first and third book are expected in that sequence.
    EXPECT_EQ(bookIds(writers[1].readerId), (std::vector<std::string>{books[0].bookId, books[2].bookId}));
    EXPECT_EQ(bookIds(writers[0].readerId), (std::vector<std::string>{books[1].bookId}));
    EXPECT_TRUE(bookIds(writers[2].readerId).empty());
    // A book without a demo writer has an uploader whose id is "9" followed by the book's id.
    EXPECT_EQ(bookIds("9" + books[3].bookId), (std::vector<std::string>{books[3].bookId}));
    EXPECT_TRUE(bookIds("9" + books[0].bookId).empty()) << "a book with a demo writer is that writer's";
    EXPECT_TRUE(bookIds("nobody").empty());
    const auto reply = service->handle("reader/get_up_book_list", with(login("viewer"), {{"reader_id", writers[1].readerId}}));
    // The rows carry the latest chapter too, not just the book's own fields.
    EXPECT_TRUE(reply.data["book_list"][0].contains("last_chapter_info"));
    // The detail page names the writer as the book's uploader.
    const auto detail = service->handle("book/get_info_by_id", with(login("viewer"), {{"book_id", books[0].bookId}}));
    // Both calls must agree on the writer, or the detail page would lead to a works list without
    // the book.
    EXPECT_EQ(detail.data["up_reader_info"].value("reader_id", ""), writers[1].readerId);
}

TEST_F(MessageRoutesTest, ReportsAreCheckedAndAnswered)
{
    const Fields me = login("device-a");
    // Only "1" and "2" are taken as reasons. The last row pairs a valid reason with an unknown
    // reader, so that refusal can come only from the reader id.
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
            // The flag is a JSON boolean here, while the binding calls answer theirs as the text
            // "1" or "0".
            EXPECT_EQ(reply.data["is_success"], true);
        }
    }
}

} // namespace
