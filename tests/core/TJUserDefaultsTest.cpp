/*
 * Checks the TJUserDefaults store, which keeps its values in memory and in one property-list file.
 * The tests set values through the store, then compare its answers with fileContent(), which
 * parses the file anew, and with restart(), which loads the store again from disk. Beyond plain
 * round trips they cover values the format cannot hold, damaged files, a write that fails and the
 * deletion of the file.
 */
#include "core/TJUserDefaults.h"

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

class TJUserDefaultsTest : public ::testing::Test {
protected:
    // A new process: the store is loaded again from its file.
    static TJUserDefaults& restart()
    {
        TJUserDefaults::resetShareInstance();
        return TJUserDefaults::shareInstance();
    }
    // Goes past the store's memory to the file. When the reader returns no value the result is
    // JSON null, which differs from the empty object of a store without keys.
    json fileContent() const { return ns::readPropertyList(store.filePath()).value_or(json()); }

    // Must stay declared before store: members are initialized in declaration order, and the
    // sandbox has to be in place when shareInstance() is first called for the test.
    test::TempSandbox sandbox;
    TJUserDefaults& store = TJUserDefaults::shareInstance();
};

TEST_F(TJUserDefaultsTest, LivesInItsOwnFolderUnderTheCaches)
{
    EXPECT_EQ(store.filePath(), sandbox.root() / "Library" / "Caches" / "TJUserDefaults" / "tjUserDefaults.plist");
    // No value has been set yet, so the folder has to exist before the first write.
    EXPECT_TRUE(fs::is_directory(store.filePath().parent_path()));
    EXPECT_EQ(TJUserDefaults::createVersionKey("book_table"), "book_table_create_version");
}

TEST_F(TJUserDefaultsTest, AFlagSurvivesARestartAndIsABoolInTheFile)
{
    store.tj_setBool(true, TJUserDefaults::kSaveNetworkMode);
    // JSON true does not equal the number 1, so a flag saved as an integer would fail here.
    EXPECT_EQ(fileContent(), (json {{"kSaveNetworkMode", true}}));
    EXPECT_TRUE(restart().tj_boolForKey(TJUserDefaults::kSaveNetworkMode));
}

TEST_F(TJUserDefaultsTest, EveryChangeRewritesTheWholeFile)
{
    store.tj_setValue(json("1.2.0"), TJUserDefaults::kOldAppVersion);
    store.tj_setDouble(2.5, "ratio");
    store.tj_setInteger(-7, "count");
    // The whole object is compared, so a write that dropped an earlier key or added a stray one
    // would show.
    EXPECT_EQ(fileContent(), (json {{"old_app_version", "1.2.0"}, {"ratio", 2.5}, {"count", -7}}));
    auto& again = restart();
    EXPECT_EQ(again.tj_valueForKey(TJUserDefaults::kOldAppVersion), json("1.2.0"));
    EXPECT_EQ(again.tj_doubleForKey("ratio"), 2.5);
    EXPECT_EQ(again.tj_integerForKey("count"), -7);
}

TEST_F(TJUserDefaultsTest, SettingNoValueRemovesTheKeyFromMemoryAndFile)
{
    store.tj_setValue(json("https://example.org/app"), TJUserDefaults::kShareUrl);
    store.tj_setValue(std::nullopt, TJUserDefaults::kShareUrl);
    EXPECT_EQ(store.tj_valueForKey(TJUserDefaults::kShareUrl), std::nullopt);
    // Removing the last key leaves a file with an empty dictionary, not a missing file, which
    // would read as null.
    EXPECT_EQ(fileContent(), json::object());
    EXPECT_EQ(restart().tj_valueForKey(TJUserDefaults::kShareUrl), std::nullopt);
}

