// The demo server's reader calls straight through DemoService: paid chapters locked
// until bought (catalogue, chapter text, book flag), the chapter purchase with its
// balance, its answer as the reading screen reads it, persistence, and the reading
// record answer.
#include "core/QMEnvelope.h"
#include "server/DemoService.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <fstream>

using nlohmann::json;
using server::DemoLibrary;
using server::DemoService;
using server::Envelope;

namespace {

// One book of six chapters in three volumes; chapters after the second are paid.
std::shared_ptr<const DemoLibrary> paidBook()
{
    // Six sentences, each parted from the next by a line with "%". Every sentence has four
    // characters, which fills a chapter of chapterCharacters = 4, so each becomes a chapter of its
    // own. Two chapters to a volume then give three volumes, and chapters 3 to 6 lie past the free
    // ones.
    std::vector<server::FortuneSource> sources{{"s1", "书一", "佚名", "1", "诗", "简介", 3001,
                                                "第一句话\n%\n第二句话\n%\n第三句话\n%\n第四句话\n%\n第五句话\n%\n第六句话\n"}};
    DemoLibrary::Options options;
    options.chapterCharacters = 4;
    options.chaptersPerDivision = 2;
    options.freeChapters = 2;
    return std::make_shared<const DemoLibrary>(DemoLibrary::fromSources(sources, options));
}

// Runs a DemoService over a ReaderStore whose files lie in a temporary folder. Each test logs in
// through login(), extends those fields with with() and sends them to handle(). Calling open()
// again stands for a restart: the service is new, but the folder, the library and the caller's
// login fields stay, so whatever is still known afterwards came from the files.
class ReaderRoutesTest : public ::testing::Test {
protected:
    void SetUp() override { open(); }

    void open()
    {
        std::string error;
        // A store that cannot be opened comes back empty and leaves its reason in error. The check
        // is fatal, because the service is built on the store.
        auto readers = server::ReaderStore::open(sandbox.root() / "server", error);
        ASSERT_TRUE(readers) << error;
        // The new service is complete before the assignment destroys the old one, so on a restart
        // everything must already be on disk; nothing written by a destructor would be seen. The
        // clock stands still, which lets tests compare times exactly.
        service = std::make_unique<DemoService>(library, std::move(readers), [] { return int64_t{1700000000}; });
    }

    DemoService::Fields login(const std::string& uuid)
    {
        // Registers by device id and keeps just the two fields that identify the reader in later
        // calls.
        const Envelope reply = service->handle("signup/auto_reg", {{"uuid", uuid}, {"gender", "1"}});
        EXPECT_EQ(reply.code, kResultCodeSuccess);
        return {{"account", reply.data["reader_info"].value("account", "")},
                {"login_token", reply.data.value("login_token", "")}};
    }

    static DemoService::Fields with(DemoService::Fields fields, const DemoService::Fields& more)
    {
        // A name present in both maps takes its value from more. The refusal test relies on this
        // to put a stale token over a good one. fields is a copy, so the caller's login stays as
        // it was.
        for (const auto& [name, value] : more) fields[name] = value;
        return fields;
    }

    // Finds a chapter by its number in the whole book, from 1 to 6, with two chapters to a volume.
    // For 3, (3 - 1) / 2 = 1 and (3 - 1) % 2 = 0: the first chapter of the second volume. 0 is not
    // allowed, as the unsigned subtraction would wrap round to a huge index.
    const server::DemoChapter& chapter(size_t index) const
    {
        const auto& book = library->books().front();
        return book.divisions[(index - 1) / 2].chapters[(index - 1) % 2];
    }

    // An empty account map is allowed and asks as a caller who is not logged in.
    Envelope chapterInfo(const DemoService::Fields& account, size_t index)
    {
        return service->handle("chapter/get_chapter_info", with(account, {{"chapter_id", chapter(index).chapterId}}));
    }

    // The balance is text, as the server sends it; tests convert it before they calculate.
    std::string balance(const DemoService::Fields& account)
    {
        return service->handle("reader/get_my_info", account).data["prop_info"].value("rest_qmb", "");
    }

