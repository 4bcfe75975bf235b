// The judgments of a lost change's read-back that the senders and the list share: the
// state's own values tell made or not made, and a value not of its kind tells nothing.
#include "core/net/QMReadBack.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using nlohmann::json;
using Verdict = QMStateChange::Verdict;

struct ReadBackCase {
    const char* name;
    std::function<Verdict()> judge;
    Verdict expected;
};

TEST(QMReadBackTest, TheStateTellsMadeOrNotAndAValueOfAnotherKindTellsNothing)
{
    const auto access = [](json value) { return json{{"chapter_info", {{"auth_access", value}}}}; };
    const auto tasks = [](json type, json received) {
        return json{{"daily_task_list", json::array({{{"task_type", type}, {"is_received_bonus", received}}})}};
    };
    const auto prop = [](json qmb, json yp, json recommend) {
        return json{{"prop_info", {{"rest_qmb", qmb}, {"rest_yp", yp}, {"rest_recommend", recommend}}}};
    };
    const QMReadBack::Holdings held{{100, 5, 4}};
    const auto following = [](json value) { return json{{"reader_info", {{"is_following", value}}}}; };
    const auto phone = [](json value) { return json{{"reader_info", {{"phone_num", value}}}}; };

    const ReadBackCase cases[] = {
        // Flags: "1" or "0", as text or a whole number.
        {"access as text", [&] { return QMReadBack::chapterAccess(access("1")); }, Verdict::Done},
        {"no access as a number", [&] { return QMReadBack::chapterAccess(access(0)); }, Verdict::NotDone},
        {"access as a word", [&] { return QMReadBack::chapterAccess(access("true")); }, Verdict::Unknown},
        {"access as a bool", [&] { return QMReadBack::chapterAccess(access(true)); }, Verdict::Unknown},
        {"access as a real", [&] { return QMReadBack::chapterAccess(access(1.0)); }, Verdict::Unknown},
        {"no chapter", [&] { return QMReadBack::chapterAccess(json::array()); }, Verdict::Unknown},
        {"an unfollow made", [&] { return QMReadBack::following(following("0"), false); }, Verdict::Done},
        {"an unfollow not made", [&] { return QMReadBack::following(following(1), false); }, Verdict::NotDone},
        {"a follow told by junk", [&] { return QMReadBack::following(following("yes"), true); }, Verdict::Unknown},
        // Chapters left of a whole book.
        {"none left", [] { return QMReadBack::chaptersLeft(0); }, Verdict::Done},
        {"some left", [] { return QMReadBack::chaptersLeft(3); }, Verdict::NotDone},
        {"a count below none", [] { return QMReadBack::chaptersLeft(-1); }, Verdict::Unknown},
        {"no count", [] { return QMReadBack::chaptersLeft(std::nullopt); }, Verdict::Unknown},
        // A claim: the task's type is a plain id, as text or a number.
        {"a claim made", [&] { return QMReadBack::claimed(tasks(3, "1"), "daily_task_list", "3"); }, Verdict::Done},
        {"a claim not made", [&] { return QMReadBack::claimed(tasks("3", 0), "daily_task_list", "3"); },
         Verdict::NotDone},
        {"another task", [&] { return QMReadBack::claimed(tasks("4", "1"), "daily_task_list", "3"); }, Verdict::Unknown},
        {"a type that is no id", [&] { return QMReadBack::claimed(tasks("0", "1"), "daily_task_list", "0"); },
         Verdict::Unknown},
        {"the other list", [&] { return QMReadBack::claimed(tasks("3", "1"), "personal_task_list", "3"); },
         Verdict::Unknown},
        // A spend: less by the amount, made; the same, not made.
        {"spent", [&] { return QMReadBack::holdingSpent(prop("900", 5, 4), "rest_qmb", 1000, 100); }, Verdict::Done},
        {"not spent", [&] { return QMReadBack::holdingSpent(prop(1000, 5, 4), "rest_qmb", 1000, 100); },
         Verdict::NotDone},
        {"spent otherwise", [&] { return QMReadBack::holdingSpent(prop(950, 5, 4), "rest_qmb", 1000, 100); },
         Verdict::Unknown},
        {"a balance that is no amount", [&] { return QMReadBack::holdingSpent(prop("NaN", 5, 4), "rest_qmb", 1000, 100); },
         Verdict::Unknown},
        {"nothing held before", [&] { return QMReadBack::holdingSpent(prop(900, 5, 4), "rest_qmb", std::nullopt, 100); },
         Verdict::Unknown},
        // A gift: something rose and nothing fell.
        {"a gift taken", [&] { return QMReadBack::giftTaken(prop(100, 7, 4), held); }, Verdict::Done},
        {"nothing rose", [&] { return QMReadBack::giftTaken(prop(100, 5, 4), held); }, Verdict::Unknown},
        {"one rose, one fell", [&] { return QMReadBack::giftTaken(prop(200, 5, 3), held); }, Verdict::Unknown},
        {"a holding missing", [&] { return QMReadBack::giftTaken(json{{"prop_info", {{"rest_qmb", 200}}}}, held); },
         Verdict::Unknown},
        {"nothing held before", [&] { return QMReadBack::giftTaken(prop(200, 5, 4), std::nullopt); },
         Verdict::Unknown},
        // A bound address.
        {"bound", [&] { return QMReadBack::boundAddress(phone("139"), "phone_num", "138", "139"); }, Verdict::Done},
        {"still the old one", [&] { return QMReadBack::boundAddress(phone("138"), "phone_num", "138", "139"); },
         Verdict::NotDone},
        {"none before, none now", [&] { return QMReadBack::boundAddress(phone(nullptr), "phone_num", "", "139"); },
         Verdict::NotDone},
        {"a third one", [&] { return QMReadBack::boundAddress(phone("137"), "phone_num", "138", "139"); },
         Verdict::Unknown},
        {"a number", [&] { return QMReadBack::boundAddress(phone(139), "phone_num", "138", "139"); }, Verdict::Unknown},
        {"nothing asked", [&] { return QMReadBack::boundAddress(phone(""), "phone_num", "", ""); }, Verdict::NotDone},
    };
    for (const auto& c : cases) EXPECT_EQ(c.judge(), c.expected) << c.name;
}

