// The store of the changes whose outcome is not known and of the kept casts: what an
// earlier version kept in the user defaults moves there once, and a file of any content
// is read without a crash, a damaged one as an entry that cannot be read (the casts it
// could bear on not known, never made).
#include "core/net/QMPendingChanges.h"
#include "core/net/QMPendingChangesStore.h"
#include "core/net/QMServerPaths.h"
#include "core/net/QMSupportCasts.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/FolvaneTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

using nlohmann::json;

const json kForm = {{"book_id", "1"}, {"count", "1"}};

// A monthly ticket's note as an earlier run left it, and its own kept cast.
json ticketNote(double sentAt, const std::string& mark)
{
    return {{"path", QMServerPaths::kGiveMonthlyTicket},
            {"form", kForm.dump()},
            {"sent", sentAt},
            {"held", {{"reader_id", "7"}, {"cast", mark}, {"listed_newest", ""}, {"listed_at_newest", "0"}}},
            {"account", "reader1"},
            {"login_token", "token1"}};
}
json ticketCast(double sentAt, const std::string& mark)
{
    return {{"path", QMServerPaths::kGiveMonthlyTicket}, {"book_id", "1"}, {"amount", "1"}, {"mark", mark},
            {"sent", sentAt}, {"listed_newest", ""}, {"listed_at_newest", "0"}};
}
json heldOf(const std::string& mark) { return ticketNote(0, mark)["held"]; }

class QMPendingChangesStoreTest : public test::FolvaneTest {};

TEST_F(QMPendingChangesStoreTest, WhatTheUserDefaultsHeldMovesOnceAndJoinsWhatTheStoreHolds)
{
    auto& defaults = ns::UserDefaults::standard();
    ASSERT_TRUE(defaults.setObject(json::array({ticketNote(100, "a")}), QMPendingChangesStore::kChangesKey));
    ASSERT_TRUE(defaults.setObject(json::array({ticketCast(100, "a")}), QMPendingChangesStore::kCastsKey));
    // The store already holds a later note of its own (a kill between the store's write and
    // the keys' removal leaves the first one in both).
    QMPendingChangesStore::setValue(json::array({ticketNote(200, "b"), ticketNote(100, "a")}),
                                    QMPendingChanges::kStoreKey);

    QMPendingChangesStore::moveFromDefaults();
    QMPendingChangesStore::moveFromDefaults();

    EXPECT_FALSE(defaults.objectForKey(QMPendingChangesStore::kChangesKey));
    EXPECT_FALSE(defaults.objectForKey(QMPendingChangesStore::kCastsKey));
    const auto notes = QMPendingChanges::all();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[1].login->account, "reader1");
    EXPECT_EQ(QMPendingChangesStore::valueForKey(QMSupportCasts::kStoreKey), json::array({ticketCast(100, "a")}));
    // Read back from the store, the cast tells its note's read-back what it needs.
    EXPECT_TRUE(QMSupportCasts::others(QMServerPaths::kGiveMonthlyTicket, kForm, heldOf("a")));
}

// Whatever the file holds: no crash; a file that is no JSON object, or a casts entry that
// is no list, leaves a kept note's cast not known; a sound file reads whole. A new note
// after a damaged file is kept, and the casts stay not known.
TEST_F(QMPendingChangesStoreTest, ADamagedFileLeavesTheCastsItMayHoldNotKnown)
{
    const std::string sound = json{{QMPendingChangesStore::kChangesKey, json::array({ticketNote(100, "a")})},
                                   {QMPendingChangesStore::kCastsKey, json::array({ticketCast(100, "a")})}}
                                  .dump();
    struct Case {
        const char* name;
        std::string bytes;
        size_t notes;
        bool castsKnown;
    };
    const Case cases[] = {
        {"sound", sound, 1, true},
        {"cut short", sound.substr(0, sound.size() / 2), 0, false},
        {"garbage", std::string("\xff\x00\x01garbage", 10), 0, false},
        {"a list", "[1, 2, 3]", 0, false},
        {"empty", "", 0, false},
        {"casts no list",
         json{{QMPendingChangesStore::kChangesKey, json::array({ticketNote(100, "a")})},
              {QMPendingChangesStore::kCastsKey, "x"}}
             .dump(),
         1, false},
        {"notes of every wrong kind",
         json{{QMPendingChangesStore::kChangesKey, json::array({1, nullptr, "x", json::object(), json::array()})},
              {QMPendingChangesStore::kCastsKey, json::array({ticketCast(100, "a")})}}
             .dump(),
         0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ns::writeFileAtomically(QMPendingChangesStore::filePath(), c.bytes));
        EXPECT_EQ(QMPendingChanges::all().size(), c.notes);
        EXPECT_EQ(bool(QMSupportCasts::others(QMServerPaths::kGiveMonthlyTicket, kForm, heldOf("a"))), c.castsKnown);
        QMPendingChanges::forgetThisRun();
        // A new cast sent now is noted and kept; the damaged entry's casts stay not known.
        const std::string mark = QMSupportCasts::newMark(QMServerPaths::kGiveMonthlyTicket);
        const auto sentAt = QMPendingChanges::note(QMServerPaths::kGiveMonthlyTicket, kForm, heldOf(mark));
        QMSupportCasts::sent(QMServerPaths::kGiveMonthlyTicket, kForm, heldOf(mark), sentAt);
        EXPECT_EQ(QMPendingChanges::all().size(), c.notes + 1);
        EXPECT_TRUE(QMSupportCasts::others(QMServerPaths::kGiveMonthlyTicket, kForm, heldOf(mark)));
        EXPECT_EQ(bool(QMSupportCasts::others(QMServerPaths::kGiveMonthlyTicket, kForm, heldOf("a"))), c.castsKnown);
        QMPendingChanges::forgetThisRun();
    }
}

// An earlier version's notes leave the user defaults only once the store holds them: a
// store that cannot be written (its folder's name taken by a file) or whose file is
// damaged keeps them where they were, for the next start to move.
TEST_F(QMPendingChangesStoreTest, NotesTheStoreCannotTakeStayInTheUserDefaults)
{
    auto& defaults = ns::UserDefaults::standard();
    const auto folder = QMPendingChangesStore::filePath().parent_path();
    struct Case {
        const char* name;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"no folder can be made", [&] { ASSERT_TRUE(ns::writeFileAtomically(folder, "a file")); }},
        {"a damaged file", [&] { ASSERT_TRUE(ns::writeFileAtomically(QMPendingChangesStore::filePath(), "{cut")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        c.spoil();
        ASSERT_TRUE(defaults.setObject(json::array({ticketNote(100, "a")}), QMPendingChangesStore::kChangesKey));

        QMPendingChangesStore::moveFromDefaults();

        EXPECT_EQ(defaults.objectForKey(QMPendingChangesStore::kChangesKey), json::array({ticketNote(100, "a")}));
        std::filesystem::remove_all(folder, ec);
        QMPendingChangesStore::moveFromDefaults();
        EXPECT_FALSE(defaults.objectForKey(QMPendingChangesStore::kChangesKey)) << "moved once the store can take it";
        EXPECT_EQ(QMPendingChanges::all().size(), 1u);
        QMPendingChangesStore::setValue(std::nullopt, QMPendingChanges::kStoreKey);
        QMPendingChanges::forgetThisRun();
    }
}

} // namespace