// A text XML cannot hold (a control character) is refused: the key keeps what it held,
// and the file stays one every property-list reader accepts.
TEST_F(TJUserDefaultsTest, ATextXMLCannotHoldIsRefusedAndTheFileStaysWellFormed)
{
    store.tj_setValue(json("https://example.org/app"), TJUserDefaults::kShareUrl);
    // The four cases are a control character, an escape character, a byte that is not valid UTF-8,
    // and an embedded zero byte. The last needs its length of 3, since a plain C string would end
    // after the a.
    for (const std::string& bad : {std::string("https://x/\x01"), std::string("a\x1b[0m"), std::string("\xff"),
                                  std::string("a\0b", 3)}) {
        store.tj_setValue(json(bad), TJUserDefaults::kShareUrl);
        EXPECT_EQ(store.tj_valueForKey(TJUserDefaults::kShareUrl), json("https://example.org/app"));
    }
    // Tab and newline are control characters that XML does allow, so this text has to be accepted
    // and replace the old one.
    store.tj_setValue(json("第一行\n\t第二行"), TJUserDefaults::kShareUrl);
    const std::string bytes = ns::readFile(store.filePath()).value_or("");
    // The cast matters where char is signed: the bytes of the Chinese text are above 0x7f, would
    // turn negative and would wrongly count as below 0x20.
    EXPECT_TRUE(std::none_of(bytes.begin(), bytes.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r';
    })) << bytes;
    EXPECT_EQ(restart().tj_valueForKey(TJUserDefaults::kShareUrl), json("第一行\n\t第二行"));
}

// A file an earlier build wrote with a text XML cannot hold: the store keeps every other
// key, leaves that one out, and writes a well-formed file again on its next change.
TEST_F(TJUserDefaultsTest, AStoredTextXMLCannotHoldIsLeftOutAndLaterWritesLand)
{
    // The file is written by hand because the setters refuse such texts. One bad text stands
    // directly under a key, the other inside a list beside a good one.
    const std::string written = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                "<key>share_url</key><string>https://x/\x01\x1b[0m</string>"
                                "<key>gradeNumber</key><integer>3</integer>"
                                "<key>list</key><array><string>ok</string><string>\x02</string></array>"
                                "</dict></plist>";
    ASSERT_TRUE(ns::writeFileAtomically(store.filePath(), written));
    auto& again = restart();
    EXPECT_EQ(again.tj_integerForKey(TJUserDefaults::kGradeNumber), 3);
    EXPECT_EQ(again.tj_valueForKey(TJUserDefaults::kShareUrl), std::nullopt);
    // One bad element drops the whole list; it is not shortened to the good element.
    EXPECT_EQ(again.tj_valueForKey("list"), std::nullopt);

    again.tj_setBool(true, TJUserDefaults::kSaveNetworkMode);
    const std::string bytes = ns::readFile(store.filePath()).value_or("");
    EXPECT_TRUE(std::none_of(bytes.begin(), bytes.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r';
    })) << bytes;
    auto& third = restart();
    EXPECT_TRUE(third.tj_boolForKey(TJUserDefaults::kSaveNetworkMode));
    EXPECT_EQ(third.tj_integerForKey(TJUserDefaults::kGradeNumber), 3);
}

TEST_F(TJUserDefaultsTest, AbsentKeysReadAsTheDefaults)
{
    EXPECT_EQ(store.tj_integerForKey(TJUserDefaults::kGradeNumber), 0);
    EXPECT_EQ(store.tj_doubleForKey("missing"), 0.0);
    EXPECT_FALSE(store.tj_boolForKey(TJUserDefaults::kReadGiudeCompleted));
    EXPECT_EQ(store.tj_valueForKey(TJUserDefaults::kOldAppVersion), std::nullopt);
    // Reading absent keys must not create the file.
    EXPECT_FALSE(fs::exists(store.filePath()));
}

TEST_F(TJUserDefaultsTest, TheRatingCounterReachesNineteenOnTheTwentiethStart)
{
    int promptedAt = 0;
    // The 25 is only an upper bound that ends the loop if the prompt never comes; normally
    // promptedAt stops it.
    for (int start = 1; start <= 25 && !promptedAt; ++start) {
        auto& current = restart();
        // n is the count before this start is added: start 1 reads 0 and start 20 reads 19.
        // Restarting each time makes the count pass through the file.
        std::int64_t n = current.tj_integerForKey(TJUserDefaults::kGradeNumber);
        current.tj_setInteger(n + 1, TJUserDefaults::kGradeNumber);
        if (n == 19)
            promptedAt = start;
    }
    EXPECT_EQ(promptedAt, 20);
}

