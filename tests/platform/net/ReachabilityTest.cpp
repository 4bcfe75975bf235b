/*
 * Checks how a status is picked from a setting word or an environment variable, how the queries
 * report it, and when a change is announced. The word table comes first because the later tests
 * set the status through the same words. Most tests build a monitor of their own; the last one
 * works on the process environment and puts back what it found.
 */
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/Reachability.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <vector>

using namespace net;

namespace {

TEST(ReachabilityTest, SettingWordsNameTheThreeStatuses)
{
    struct Case {
        const char* word;
        std::optional<NetworkStatus> status;
    };
    const std::vector<Case> cases = {
        { "wifi", NetworkStatus::ReachableViaWiFi },
        { "cellular", NetworkStatus::ReachableViaWWAN },
        { "none", NetworkStatus::NotReachable },
        { "WiFi", std::nullopt },
        { "wwan", std::nullopt },
        { "", std::nullopt },
        { "wifi ", std::nullopt },
    };
    // The word is printed in quotes so that a failure on the empty word or on "wifi " with its
    // trailing space can be read.
    for (const auto& c : cases) EXPECT_EQ(Reachability::statusForSetting(c.word), c.status) << '"' << c.word << '"';

    // The numbers matter as well as the names: a notification carries the status as an int, which
    // the posting test below compares with 0, 1 and 2.
    EXPECT_EQ(static_cast<int>(NetworkStatus::NotReachable), 0);
    EXPECT_EQ(static_cast<int>(NetworkStatus::ReachableViaWWAN), 1);
    EXPECT_EQ(static_cast<int>(NetworkStatus::ReachableViaWiFi), 2);
}

TEST(ReachabilityTest, QueriesFollowTheStatus)
{
    auto monitor = std::make_shared<Reachability>(NetworkStatus::ReachableViaWiFi);
    struct Case {
        const char* word;
        bool reachable, wifi, wwan;
    };
    // "wifi" must stay last, since the rejected word after the loop is expected to leave that
    // status in place.
    for (const Case c : { Case { "none", false, false, false }, Case { "cellular", true, false, true }, Case { "wifi", true, true, false } }) {
        ASSERT_TRUE(monitor->setStatusFromSetting(c.word));
        EXPECT_EQ(monitor->isReachable(), c.reachable) << c.word;
        EXPECT_EQ(monitor->isReachableViaWiFi(), c.wifi) << c.word;
        EXPECT_EQ(monitor->isReachableViaWWAN(), c.wwan) << c.word;
    }
    EXPECT_FALSE(monitor->setStatusFromSetting("offline"));
    EXPECT_EQ(monitor->currentReachabilityStatus(), NetworkStatus::ReachableViaWiFi);
}

TEST(ReachabilityTest, AChangeIsPostedOnlyWhenTheStatusChanges)
{
    auto monitor = std::make_shared<Reachability>(NetworkStatus::ReachableViaWiFi);
    std::vector<int> posted;
    auto token = ns::NotificationCenter::defaultCenter().addObserver(
        std::string(kReachabilityChangedNotification), monitor, [&](const ns::Notification& note) {
            EXPECT_EQ(note.object.get(), monitor.get());
            posted.push_back(note.userInfo.at(std::string(kReachabilityStatusKey)).get<int>());
        });

    monitor->setStatus(NetworkStatus::ReachableViaWiFi); // no change
    monitor->setStatus(NetworkStatus::NotReachable);
    monitor->setStatus(NetworkStatus::NotReachable);
    EXPECT_FALSE(monitor->setStatusFromSetting("nowhere"));
    // True means the word was known, not that the status moved: the second call also returns true
    // but posts nothing.
    EXPECT_TRUE(monitor->setStatusFromSetting("cellular"));
    EXPECT_TRUE(monitor->setStatusFromSetting("cellular"));
    monitor->setStatus(NetworkStatus::ReachableViaWiFi);

    // Seven calls give three posts: 0 for the first NotReachable, 1 for the first "cellular", 2
    // for the return to WiFi.
    EXPECT_EQ(posted, (std::vector<int> { 0, 1, 2 }));
}

TEST(ReachabilityTest, TheEnvironmentChoosesTheStartingStatus)
{
    const char* saved = std::getenv(kNetworkEnvironmentVariable);
    // Copied into a string because setenv and unsetenv may invalidate the pointer getenv returned.
    const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;

    unsetenv(kNetworkEnvironmentVariable);
    EXPECT_EQ(Reachability::statusFromEnvironment(), NetworkStatus::ReachableViaWiFi);
    setenv(kNetworkEnvironmentVariable, "cellular", 1);
    EXPECT_EQ(Reachability::statusFromEnvironment(), NetworkStatus::ReachableViaWWAN);
    setenv(kNetworkEnvironmentVariable, "none", 1);
    EXPECT_EQ(Reachability::statusFromEnvironment(), NetworkStatus::NotReachable);
    // An unknown word gives the same result as an unset variable, WiFi, and not NotReachable.
    setenv(kNetworkEnvironmentVariable, "satellite", 1);
    EXPECT_EQ(Reachability::statusFromEnvironment(), NetworkStatus::ReachableViaWiFi);

    // The checks above are EXPECT, so a failed one still reaches this restore. A variable that was
    // unset is removed again, not left empty.
    if (previous)
        setenv(kNetworkEnvironmentVariable, previous->c_str(), 1);
    else
        unsetenv(kNetworkEnvironmentVariable);
    EXPECT_EQ(Reachability::shared(), Reachability::shared());
}

} // namespace
