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
    auto everything = center.addObserver("", [&](const Notification& n) { got.push_back("all:" + n.name); });

    center.post("book_have_update", otherSender, {{"book_id", "100"}});
    center.post("book_have_update", sender, {{"book_id", "7"}});
    center.post("refresh_bookshelf");

    EXPECT_EQ(got, (std::vector<std::string>{"any:100", "all:book_have_update", "any:7", "filtered",
                                             "all:book_have_update", "all:refresh_bookshelf"}));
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
    sender.reset();
    center.post("n", std::make_shared<int>(1)); // may even reuse the address
    EXPECT_EQ(calls, 0);
}

} // namespace
