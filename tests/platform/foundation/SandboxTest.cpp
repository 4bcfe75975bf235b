/*
 * Checks the sandbox folders, their permissions, and whole-file reads and writes on the real file
 * system. The fixture gives each test a fresh TempSandbox whose root is the data root at the
 * start. A failed write is judged by two things: the target is unchanged, and no hidden temporary
 * file is left beside it. The last test makes such leftovers by stopping saves in a helper
 * program, then sweeps them among files with similar names.
 */
#include "platform/foundation/Sandbox.h"

#include "platform/foundation/PropertyList.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempSandbox.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

// The file type is left out and all permission bits are kept, so comparing with owner_all also
// proves that group and others have none.
fs::perms modeOf(const fs::path& path)
{
    return fs::status(path).permissions() & fs::perms::all;
}

// The temporary files of atomic writes are hidden names beside their target.
std::vector<std::string> temporaryFilesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    // Looks at this folder only and takes every name with a leading dot, so callers must not keep
    // other hidden files there when they expect an empty list.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("."))
            names.push_back(entry.path().filename().string());
    return names;
}

// Makes every write past `bytes` fail in this process until the object ends, the
// way a full disk would; works for root too, unlike a read-only folder.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // SIGXFSZ ends the process by default. Ignoring it makes the oversized write return an
        // error instead, so this has to come before the limit is lowered.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Only the soft limit changes. The hard limit stays, which lets the destructor raise the
        // soft one again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit is lifted before the old handler returns, so no write can meet the limit with
        // the default action in force.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
};

class SandboxTest : public ::testing::Test {
protected:
    test::TempSandbox sandbox;
};

TEST_F(SandboxTest, FoldersLieUnderTheRootAndAreOwnerOnly)
{
    const fs::path root = sandbox.root();
    EXPECT_EQ(ns::Sandbox::dataRoot(), root);
    EXPECT_EQ(ns::Sandbox::cachesDirectory(), root / "Library" / "Caches");
    EXPECT_EQ(ns::Sandbox::preferencesDirectory(), root / "Library" / "Preferences");
    EXPECT_EQ(ns::Sandbox::keychainDirectory(), root / "Keychain");
    for (const auto& folder : {root / "Library", root / "Library" / "Caches", root / "Library" / "Preferences", root / "Keychain"}) {
        ASSERT_TRUE(fs::is_directory(folder)) << folder;
        EXPECT_EQ(modeOf(folder), fs::perms::owner_all) << folder;
    }
}

TEST_F(SandboxTest, SetDataRootMakesAMissingRootOwnerOnly)
{
    const fs::path root = sandbox.root() / "a" / "b";
    ns::Sandbox::setDataRoot(root);
    EXPECT_EQ(ns::Sandbox::dataRoot(), root);
    // The parent made on the way must be as closed as the root itself.
    EXPECT_EQ(modeOf(sandbox.root() / "a"), fs::perms::owner_all);
    EXPECT_EQ(modeOf(root), fs::perms::owner_all);
}

