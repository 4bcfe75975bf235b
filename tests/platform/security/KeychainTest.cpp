/*
 * Checks the keychain store, which keeps each item as a file of its own under the sandbox's
 * keychain folder, found by a pair of service and account. The tests go in by the Keychain calls
 * and judge by the returned status, then look behind them with itemFiles() at how many files there
 * are, how they are named and who may read them. Two tests also change those files directly, to
 * see how a read answers content that does not belong there. The calls split their work strictly:
 * add only creates, update only replaces.
 */
#include "platform/security/Keychain.h"

#include "platform/foundation/Sandbox.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>
#include <regex>

namespace fs = std::filesystem;
using sec::Keychain;
using sec::KeychainStatus;

namespace {

class KeychainTest : public ::testing::Test {
protected:
    std::vector<fs::path> itemFiles() const
    {
        // The listing is recursive and takes in folders too, so a stray subfolder would upset the
        // counts. This form of the iterator throws when the folder is missing, so it must exist
        // even where no item was ever added. The order of the entries is unspecified.
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(ns::Sandbox::keychainDirectory()))
            files.push_back(entry.path());
        return files;
    }

    // Built anew with the fixture for each test. Several tests reuse the pair "s" and "a" and
    // count files from zero, so no item may survive from one test to the next.
    test::TempSandbox sandbox;
};

TEST_F(KeychainTest, AnItemIsAddedReadUpdatedAndDeleted)
{
    EXPECT_EQ(Keychain::copyItem("org.folvane.reader", "user").status, KeychainStatus::ItemNotFound);
    EXPECT_EQ(Keychain::add("org.folvane.reader", "user", "iPhone-ABC"), KeychainStatus::Success);
    auto item = Keychain::copyItem("org.folvane.reader", "user");
    EXPECT_EQ(item.status, KeychainStatus::Success);
    EXPECT_EQ(item.data, "iPhone-ABC");

    EXPECT_EQ(Keychain::update("org.folvane.reader", "user", "iPad-DEF"), KeychainStatus::Success);
    EXPECT_EQ(Keychain::get("org.folvane.reader", "user"), "iPad-DEF");

    EXPECT_EQ(Keychain::deleteItem("org.folvane.reader", "user"), KeychainStatus::Success);
    EXPECT_EQ(Keychain::get("org.folvane.reader", "user"), std::nullopt);
    EXPECT_EQ(Keychain::deleteItem("org.folvane.reader", "user"), KeychainStatus::ItemNotFound);
    EXPECT_TRUE(itemFiles().empty());
}

TEST_F(KeychainTest, AddingTwiceIsADuplicateAndKeepsTheFirstSecret)
{
    ASSERT_EQ(Keychain::add("s", "a", "first"), KeychainStatus::Success);
    EXPECT_EQ(Keychain::add("s", "a", "second"), KeychainStatus::DuplicateItem);
    EXPECT_EQ(Keychain::get("s", "a"), "first");
}

TEST_F(KeychainTest, UpdatingAMissingItemCreatesNothing)
{
    EXPECT_EQ(Keychain::update("s", "a", "x"), KeychainStatus::ItemNotFound);
    EXPECT_EQ(Keychain::get("s", "a"), std::nullopt);
    EXPECT_TRUE(itemFiles().empty());
}

TEST_F(KeychainTest, SecretsMayBeAnyBytes)
{
    // The length is needed because the secret begins with a zero byte, where a plain C string
    // would end. The 9 bytes are the eight written ones and the literal's own closing zero.
    const std::string secret("\0\x01\xff text", 9);
    ASSERT_EQ(Keychain::add("s", "a", secret), KeychainStatus::Success);
    EXPECT_EQ(Keychain::get("s", "a"), secret);
    // An empty secret is still an item: get() gives an empty string, not the nullopt of a missing
    // one.
    ASSERT_EQ(Keychain::update("s", "a", ""), KeychainStatus::Success);
    EXPECT_EQ(Keychain::copyItem("s", "a").status, KeychainStatus::Success);
    EXPECT_EQ(Keychain::get("s", "a"), "");
}

