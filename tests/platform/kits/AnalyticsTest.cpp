/*
 * Checks the record the analytics kit keeps of the events sent to it. Each test sends events
 * through event() and reads them back with recordedEvents(), oldest first. The record is shared by
 * the whole process and bounded twice, in its number of events and in the length of an attribute
 * value.
 */
#include "platform/kits/Analytics.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class AnalyticsRecord : public ::testing::Test {
protected:
    // Clearing on both sides keeps events from other tests out of the counts, and this test's
    // events out of theirs.
    AnalyticsRecord() { kits::Analytics::reset(); }
    ~AnalyticsRecord() override { kits::Analytics::reset(); }
};

TEST_F(AnalyticsRecord, KeepsOnlyTheLatestEventsInOrder)
{
    constexpr std::size_t limit = kits::Analytics::kRecordedEventLimit;
    // Events are numbered from 0 to limit + 9, ten too many, so 0 to 9 drop out and 10 becomes the
    // oldest.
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

// An attribute value keeps its start, up to the kit's bound, cut between whole
// characters: an event sent per key typed into a long text (the search key) neither
// copies nor keeps the whole text each time. Both entries (copied and handed over)
// keep the same.
TEST_F(AnalyticsRecord, KeepsTheStartOfALongAttributeValue)
{
    constexpr std::size_t most = kits::Analytics::kMostValueUnits;
    const std::string accents = [] {
        std::string marks;
        // Each mark is one UTF-16 unit but two bytes in UTF-8, hence the factor 2 in the last
        // case's substr.
        for (std::size_t i = 0; i < most + 40; ++i) marks += "\u0301";
        return marks;
    }();
    // The bound counts UTF-16 units, not bytes: a wide character of three bytes counts as one. The
    // emoji needs two units where only one is left, so it is left out whole. Marks may be cut from
    // their letter: the letter takes one unit and most - 1 marks fill the rest.
    const struct {
        const char* what;
        std::string value;
        std::string kept;
    } cases[] = {
        {"short", "关键字 key", "关键字 key"},
        {"empty", "", ""},
        {"at the bound", std::string(most, 'k'), std::string(most, 'k')},
        {"past the bound", std::string(most * 100, 'k'), std::string(most, 'k')},
        {"wide characters", [] { std::string s; for (std::size_t i = 0; i < most * 2; ++i) s += "键"; return s; }(),
         [] { std::string s; for (std::size_t i = 0; i < most; ++i) s += "键"; return s; }()},
        {"an emoji across the bound", std::string(most - 1, 'k') + "\U0001F600" + "k", std::string(most - 1, 'k')},
        {"a letter under many marks", "a" + accents, "a" + accents.substr(0, (most - 1) * 2)},
    };
    for (const auto& c : cases) {
        kits::Analytics::reset();
        kits::Analytics::event("search", {{"search", c.value}});
        // A named const map can only be copied, while the call above passes a temporary.
        const kits::Analytics::Attributes copied{{"search", c.value}};
        kits::Analytics::event("search", copied);
        const auto events = kits::Analytics::recordedEvents();
        ASSERT_EQ(events.size(), 2u) << c.what;
        EXPECT_EQ(events[0].attributes.at("search"), c.kept) << c.what;
        EXPECT_EQ(events[1].attributes.at("search"), c.kept) << c.what;
        EXPECT_EQ(kits::Analytics::attributeValue(c.value), c.kept) << c.what;
    }
}

} // namespace
