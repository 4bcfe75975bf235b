// The demo server's spending calls: tickets, rewards, the price of the rest of a book
// and its purchase, each checked against the reader's wallet and refused with a code
// and a tip; the wallet kept across a restart; the monthly-ticket help page.
#include "server/DemoRoutes.h"
#include "tests/server/DemoServiceFixture.h"

#include <gtest/gtest.h>

using nlohmann::json;
using server::DemoWallet;
using server::Envelope;

namespace {

// These tests spend from a reader's wallet and compare it with the DemoWallet start values and the
// prices held by the library. The constructor builds a one-book library of known shape, login()
// gives a fresh reader, and prop() asks the service for the wallet again after a call. Expected
// amounts are computed from those constants and from each chapter's unitQmb, so they follow a
// change of either. A refusal must leave the wallet as it was, and a purchase must survive open().
class SpendRoutesTest : public test::DemoServiceTest {
protected:
    // GoogleTest constructs the fixture before it calls SetUp, so this library is already in place
    // when SetUp runs.
    SpendRoutesTest()
    {
        // One book of six chapters; all after the second paid (1 each at 4 characters).
        std::vector<server::FortuneSource> sources{
            {"s1", "书一", "佚名", "1", "诗", "简介", 3001,
             "第一句话\n%\n第二句话\n%\n第三句话\n%\n第四句话\n%\n第五句话\n%\n第六句话\n"}};
        server::DemoLibrary::Options options;
        // Each of the six entries is four characters long and becomes one chapter. Two chapters to
        // a division give three divisions: chapter 3 is divisions[1].chapters[0] and chapter 6 is
        // divisions[2].chapters[1]. The tests below index by this layout, so changing the text or
        // these options moves their chapters.
        options.chapterCharacters = 4;
        options.chaptersPerDivision = 2;
        options.freeChapters = 2;
        library = std::make_shared<const server::DemoLibrary>(server::DemoLibrary::fromSources(sources, options));
    }

    // The library is read at the time of the call, so a test that replaces it gets the id of the
    // new book.
    std::string bookId() const { return library->books().front().bookId; }

