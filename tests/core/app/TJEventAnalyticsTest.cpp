/*
 * Checks that events sent through TJEventAnalytics arrive in the analytics kit with name,
 * attributes and order intact, and that none is lost when several threads send at once. The kit's
 * recorded events and start configuration are static state shared by the whole process, so the
 * fixture resets them before and after each test.
 */
#include "core/app/TJEventAnalytics.h"

#include "platform/kits/Analytics.h"
#include "tests/support/FolvaneTest.h"

#include <thread>

namespace {

class TJEventAnalyticsTest : public test::FolvaneTest {
protected:
    TJEventAnalyticsTest() { kits::Analytics::reset(); }
    ~TJEventAnalyticsTest() override { kits::Analytics::reset(); }
};

TEST_F(TJEventAnalyticsTest, EventsReachTheKitInOrder)
{
    TJEventAnalytics::tj_event(TJEventAnalytics::kSearch);
    TJEventAnalytics::tj_event(TJEventAnalytics::kPageShelfAdd, {{"state", "取消"}});
    TJEventAnalytics::tj_event(TJEventAnalytics::enterTabEvent(1));
    // A name outside the vocabulary is sent like any other.
    TJEventAnalytics::tj_event("not_a_known_event", {{"a", "1"}, {"b", ""}});

    using Event = kits::Analytics::Event;
    // The comparison covers order as well as content. An event sent without attributes is recorded
    // with an empty set, and an attribute with an empty value stays in place as a pair.
    const std::vector<Event> expected = {
        {"search", {}},
        {"page_shelf_add", {{"state", "取消"}}},
        {"enter_tab_1", {}},
        {"not_a_known_event", {{"a", "1"}, {"b", ""}}},
    };
    EXPECT_EQ(kits::Analytics::recordedEvents(), expected);
    EXPECT_EQ(TJEventAnalytics::enterTabEvent(5), "enter_tab_5");
}

TEST_F(TJEventAnalyticsTest, TheKitKeepsItsStartConfigurationAndEventsFromAnyThread)
{
    EXPECT_EQ(kits::Analytics::configuration(), std::nullopt);
    kits::Analytics::startWithAppkey("key", 1, "App Store");
    auto configuration = kits::Analytics::configuration();
    ASSERT_TRUE(configuration);
    EXPECT_EQ(configuration->appKey, "key");
    EXPECT_EQ(configuration->reportPolicy, 1);
    EXPECT_EQ(configuration->channelId, "App Store");

    std::vector<std::thread> threads;
    // 4 threads of 50 events each give the 200 expected below. The events are all alike, so the
    // count alone is checked and the order in which the threads interleave does not matter.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 50; ++i)
                TJEventAnalytics::tj_event(TJEventAnalytics::kPageBullet);
        });
    // The count is final only after every sender has ended; destroying a thread that was not
    // joined would also terminate the program.
    for (auto& thread : threads)
        thread.join();
    // Fewer than the kit keeps: every one of them is there.
    static_assert(200 <= kits::Analytics::kRecordedEventLimit);
    EXPECT_EQ(kits::Analytics::recordedEvents().size(), 200u);

    kits::Analytics::reset();
    EXPECT_TRUE(kits::Analytics::recordedEvents().empty());
    EXPECT_EQ(kits::Analytics::configuration(), std::nullopt);
}

} // namespace
