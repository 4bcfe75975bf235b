/*
 * Checks that a Range survives the trip through its text form and that rangeFromString accepts
 * loosely written text.
 */
#include "platform/foundation/Range.h"

#include <gtest/gtest.h>

using ns::Range;

TEST(RangeTest, TextFormRoundTripsAndReadsLeniently)
{
    EXPECT_EQ(ns::stringFromRange({3, 10}), "{3, 10}");
    EXPECT_EQ(ns::rangeFromString(ns::stringFromRange({123456, 0})), (Range{123456, 0}));

    // Missing numbers become 0, oversized ones SIZE_MAX, and a tail is ignored.
    const struct {
        const char* text;
        Range expected;
    } cases[] = {
        {"{3, 10}", {3, 10}}, {"{3,10}", {3, 10}}, {"3 10", {3, 10}}, {"{3, 10}x", {3, 10}},
        {"{7}", {7, 0}},      {"", {0, 0}},        {"(null)", {0, 0}}, {"{99999999999999999999999, 1}", {SIZE_MAX, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(ns::rangeFromString(c.text), c.expected) << c.text;
}
