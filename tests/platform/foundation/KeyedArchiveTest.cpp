/*
 * Checks that a JSON record saved by the keyed archive comes back equal, and that whatever is not
 * a whole archive reads as nothing instead of throwing or crashing. The fixture gives each test a
 * fresh path in a temporary sandbox. The tests go through the file functions, and those on damaged
 * content also feed bytes straight to the in-memory reader, so both ways in must refuse the same
 * input.
 */
#include "platform/foundation/KeyedArchive.h"

#include "platform/foundation/Sandbox.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Mixes the kinds of value a record may hold: text beyond ASCII, positive and negative integers, a
// fraction, a boolean, null, raw bytes including 0 and 0xFF, and a mixed array with an empty
// object. A kind lost or changed on the way makes the comparison with the original fail.
json sampleRecord()
{
    return {
        {"lastest_100",
         {{"book_id", "100"},
          {"chapter_index", 12},
          {"read_index", -1},
          {"ratio", 0.25},
          {"is_vip", true},
          {"chapter_title", "第一章 开端"},
          {"chapter_content", nullptr},
          {"cover", json::binary({0, 0xFF, 0x10})},
          {"tags", {"a", 1, json::object()}}}},
    };
}

class KeyedArchiveTest : public ::testing::Test {
protected:
    test::TempSandbox sandbox;
    // Built from sandbox, so it must stay declared after it: members are initialised in order of
    // declaration.
    fs::path path = sandbox.root() / "Library" / "Caches" / "archive" / "lastestChapter" / "lastest_100";
};

TEST_F(KeyedArchiveTest, ARecordComesBackWhole)
{
    ASSERT_TRUE(ns::KeyedArchive::archiveRootObject(sampleRecord(), path));
    EXPECT_EQ(ns::KeyedArchive::unarchiveObjectWithFile(path), sampleRecord());
    // Only the owner may read and write the file (0600); the mask leaves just the nine permission
    // bits to compare.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(ns::readFile(path)->starts_with(ns::KeyedArchive::kMagic));
}

TEST_F(KeyedArchiveTest, SavingAgainReplacesTheArchive)
{
    ASSERT_TRUE(ns::KeyedArchive::archiveRootObject(sampleRecord(), path));
    ASSERT_TRUE(ns::KeyedArchive::archiveRootObject(json {{"second", 2}}, path));
    EXPECT_EQ(ns::KeyedArchive::unarchiveObjectWithFile(path), (json {{"second", 2}}));
}

TEST_F(KeyedArchiveTest, SavingTheSameRecordAgainLeavesTheFileAsItIs)
{
    // The atomic write replaces the file (a new inode); the same bytes need no write.
    const auto inode = [&] {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    ASSERT_TRUE(ns::KeyedArchive::archiveRootObject(sampleRecord(), path));
    const ino_t first = inode();
    ASSERT_TRUE(ns::KeyedArchive::archiveRootObject(sampleRecord(), path));
    EXPECT_EQ(inode(), first);
    // Bytes of the same length but another content are written.
    json changed = sampleRecord();
    // "100" becomes "101", so the size stays the same and a check of length alone would wrongly
    // skip the write.
    changed["lastest_100"]["book_id"] = "101";
    ASSERT_TRUE(ns::KeyedArchive::archiveRootObject(changed, path));
    EXPECT_EQ(ns::KeyedArchive::unarchiveObjectWithFile(path), changed);
}

TEST_F(KeyedArchiveTest, AMissingFileReadsAsNothing)
{
    EXPECT_EQ(ns::KeyedArchive::unarchiveObjectWithFile(path), std::nullopt);
    // A directory can be opened as a path but holds no archive, so it counts as nothing too.
    EXPECT_EQ(ns::KeyedArchive::unarchiveObjectWithFile(sandbox.root()), std::nullopt);
}

TEST_F(KeyedArchiveTest, EveryTruncationReadsAsNothing)
{
    const std::string whole = ns::KeyedArchive::archivedData(sampleRecord());
    // Runs from 0 bytes to one short of the whole, so cuts inside the header, a length or a value
    // are all tried.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_EQ(ns::KeyedArchive::unarchiveObject(std::string_view(whole).substr(0, length)), std::nullopt);
    }
    ASSERT_TRUE(ns::writeFileAtomically(path, whole.substr(0, whole.size() / 2)));
    EXPECT_EQ(ns::KeyedArchive::unarchiveObjectWithFile(path), std::nullopt);
}

TEST_F(KeyedArchiveTest, ForeignAndDamagedContentReadsAsNothing)
{
    const std::string magic(ns::KeyedArchive::kMagic);
    const std::string archive = ns::KeyedArchive::archivedData(sampleRecord());
    // A reader that calls itself once per level without a limit would run out of stack here; it
    // has to give up and return nothing.
    std::string deep = magic + std::string(200000, '\x81') + '\x00'; // arrays nested 200000 deep
    // Several cases keep a valid body and spoil one thing: another version swaps only the header,
    // no header drops it, and trailing bytes adds a single x, so the reader must also check that
    // nothing follows the record.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"header only", magic},
        {"plist", "<?xml version=\"1.0\"?><plist><dict/></plist>"},
        {"json text", "{\"a\": 1}"},
        {"another version", "folvane-keyed-archive 2\n" + archive.substr(magic.size())},
        {"trailing bytes", archive + "x"},
        {"no header", archive.substr(magic.size())},
        {"array longer than memory", magic + "\x9b\xff\xff\xff\xff\xff\xff\xff\xff"},
        {"text longer than the file", magic + "\x7b\x00\x00\x00\xff\xff\xff\xff\xff"},
        {"unknown tag", magic + "\xc6\x01"},
        {"nesting too deep", deep},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ns::KeyedArchive::unarchiveObject(content), std::nullopt);
        ASSERT_TRUE(ns::writeFileAtomically(path, content));
        EXPECT_EQ(ns::KeyedArchive::unarchiveObjectWithFile(path), std::nullopt);
    }
}

TEST_F(KeyedArchiveTest, AWriteThatFailsReportsIt)
{
    // The target path itself becomes a directory with something in it, which a file cannot
    // replace, so the save must return false.
    fs::create_directories(path / "blocker");
    EXPECT_FALSE(ns::KeyedArchive::archiveRootObject(sampleRecord(), path));
}

} // namespace