TEST_F(KeychainTest, ItemsAreOwnerOnlyFilesInAnOwnerOnlyFolder)
{
    ASSERT_EQ(Keychain::add("org.folvane.reader", "user", "id"), KeychainStatus::Success);
    EXPECT_EQ(fs::status(ns::Sandbox::keychainDirectory()).permissions() & fs::perms::all, fs::perms::owner_all);
    auto files = itemFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(fs::status(files[0]).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(std::regex_match(files[0].filename().string(), std::regex("[0-9a-f]{64}\\.item")));
    // The secret is not the file name.
    EXPECT_EQ(files[0].filename().string().find("user"), std::string::npos);
}

TEST_F(KeychainTest, OutsideNamesNeverLeaveTheFolderAndNeverCollide)
{
    // Path parts, an absolute path, empty names, an embedded zero and names too long for a file
    // name. "ab" with "c" and "a" with "bc" both join to "abc", so a key made by plain joining
    // would mix them up.
    const std::pair<std::string, std::string> names[] = {
        {"../../etc", "passwd"},
        {"/absolute", "/path"},
        {"a/b", "c/../../d"},
        {"..", ".."},
        {"", ""},
        {std::string("nul\0inside", 10), "x"},
        {std::string(5000, 's'), std::string(5000, 'a')},
        {"ab", "c"},
        {"a", "bc"},
        {"书", "用户"},
    };
    // All are added before the first is read: two pairs sharing a file would show as DuplicateItem
    // here or as the wrong secret below.
    for (const auto& [service, account] : names)
        ASSERT_EQ(Keychain::add(service, account, service + "|" + account), KeychainStatus::Success) << service;
    for (const auto& [service, account] : names)
        EXPECT_EQ(Keychain::get(service, account), service + "|" + account) << service;

    auto files = itemFiles();
    EXPECT_EQ(files.size(), std::size(names));
    for (const auto& file : files)
        EXPECT_EQ(file.parent_path(), ns::Sandbox::keychainDirectory()) << file;
    // Nothing appeared beside the data root's own folders.
    for (const auto& entry : fs::directory_iterator(sandbox.root()))
        EXPECT_TRUE(entry.path().filename() == "Library" || entry.path().filename() == "Keychain") << entry.path();
}

TEST_F(KeychainTest, ADamagedItemIsAnErrorAndCanStillBeDeleted)
{
    ASSERT_EQ(Keychain::add("s", "a", "secret"), KeychainStatus::Success);
    const fs::path file = itemFiles().at(0);
    ASSERT_TRUE(ns::writeFileAtomically(file, "not an item"));
    // Damage is told apart from absence only by copyItem(); get() gives nullopt for both. The
    // damaged file still holds its place, so add() is refused while update() replaces it.
    EXPECT_EQ(Keychain::copyItem("s", "a").status, KeychainStatus::IOError);
    EXPECT_EQ(Keychain::get("s", "a"), std::nullopt);
    EXPECT_EQ(Keychain::add("s", "a", "new"), KeychainStatus::DuplicateItem);
    EXPECT_EQ(Keychain::update("s", "a", "new"), KeychainStatus::Success);
    EXPECT_EQ(Keychain::get("s", "a"), "new");
    EXPECT_EQ(Keychain::deleteItem("s", "a"), KeychainStatus::Success);
}

TEST_F(KeychainTest, AnItemFileOfAnotherNameIsNotTakenForThisOne)
{
    ASSERT_EQ(Keychain::add("s", "other", "theirs"), KeychainStatus::Success);
    const fs::path theirs = itemFiles().at(0);
    ASSERT_EQ(Keychain::add("s", "mine", "mine"), KeychainStatus::Success);
    fs::path mine;
    for (const auto& file : itemFiles())
        if (file != theirs)
            mine = file;
    // The file is now a well-formed item, but of the account "other" under the name of "mine". The
    // read must notice the mismatch instead of returning "theirs".
    fs::copy_file(theirs, mine, fs::copy_options::overwrite_existing);
    EXPECT_EQ(Keychain::copyItem("s", "mine").status, KeychainStatus::IOError);
}

} // namespace
