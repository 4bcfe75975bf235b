/*
 * Checks a subject, the hot counterpart of a cold signal: its holder sends, and whoever is
 * subscribed at that moment receives. Nothing is replayed, an end clears the present subscribers
 * but leaves the subject usable, and a disposed subscriber drops out of the count. Sends are
 * delivered inside the call, so the recorders can be read straight away. The last test tries this
 * with three sending threads while subscribers come and go.
 */
#include "platform/signal/Subject.h"

#include "tests/platform/signal/SignalTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace sig;
using namespace sigtest;

namespace {

class SubjectTest : public SignalFixture {};

} // namespace

TEST_F(SubjectTest, SendsToTheSubscribersOfThatMomentWithoutReplay)
{
    auto subject = Subject<int>::create();
    subject->sendNext(0); // nobody listens: lost
    Recorder<int> early;
    early.subscribe(subject->signal());
    subject->sendNext(1);
    Recorder<int> late;
    late.subscribe(subject->signal());
    subject->sendNext(2);
    EXPECT_EQ(early.values(), (std::vector<int>{1, 2}));
    EXPECT_EQ(late.values(), (std::vector<int>{2}));
    EXPECT_EQ(subject->subscriberCount(), 2u);
}

TEST_F(SubjectTest, AnEndEndsTheCurrentSubscriptionsButNotTheSubject)
{
    auto subject = Subject<int>::create();
    Recorder<int> first;
    first.subscribe(subject->signal());
    subject->sendNext(1);
    subject->sendCompleted();
    EXPECT_EQ(subject->subscriberCount(), 0u);

    // A listener that comes after the end receives what is sent later.
    Recorder<int> second;
    second.subscribe(subject->signal());
    subject->sendNext(2);
    // Ends the second subscription just as the completion ended the first, so the 3 sent next
    // finds no listener and is lost.
    subject->sendError(transportError());
    subject->sendNext(3);

    EXPECT_EQ(first.values(), std::vector<int>{1});
    EXPECT_EQ(first.completions(), 1);
    EXPECT_TRUE(first.errors().empty());
    EXPECT_EQ(second.values(), std::vector<int>{2});
    EXPECT_EQ(second.errors().size(), 1u);
    EXPECT_EQ(subject->subscriberCount(), 0u);
}

TEST_F(SubjectTest, ADisposedSubscriberLeavesTheSubjectAndHearsNothingMore)
{
    auto subject = Subject<int>::create();
    Recorder<int> recorder;
    Disposable subscription = recorder.subscribe(subject->signal());
    subject->sendNext(1);
    subscription.dispose();
    // The subscriber has to leave during dispose itself; the count is read before another send
    // could sweep it out.
    EXPECT_EQ(subject->subscriberCount(), 0u);
    subject->sendNext(2);
    EXPECT_EQ(recorder.values(), std::vector<int>{1});
}

TEST_F(SubjectTest, AListenerHoldingItsOwnerWeaklyIgnoresValuesAfterTheOwnerWentAway)
{
    // The chooser pattern: the opener gives the chooser a subject and listens to it,
    // holding itself weakly.
    struct Opener {
        int applied = 0;
    };
    auto subject = Subject<int>::create();
    auto opener = std::make_shared<Opener>();
    // The returned handle is dropped, which does not cancel, so the block stays subscribed after
    // the opener has gone and has to test lock() on each value. A strong capture would keep the
    // opener alive as long as the subscription.
    subject->subscribeNext([weak = std::weak_ptr<Opener>(opener)](const int& mode) {
        if (auto self = weak.lock()) self->applied = mode;
    });
    subject->sendNext(2);
    EXPECT_EQ(opener->applied, 2);
    std::weak_ptr<Opener> watch = opener;
    opener.reset();
    EXPECT_TRUE(watch.expired()); // the subscription does not keep the opener alive
    subject->sendNext(1);         // and a value after that is harmless
}

TEST_F(SubjectTest, SendsFromSeveralThreadsWhileSubscribersComeAndGo)
{
    auto subject = Subject<int>::create();
    // Tells the senders to leave their loops. It is atomic because they read it while this thread
    // writes it.
    std::atomic<bool> stop = false;
    std::vector<std::thread> senders;
    for (int t = 0; t < 3; ++t)
        senders.emplace_back([&] {
            while (!stop) subject->sendNext(1);
        });
    // Atomic because the values come from the sender threads. The total depends on timing and is
    // not checked: the 200 rounds are there to subscribe and dispose while sends are under way.
    std::atomic<int> received = 0;
    for (int i = 0; i < 200; ++i) {
        Disposable subscription = subject->signal().subscribeNext([&](const int& v) { received += v; });
        subscription.dispose();
    }
    std::atomic<int> lastValues = 0;
    std::atomic<int> lastCompletions = 0;
    // This one stays subscribed. Waiting for ten values shows that the senders still reach a new
    // subscriber after all the coming and going.
    subject->signal().subscribeNext([&](const int&) { ++lastValues; }, [&] { ++lastCompletions; });
    while (lastValues.load() < 10) std::this_thread::yield();
    stop = true;
    // The senders are joined before the completion is sent, so it is the last event and no value
    // competes with it.
    for (auto& sender : senders) sender.join();
    subject->sendCompleted();
    EXPECT_EQ(lastCompletions.load(), 1);
    EXPECT_EQ(subject->subscriberCount(), 0u);
}