// A read-back reads each flag as the record that stores it reads it: the shelf place, the
// follow and the claimed bonus as integers (any whole number, 0 unset, in the forms the
// platform's integer reading takes, a bool too), a chapter's access as "1" or "0" alone.
// A flag the book's or reader's record takes as set is a change made, never one "still
// being handled".
TEST(QMReadBackTest, AFlagIsReadAsTheRecordThatStoresItReadsIt)
{
    struct Case {
        json value;
        Verdict set; // the verdict of a change that sets the flag
    };
    const Case cases[] = {
        {"1", Verdict::Done},       {2, Verdict::Done},        {"2", Verdict::Done},     {true, Verdict::Done},
        {-1, Verdict::Done},        {1.0, Verdict::Done},      {"1.0", Verdict::Done},   {" 2", Verdict::Done},
        {"\t1", Verdict::Done},     {"+3", Verdict::Done},     {"05", Verdict::Done},    {"0", Verdict::NotDone},
        {0, Verdict::NotDone},      {false, Verdict::NotDone}, {"0.0", Verdict::NotDone}, {0.0, Verdict::NotDone},
        {" 0", Verdict::NotDone},   {"-0", Verdict::NotDone},  {"yes", Verdict::Unknown}, {"true", Verdict::Unknown},
        {1.5, Verdict::Unknown},    {"1.5", Verdict::Unknown}, {"0x1", Verdict::Unknown}, {"1e0", Verdict::Unknown},
        {"NaN", Verdict::Unknown},  {"", Verdict::Unknown},    {1e308, Verdict::Unknown}, {nullptr, Verdict::Unknown},
        {json::array({1}), Verdict::Unknown},
    };
    const auto unset = [](Verdict v) {
        return v == Verdict::Done ? Verdict::NotDone : v == Verdict::NotDone ? Verdict::Done : v;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        const json book = {{"is_inshelf", c.value}, {"is_inshelf_id", "12"}};
        const json homepage = {{"reader_info", {{"is_following", c.value}}}};
        const json tasks = {{"daily_task_list", json::array({{{"task_type", "3"}, {"is_received_bonus", c.value}}})}};
        EXPECT_EQ(QMReadBack::shelved(book), c.set) << "shelved";
        EXPECT_EQ(QMReadBack::following(homepage, true), c.set) << "followed";
        EXPECT_EQ(QMReadBack::following(homepage, false), unset(c.set)) << "unfollowed";
        EXPECT_EQ(QMReadBack::claimed(tasks, "daily_task_list", "3"), c.set) << "claimed";
        // On the shelf 12, a move there from 11 made (off every shelf is neither); off
        // every shelf, a removal made.
        EXPECT_EQ(QMReadBack::bookPlace(book, "11", "12"), c.set == Verdict::Done ? Verdict::Done : Verdict::Unknown)
            << "moved";
        EXPECT_EQ(QMReadBack::bookPlace(book, "12", ""), unset(c.set)) << "removed";
    }
    // A chapter's access unlocks: only "1" (or 1) says it was bought.
    for (const json& value : {json(2), json("2"), json(true), json("1.0"), json(" 1")})
        EXPECT_EQ(QMReadBack::chapterAccess({{"chapter_info", {{"auth_access", value}}}}), Verdict::Unknown)
            << value.dump();
}

