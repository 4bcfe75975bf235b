// A change's end reaches its maker once, on the window he sees, whatever came between his
// tap and its answer: another reader holding the app when the answer came, another
// reader's identical cast on this device, a month of casts of one kind before it, a
// gateway that passed it on late while he stayed on the page, a server in maintenance
// that never made it. Told as its maker's word: its success text when made, the network's
// failure when found not made once it can no longer arrive; nothing of it to anyone else.
#include "tests/purchase/spend/SpendFixture.h"

#include "account/QMAccountChange.h"
#include "core/QMConfig.h"
#include "core/dal/QMChapterDAL.h"
#include "core/model/QMEveryChapter.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMChangeJournal.h"
#include "core/net/QMServerPaths.h"
#include "core/net/QMWebInstance.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Sandbox.h"
#include "purchase/spend/TJConsumeManager.h"
#include "tests/support/BadAnswers.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace spendtest::changeends {
namespace {

using nlohmann::json;

constexpr const char* kTicketMade = "投月票成功";
constexpr const char* kNetworkFailure = "网络连接失败";
constexpr const char* kNotKnown = "正在处理中";
// Past the time a request the client gave up on may still take to reach the server.
constexpr double kPastALateArrival = 40;

// The server's side: each reader's monthly tickets and the book's support records, newest
// first, stamped with the server's time of day.
struct Server {
    std::mutex mutex;
    std::map<std::string, std::int64_t> tickets = {{"7", 5000}, {"8", 5000}};
    json records = json::array({{{"reader_info", {{"reader_id", "9"}}},
                                 {"operate_type", "1"},
                                 {"num", "1"},
                                 {"operate_time", "2000-01-01 00:00:00"}}});
    int casts = 0;

    static std::string readerOf(const test::FakeRequest& request)
    {
        return request.field("account") == "reader2" ? "8" : "7";
    }
    json record(const std::string& reader)
    {
        return {{"prop_info", {{"rest_yp", std::to_string(tickets[reader])}, {"rest_qmb", "1000"}, {"rest_recommend", "5"}}},
                {"reader_info", {{"account", reader == "8" ? "reader2" : "reader1"}, {"reader_id", reader}}}};
    }
    json cast(const test::FakeRequest& request)
    {
        std::lock_guard lock(mutex);
        const std::string reader = readerOf(request);
        ++casts;
        --tickets[reader];
        addRecord(reader, ns::now());
        return record(reader);
    }
    // `count` casts of other readers, stamped `at`: newer than his, they fill the page.
    void othersCast(int count, double at)
    {
        std::lock_guard lock(mutex);
        for (int i = 0; i < count; ++i) addRecord("9", at);
    }
    // A monthly ticket's support record of `reader`, newest, stamped `at` in the server's time.
    void addRecord(const std::string& reader, double at)
    {
        const std::time_t seconds = static_cast<std::time_t>(at);
        std::tm parts{};
        gmtime_r(&seconds, &parts);
        char time[32];
        std::strftime(time, sizeof time, "%Y-%m-%d %H:%M:%S", &parts);
        records.insert(records.begin(), json{{"reader_info", {{"reader_id", reader}}},
                                             {"operate_type", "1"},
                                             {"num", "1"},
                                             {"operate_time", time}});
    }
    json readerRecord(const test::FakeRequest& request)
    {
        std::lock_guard lock(mutex);
        return record(readerOf(request));
    }
    json page()
    {
        std::lock_guard lock(mutex);
        json listed = json::array();
        for (const auto& item : records)
            if (listed.size() < 50) listed.push_back(item);
        return {{"consume_list", listed}};
    }
};


long countOf(const std::vector<std::string>& texts, const std::string& text)
{
    return std::count(texts.begin(), texts.end(), text);
}

class ChangeEndsTest : public SpendTest {
protected:
    ChangeEndsTest()
    {
        EXPECT_TRUE(ns::writeFileAtomically(ns::Sandbox::dataRoot() / QMConfig::kConfigFileName,
                                            test::kShortTimeOutSettings));
        EXPECT_TRUE(QMConfig::load(std::optional<std::string_view>(server.baseURL())));
        logIn("reader1");
        server.route(TJConsumeManager::kTicketPath,
                     [this](const test::FakeRequest& request) { return test::FakeAnswer::success(state.cast(request)); });
        server.route(QMServerPaths::kMyInfo, [this](const test::FakeRequest& request) {
            return test::FakeAnswer::success(state.readerRecord(request));
        });
        server.route(QMServerPaths::kBookOperateList,
                     [this](const test::FakeRequest&) { return test::FakeAnswer::success(state.page()); });
    }

