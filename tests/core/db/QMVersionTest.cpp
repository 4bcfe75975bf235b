/*
 * Checks that QMCompareVersions orders dotted versions field by field as numbers, giving 1, 0 or
 * -1, and that swapping the arguments flips the sign.
 */
#include "core/db/QMVersion.h"

#include <gtest/gtest.h>

namespace {

struct VersionCase {
    const char* a;
    const char* b;
    int expected;
};

TEST(QMVersionTest, ComparesFieldByFieldAsNumbers)
{
    // Absent fields count as 0, and a field with letters ranks above its bare number. The
    // twenty-digit fields do not fit in 64 bits.
    const VersionCase cases[] = {
        {"1.1.10", "1.1.3", 1},  // text order would say below
        {"1.10.0", "1.9", 1},    {"1.10.0", "1.2.3", 1}, {"1.1.2", "1.1.3", -1}, {"1.1.3", "1.1.3", 0},
        {"1.2", "1.2.0", 0},     {"1.2.0.1", "1.2", 1},  {"2", "10", -1},        {"01.02", "1.2", 0},
        {"", "0", 0},            {"", "1.1.3", -1},      {"1.3.0", "1.1.3", 1},  {"1.2a", "1.2b", -1},
        {"1.2", "1.2a", -1},     {"1.x", "1.0", 1},      {"99999999999999999999.1", "99999999999999999998.9", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QMCompareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(QMCompareVersions(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

} // namespace
