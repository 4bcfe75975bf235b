// The user defaults' later save: a change reaches the file on its own shortly after,
// one save for a burst of changes, on the main loop and the manual clock; and a save
// stopped dead at each step of its write leaves the old file or the new one.
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/FolvaneTest.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <thread>

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

class UserDefaultsSaveTest : public test::FolvaneTest {
protected:
    // What the file holds now (a new process would read this).
    static json onDisk()
    {
        return ns::readPropertyList(ns::UserDefaults::standard().filePath()).value_or(json());
    }

    ns::UserDefaults& defaults = ns::UserDefaults::standard();
};

TEST_F(UserDefaultsSaveTest, AChangeReachesTheFileShortlyAfterWithoutSynchronize)
{
    defaults.setDouble(1700000000.5, "bookshlf_carousel_update_date");
    EXPECT_TRUE(defaults.hasPendingSave());
    EXPECT_EQ(onDisk(), json());

    advance(ns::UserDefaults::kSaveDelay / 2);
    EXPECT_EQ(onDisk(), json()) << "the save waits its delay";
    advance(ns::UserDefaults::kSaveDelay);
    EXPECT_EQ(onDisk(), (json{{"bookshlf_carousel_update_date", 1700000000.5}}));
    EXPECT_FALSE(defaults.hasPendingSave());
}

TEST_F(UserDefaultsSaveTest, ABurstOfChangesSharesOneSave)
{
    size_t writes = 0;
    ns::setAtomicWriteHook([&](ns::AtomicWriteStep step, const fs::path&) {
        if (step == ns::AtomicWriteStep::Renamed) ++writes;
    });
    defaults.setBool(true, "bookCached_100");
    defaults.setInteger(3, "isFirstIn");
    defaults.removeObjectForKey("isFirstIn");
    defaults.setString("{0, 0}", "100_save_page");
    EXPECT_EQ(loop->timerCount(), 1u);
    advance(ns::UserDefaults::kSaveDelay);
    EXPECT_EQ(writes, 1u);
    EXPECT_EQ(onDisk(), (json{{"bookCached_100", true}, {"100_save_page", "{0, 0}"}}));

    // A change after the save schedules the next one.
    defaults.removeAllObjects();
    advance(ns::UserDefaults::kSaveDelay);
    EXPECT_EQ(writes, 2u);
    EXPECT_EQ(onDisk(), json::object());
    ns::setAtomicWriteHook(nullptr);
}

TEST_F(UserDefaultsSaveTest, AChangeOnAnotherThreadIsSavedOnTheMainLoop)
{
    std::thread([] { ns::UserDefaults::standard().setBool(true, "tabBar_last_item_did_clicked"); }).join();
    advance(ns::UserDefaults::kSaveDelay);
    EXPECT_EQ(onDisk(), (json{{"tabBar_last_item_did_clicked", true}}));
}

TEST_F(UserDefaultsSaveTest, ASynchronizeBeforeTheSaveLeavesItNothingToWrite)
{
    size_t writes = 0;
    ns::setAtomicWriteHook([&](ns::AtomicWriteStep step, const fs::path&) {
        if (step == ns::AtomicWriteStep::Renamed) ++writes;
    });
    defaults.setBool(true, "have_new_message");
    ASSERT_TRUE(defaults.synchronize());
    advance(ns::UserDefaults::kSaveDelay);
    EXPECT_EQ(writes, 1u);
    ns::setAtomicWriteHook(nullptr);
}

TEST_F(UserDefaultsSaveTest, TheSameValueAgainWritesNothingAndAnotherKindOfValueIsAChange)
{
    size_t writes = 0;
    ns::setAtomicWriteHook([&](ns::AtomicWriteStep step, const fs::path&) {
        if (step == ns::AtomicWriteStep::Renamed) ++writes;
    });
    defaults.setInteger(1500, "9101_open");
    defaults.setString("{0, 0}", "9101_save_page");
    ASSERT_TRUE(defaults.synchronize());
    ASSERT_EQ(writes, 1u);

    defaults.setInteger(1500, "9101_open");
    defaults.setString("{0, 0}", "9101_save_page");
    EXPECT_FALSE(defaults.hasPendingSave());
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(writes, 1u);

    // 1500 as a real number is another value in the file.
    defaults.setDouble(1500, "9101_open");
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(writes, 2u);
    EXPECT_TRUE(onDisk()["9101_open"].is_number_float());
    ns::setAtomicWriteHook(nullptr);
}

TEST_F(UserDefaultsSaveTest, AFailedSaveIsTriedAgainByTheNextChange)
{
    fs::create_directories(defaults.filePath() / "blocker");
    defaults.setBool(true, "flag");
    advance(ns::UserDefaults::kSaveDelay);
    fs::remove_all(defaults.filePath());
    EXPECT_EQ(onDisk(), json());
    defaults.setBool(true, "second");
    advance(ns::UserDefaults::kSaveDelay);
    EXPECT_EQ(onDisk(), (json{{"flag", true}, {"second", true}}));
}

// The crash-stop helper saves the domain once ({"value": "old"}), then saves
// {"value": "new"} and stops dead at the step it is told.
TEST_F(UserDefaultsSaveTest, ASaveKilledAtEachStepLeavesTheOldFileOrTheNew)
{
    struct Case {
        const char* step;
        const char* left;
    };
    for (const Case& c : {Case{"created", "old"}, Case{"written", "old"}, Case{"synced", "old"},
                          Case{"renamed", "new"}, Case{"none", "new"}}) {
        SCOPED_TRACE(c.step);
        const fs::path root = ns::Sandbox::dataRoot() / c.step;
        const int status = test::runProgram({test::builtProgram("tests/crash_helpers"), "defaults_crash", root.string(), c.step});
        EXPECT_EQ(status, std::string(c.step) == "none" ? 0 : 42);
        const fs::path file = root / "Library" / "Preferences" / defaults.filePath().filename();
        EXPECT_EQ(ns::readPropertyList(file), (json{{"value", c.left}}));
    }
}

} // namespace