    // A login by hand; `settle`: what it sets off is waited for.
    void logIn(const std::string& account, bool settle = true)
    {
        json answer;
        {
            std::lock_guard lock(state.mutex);
            answer = state.record(account == "reader2" ? "8" : "7");
        }
        answer["login_token"] = "token-" + account;
        answer["user_code"] = "code-" + account;
        ASSERT_TRUE(QMAccountChange::changeAccountWithData(answer));
        if (settle) ASSERT_TRUE(settleRequests());
    }

    // One monthly ticket of the book, tapped by the reader who holds the app; its ends
    // counted.
    struct Ends {
        int done = 0, failed = 0;
    };
    std::shared_ptr<Ends> cast()
    {
        auto ends = std::make_shared<Ends>();
        TJConsumeManager::tjConsumeTicketBook(book(), 1, [ends] { ++ends->done; },
                                              [ends](const QMRequestFailure&) { ++ends->failed; });
        return ends;
    }
    // The ticket cast and its end waited for.
    std::shared_ptr<Ends> castAndWait()
    {
        auto ends = cast();
        EXPECT_TRUE(runUntil([&] { return ends->done + ends->failed > 0; }));
        EXPECT_TRUE(settleRequests());
        return ends;
    }
    // Three paid chapters of the book stored locked.
    static void storeLockedChapters()
    {
        for (int i = 1; i <= 3; ++i) {
            QMEveryChapter chapter;
            chapter.book_id = kBookId;
            chapter.chapter_id = "88" + std::to_string(i);
            chapter.auth_access = "0";
            chapter.is_paid = "1";
            chapter.is_valid = true;
            chapter.chapter_index = i;
            QMChapterDAL::updateCoreModel(chapter);
        }
        ASSERT_EQ(QMChapterDAL::getAllChatperWith(kBookId, true).size(), 3u);
    }
    // The whole book's purchase answered 504 at once by a gateway that passes it on to the
    // server 2 s later: its price read says nothing is left to buy from then on.
    void routeABookBoughtLate()
    {
        const auto sentAt = std::make_shared<std::atomic<double>>(0);
        server.route(TJConsumeManager::kBuyPath, [sentAt](const test::FakeRequest&) {
            sentAt->store(ns::now());
            return test::FakeAnswer::raw("Gateway Timeout").withStatus(504);
        });
        server.route(TJConsumeManager::kPricePath, [sentAt](const test::FakeRequest&) {
            const bool bought = sentAt->load() > 0 && ns::now() >= sentAt->load() + 2;
            return test::FakeAnswer::success({{"buy_info", {{"chapter_num", bought ? "0" : "3"}, {"price", "30"}}}});
        });
    }
    // The next cast made on the server and its answer lost, and every support records read
    // after it lost too while `lost` holds.
    void loseTheNextCast(std::shared_ptr<std::atomic<bool>> lost)
    {
        server.route(TJConsumeManager::kTicketPath, [this, lost](const test::FakeRequest& request) {
            const auto made = state.cast(request);
            lost->store(true);
            return test::timeOutAnswer().make(made);
        });
        server.route(QMServerPaths::kBookOperateList, [this, lost](const test::FakeRequest&) {
            return lost->load() ? test::timeOutAnswer().make(state.page()) : test::FakeAnswer::success(state.page());
        });
    }