// A reward or a monthly ticket is found by its own record in the book's support records:
// the reader's, of its kind and amount, listed after the send and not before it. The
// records' times are the server's time of day with no zone, set only against each other:
// a later time than any listed before the send, or more of the reader's at the newest
// second listed before, counted on pages that hold all of that second's. Any other record
// (another reader's, kind or amount, the reader's earlier identical one, one stamped
// before the newest listed) is some other change. A page without it that holds every
// record since the send (the book's whole list, or one reaching back past what was listed
// before) and still what was listed then says it was not made; any other says nothing.
TEST(QMReadBackTest, ASupportIsFoundByItsOwnRecordAlone)
{
    const auto record = [](json reader, json type, json num, json time) {
        return json{{"reader_info", {{"reader_id", reader}}}, {"operate_type", type}, {"num", num}, {"operate_time", time}};
    };
    const auto list = [](std::initializer_list<json> records) {
        json items = json::array();
        for (const auto& record : records) items.push_back(record);
        return json{{"consume_list", items}};
    };
    const QMReadBack::Support ticket{"7", "1", 2, std::nullopt, {}};
    // Before the send: the reader's identical ticket and another reader's at the newest
    // second, an older record after them.
    const json earlier = record("7", "1", "2", "2024-03-01 10:00:05");
    const json other = record("8", "2", "100", "2024-03-01 10:00:05");
    const json older = record("9", "1", "1", "2024-03-01 09:00:00");
    const json before = list({earlier, other, older});
    const json later = record("7", "1", "2", "2024-03-01 10:00:09");
    struct Case {
        const char* name;
        json before;
        json after;
        Verdict expected;
    };
    const Case cases[] = {
        {"its record", before, list({later, earlier, other, older}), Verdict::Done},
        {"its record wherever the page puts it", before, list({older, earlier, later}), Verdict::Done},
        {"its record, numbers as numbers", before, list({record(7, 1, 2, "2024-03-01 10:00:09"), earlier}), Verdict::Done},
        {"its record in the newest second listed before", before, list({earlier, earlier, other, older}), Verdict::Done},
        {"its record after items that are none", before,
         list({nullptr, "x", json::array({1}), later, earlier, other, older}), Verdict::Done},
        {"its record, the book listing none before", list({}), list({later}), Verdict::Done},
        {"the earlier identical ticket alone", before, before, Verdict::NotDone},
        // A sound server stamps each record as it makes it: one stamped before the newest
        // listed is some other change, and the page still holds every record since.
        {"the earlier ticket, the newest listed gone from the page", before, list({earlier, older}), Verdict::NotDone},
        {"the earlier ticket, a later record of another reader's", before,
         list({record("8", "1", "2", "2024-03-01 10:00:09"), earlier, other, older}), Verdict::NotDone},
        {"the earlier ticket on a full page that reaches back",
         before, [&] {
             json full = list({earlier, other, older});
             for (int i = 0; i < 50; ++i) full["consume_list"].push_back(older);
             return full;
         }(), Verdict::NotDone},
        {"a full page of later records that does not reach back", before, [&] {
             json full = list({});
             for (int i = 0; i < 50; ++i) full["consume_list"].push_back(record("8", "1", "2", "2024-03-01 10:00:09"));
             return full;
         }(), Verdict::Unknown},
        {"none of the reader's identical tickets left", before, list({other, older}), Verdict::Unknown},
        {"a record stamped before the newest listed", before, list({record("7", "1", "2", "2024-03-01 10:00:01"), earlier, other, older}),
         Verdict::NotDone},
        {"the newest second's records not all on the page before", list({earlier, other}),
         list({earlier, earlier, other, older}), Verdict::Unknown},
        {"the newest second's records not all on the page after", before, list({earlier, earlier, other}),
         Verdict::Unknown},
        {"another reader's", before, list({record("8", "1", "2", "2024-03-01 10:00:09"), earlier}), Verdict::NotDone},
        {"a reward", before, list({record("7", "2", "2", "2024-03-01 10:00:09"), earlier}), Verdict::NotDone},
        {"another amount", before, list({record("7", "1", "1", "2024-03-01 10:00:09"), earlier}), Verdict::NotDone},
        {"a time that is no date", before, list({record("7", "1", "2", "昨天"), earlier}), Verdict::Unknown},
        {"a time with a zone", before, list({record("7", "1", "2", "2024-03-01 10:00:09+08:00"), earlier}),
         Verdict::Unknown},
        {"a time as a number", before, list({record("7", "1", "2", 1'709'287'209), earlier}), Verdict::Unknown},
        {"a kind as a word", before, list({record("7", "yp", "2", "2024-03-01 10:00:09"), earlier}), Verdict::Unknown},
        // Each value read by its kind: one of another kind names no record of its.
        {"an amount past every count", before, list({record("7", "1", "1e308", "2024-03-01 10:00:09")}), Verdict::Unknown},
        {"an amount of another form", before, list({record("7", "1", "2.0", "2024-03-01 10:00:09")}), Verdict::Unknown},
        {"a reader id of another form", before, list({record("07", "1", "2", "2024-03-01 10:00:09")}), Verdict::Unknown},
        {"a kind of another form", before, list({record("7", "1.0", "2", "2024-03-01 10:00:09")}), Verdict::Unknown},
        {"none after", before, list({}), Verdict::Unknown},
        {"no list after", before, json{{"consume_list", "x"}}, Verdict::Unknown},
        // What was listed before must be known.
        {"no list before", json{{"consume_list", "x"}}, list({later}), Verdict::Unknown},
        {"no time that reads before", list({record("9", "1", "1", "昨天")}), list({later}), Verdict::Unknown},
    };
    for (const auto& c : cases) {
        QMReadBack::Support wanted = ticket;
        wanted.before = QMReadBack::supportBefore(c.before, ticket);
        EXPECT_EQ(QMReadBack::supportListed(c.after, wanted), c.expected) << c.name;
    }
    // What it was sent with must be known: the reader and the amount.
    for (QMReadBack::Support partial : {QMReadBack::Support{"", "1", 2, std::nullopt, {}},
                                        QMReadBack::Support{"7", "1", std::nullopt, std::nullopt, {}}}) {
        partial.before = QMReadBack::supportBefore(before, partial);
        EXPECT_EQ(partial.before, std::nullopt);
        partial.before = QMReadBack::SupportBefore{"2024-03-01 10:00:05", 1};
        EXPECT_EQ(QMReadBack::supportListed(list({later}), partial), Verdict::Unknown);
    }
}

// The other casts of this device of the same kind and amount may each account for one of
// the reader's records: only records that outnumber them prove the cast made. Counted
// after the cast's own page, and after an older page of another's, after which the
// cast's record stands too.
TEST(QMReadBackTest, ARecordAnotherCastOfThisDeviceMayHaveMadeIsNoProof)
{
    const auto record = [](const char* time) {
        return json{{"reader_info", {{"reader_id", "7"}}}, {"operate_type", "1"}, {"num", "2"}, {"operate_time", time}};
    };
    const json older = {{"reader_info", {{"reader_id", "9"}}}, {"operate_type", "1"}, {"num", "1"},
                        {"operate_time", "2024-03-01 09:00:00"}};
    const auto list = [&](std::initializer_list<const char*> times) {
        json items = json::array();
        for (const char* time : times) items.push_back(record(time));
        items.push_back(older);
        return json{{"consume_list", items}};
    };
    using Before = std::optional<QMReadBack::SupportBefore>;
    const QMReadBack::SupportBefore nothingOwn{"2024-03-01 09:00:00", 0};
    const QMReadBack::SupportBefore firstListed{"2024-03-01 10:00:05", 1};
    struct Case {
        const char* name;
        QMReadBack::SupportBefore before;
        std::vector<Before> others;
        json after;
        Verdict expected;
    };
    const Case cases[] = {
        {"one record, no other cast", nothingOwn, {}, list({"2024-03-01 10:00:05"}), Verdict::Done},
        {"one record, another cast under way", nothingOwn, {nothingOwn}, list({"2024-03-01 10:00:05"}),
         Verdict::Unknown},
        {"one record, another cast whose page was not read", nothingOwn, {std::nullopt},
         list({"2024-03-01 10:00:05"}), Verdict::Unknown},
        {"two records, another cast", nothingOwn, {nothingOwn}, list({"2024-03-01 10:00:06", "2024-03-01 10:00:05"}),
         Verdict::Done},
        {"two records in one second, another cast", nothingOwn, {nothingOwn},
         list({"2024-03-01 10:00:05", "2024-03-01 10:00:05"}), Verdict::Done},
        {"two records, two other casts", nothingOwn, {nothingOwn, std::nullopt},
         list({"2024-03-01 10:00:06", "2024-03-01 10:00:05"}), Verdict::Unknown},
        // The page before listed the other's record: after the other's older page both
        // stand.
        {"its record and the other's it listed before", firstListed, {nothingOwn},
         list({"2024-03-01 10:00:07", "2024-03-01 10:00:05"}), Verdict::Done},
        {"its record in the second of the other's", firstListed, {nothingOwn},
         list({"2024-03-01 10:00:05", "2024-03-01 10:00:05"}), Verdict::Done},
        {"only the other's record it listed before", firstListed, {nothingOwn}, list({"2024-03-01 10:00:05"}),
         Verdict::NotDone},
        // A page served stale, as it stood before the other: the other's record may be
        // the one after it.
        {"a stale page, the other's record alone", nothingOwn, {firstListed}, list({"2024-03-01 10:00:07"}),
         Verdict::Unknown},
    };
    for (const auto& c : cases) {
        const QMReadBack::Support wanted{"7", "1", 2, c.before, c.others};
        EXPECT_EQ(QMReadBack::supportListed(c.after, wanted), c.expected) << c.name;
    }
}

} // namespace