    // Built once for each test and shared by every service that open() makes, so book and chapter
    // ids taken before a restart still fit after it.
    std::shared_ptr<const DemoLibrary> library = paidBook();
    // Declared before the service and therefore destroyed after it, so the service never outlives
    // its folder.
    test::TempSandbox sandbox;
    std::unique_ptr<DemoService> service;
};

TEST_F(ReaderRoutesTest, PaidChaptersAreLockedUntilBought)
{
    const auto account = login("device-1");
    const auto& book = library->books().front();
    // chapter() relies on six chapters in pairs, so a book cut in any other way ends the test
    // here.
    ASSERT_EQ(book.chapterAmount, 6);
    EXPECT_TRUE(book.isPaid());
    // Chapters 2 and 3 are the two sides of the border set by freeChapters = 2.
    EXPECT_FALSE(chapter(2).paid);
    EXPECT_TRUE(chapter(3).paid);
    EXPECT_EQ(chapter(3).unitQmb, DemoLibrary::chapterPrice(chapter(3).wordCount));

    // The catalogue says which chapters the caller may read, and their prices.
    const Envelope list = service->handle("chapter/get_updated_chapter_by_division_id",
                                          with(account, {{"division_id", book.divisions[1].divisionId}}));
    ASSERT_EQ(list.code, kResultCodeSuccess);
    // The second volume holds chapters 3 and 4, both paid, so the same three checks fit every row.
    for (const auto& item : list.data["chapter_list"]) {
        EXPECT_EQ(item.value("is_paid", ""), "1");
        EXPECT_EQ(item.value("auth_access", ""), "0");
        EXPECT_NE(item.value("unit_qmb", ""), "0");
    }

    // A free chapter comes with its text, a paid one without, to anyone.
    for (const auto& fields : {account, DemoService::Fields{}}) {
        const Envelope free = chapterInfo(fields, 1);
        EXPECT_EQ(free.data["chapter_info"].value("auth_access", ""), "1");
        EXPECT_FALSE(free.data["chapter_info"].value("txt_content", "").empty());
        const Envelope locked = chapterInfo(fields, 3);
        // A locked chapter is no error: the call succeeds, and only the access flag and the empty
        // texts show the lock.
        ASSERT_EQ(locked.code, kResultCodeSuccess);
        EXPECT_EQ(locked.data["chapter_info"].value("auth_access", ""), "0");
        // The fallback "x" makes a missing field fail: the text has to be present and empty.
        EXPECT_EQ(locked.data["chapter_info"].value("txt_content", "x"), "");
        EXPECT_EQ(locked.data["chapter_info"].value("chapter_content", "x"), "");
    }
}

TEST_F(ReaderRoutesTest, BuyingAChapterChargesOnceAndAnswersWhatTheReaderReads)
{
    const auto account = login("device-1");
    // Read before the purchase, so the test needs no knowledge of the starting amount and checks
    // only the difference.
    const std::string start = balance(account);
    ASSERT_FALSE(start.empty());
    const int64_t price = chapter(3).unitQmb;

    const Envelope bought = service->handle("chapter/buy", with(account, {{"chapter_id", chapter(3).chapterId}}));
    ASSERT_EQ(bought.code, kResultCodeSuccess) << bought.tip;
    EXPECT_EQ(bought.data["chapter_info"].value("chapter_id", ""), chapter(3).chapterId);
    EXPECT_EQ(bought.data["chapter_info"].value("auth_access", ""), "1");
    EXPECT_EQ(bought.data["prop_info"].value("rest_qmb", ""), std::to_string(std::stoll(start) - price));
    // The outer book_info is the shelf entry with its own mod_time; the inner one is the book
    // itself.
    EXPECT_EQ(bought.data["book_info"]["book_info"].value("book_id", ""), library->books().front().bookId);
    EXPECT_TRUE(bought.data["book_info"]["book_info"].contains("last_chapter_info"));
    EXPECT_TRUE(bought.data["book_info"].contains("mod_time"));
    EXPECT_FALSE(bought.data.value("shelf_id", "").empty());

    // The text now comes; a second purchase of it charges nothing.
    const Envelope text = chapterInfo(account, 3);
    EXPECT_EQ(text.data["chapter_info"].value("auth_access", ""), "1");
    EXPECT_FALSE(text.data["chapter_info"].value("txt_content", "").empty());
    // Buying again is answered as a success, so only the balance below can show that nothing was
    // charged.
    const Envelope again = service->handle("chapter/buy", with(account, {{"chapter_id", chapter(3).chapterId}}));
    EXPECT_EQ(again.code, kResultCodeSuccess);
    EXPECT_EQ(balance(account), std::to_string(std::stoll(start) - price));

    // Another reader has not bought it; the purchase outlives a restart.
    EXPECT_EQ(chapterInfo(login("device-2"), 3).data["chapter_info"].value("auth_access", ""), "0");
    open();
    // The same login fields are used after the restart, so the token has to survive along with the
    // purchase.
    EXPECT_EQ(chapterInfo(account, 3).data["chapter_info"].value("auth_access", ""), "1");
    EXPECT_EQ(balance(account), std::to_string(std::stoll(start) - price));
}

TEST_F(ReaderRoutesTest, PurchaseRefusals)
{
    const auto account = login("device-1");
    struct Case {
        DemoService::Fields fields;
        std::string code;
    };
    // An unknown chapter and a free one get the same code, as neither can be bought. The last two
    // rows name a chapter that is for sale, once without a login and once with a token that
    // replaces the good one, so there the login alone is refused.
    const std::vector<Case> cases = {
        {with(account, {{"chapter_id", "nope"}}), std::string(server::kCodeNotFound)},
        {with(account, {{"chapter_id", chapter(1).chapterId}}), std::string(server::kCodeNotFound)},
        {{{"chapter_id", chapter(3).chapterId}}, std::string(kResultCodeLoginTokenOutTime)},
        {with(account, {{"chapter_id", chapter(3).chapterId}, {"login_token", "stale"}}),
         std::string(kResultCodeLoginTokenOutTime)},
    };
    for (const auto& c : cases) EXPECT_EQ(service->handle("chapter/buy", c.fields).code, c.code);
    // None of the refused calls may have unlocked the chapter on the way.
    EXPECT_EQ(chapterInfo(account, 3).data["chapter_info"].value("auth_access", ""), "0");
}

TEST_F(ReaderRoutesTest, ABalanceBelowThePriceBuysNothing)
{
    const auto account = login("device-1");
    // Wallets are filed under the reader id, not the account, so the id is fetched before the file
    // is written.
    const std::string readerId =
        service->handle("reader/get_my_info", account).data["reader_info"].value("reader_id", "");
    // A reader whose balance is one short of the price.
    const int64_t price = chapter(3).unitQmb;
    // The nested braces become objects keyed by name: "wallets" holds the reader id, and under it
    // stand the balance and an empty list of bought chapters.
    const json state = {{"wallets", {{readerId, {{"balance", price - 1}, {"chapters", json::array()}}}}}};
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // when open() reads it.
    std::ofstream(sandbox.root() / "server" / "purchases.json") << state.dump();
    open();
    // Shows that the prepared wallet was really loaded; otherwise the refusal below could have
    // another cause.
    EXPECT_EQ(balance(account), std::to_string(price - 1));
    const Envelope reply = service->handle("chapter/buy", with(account, {{"chapter_id", chapter(3).chapterId}}));
    EXPECT_NE(reply.code, kResultCodeSuccess);
    EXPECT_EQ(reply.tip, "余额不足");
    EXPECT_EQ(chapterInfo(account, 3).data["chapter_info"].value("auth_access", ""), "0");
    // A refused purchase must not take part of the price either.
    EXPECT_EQ(balance(account), std::to_string(price - 1));
}

TEST_F(ReaderRoutesTest, AnUnreadablePurchasesFileStartsEmptyAndIsReplacedOnTheNextPurchase)
{
    // Does nothing if the folder already exists, and lets the write below succeed if it does not.
    std::filesystem::create_directories(sandbox.root() / "server");
    std::ofstream(sandbox.root() / "server" / "purchases.json") << "not json";
    open();
    const auto account = login("device-1");
    // The purchase succeeds, so a wallet started from nothing holds at least the price of this
    // chapter.
    EXPECT_EQ(service->handle("chapter/buy", with(account, {{"chapter_id", chapter(3).chapterId}})).code,
              kResultCodeSuccess);
    // This second restart reads the file written by the purchase. Had the unreadable text stayed
    // in place, the chapter would be locked again.
    open();
    EXPECT_EQ(chapterInfo(account, 3).data["chapter_info"].value("auth_access", ""), "1");
}

TEST_F(ReaderRoutesTest, ReadingRecordAnswersWhatTheReaderReads)
{
    const auto account = login("device-1");
    const auto& book = library->books().front();
    // The new reader's shelf holds the library's first book.
    const Envelope reply = service->handle(
        "bookshelf/set_last_read_chapter",
        with(account, {{"book_id", book.bookId}, {"last_read_chapter_id", chapter(2).chapterId}}));
    ASSERT_EQ(reply.code, kResultCodeSuccess);
    EXPECT_EQ(reply.data.value("is_success", false), true);
    // The time is the fixture's fixed clock, sent as a number and not as text.
    EXPECT_EQ(reply.data.value("last_read_chapter_update_time", int64_t{0}), 1700000000);
}

} // namespace

