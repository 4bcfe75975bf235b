#pragma once
// The usage-analytics kit: named events with optional text attributes. Nothing
// leaves the machine here; the latest events the app sent are kept in memory, in order
// (a bounded number: an app that runs for long, or sends an event per key typed, must
// not grow with them), so that tests (and a debugging session) can read what was sent.
// The kit is started once at launch with an app key, a report policy and a channel.
// Safe from any thread.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kits {

class Analytics {
public:
    using Attributes = std::map<std::string, std::string>;

    struct Event {
        std::string name;
        Attributes attributes; // empty for an event sent without attributes
        bool operator==(const Event&) const = default;
    };

    struct Configuration {
        std::string appKey;
        std::int64_t reportPolicy = 0;
        std::string channelId;
    };

    // Starts the kit; a later start replaces the configuration. Events sent before a
    // start are kept like the others.
    static void startWithAppkey(std::string_view appKey, std::int64_t reportPolicy, std::string_view channelId);
    static std::optional<Configuration> configuration();

    // The most UTF-16 units an attribute value keeps: a longer value (a long text typed
    // as a search key, sent on every key) keeps its start, cut between whole characters,
    // so that an event costs the same however long the text it names.
    static constexpr std::size_t kMostValueUnits = 256;
    // What an attribute keeps of `value`: its start of at most kMostValueUnits, read no
    // further than that.
    static std::string attributeValue(std::string_view value);

    static void event(std::string_view name);
    // Each value as attributeValue keeps it.
    static void event(std::string_view name, const Attributes& attributes);
    // The same, keeping the attributes given (a long value cut in place).
    static void event(std::string_view name, Attributes&& attributes);

    // How many of the latest events are kept.
    static constexpr std::size_t kRecordedEventLimit = 256;
    // The latest events sent since the last reset (at most kRecordedEventLimit), oldest
    // first.
    static std::vector<Event> recordedEvents();
    // Forgets the events and the configuration.
    static void reset();
};

} // namespace kits