TEST_F(SandboxTest, AtomicWriteCreatesParentsAndGivesThePermissions)
{
    const fs::path file = sandbox.root() / "x" / "y" / "file.bin";
    // The explicit length keeps the zero byte and what follows it; a C string would stop after
    // "a".
    const std::string bytes("a\0b\xff", 4);
    ASSERT_TRUE(ns::writeFileAtomically(file, bytes));
    EXPECT_EQ(ns::readFile(file), bytes);
    EXPECT_EQ(modeOf(file), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(modeOf(sandbox.root() / "x"), fs::perms::owner_all);

    const auto shared = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
    // The file already exists with owner-only access, so this shows that replacing it applies the
    // permissions asked for, not the old ones.
    ASSERT_TRUE(ns::writeFileAtomically(file, "second", shared));
    EXPECT_EQ(ns::readFile(file), "second");
    EXPECT_EQ(modeOf(file), shared);
    EXPECT_TRUE(temporaryFilesIn(file.parent_path()).empty());
}

TEST_F(SandboxTest, EmptyContentIsAFileToo)
{
    const fs::path file = sandbox.root() / "empty";
    ASSERT_TRUE(ns::writeFileAtomically(file, ""));
    // An empty string differs from nullopt, which stands for a file that could not be read.
    EXPECT_EQ(ns::readFile(file), "");
}

TEST_F(SandboxTest, AWriteThatFailsMidwayLeavesTheOldFile)
{
    const fs::path file = sandbox.root() / "store.plist";
    ASSERT_TRUE(ns::writeFileAtomically(file, "old"));
    bool written = true;
    {
        // One mebibyte against a limit of 4096 bytes makes the write fail partway. The inner block
        // ends the limit before the checks, whose own output could otherwise hit it.
        FileSizeLimit limit(4096);
        written = ns::writeFileAtomically(file, std::string(1 << 20, 'n'));
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(ns::readFile(file), "old");
    EXPECT_TRUE(temporaryFilesIn(sandbox.root()).empty());
}

TEST_F(SandboxTest, AWriteThatCannotReplaceTheTargetLeavesItAndNoTemporaryFile)
{
    const fs::path target = sandbox.root() / "target";
    // A file cannot be renamed over a folder, so the write fails at its last step, when the
    // temporary file already exists.
    fs::create_directories(target / "inside");
    EXPECT_FALSE(ns::writeFileAtomically(target, "data"));
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    EXPECT_TRUE(temporaryFilesIn(sandbox.root()).empty());
}

TEST_F(SandboxTest, AWriteUnderAFileFails)
{
    const fs::path file = sandbox.root() / "plain";
    ASSERT_TRUE(ns::writeFileAtomically(file, "x"));
    // "plain" is a file, so it cannot serve as the parent folder.
    EXPECT_FALSE(ns::writeFileAtomically(file / "child", "y"));
    EXPECT_EQ(ns::readFile(file), "x");
}

TEST_F(SandboxTest, ReadFileGivesNothingForMissingFilesAndFolders)
{
    EXPECT_EQ(ns::readFile(sandbox.root() / "missing"), std::nullopt);
    // POSIX lets a folder be opened for reading, so a successful open alone must not count as a
    // file.
    EXPECT_EQ(ns::readFile(sandbox.root()), std::nullopt);
}

TEST_F(SandboxTest, ReadFileReadsLargeFilesWhole)
{
    std::string bytes;
    // The cast wraps the value, and since 7 is odd each 256 steps produce every byte value once. A
    // read that stopped after one short chunk would fail the comparison.
    for (int i = 0; i < 300000; ++i)
        bytes.push_back(static_cast<char>(i * 7));
    const fs::path file = sandbox.root() / "large";
    ASSERT_TRUE(ns::writeFileAtomically(file, bytes));
    EXPECT_EQ(ns::readFile(file), bytes);
}

// The temporary files of writes stopped dead before their rename are removed at
// start-up; nothing else is, under the root or outside it.
TEST_F(SandboxTest, LeftoversOfKilledWritesAreSweptAndNothingElse)
{
    const fs::path root = sandbox.root() / "device";
    const fs::path outside = sandbox.root() / "outside";
    // A save of the user defaults stopped at each step before its rename.
    for (const char* step : {"created", "written", "synced"})
        ASSERT_EQ(test::runProgram({test::builtProgram("tests/crash_helpers"), "defaults_crash", root.string(), step}), 42)
            << step;
    const fs::path preferences = root / "Library" / "Preferences";
    // One leftover per stopped save. Without this check the sweep could pass by finding nothing to
    // remove.
    ASSERT_EQ(temporaryFilesIn(preferences).size(), 3u);

    const fs::path caches = root / "Library" / "Caches";
    // The name fits the swept pattern: a dot, a name, another dot, six letters or digits. It lies
    // two folders down, so the sweep has to descend.
    const fs::path deepLeftover = caches / "archive" / "b1" / ".chapter.zZ09aA";
    // Each misses the pattern in one way: no suffix, no leading dot, five characters, a hyphen,
    // seven characters, a folder carrying the name, or a place outside the data root.
    const std::vector<fs::path> lookAlikes = {
        caches / ".hidden",          caches / "plain.Ab12Cd",     caches / ".short.Ab12C",
        caches / ".sign.Ab-2Cd",     caches / ".long.Ab12Cd7",    caches / ".folder.Ab12Cd" / "inside",
        outside / ".victim.Ab12Cd", sandbox.root() / ".beside.Ab12Cd",
    };
    for (const auto& file : lookAlikes) ASSERT_TRUE(ns::writeFileAtomically(file, "keep")) << file;
    ASSERT_TRUE(ns::writeFileAtomically(deepLeftover, "half"));
    // The link's own name fits, but it is no regular file, so both it and its target must stay.
    fs::create_symlink(outside / ".victim.Ab12Cd", caches / ".link.Ab12Cd");
    // Following this link would lead the sweep out of the root to .victim.Ab12Cd.
    fs::create_directory_symlink(outside, caches / "elsewhere");

    // The sweep works on the current data root, so the root must be narrowed first; under the
    // sandbox root, the files meant to be outside would lie within reach.
    ns::Sandbox::setDataRoot(root);
    ns::Sandbox::removeStaleTemporaryFiles();

    EXPECT_TRUE(temporaryFilesIn(preferences).empty());
    // With the temporary files gone, the first entry is the saved defaults file. It still holds
    // the old value, since no stopped save reached its rename.
    EXPECT_EQ(ns::readPropertyList(preferences / fs::directory_iterator(preferences)->path().filename()),
              (nlohmann::json{{"value", "old"}}));
    EXPECT_FALSE(fs::exists(deepLeftover));
    for (const auto& file : lookAlikes) EXPECT_EQ(ns::readFile(file), "keep") << file;
    EXPECT_TRUE(fs::is_symlink(caches / ".link.Ab12Cd"));
}

} // namespace