namespace {

TEST_F(ReaderRoutesTest, FavorPutsTheBookOnTheFirstShelfOnceAndAnswersIt)
{
    const auto account = login("device-favor");
    const auto& book = library->books().front();
    // The id comes from the first entry of the shelf list, the shelf that favor is expected to use
    // without being told.
    const std::string shelfId =
        service->handle("bookshelf/get_shelf_list", account).data["shelf_list"][0].value("shelf_id", "");
    ASSERT_FALSE(shelfId.empty());
    // Asks the server on every call, so each check sees the shelf as it is at that moment.
    auto shelfBooks = [&] {
        std::vector<std::string> ids;
        const Envelope list = service->handle("bookshelf/get_shelf_book_list", with(account, {{"shelf_id", shelfId}}));
        for (const auto& item : list.data["book_list"]) ids.push_back(item["book_info"].value("book_id", ""));
        return ids;
    };
    // The new reader's shelf holds the demo book; it is taken off first.
    ASSERT_EQ(service->handle("bookshelf/delete_shelf_book", with(account, {{"shelf_id", shelfId}, {"book_id", book.bookId}})).code,
              kResultCodeSuccess);
    ASSERT_TRUE(shelfBooks().empty());

    // Twice: the book is on the shelf once, and each answer is the book on that shelf.
    for (int i = 0; i < 2; ++i) {
        // The request names no shelf; the answer has to say which one was used.
        const Envelope favor = service->handle("bookshelf/favor", with(account, {{"book_id", book.bookId}}));
        ASSERT_EQ(favor.code, kResultCodeSuccess) << favor.tip;
        const auto& entry = favor.data["reader_book_info"];
        EXPECT_EQ(entry["book_info"].value("book_id", ""), book.bookId);
        EXPECT_EQ(entry["book_info"].value("book_name", ""), book.bookName);
        EXPECT_FALSE(entry.value("mod_time", "").empty());
        // Putting a book on the shelf is not a purchase.
        EXPECT_EQ(entry.value("is_buy", ""), "0");
        EXPECT_EQ(favor.data.value("shelf_id", ""), shelfId);
        EXPECT_EQ(shelfBooks(), std::vector<std::string>{book.bookId});
    }

    // It stays there across a restart of the server.
    service.reset();
    open();
    EXPECT_EQ(shelfBooks(), std::vector<std::string>{book.bookId});

    // Refusals: an unknown book, and a caller that is not logged in.
    EXPECT_EQ(service->handle("bookshelf/favor", with(account, {{"book_id", "../1"}})).code, server::kCodeNotFound);
    EXPECT_NE(service->handle("bookshelf/favor", {{"book_id", book.bookId}}).code, kResultCodeSuccess);
}

} // namespace

