/*
 * Saves, reads and removes chapter texts kept as one file per chapter, under bookCache, then the
 * book id, then the chapter id with .txt added. What the calls report is compared with the file
 * system itself, so a test shows both the answer and the state left on disk. The rules held here
 * are that refused ids change nothing on disk, that an empty text does not replace a stored one,
 * and that a reader gets a whole text or nullopt.
 */
#include "core/store/TJChapterFile.h"

#include "platform/foundation/Sandbox.h"
#include "tests/support/FolvaneTest.h"

#include <algorithm>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

class TJChapterFileTest : public test::FolvaneTest {
protected:
    static fs::path caches() { return ns::Sandbox::cachesDirectory(); }
    // Puts the path together by hand instead of asking chapterPath, so that method can be checked
    // against it too.
    static fs::path fileOf(std::string_view book, std::string_view chapter)
    {
        return caches() / "bookCache" / book / (std::string(chapter) + ".txt");
    }
    // Every path under the data root, to show that a refused call touched nothing.
    static std::vector<fs::path> everything()
    {
        std::vector<fs::path> paths;
        for (const auto& entry : fs::recursive_directory_iterator(ns::Sandbox::dataRoot()))
            paths.push_back(entry.path());
        // Directory iteration has no fixed order; sorting lets two listings be compared with ==.
        std::sort(paths.begin(), paths.end());
        return paths;
    }
};

TEST_F(TJChapterFileTest, SaveMakesTheFoldersAndReadGivesTheTextBack)
{
    EXPECT_FALSE(fs::exists(caches() / "bookCache"));
    ASSERT_TRUE(TJChapterFile::save("100", "2001", "第一章\n    作者的话"));
    EXPECT_TRUE(fs::is_directory(caches() / "bookCache" / "100"));
    EXPECT_EQ(ns::readFile(fileOf("100", "2001")), "第一章\n    作者的话") << "no header, no added line end";
    EXPECT_EQ(TJChapterFile::read("100", "2001"), "第一章\n    作者的话");
    EXPECT_TRUE(TJChapterFile::exists("100", "2001"));
    EXPECT_EQ(TJChapterFile::chapterPath("100", "2001"), fileOf("100", "2001"));
    // Nothing but the file is left in the folder (no temporary file).
    EXPECT_EQ(std::distance(fs::directory_iterator(caches() / "bookCache" / "100"), fs::directory_iterator()), 1);
}

TEST_F(TJChapterFileTest, MissingAndUnreadableFilesReadAsNothing)
{
    EXPECT_EQ(TJChapterFile::read("100", "1"), std::nullopt);
    EXPECT_FALSE(TJChapterFile::exists("100", "1"));

    fs::create_directories(caches() / "bookCache" / "100");
    // C3 opens a two-byte UTF-8 character, but 28 cannot be its second byte. exists looks only for
    // the file, while read also checks the text, so the two answers differ.
    std::ofstream(fileOf("100", "2"), std::ios::binary) << "\xC3\x28 not UTF-8";
    EXPECT_TRUE(TJChapterFile::exists("100", "2"));
    EXPECT_EQ(TJChapterFile::read("100", "2"), std::nullopt);

    // A folder where the file should be.
    fs::create_directories(fileOf("100", "3"));
    EXPECT_EQ(TJChapterFile::read("100", "3"), std::nullopt);
    EXPECT_FALSE(TJChapterFile::save("100", "3", "text"));
    EXPECT_TRUE(fs::is_directory(fileOf("100", "3")));
}

TEST_F(TJChapterFileTest, AnEmptyFileExistsAndReadsAsEmptyText)
{
    // With no earlier text to lose, an empty one is accepted, unlike the empty save over a stored
    // chapter in the next test.
    ASSERT_TRUE(TJChapterFile::save("100", "1", ""));
    EXPECT_TRUE(TJChapterFile::exists("100", "1"));
    EXPECT_EQ(TJChapterFile::read("100", "1"), "");
    // Saving empty again keeps the same (empty) file.
    EXPECT_TRUE(TJChapterFile::save("100", "1", ""));
}

