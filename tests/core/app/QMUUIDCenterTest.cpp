/*
 * Checks how a device identifier is made, kept in the keychain, replaced and deleted. The tests
 * call QMUUIDCenter and then read the keychain directly through item(), so they confirm what was
 * stored as well as what was answered. The random part differs on every run, so hasForm() judges
 * only the shape. The device idiom is shared state that chooses the prefix, which is why the
 * fixture sets it around each test.
 */
#include "core/app/QMUUIDCenter.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Sandbox.h"
#include "platform/security/Keychain.h"
#include "tests/support/FolvaneTest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace {

class QMUUIDCenterTest : public test::FolvaneTest {
protected:
    // GoogleTest builds a new fixture per test, so each one starts as a phone; the destructor
    // undoes a switch to Pad.
    QMUUIDCenterTest() { ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone); }
    ~QMUUIDCenterTest() override { ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone); }

    static std::optional<std::string> item()
    {
        return sec::Keychain::get(ns::Bundle::main().identifier(), "user");
    }
    static bool hasForm(const std::string& identifier, const std::string& prefix)
    {
        // Upper-case hex only, grouped 8-4-4-4-12. The prefix test has to come first: substr
        // throws if the prefix is longer than the identifier, and && then skips it.
        static const std::regex uuid("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
        return identifier.rfind(prefix, 0) == 0 && std::regex_match(identifier.substr(prefix.size()), uuid);
    }
};

TEST_F(QMUUIDCenterTest, IdentifierIsMadeOnceKeptAndDeleted)
{
    EXPECT_TRUE(QMUUIDCenter::isFirstLogined());
    EXPECT_EQ(QMUUIDCenter::keychainService(), ns::Bundle::main().identifier());

    const std::string identifier = QMUUIDCenter::getUUID();
    EXPECT_TRUE(hasForm(identifier, "iPhone-")) << identifier;
    EXPECT_EQ(item(), identifier) << "service: the bundle identifier, account: \"user\"";
    EXPECT_FALSE(QMUUIDCenter::isFirstLogined());
    EXPECT_EQ(QMUUIDCenter::getUUID(), identifier);

    EXPECT_TRUE(QMUUIDCenter::deleteUUID());
    EXPECT_TRUE(QMUUIDCenter::isFirstLogined());
    EXPECT_FALSE(item());
    EXPECT_FALSE(QMUUIDCenter::deleteUUID()) << "nothing left to delete";

    // Getting the old identifier back here would mean that it survived somewhere besides the
    // keychain item.
    const std::string next = QMUUIDCenter::getUUID();
    EXPECT_NE(next, identifier);
    EXPECT_EQ(item(), next);
}

TEST_F(QMUUIDCenterTest, FreshIdentifiersAreNotStoredAndFollowTheDevice)
{
    const std::string phone = QMUUIDCenter::uuid();
    EXPECT_TRUE(hasForm(phone, "iPhone-")) << phone;
    EXPECT_NE(QMUUIDCenter::uuid(), phone);
    EXPECT_TRUE(QMUUIDCenter::isFirstLogined()) << "uuid stores nothing";

    ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Pad);
    EXPECT_TRUE(hasForm(QMUUIDCenter::uuid(), "iPad-"));
    const std::string tablet = QMUUIDCenter::getUUID();
    EXPECT_TRUE(hasForm(tablet, "iPad-")) << tablet;
    // A UUID is 32 hex digits and 4 hyphens, so 36 characters, or 41 with "iPad-".
    EXPECT_EQ(tablet.size(), std::string("iPad-").size() + 36);
}

TEST_F(QMUUIDCenterTest, AnEmptyItemCountsAsNoneAndIsReplaced)
{
    ASSERT_EQ(sec::Keychain::add(ns::Bundle::main().identifier(), "user", ""), sec::KeychainStatus::Success);
    EXPECT_TRUE(QMUUIDCenter::isFirstLogined());
    const std::string identifier = QMUUIDCenter::getUUID();
    EXPECT_TRUE(hasForm(identifier, "iPhone-"));
    EXPECT_EQ(item(), identifier);
    EXPECT_EQ(QMUUIDCenter::getUUID(), identifier);
}

TEST_F(QMUUIDCenterTest, AFailedStoreStillAnswersAndTheNextCallMakesAnother)
{
    // A file where the keychain folder should be: nothing can be stored.
    const auto folder = ns::Sandbox::dataRoot() / "Keychain";
    // The temporary stream closes at the end of this statement, so the blocking file is in place
    // before getUUID runs.
    std::ofstream(folder) << "not a folder";
    const std::string first = QMUUIDCenter::getUUID();
    EXPECT_TRUE(hasForm(first, "iPhone-"));
    EXPECT_TRUE(QMUUIDCenter::isFirstLogined());
    // With nothing stored, two calls give two different identifiers.
    EXPECT_NE(QMUUIDCenter::getUUID(), first);
}

} // namespace
