/*
 * Checks the main bundle's identity, its reading of named plists into JSON, and the screen sizes
 * that come with the pad and phone idioms. The bundle is one object shared by the whole process,
 * so the fixture points it at a temporary sandbox before each test and puts the old path back
 * afterwards. A test writes its plist there first and then asks for it by bare name.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

class BundleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedResources = ns::Bundle::main().resourcesPath();
        ns::Bundle::main().setResourcesPath(sandbox.root() / "resources");
    }
    void TearDown() override { ns::Bundle::main().setResourcesPath(m_savedResources); }

    void writeResource(const std::string& name, const std::string& content)
    {
        ASSERT_TRUE(ns::writeFileAtomically(sandbox.root() / "resources" / "plist" / (name + ".plist"), content));
    }

    test::TempSandbox sandbox;

private:
    fs::path m_savedResources;
};

TEST_F(BundleTest, KnowsItsVersionAndIdentifier)
{
    EXPECT_FALSE(ns::Bundle::main().version().empty());
    EXPECT_FALSE(ns::Bundle::main().identifier().empty());
}

TEST_F(BundleTest, ReadsANamedPlistFromItsResources)
{
    writeResource("TJTableName", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>QMBook</key>
	<string>book_table</string>
	<key>count</key>
	<integer>11</integer>
	<key>list</key>
	<array><string>(^_^)</string><true/><real>1.5</real></array>
</dict>
</plist>
)");
    auto table = ns::Bundle::main().plistResource("TJTableName");
    ASSERT_TRUE(table);
    // Values keep their kind: 11 is a number and not text, true a boolean, 1.5 a real. The outer
    // parentheses keep the commas within the braces from splitting the macro's arguments.
    EXPECT_EQ(*table, (json {{"QMBook", "book_table"}, {"count", 11}, {"list", {"(^_^)", true, 1.5}}}));
}

TEST_F(BundleTest, AMissingOrDamagedResourceIsNothing)
{
    // The text stops after a key, with no value and no closing tags, so it cannot be parsed.
    writeResource("Broken", "<plist><dict><key>a</key>");
    EXPECT_EQ(ns::Bundle::main().plistResource("Broken"), std::nullopt);
    EXPECT_EQ(ns::Bundle::main().plistResource("Missing"), std::nullopt);
}

TEST(DeviceTest, TheIdiomBringsItsUsualScreen)
{
    auto& device = ns::Device::current();
    device.setIdiom(ns::UserInterfaceIdiom::Pad);
    EXPECT_TRUE(device.isPad());
    EXPECT_EQ(device.screenWidth(), 768);
    EXPECT_EQ(device.screenHeight(), 1024);
    // Going from pad to phone shows that both sizes change with the idiom, whichever was set
    // before the test.
    device.setIdiom(ns::UserInterfaceIdiom::Phone);
    EXPECT_FALSE(device.isPad());
    EXPECT_EQ(device.screenWidth(), 375);
    EXPECT_EQ(device.screenHeight(), 667);
    EXPECT_EQ(device.scale(), 2);
}

} // namespace