    Server state;
};

// The answer of a reader's ticket arrives while another reader holds the app: nothing of it
// is shown to him; its maker is told it once at his return, before anything else, and his
// next tap is a tap of its own.
TEST_F(ChangeEndsTest, AnAnswerThatArrivesWhileAnotherReaderHoldsTheAppIsToldToItsMakerOnce)
{
    const auto open = std::make_shared<std::atomic<bool>>(false);
    server.route(TJConsumeManager::kTicketPath, [this, open](const test::FakeRequest& request) {
        open->wait(false);
        return test::FakeAnswer::success(state.cast(request));
    });
    const auto first = cast();
    ASSERT_TRUE(runUntil([&] { return server.requestCount(TJConsumeManager::kTicketPath) == 1; }));
    // Before the client gives the held answer up.
    logIn("reader2", false);
    open->store(true);
    open->notify_all();
    ASSERT_TRUE(runUntil([&] { return first->done + first->failed > 0; }));
    ASSERT_TRUE(settleRequests());
    passTime(1);
    EXPECT_EQ(app->toastMessages(), std::vector<std::string>{}) << "told to the reader who holds the app";
    EXPECT_EQ(first->done, 0);

    logIn("reader1");
    passTime(1);
    EXPECT_EQ(countOf(app->toastMessages(), kTicketMade), 1) << "its maker was not told once at his return";
    EXPECT_EQ(state.casts, 1);
    const auto again = castAndWait();
    EXPECT_EQ(again->done, 1);
    EXPECT_EQ(state.casts, 2);
    passTime(kPastALateArrival);
    EXPECT_EQ(countOf(app->toastMessages(), kTicketMade), 1) << "told twice";
}

// Another reader's identical ticket on this device is no cast of the maker's: each
// reader's lost ticket is judged by his own records, and each told made once, to him.
TEST_F(ChangeEndsTest, EachMakerIsToldHisOwnLostCastWhateverAnotherReaderCastHere)
{
    auto lost = std::make_shared<std::atomic<bool>>(false);
    loseTheNextCast(lost);
    const auto readers = castAndWait();
    EXPECT_EQ(readers->failed, 1);
    EXPECT_EQ(app->toastMessages(), std::vector<std::string>{kNotKnown});

    // Another reader casts the same ticket, and his answer is lost too.
    logIn("reader2");
    lost->store(false);
    loseTheNextCast(lost);
    app->toasts.clear();
    const auto others = castAndWait();
    EXPECT_EQ(others->failed, 1);
    lost->store(false);
    passTime(kPastALateArrival);
    ASSERT_TRUE(settleRequests());
    EXPECT_EQ(countOf(app->toastMessages(), kTicketMade), 1) << "the second reader was not told his own ticket made";

    app->toasts.clear();
    logIn("reader1");
    passTime(kPastALateArrival);
    ASSERT_TRUE(settleRequests());
    EXPECT_EQ(countOf(app->toastMessages(), kTicketMade), 1) << "the first reader was not told his own ticket made";
    EXPECT_EQ(state.casts, 2);
}

// A reader who gives the book a ticket every day for a month, his last one's answer and
// the read after it lost: once the records answer again it is found made and told.
TEST_F(ChangeEndsTest, ACastLostAfterAMonthOfDailyCastsIsFoundMade)
{
    for (int day = 0; day < 30; ++day) {
        ASSERT_EQ(castAndWait()->done, 1) << "day " << day;
        advance(24 * 60 * 60);
    }
    auto lost = std::make_shared<std::atomic<bool>>(false);
    loseTheNextCast(lost);
    app->toasts.clear();
    EXPECT_EQ(castAndWait()->failed, 1);
    EXPECT_EQ(app->toastMessages(), std::vector<std::string>{kNotKnown});
    lost->store(false);
    passTime(kPastALateArrival);
    ASSERT_TRUE(settleRequests());
    EXPECT_EQ(app->toastMessages(), (std::vector<std::string>{kNotKnown, kTicketMade}));
    EXPECT_EQ(state.casts, 31);
}

// A server in maintenance answers 503 to everything for a while and never makes the
// ticket: told not known, and once it can no longer arrive and the server answers again,
// found not made: the network's failure, once.
TEST_F(ChangeEndsTest, ACastNeverMadeInAMaintenanceEndsInTheNetworksFailureOnce)
{
    const double until = ns::now() + 10;
    for (const char* path : {TJConsumeManager::kTicketPath, QMServerPaths::kBookOperateList, QMServerPaths::kMyInfo})
        server.route(path, [this, until, path = std::string(path)](const test::FakeRequest& request) {
            if (ns::now() < until) return test::FakeAnswer::raw("Service Unavailable").withStatus(503);
            if (path == QMServerPaths::kMyInfo) return test::FakeAnswer::success(state.readerRecord(request));
            return test::FakeAnswer::success(state.page());
        });
    EXPECT_EQ(castAndWait()->failed, 1);
    EXPECT_EQ(app->toastMessages(), std::vector<std::string>{kNotKnown});
    passTime(kPastALateArrival);
    ASSERT_TRUE(settleRequests());
    EXPECT_EQ(app->toastMessages(), (std::vector<std::string>{kNotKnown, kNetworkFailure}));
    EXPECT_EQ(state.casts, 0);
    passTime(60);
    EXPECT_EQ(countOf(app->toastMessages(), kNetworkFailure), 1) << "told twice";
}

// A whole book a gateway answered 504 at once and passed on to the server 2 s later, its
// reader staying: once it can no longer arrive, found bought, told once and its chapters
// readable.
TEST_F(ChangeEndsTest, AWholeBookFoundBoughtLateIsToldOnceWhileItsReaderStays)
{
    storeLockedChapters();
    routeABookBoughtLate();
    int done = 0, failed = 0;
    TJConsumeManager::tjConsumeConfirmSubscribeAllOfBook(
        book(), [&](std::shared_ptr<QMBook>, std::int64_t) { ++done; }, [&](const QMRequestFailure&) { ++failed; });
    ASSERT_TRUE(runUntil([&] { return done + failed > 0; }));
    ASSERT_TRUE(settleRequests());
    EXPECT_EQ(std::pair(done, failed), std::pair(0, 1));
    EXPECT_EQ(app->toastMessages(), std::vector<std::string>{kNotKnown});
    passTime(kPastALateArrival);
    ASSERT_TRUE(settleRequests());
    EXPECT_EQ(app->toastMessages(), (std::vector<std::string>{kNotKnown, "全本订阅成功"}));
    EXPECT_EQ(std::pair(done, failed), std::pair(0, 1)) << "its caller heard a second end";
    for (const auto& chapter : QMChapterDAL::getAllChatperWith(kBookId, true))
        EXPECT_TRUE(chapter->readable()) << chapter->chapter_id.value_or("");
}

// The same purchase found made while another reader holds the app opens none of the
// chapters stored for him; its maker is told at his return.
TEST_F(ChangeEndsTest, AWholeBookFoundBoughtLateOpensNothingForAnotherReader)
{
    storeLockedChapters();
    routeABookBoughtLate();
    int ends = 0;
    TJConsumeManager::tjConsumeConfirmSubscribeAllOfBook(
        book(), [&](std::shared_ptr<QMBook>, std::int64_t) { ++ends; }, [&](const QMRequestFailure&) { ++ends; });
    ASSERT_TRUE(runUntil([&] { return ends > 0; }));
    ASSERT_TRUE(settleRequests());
    logIn("reader2");
    storeLockedChapters();
    app->toasts.clear();
    passTime(kPastALateArrival);
    ASSERT_TRUE(settleRequests());
    EXPECT_EQ(app->toastMessages(), std::vector<std::string>{}) << "told to the reader who holds the app";
    for (const auto& chapter : QMChapterDAL::getAllChatperWith(kBookId, true))
        EXPECT_FALSE(chapter->readable()) << "opened for another reader: " << chapter->chapter_id.value_or("");
    logIn("reader1");
    passTime(1);
    EXPECT_EQ(app->toastMessages(), std::vector<std::string>{"全本订阅成功"});
}

// A ticket given up on while its maker was away, whose records no read can ever tell
// apart (a page full of other readers' casts after it): "not known" is its final word,
// owed to him and told once at his return.
TEST_F(ChangeEndsTest, ATicketGivenUpOnWhileItsMakerWasAwayEndsInNotKnownAtHisReturn)
{
    const auto open = std::make_shared<std::atomic<bool>>(false);
    server.route(TJConsumeManager::kTicketPath, [this, open](const test::FakeRequest& request) {
        open->wait(false);
        const auto made = state.cast(request);
        state.othersCast(60, ns::now() + 1);
        return test::timeOutAnswer().make(made);
    });
    const auto first = cast();
    ASSERT_TRUE(runUntil([&] { return server.requestCount(TJConsumeManager::kTicketPath) == 1; }));
    logIn("reader2", false);
    open->store(true);
    open->notify_all();
    ASSERT_TRUE(runUntil([&] { return first->done + first->failed > 0; }));
    ASSERT_TRUE(settleRequests());
    passTime(kPastALateArrival);
    ASSERT_TRUE(settleRequests());
    EXPECT_EQ(app->toastMessages(), std::vector<std::string>{}) << "told to the reader who holds the app";

    logIn("reader1");
    passTime(1);
    EXPECT_EQ(app->toastMessages(), std::vector<std::string>{kNotKnown}) << "its maker was not told once at his return";
    passTime(kPastALateArrival);
    EXPECT_EQ(app->toastMessages(), std::vector<std::string>{kNotKnown});
    EXPECT_EQ(state.casts, 1);
}

// A ticket whose note the journal cannot write (a full disk) is no change: nothing goes
// out, nothing is spent, and its reader is told it could not be sent; once the journal
// takes notes again, his next tap is cast.
TEST_F(ChangeEndsTest, ATicketWhoseNoteCannotBeWrittenIsNeitherSentNorSpent)
{
    ASSERT_TRUE(QMChangeJournal::open());
    const auto refuse = [](bool on) {
        SQLite::Database db(QMChangeJournal::filePath().string(), SQLite::OPEN_READWRITE);
        db.exec(on ? "CREATE TRIGGER refuse BEFORE INSERT ON journal BEGIN SELECT RAISE(FAIL, 'disk full'); END"
                   : "DROP TRIGGER refuse");
    };
    refuse(true);
    const auto ends = castAndWait();
    EXPECT_EQ(std::pair(ends->done, ends->failed), std::pair(0, 1));
    EXPECT_EQ(server.requestCount(TJConsumeManager::kTicketPath), 0u);
    EXPECT_EQ(state.casts, 0);
    EXPECT_EQ(app->toastMessages(), std::vector<std::string>{std::string(QMChangeJournal::kUnwrittenText)});
    refuse(false);
    EXPECT_EQ(castAndWait()->done, 1);
    EXPECT_EQ(state.casts, 1);
}

} // namespace
} // namespace spendtest::changeends