    json prop(const Fields& account)
    {
        // The wallet is asked for anew and not taken from the reply to a spending call, so it also
        // shows what a refused call left.
        return service->handle("reader/get_my_info", account).data["prop_info"];
    }
};

TEST_F(SpendRoutesTest, ANewReaderHasAFewTicketsAndEnoughForAFewChapters)
{
    const auto account = login("spend-1");
    const json p = prop(account);
    // Amounts are sent as text. A missing entry gives an empty string, which cannot equal a number
    // written out.
    EXPECT_EQ(p.value("rest_qmb", ""), std::to_string(DemoWallet::kStartBalance));
    EXPECT_EQ(p.value("rest_yp", ""), std::to_string(DemoWallet::kStartMonthTickets));
    EXPECT_EQ(p.value("rest_recommend", ""), std::to_string(DemoWallet::kStartRecommendTickets));
    // The start values must leave something to spend, since the table in the next test takes one
    // ticket away and expects the rest.
    EXPECT_GT(DemoWallet::kStartMonthTickets, 0);
    EXPECT_GT(DemoWallet::kStartRecommendTickets, 0);
}

TEST_F(SpendRoutesTest, TicketsAndRewardsAreCheckedAndSpent)
{
    const auto account = login("spend-2");
    // A row names the call, its fields, the expected code, and the wallet entry to look at
    // afterwards with its expected amount.
    struct Case {
        const char* path;
        Fields fields;
        std::string code;     // kResultCodeSuccess or the refusal
        const char* field;    // prop_info entry afterwards
        int64_t expected;
    };
    const int64_t yp = DemoWallet::kStartMonthTickets, rec = DemoWallet::kStartRecommendTickets;
    const int64_t qmb = DemoWallet::kStartBalance;
    // The rows share one reader and run in order, so each starts from what the last one left. For
    // rest_yp, asking for yp + 1 is refused and leaves yp, then exactly yp is spent and leaves 0.
    // A count of 0, a negative one or "1x" is refused as malformed, not as too much. In the last
    // row the wallet is empty as well, yet the code is that of the unknown book: the book is
    // checked before the balance.
    const std::vector<Case> cases = {
        {"book/give_recommend", {{"count", std::to_string(rec + 1)}}, "300006", "rest_recommend", rec},
        {"book/give_recommend", {{"count", "1"}}, std::string(kResultCodeSuccess), "rest_recommend", rec - 1},
        {"book/give_yp", {{"count", std::to_string(yp + 1)}}, "300006", "rest_yp", yp},
        {"book/give_yp", {{"count", std::to_string(yp)}}, std::string(kResultCodeSuccess), "rest_yp", 0},
        {"book/give_yp", {{"count", "0"}}, "300007", "rest_yp", 0},
        {"book/give_yp", {{"count", "-1"}}, "300007", "rest_yp", 0},
        {"book/give_yp", {{"count", "1x"}}, "300007", "rest_yp", 0},
        {"book/reward", {{"qmb", std::to_string(qmb + 1)}}, "300005", "rest_qmb", qmb},
        {"book/reward", {{"qmb", std::to_string(qmb)}}, std::string(kResultCodeSuccess), "rest_qmb", 0},
        {"book/reward", {{"qmb", "1"}}, "300005", "rest_qmb", 0},
        {"book/give_yp", {{"count", "1"}, {"book_id", "nope"}}, "300003", "rest_yp", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.fields.begin()->second);
        Fields fields = with(account, {{"book_id", bookId()}});
        // The row's fields go in after the real book id, so the last row can put an unknown id in
        // its place.
        for (const auto& [name, value] : c.fields) fields[name] = value;
        const Envelope reply = service->handle(c.path, fields);
        EXPECT_EQ(reply.code, c.code);
        if (c.code != kResultCodeSuccess) {
            EXPECT_FALSE(reply.tip.empty());
        } else {
            EXPECT_EQ(reply.data["prop_info"].value(c.field, ""), std::to_string(c.expected));
        }
        // This runs for refusals as well and proves that they took nothing.
        EXPECT_EQ(prop(account).value(c.field, ""), std::to_string(c.expected));
    }
    // Another reader's wallet is its own; a call without a login is refused.
    const auto other = login("spend-3");
    // The first reader has spent everything by now, so a shared wallet would show 0 here.
    EXPECT_EQ(prop(other).value("rest_qmb", ""), std::to_string(qmb));
    EXPECT_EQ(service->handle("book/give_yp", {{"book_id", bookId()}, {"count", "1"}}).code, "200100");
}

TEST_F(SpendRoutesTest, TheRestOfTheBookIsPricedAndBoughtWhole)
{
    const auto account = login("spend-4");
    // This refers into the library itself, which must not be replaced while the test still uses
    // it.
    const auto& book = library->books().front();
    // Chapter 3 bought alone first.
    const auto& third = book.divisions[1].chapters[0];
    ASSERT_EQ(service->handle("chapter/buy", with(account, {{"chapter_id", third.chapterId}})).code, kResultCodeSuccess);
    // At a price of 1 this is the start balance less 1.
    const int64_t afterOne = DemoWallet::kStartBalance - third.unitQmb;

    Envelope price = service->handle("book/get_price", with(account, {{"book_id", bookId()}}));
    ASSERT_EQ(price.code, kResultCodeSuccess);
    const json info = price.data["buy_info"];
    // Six chapters less two free ones and the one just bought leave three. The count and the price
    // are JSON numbers, unlike the wallet's amounts.
    EXPECT_EQ(info["chapter_num"], 3);
    // Chapters 4, 5 and 6 are left.
    const int64_t total = book.divisions[1].chapters[1].unitQmb + book.divisions[2].chapters[0].unitQmb
                          + book.divisions[2].chapters[1].unitQmb;
    // At 1 a chapter the total is 3, and after the purchase the wallet is 4 below its start.
    EXPECT_EQ(info["price"], total);
    EXPECT_EQ(info["first_chapter_info"].value("chapter_id", ""), book.divisions[1].chapters[1].chapterId);
    EXPECT_EQ(info["last_chapter_info"].value("chapter_id", ""), book.lastChapter().chapterId);

    Envelope bought = service->handle("book/buy", with(account, {{"book_id", bookId()}}));
    ASSERT_EQ(bought.code, kResultCodeSuccess);
    EXPECT_EQ(bought.data["prop_info"].value("rest_qmb", ""), std::to_string(afterOne - total));
    // The outer book_info holds the reader's side, such as is_buy; the inner one is the record of
    // the book.
    EXPECT_EQ(bought.data["book_info"]["book_info"].value("book_id", ""), bookId());
    EXPECT_TRUE(bought.data["book_info"]["book_info"].contains("last_chapter_info"));
    EXPECT_EQ(bought.data["book_info"].value("is_buy", ""), "1");
    EXPECT_FALSE(bought.data.value("shelf_id", "").empty());
    // The chapters this purchase opened, chapter 3 (bought before) not among them.
    EXPECT_EQ(bought.data["chapter_id_list"],
              (json{book.divisions[1].chapters[1].chapterId, book.divisions[2].chapters[0].chapterId,
                    book.divisions[2].chapters[1].chapterId}));
    // Every chapter now reads; nothing is left, so a second purchase is refused.
    const Envelope text = service->handle("chapter/get_chapter_info",
                                          with(account, {{"chapter_id", book.lastChapter().chapterId}}));
    EXPECT_EQ(text.data["chapter_info"].value("auth_access", ""), "1");
    price = service->handle("book/get_price", with(account, {{"book_id", bookId()}}));
    EXPECT_EQ(price.data["buy_info"]["chapter_num"], 0);
    // With no chapter left the entry is absent altogether, not empty.
    EXPECT_FALSE(price.data["buy_info"].contains("first_chapter_info"));
    // A purchase of nothing gets the same code as an unknown book in the ticket table.
    EXPECT_EQ(service->handle("book/buy", with(account, {{"book_id", bookId()}})).code, "300003");

    // The wallet outlives a restart.
    open();
    // The login fields are those from before the restart, so the token has to be kept along with
    // the wallet.
    EXPECT_EQ(prop(account).value("rest_qmb", ""), std::to_string(afterOne - total));
}

TEST_F(SpendRoutesTest, AWholeBookBeyondTheBalanceIsRefused)
{
    // A book of many paid chapters costs more than a new reader holds.
    std::string text;
    // Forty entries of 20 characters make 800 characters, set against 4 to a chapter and a single
    // free chapter.
    for (int i = 0; i < 40; ++i) text += "一二三四五六七八九十一二三四五六七八九十\n%\n";
    std::vector<server::FortuneSource> sources{{"s1", "长书", "佚名", "1", "诗", "简介", 3009, text}};
    server::DemoLibrary::Options options;
    options.chapterCharacters = 4;
    options.freeChapters = 1;
    library = std::make_shared<const server::DemoLibrary>(server::DemoLibrary::fromSources(sources, options));
    // The service has to be reopened to work on the library just put in; login and bookId() come
    // after that.
    open();
    const auto account = login("spend-5");
    const Envelope price = service->handle("book/get_price", with(account, {{"book_id", bookId()}}));
    // The refusal below proves something just when the book really costs more than the start
    // balance, so the test stops here if it does not.
    ASSERT_GT(price.data["buy_info"]["price"].get<int64_t>(), DemoWallet::kStartBalance);
    const Envelope refused = service->handle("book/buy", with(account, {{"book_id", bookId()}}));
    EXPECT_EQ(refused.code, "300005");
    // The purchase is all or nothing: the balance would have paid for some chapters, but none is
    // charged.
    EXPECT_EQ(prop(account).value("rest_qmb", ""), std::to_string(DemoWallet::kStartBalance));
}

TEST_F(SpendRoutesTest, TheHelpPageIsAPlainPage)
{
    const auto page = service->page("/setting/view_yp");
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("如何获得月票"), std::string::npos);
    EXPECT_NE(page->contentType.find("text/html"), std::string::npos);
    // An unknown page gives no result, and neither does the path of a call that handle() answers.
    EXPECT_FALSE(service->page("setting/none"));
    EXPECT_FALSE(service->page("book/get_price"));
}

} // namespace