namespace {

TEST_F(ReaderRoutesTest, ChapterReportsAreKeptInTheFeedbackLogAcrossRestarts)
{
    const auto account = login("dev-report");
    // The content holds a line break on purpose. The log keeps one JSON value per line, so the
    // break must be stored escaped or the entry would fall apart into two lines.
    const Envelope sent =
        service->handle("setting/app_feedback", with(account, {{"feedback_type", "2"}, {"feedback_content", "书一 第一章\n错字"}}));
    ASSERT_EQ(sent.code, kResultCodeSuccess);
    // Refused: no login, a type sent empty or that is no number, no text; none is logged.
    EXPECT_EQ(service->handle("setting/app_feedback", {{"feedback_type", "1"}, {"feedback_content", "x"}}).code, "200100");
    // An empty type is refused, while a report with no type field at all is accepted further down;
    // the two must not be treated alike.
    for (const auto& [type, content] : std::vector<std::pair<std::string, std::string>>{
             {"", "x"}, {"二", "x"}, {"-1", "x"}, {"1", ""}})
        EXPECT_NE(service->handle("setting/app_feedback", with(account, {{"feedback_type", type}, {"feedback_content", content}}))
                      .code,
                  kResultCodeSuccess)
            << type << "/" << content;
    // Reports sent after the restart have to be added to the log and must not start it afresh.
    open();
    ASSERT_EQ(service->handle("setting/app_feedback", with(login("dev-report"), {{"feedback_type", "1"}, {"feedback_content", "再报"}}))
                  .code,
              kResultCodeSuccess);
    // General feedback on the app sends no type at all: logged as type 0.
    ASSERT_EQ(service->handle("setting/app_feedback", with(login("dev-report"), {{"feedback_content", "很好用"}})).code,
              kResultCodeSuccess);
    // The service is still running while the log is read, so each report must have reached the
    // file by the time its call was answered.
    std::ifstream log(sandbox.root() / "server" / "feedback.log");
    std::vector<json> lines;
    // json::parse throws on a line that is not complete JSON, so a report spread over two lines
    // fails the test here.
    for (std::string line; std::getline(log, line);) lines.push_back(json::parse(line));
    // One report before the restart and two after it make three; the five refused ones left no
    // line.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].value("feedback_type", ""), "0");
    EXPECT_EQ(lines[0].value("feedback_type", ""), "2");
    EXPECT_EQ(lines[0].value("feedback_content", ""), "书一 第一章\n错字");
    // The request carries an account and a token but no reader id, so the server adds the id to
    // the entry itself.
    EXPECT_FALSE(lines[0].value("reader_id", "").empty());
    EXPECT_EQ(lines[1].value("feedback_content", ""), "再报");
}

TEST_F(ReaderRoutesTest, ShareInfoIsTheBooksShareDictionary)
{
    const auto& book = library->books().front();
    // Sent without a login: a book's share data is open to any caller.
    const Envelope reply = service->handle("book/get_share_info", {{"book_id", book.bookId}});
    ASSERT_EQ(reply.code, kResultCodeSuccess);
    EXPECT_EQ(reply.data.value("book_name", ""), book.bookName);
    EXPECT_EQ(reply.data.value("author_name", ""), book.authorName);
    EXPECT_EQ(reply.data.value("description", ""), book.description);
    EXPECT_FALSE(reply.data.value("cover", "").empty());
    // Only the book's id has to occur somewhere in the address; its form is left open.
    EXPECT_NE(reply.data.value("share_url", "").find(book.bookId), std::string::npos);
    EXPECT_EQ(service->handle("book/get_share_info", {{"book_id", "nope"}}).code, server::kCodeNotFound);
}

} // namespace