TEST_F(TJChapterFileTest, AChangedTextReplacesTheFileAndAnEmptyOneNeverDoes)
{
    ASSERT_TRUE(TJChapterFile::save("100", "1", "preview before purchase"));
    const auto before = fs::last_write_time(fileOf("100", "1"));

    // The same text again is not written again.
    EXPECT_TRUE(TJChapterFile::save("100", "1", "preview before purchase"));
    // An unchanged time stamp stands for no write; the text alone could not show it, being the
    // same either way.
    EXPECT_EQ(fs::last_write_time(fileOf("100", "1")), before);

    // The full text fetched after the purchase replaces the preview.
    EXPECT_TRUE(TJChapterFile::save("100", "1", "the whole chapter"));
    EXPECT_EQ(TJChapterFile::read("100", "1"), "the whole chapter");

    // An empty text would only lose the stored one.
    EXPECT_FALSE(TJChapterFile::save("100", "1", ""));
    EXPECT_EQ(TJChapterFile::read("100", "1"), "the whole chapter");

    // A file that does not read as text (a plain file of the earlier reader, damage)
    // is replaced too.
    std::ofstream(fileOf("100", "1"), std::ios::binary | std::ios::trunc) << "\xFF\xFE";
    EXPECT_TRUE(TJChapterFile::save("100", "1", "fresh"));
    EXPECT_EQ(TJChapterFile::read("100", "1"), "fresh");
    EXPECT_EQ(std::distance(fs::directory_iterator(caches() / "bookCache" / "100"), fs::directory_iterator()), 1);
}

TEST_F(TJChapterFileTest, IdsThatAreNotPlainNeverReachTheFileSystem)
{
    // A file outside the cache that an escaping id would reach.
    std::ofstream(ns::Sandbox::dataRoot() / "victim.txt") << "keep";
    ASSERT_TRUE(TJChapterFile::save("100", "1", "text"));
    // Taken after the valid save, so the listing holds that chapter and the outside file, and must
    // come out the same after the loop.
    const auto before = everything();

    const std::string_view bad[] = {"", "..", "../..", "../victim", "a/b", "/tmp", "/", "a b", ".", "1.txt", "\\x"};
    for (std::string_view id : bad) {
        EXPECT_FALSE(TJChapterFile::save(id, "1", "x")) << id;
        EXPECT_FALSE(TJChapterFile::save("100", id, "x")) << id;
        EXPECT_EQ(TJChapterFile::read(id, "1"), std::nullopt) << id;
        EXPECT_EQ(TJChapterFile::read("100", id), std::nullopt) << id;
        EXPECT_FALSE(TJChapterFile::exists(id, "1")) << id;
        EXPECT_FALSE(TJChapterFile::exists("100", id)) << id;
        EXPECT_EQ(TJChapterFile::chapterPath(id, "1"), std::nullopt) << id;
        // Returns nothing to check, so the listings compared after the loop show its effect.
        // Joined to the cache path, "" would name the whole cache and ".." the folder above it.
        TJChapterFile::removeBook(id);
    }
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(ns::readFile(ns::Sandbox::dataRoot() / "victim.txt"), "keep");
    EXPECT_EQ(TJChapterFile::read("100", "1"), "text");
}

TEST_F(TJChapterFileTest, RemovalTakesOneBookOrAllAndIgnoresWhatIsMissing)
{
    // Nothing to remove: no error, nothing made.
    TJChapterFile::removeBook("100");
    TJChapterFile::removeAll();
    EXPECT_FALSE(fs::exists(caches() / "bookCache"));

    ASSERT_TRUE(TJChapterFile::save("1", "10", "a"));
    ASSERT_TRUE(TJChapterFile::save("1", "11", "b"));
    // Book 12 starts with the id of book 1, so matching by prefix on removal would take it as
    // well.
    ASSERT_TRUE(TJChapterFile::save("12", "10", "c"));

    TJChapterFile::removeBook("1");
    EXPECT_FALSE(fs::exists(caches() / "bookCache" / "1"));
    EXPECT_FALSE(TJChapterFile::exists("1", "10"));
    EXPECT_EQ(TJChapterFile::read("12", "10"), "c");

    TJChapterFile::removeAll();
    EXPECT_FALSE(fs::exists(caches() / "bookCache"));
    EXPECT_TRUE(fs::is_directory(caches())) << "only the chapter files go";
    // Saving afterwards makes the folders again.
    EXPECT_TRUE(TJChapterFile::save("12", "10", "d"));
}

TEST_F(TJChapterFileTest, ConcurrentWritersOfOneChapterLeaveOneWholeText)
{
    // Equal in length but different in all bytes, so a text put together from two writes would
    // match neither.
    const std::string a(64 * 1024, 'a');
    const std::string b(64 * 1024, 'b');
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&, t] {
            // With t = 0 the writes go b, a, b and so on; with t = 1 they start with a. Two
            // threads thus start with each text, and neighbours keep asking for different ones.
            for (int i = 0; i < 20; ++i)
                (void)TJChapterFile::save("100", "1", (t + i) % 2 ? a : b);
        });
    for (auto& writer : writers)
        writer.join();
    auto text = TJChapterFile::read("100", "1");
    ASSERT_TRUE(text);
    EXPECT_TRUE(*text == a || *text == b) << "never a mix of two texts";
}

} // namespace
