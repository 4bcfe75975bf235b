/*
 * Runs observers against a NotificationCenter local to each test and checks which of them a post
 * reaches, by name, by sender and by lifetime. The callbacks write to locals captured by
 * reference, and the checks follow right after the posts, so delivery has to finish inside post.
 * The token from addObserver keeps its registration alive, which is why tests hold tokens they
 * never read.
 */
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

using namespace ns;

namespace {

TEST(NotificationCenterTest, DeliversByNameWithObjectFilterAndUserInfo)
{
    NotificationCenter center;
    auto sender = std::make_shared<int>(1);
    auto otherSender = std::make_shared<int>(2);
    std::vector<std::string> got;

    auto any = center.addObserver("book_have_update", [&](const Notification& n) {
        got.push_back("any:" + n.userInfo.value("book_id", std::string()));
    });
    auto filtered = center.addObserver("book_have_update", sender, [&](const Notification&) { got.push_back("filtered"); });
    // An empty name matches posts of every name, so this observer also sees refresh_bookshelf.
    auto everything = center.addObserver("", [&](const Notification& n) { got.push_back("all:" + n.name); });

    // Observers run in the order they were added. This sender fails the filter, so the post adds
    // two entries, while the next one adds three with "filtered" in the middle.
    center.post("book_have_update", otherSender, {{"book_id", "100"}});
    center.post("book_have_update", sender, {{"book_id", "7"}});
    center.post("refresh_bookshelf");

    EXPECT_EQ(got, (std::vector<std::string>{"any:100", "all:book_have_update", "any:7", "filtered",
                                             "all:book_have_update", "all:refresh_bookshelf"}));
}

TEST(NotificationCenterTest, AnObserverReadsOnlyAnObjectOfTheTypeItExpects)
{
    NotificationCenter center;
    std::vector<std::string> got;
    auto token = center.addObserver("attention_flag_changed", [&](const Notification& n) {
        // A wrong type gives null, so the int reading is tried only after the text reading fails.
        const auto text = n.objectAs<std::string>();
        got.push_back(text ? *text : n.objectAs<int>() ? "int" : "-");
    });
    center.post("attention_flag_changed", std::make_shared<const std::string>("r1"));
    center.post("attention_flag_changed", std::make_shared<std::string>("r2"));
    center.post("attention_flag_changed", std::make_shared<int>(3));
    // Untyped or missing: nothing to read.
    center.post("attention_flag_changed", std::static_pointer_cast<const void>(std::make_shared<std::string>("r4")));
    center.post("attention_flag_changed");
    EXPECT_EQ(got, (std::vector<std::string>{"r1", "r2", "int", "-", "-"}));
}

TEST(NotificationCenterTest, AnObserverThatGoesAwayIsNeverCalled)
{
    NotificationCenter center;
    int calls = 0;
    auto token = center.addObserver("user_code", [&](const Notification&) { ++calls; });
    center.post("user_code");
    token.reset();
    center.post("user_code");
    EXPECT_EQ(calls, 1);

    // Removed by an earlier observer during the same post.
    ObserverToken second;
    // Captured by reference because the token is still empty here; it is filled before the post.
    auto first = center.addObserver("x", [&](const Notification&) { center.removeObserver(second); });
    second = center.addObserver("x", [&](const Notification&) { ++calls; });
    center.post("x");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(center.observerCount(), 1u);
}

TEST(NotificationCenterTest, AGoneSenderNoLongerMatchesItsFilter)
{
    NotificationCenter center;
    int calls = 0;
    auto sender = std::make_shared<int>(1);
    auto token = center.addObserver("n", sender, [&](const Notification&) { ++calls; });
    // This drops the last reference, so a filter comparing bare addresses could match a new object
    // there.
    sender.reset();
    center.post("n", std::make_shared<int>(1)); // may even reuse the address
    EXPECT_EQ(calls, 0);
}

} // namespace
