/*
 * Makes 2000 identifiers and checks the form of each and that none repeats.
 */
#include "platform/foundation/UUID.h"

#include <gtest/gtest.h>
#include <regex>
#include <set>

namespace {

TEST(UUIDTest, IsARandomVersionFourIdentifierInUpperCaseGroups)
{
    // The fixed 4 is the version; 8, 9, A or B carry the variant bits 10.
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) {
        std::string uuid = ns::UUID::make();
        ASSERT_EQ(uuid.size(), 36u);
        ASSERT_TRUE(std::regex_match(uuid, form)) << uuid;
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 2000u);
}

} // namespace