TEST_F(TJUserDefaultsTest, ADamagedFileStartsAnEmptyStoreThatKeepsLaterWrites)
{
    // Three kinds of damage: text that is no XML, a well-formed list whose root is an array
    // instead of a dictionary, and a dictionary cut off after a key.
    const std::string contents[] = {
        "not a plist at all",
        "<?xml version=\"1.0\"?><plist><array><string>a</string></array></plist>",
        "<?xml version=\"1.0\"?><plist><dict><key>a</key>",
    };
    for (const auto& content : contents) {
        SCOPED_TRACE(content);
        ASSERT_TRUE(ns::writeFileAtomically(store.filePath(), content));
        auto& again = restart();
        // From the second round on, the previous round had set this flag, so false also shows that
        // the reload discarded the old memory.
        EXPECT_FALSE(again.tj_boolForKey(TJUserDefaults::kSaveNetworkMode));
        again.tj_setBool(true, TJUserDefaults::kSaveNetworkMode);
        EXPECT_TRUE(again.tj_boolForKey(TJUserDefaults::kSaveNetworkMode));
        EXPECT_TRUE(restart().tj_boolForKey(TJUserDefaults::kSaveNetworkMode));
    }
}

TEST_F(TJUserDefaultsTest, AFailedWriteKeepsTheNewValueInMemoryAndTheOldFile)
{
    store.tj_setBool(true, TJUserDefaults::kFirstINTask);
    const auto saved = fileContent();
    // The folder cannot take the new file while a folder holds its place.
    const fs::path moved = store.filePath().string() + ".moved";
    fs::rename(store.filePath(), moved);
    // The inner folder keeps the one at the file's path from being empty, so a file cannot be
    // renamed over it and the next write fails.
    fs::create_directories(store.filePath() / "blocker");
    store.tj_setBool(true, TJUserDefaults::kFindGiudeCompleted);
    EXPECT_TRUE(store.tj_boolForKey(TJUserDefaults::kFindGiudeCompleted));
    // The blocker is still there, which shows that the write did not get through.
    EXPECT_TRUE(fs::is_directory(store.filePath() / "blocker"));

    fs::remove_all(store.filePath());
    fs::rename(moved, store.filePath());
    EXPECT_EQ(fileContent(), saved);
    // The next good write carries the value that missed the file.
    store.tj_setInteger(1, TJUserDefaults::kGradeNumber);
    // findGiudeCompleted was set only during the failed write, so it can reach the file only from
    // memory.
    EXPECT_EQ(fileContent(), (json {{"firstINTask", true}, {"findGiudeCompleted", true}, {"gradeNumber", 1}}));
}

TEST_F(TJUserDefaultsTest, AValueWithNoPlistFormIsIgnoredSoLaterWritesStillLand)
{
    store.tj_setValue(json("kept"), "key");
    // Null has no property-list form, and it is refused inside an object or an array as well. The
    // key keeps its earlier value instead of being removed, as it would be by std::nullopt.
    store.tj_setValue(json {{"bad", nullptr}}, "key");
    store.tj_setValue(json::array({nullptr}), "other");
    store.tj_setValue(json(std::string("a\0b", 3)), "key");
    // Here the key holds the zero byte, not the value; the length of 2 keeps that byte in the
    // view.
    store.tj_setValue(json(1), std::string_view("k\0", 2));
    EXPECT_EQ(store.tj_valueForKey("key"), json("kept"));
    EXPECT_EQ(store.tj_valueForKey("other"), std::nullopt);
    store.tj_setBool(true, TJUserDefaults::kFindGiudeCompleted);
    // The refused values leave no trace, and they do not stop this later write.
    EXPECT_EQ(fileContent(), (json {{"key", "kept"}, {"findGiudeCompleted", true}}));
}

TEST_F(TJUserDefaultsTest, DeleteFileEmptiesTheStore)
{
    store.tj_setBool(true, TJUserDefaults::kBookShelfRecommendOpenFlag);
    store.deleteFile();
    EXPECT_FALSE(fs::exists(store.filePath()));
    // The same instance answers here, so deleteFile() has to clear the memory along with the file.
    EXPECT_FALSE(store.tj_boolForKey(TJUserDefaults::kBookShelfRecommendOpenFlag));
    EXPECT_FALSE(restart().tj_boolForKey(TJUserDefaults::kBookShelfRecommendOpenFlag));
}

} // namespace
