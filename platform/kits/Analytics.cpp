/*
 * Keeps the configuration and a bounded queue of recent events in one static guarded by a mutex.
 * The event overloads all end in the one taking an rvalue map, which shortens long values and
 * stores the event. Readers get copies made under the lock, so later events do not disturb what
 * they hold.
 */
#include "platform/kits/Analytics.h"

#include "platform/text/Graphemes.h"
#include "platform/text/Utf16.h"

#include <deque>
#include <utility>
#include <mutex>

namespace kits {

namespace {

struct AnalyticsState {
    std::mutex mutex;
    std::optional<Analytics::Configuration> configuration;
    std::deque<Analytics::Event> events;
};

AnalyticsState& analyticsState()
{
    static AnalyticsState shared;
    return shared;
}

} // namespace

void Analytics::startWithAppkey(std::string_view appKey, std::int64_t reportPolicy, std::string_view channelId)
{
    AnalyticsState& s = analyticsState();
    std::lock_guard lock(s.mutex);
    s.configuration = Configuration {std::string(appKey), reportPolicy, std::string(channelId)};
}

std::optional<Analytics::Configuration> Analytics::configuration()
{
    AnalyticsState& s = analyticsState();
    std::lock_guard lock(s.mutex);
    return s.configuration;
}

std::string Analytics::attributeValue(std::string_view value)
{
    return text::prefixOfWholeCharacters(value, kMostValueUnits);
}

void Analytics::event(std::string_view name)
{
    event(name, {});
}

void Analytics::event(std::string_view name, const Attributes& attributes)
{
    Attributes kept;
    // The source map is already sorted, so the end hint is always right and each insertion takes
    // constant time.
    for (const auto& [key, value] : attributes) kept.emplace_hint(kept.end(), key, attributeValue(value));
    event(name, std::move(kept));
}

void Analytics::event(std::string_view name, Attributes&& attributes)
{
    // Runs before the lock is taken, so cutting long texts holds up no other thread. Values within
    // the limit keep their string without a new one being made.
    for (auto& [key, value] : attributes)
        if (text::utf16LengthExceeds(value, kMostValueUnits)) value = attributeValue(value);
    Event event{std::string(name), std::move(attributes)};
    AnalyticsState& s = analyticsState();
    std::lock_guard lock(s.mutex);
    // This is the only place that adds events, so testing for equality is enough: with 256 held,
    // the next one pushes out the oldest.
    if (s.events.size() == kRecordedEventLimit) s.events.pop_front();
    s.events.push_back(std::move(event));
}

std::vector<Analytics::Event> Analytics::recordedEvents()
{
    AnalyticsState& s = analyticsState();
    std::lock_guard lock(s.mutex);
    return {s.events.begin(), s.events.end()};
}

void Analytics::reset()
{
    AnalyticsState& s = analyticsState();
    std::lock_guard lock(s.mutex);
    s.events.clear();
    s.configuration.reset();
}

} // namespace kits
