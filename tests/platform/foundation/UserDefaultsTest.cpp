/*
 * Checks that the user defaults keep their values from one launch to the next. A test sets values
 * in memory, calls synchronize() to put the domain into its property list file, then calls
 * restart(), so that what it reads next comes from that file and not from memory. The order
 * matters: a change made after the last synchronize() is gone after the restart. Damaged files are
 * written straight to filePath() before a restart, and a directory put at that path makes a write
 * fail.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>
#include <thread>

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
    // A new process: the domain is read again from its file.
    static ns::UserDefaults& restart()
    {
        // Tests still call filePath() through the defaults member after a restart, so they count
        // on that reference staying usable across a reset.
        ns::UserDefaults::resetStandard();
        return ns::UserDefaults::standard();
    }

    // Members are built in the order they are declared, so the sandbox must stay above defaults:
    // standard() is then first called with the temporary root in place.
    test::TempSandbox sandbox;
    ns::UserDefaults& defaults = ns::UserDefaults::standard();
};

TEST_F(UserDefaultsTest, AbsentKeysReadAsNoZeroAndNothing)
{
    EXPECT_FALSE(defaults.boolForKey("missing"));
    EXPECT_EQ(defaults.integerForKey("missing"), 0);
    EXPECT_EQ(defaults.doubleForKey("missing"), 0.0);
    // A number or a bool cannot tell an absent key from a stored 0 or false; the optional results
    // can.
    EXPECT_EQ(defaults.stringForKey("missing"), std::nullopt);
    EXPECT_EQ(defaults.dataForKey("missing"), std::nullopt);
    EXPECT_EQ(defaults.objectForKey("missing"), std::nullopt);
    EXPECT_TRUE(defaults.allKeys().empty());
}

TEST_F(UserDefaultsTest, EveryKindSurvivesARestartThroughThePlistFile)
{
    // The 0 would end a C string and 0xFF is never valid UTF-8, so bytes handled as text on the
    // way would not come back equal.
    const ns::UserDefaults::Data data {0, 1, 2, 0xFF};
    defaults.setBool(true, "have_new_message");
    defaults.setInteger(-42, "max_message_last_id");
    // A quarter is exact in binary, so the value can be compared for equality after its trip
    // through text.
    defaults.setDouble(1700000000.25, "bookshlf_carousel_update_date");
    defaults.setString("{12, 340}", "100_save_page");
    defaults.setData(data, "blob");
    ASSERT_TRUE(defaults.setObject(json {{"list", {1, "two"}}}, "object"));
    ASSERT_TRUE(defaults.synchronize());

    const fs::path file = sandbox.root() / "Library" / "Preferences" / (ns::Bundle::main().identifier() + ".plist");
    EXPECT_EQ(defaults.filePath(), file);
    auto stored = ns::readPropertyList(file);
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["have_new_message"], true);
    // The file is for its owner alone, mode 0600; the mask leaves out the file type and compares
    // permission bits only.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    auto& again = restart();
    EXPECT_TRUE(again.boolForKey("have_new_message"));
    EXPECT_EQ(again.integerForKey("max_message_last_id"), -42);
    EXPECT_EQ(again.doubleForKey("bookshlf_carousel_update_date"), 1700000000.25);
    EXPECT_EQ(again.stringForKey("100_save_page"), "{12, 340}");
    EXPECT_EQ(again.dataForKey("blob"), data);
    EXPECT_EQ(again.objectForKey("object"), (json {{"list", {1, "two"}}}));
    auto keys = again.allKeys();
    // The keys are sorted first so that the check does not rest on the order allKeys() gives.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string> {"100_save_page", "blob", "bookshlf_carousel_update_date",
                                               "have_new_message", "max_message_last_id", "object"}));
}

TEST_F(UserDefaultsTest, BeforeTheLaterSaveRunsOnlySynchronizeReachesTheFile)
{
    defaults.setBool(true, "kept");
    ASSERT_TRUE(defaults.synchronize());
    defaults.setBool(true, "not yet saved");
    EXPECT_TRUE(restart().boolForKey("kept"));
    EXPECT_FALSE(restart().boolForKey("not yet saved"));
}

TEST_F(UserDefaultsTest, RemovingAKeyAndSettingNothingBothRemoveIt)
{
    defaults.setInteger(1, "a");
    defaults.setInteger(2, "b");
    defaults.removeObjectForKey("a");
    // Setting nothing counts as a success, unlike a refused value, which returns false.
    EXPECT_TRUE(defaults.setObject(std::nullopt, "b"));
    defaults.setInteger(3, "c");
    // A null as the whole value removes the key; a null inside a dictionary is refused instead.
    EXPECT_TRUE(defaults.setObject(json(nullptr), "c"));
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(restart().dictionaryRepresentation(), json::object());
}

TEST_F(UserDefaultsTest, AValueThatIsNoPropertyListIsRefusedAndTheOldOneStays)
{
    defaults.setString("old", "key");
    // The null sits one level down, so the value has to be checked through its whole depth before
    // the old one is replaced.
    EXPECT_FALSE(defaults.setObject(json {{"inner", nullptr}}, "key"));
    EXPECT_EQ(defaults.stringForKey("key"), "old");
    // U+0000 has no plist form, in a text or in a key: never written cut.
    EXPECT_FALSE(defaults.setObject(json(std::string("a\0b", 3)), "key"));
    // The explicit length keeps the zero byte in the view; built from the bare literal, it would
    // end after the first letter and be an ordinary text.
    defaults.setString(std::string_view("a\0b", 3), "key");
    defaults.setBool(true, std::string_view("k\0ey", 4));
    EXPECT_EQ(defaults.stringForKey("key"), "old");
    EXPECT_EQ(defaults.objectForKey(std::string_view("k\0ey", 4)), std::nullopt);
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(restart().stringForKey("key"), "old");
}

TEST_F(UserDefaultsTest, RemovingEveryKeyEmptiesTheFileToo)
{
    defaults.setBool(true, "buy_100");
    defaults.setDouble(5, "kBookReadLastTime_100");
    ASSERT_TRUE(defaults.synchronize());
    // The change of account: enumerate and remove every key, then synchronize.
    const json all = defaults.dictionaryRepresentation();
    // The loop walks its own copy of the domain, so removing keys does not disturb the iteration.
    for (const auto& item : all.items())
        defaults.removeObjectForKey(item.key());
    EXPECT_TRUE(defaults.allKeys().empty());
    // Gives removeAllObjects() a key to remove, since the loop has already emptied the domain.
    defaults.setBool(true, "again");
    defaults.removeAllObjects();
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_TRUE(restart().allKeys().empty());
    // The emptied domain is still a file, holding an empty dictionary; a missing file would give
    // no value here.
    EXPECT_EQ(ns::readPropertyList(defaults.filePath()), json::object());
}

TEST_F(UserDefaultsTest, ADamagedOrForeignFileReadsAsAnEmptyDomainAndIsReplaced)
{
    // In turn: no XML at all, a readable plist whose root is an array and not a dictionary, and a
    // file of no bytes.
    for (const std::string content : {"garbage", "<?xml version=\"1.0\"?><plist><array><integer>1</integer></array></plist>", ""}) {
        SCOPED_TRACE(content);
        ASSERT_TRUE(ns::writeFileAtomically(defaults.filePath(), content));
        auto& again = restart();
        EXPECT_TRUE(again.allKeys().empty());
        again.setBool(true, "written");
        ASSERT_TRUE(again.synchronize());
        EXPECT_TRUE(restart().boolForKey("written"));
    }
}

// A file an earlier build wrote with a text XML cannot hold: the other keys stay, that
// one is left out, and later writes reach the file again.
TEST_F(UserDefaultsTest, AStoredTextXMLCannotHoldIsLeftOutAndLaterWritesLand)
{
    // Both texts hold a control character that XML 1.0 does not allow, one at the top level and
    // one inside a dictionary.
    ASSERT_TRUE(ns::writeFileAtomically(defaults.filePath(),
                                        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                        "<key>kept</key><integer>7</integer>"
                                        "<key>bad</key><string>a\x01b</string>"
                                        "<key>nested</key><dict><key>x</key><string>\x1f</string></dict>"
                                        "</dict></plist>"));
    auto& again = restart();
    EXPECT_EQ(again.integerForKey("kept"), 7);
    EXPECT_EQ(again.objectForKey("bad"), std::nullopt);
    // The unusable text is the dictionary's only entry, and the whole top-level key goes with it,
    // not just x.
    EXPECT_EQ(again.objectForKey("nested"), std::nullopt);
    again.setBool(true, "written");
    ASSERT_TRUE(again.synchronize());
    auto& third = restart();
    EXPECT_TRUE(third.boolForKey("written"));
    // The second save carried over what was read from the damaged file, so dropping the bad keys
    // costs the good one nothing.
    EXPECT_EQ(third.integerForKey("kept"), 7);
}

TEST_F(UserDefaultsTest, NumbersBoolsAndTextsConvert)
{
    defaults.setString("12", "text");
    defaults.setBool(true, "flag");
    defaults.setDouble(2.75, "real");
    EXPECT_EQ(defaults.integerForKey("text"), 12);
    // A text that reads as a number other than zero is true.
    EXPECT_TRUE(defaults.boolForKey("text"));
    EXPECT_EQ(defaults.integerForKey("flag"), 1);
    // The fraction is cut off, not rounded: 2.75 gives 2, not 3.
    EXPECT_EQ(defaults.integerForKey("real"), 2);
    // Conversion does not go the other way: a number is not turned into text, nor a text into
    // data.
    EXPECT_EQ(defaults.stringForKey("real"), std::nullopt);
    EXPECT_EQ(defaults.dataForKey("text"), std::nullopt);
}

TEST_F(UserDefaultsTest, AFailedWriteIsReportedAndMemoryKeepsTheValues)
{
    // Creating a child makes the file's own path a directory that is not empty, and a file cannot
    // be renamed over that.
    fs::create_directories(defaults.filePath() / "blocker");
    defaults.setBool(true, "flag");
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_TRUE(defaults.boolForKey("flag"));
    fs::remove_all(defaults.filePath());
    // Nothing was set since the failure, yet the restart finds the flag: a failed write must leave
    // the change waiting to be saved.
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_TRUE(restart().boolForKey("flag"));
}

// Four threads write 200 keys each, k0_0 to k3_199, so no two share a key and 800 must be left at
// the end.
TEST_F(UserDefaultsTest, WritersOnSeveralThreadsLoseNothing)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            auto& shared = ns::UserDefaults::standard();
            for (int i = 0; i < 200; ++i) {
                shared.setInteger(i, "k" + std::to_string(t) + "_" + std::to_string(i));
                // Saves at 0, 50, 100 and 150 fall among the other threads' changes, so writing
                // the file and changing the domain can overlap.
                if (i % 50 == 0)
                    shared.synchronize();
            }
        });
    for (auto& thread : threads)
        thread.join();
    // A thread's own last save comes at 150, so its keys 151 to 199 may still be in memory only.
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(restart().allKeys().size(), 800u);
}

} // namespace
