/*
 * Checks that a notification signal observes the default center while subscribed, passes on the
 * posts that match its name and sender, and takes its observer away on dispose. The center is
 * shared by the whole process, so the fixture notes the observer count before each test and the
 * checks compare with that baseline. Posts arrive inside the post call, which lets the tests read
 * the results without running the loop.
 */
#include "platform/signal/NotificationSignal.h"
#include "platform/signal/ScopedDisposable.h"

#include "tests/platform/signal/SignalTestSupport.h"

#include <gtest/gtest.h>

using namespace sig;
using namespace sigtest;
using json = nlohmann::json;

namespace {

class NotificationSignalTest : public SignalFixture {
protected:
    void SetUp() override
    {
        SignalFixture::SetUp();
        // Taken before the test subscribes, so observers that other code left in the shared center
        // do not upset the counts.
        baseline = center().observerCount();
    }
    static ns::NotificationCenter& center() { return ns::NotificationCenter::defaultCenter(); }
    size_t baseline = 0;
};

} // namespace

TEST_F(NotificationSignalTest, OneValuePerPostAndNothingAfterDispose)
{
    Recorder<ns::Notification> recorder;
    Disposable subscription = recorder.subscribe(notificationSignal("book_have_update"));
    EXPECT_EQ(center().observerCount(), baseline + 1);

    center().post("book_have_update", nullptr, json{{"book_id", "12"}});
    // A different name, so it must not reach the recorder: the two values checked below come from
    // the first and third posts.
    center().post("post_tsukkomi");
    center().post("book_have_update", nullptr, json{{"book_id", "13"}});
    ASSERT_EQ(recorder.values().size(), 2u);
    EXPECT_EQ(recorder.values()[0].name, "book_have_update");
    EXPECT_EQ(recorder.values()[0].userInfo["book_id"], "12");
    EXPECT_EQ(recorder.values()[1].userInfo["book_id"], "13");

    subscription.dispose();
    EXPECT_EQ(center().observerCount(), baseline);
    center().post("book_have_update");
    EXPECT_EQ(recorder.values().size(), 2u);
    EXPECT_FALSE(recorder.ended()); // a notification signal never ends by itself
}

TEST_F(NotificationSignalTest, ObservesOnlyTheGivenSender)
{
    auto reader = std::make_shared<int>(1);
    auto other = std::make_shared<int>(2);
    Recorder<ns::Notification> recorder;
    Disposable subscription = recorder.subscribe(notificationSignal("app_wake_up_from_background", reader));
    center().post("app_wake_up_from_background", other);
    center().post("app_wake_up_from_background", reader);
    // A post without a sender does not match a signal bound to one, so of the three posts only the
    // second is recorded.
    center().post("app_wake_up_from_background");
    ASSERT_EQ(recorder.values().size(), 1u);
    EXPECT_EQ(recorder.values()[0].object, reader);
    subscription.dispose();
}

TEST_F(NotificationSignalTest, ASenderGoneBeforeSubscribingObservesNothing)
{
    auto sender = std::make_shared<int>(1);
    auto signal = notificationSignal("user_code", sender);
    sender.reset(); // the signal held it weakly
    Recorder<ns::Notification> recorder;
    Disposable subscription = recorder.subscribe(signal);
    // Posted without a sender on purpose: if a lost sender were taken to mean "any sender", this
    // post would arrive. The baseline count below shows that no observer was registered at all.
    center().post("user_code");
    EXPECT_TRUE(recorder.values().empty());
    EXPECT_EQ(center().observerCount(), baseline);
    subscription.dispose();
}

TEST_F(NotificationSignalTest, TheObservationEndsWithAnOwnerThatKeepsItScoped)
{
    struct Screen {
        int refreshes = 0;
        // Destroyed together with the Screen, which disposes the subscription and so removes the
        // observer.
        ScopedDisposable observation;
    };
    auto screen = std::make_shared<Screen>();
    // The block holds the screen weakly because the screen owns the observation. A strong capture
    // would keep the screen alive through its own subscription, and the reset below would not
    // destroy it.
    screen->observation = notificationSignal("read_book_catalogue_is_loading")
                              .subscribeNext([weak = std::weak_ptr<Screen>(screen)](const ns::Notification&) {
                                  if (auto self = weak.lock()) ++self->refreshes;
                              });
    center().post("read_book_catalogue_is_loading");
    EXPECT_EQ(screen->refreshes, 1);
    screen.reset();
    EXPECT_EQ(center().observerCount(), baseline);
    // The observer is gone by now, so this post must pass without running the block for the
    // destroyed screen.
    center().post("read_book_catalogue_is_loading");
}
