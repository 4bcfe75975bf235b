#include "platform/kits/Analytics.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class AnalyticsRecord : public ::testing::Test {
protected:
    AnalyticsRecord() { kits::Analytics::reset(); }
    ~AnalyticsRecord() override { kits::Analytics::reset(); }
};

TEST_F(AnalyticsRecord, KeepsOnlyTheLatestEventsInOrder)
{
    constexpr std::size_t limit = kits::Analytics::kRecordedEventLimit;
    for (std::size_t i = 0; i < limit + 10; ++i) kits::Analytics::event("search", {{"search", std::to_string(i)}});
    const auto events = kits::Analytics::recordedEvents();
    ASSERT_EQ(events.size(), limit);
    EXPECT_EQ(events.front().attributes.at("search"), "10");
    EXPECT_EQ(events.back().attributes.at("search"), std::to_string(limit + 9));

    kits::Analytics::reset();
    kits::Analytics::event("enter");
    ASSERT_EQ(kits::Analytics::recordedEvents().size(), 1u);
    EXPECT_EQ(kits::Analytics::recordedEvents().front(), (kits::Analytics::Event{"enter", {}}));
}

} // namespace
