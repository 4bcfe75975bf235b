/*
 * Sets out the contract of a cold signal: when its work starts, what a subscriber may still
 * receive after an end or a dispose, and when the disposable returned by the work is run. Some
 * tests use ready-made signals or small creation blocks; others drive a Pending by hand, sending
 * through its subscribers and reading its cancel counts to see the clean-up. The last ones check
 * that map, filter and flattenMap carry the same rules through a chain. No scheduler is involved,
 * so a result can be read right after the send that caused it.
 */
#include "platform/signal/Signal.h"

#include "tests/platform/signal/SignalTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace sig;
using namespace sigtest;
using json = nlohmann::json;

namespace {

class SignalTest : public SignalFixture {};

// Builds a cold signal that sends the given values in order and then completes, all inside the
// subscribe call. The vector is captured by copy, so it outlives this function and each
// subscription starts again from the first value. The returned disposable is empty, as nothing is
// left to cancel by then.
template <class T>
Signal<T> fromValues(std::vector<T> values)
{
    return Signal<T>::create([values](const std::shared_ptr<Subscriber<T>>& subscriber) {
        for (const T& value : values) subscriber->sendNext(value);
        subscriber->sendCompleted();
        return Disposable();
    });
}

} // namespace

TEST_F(SignalTest, JustSendsOneValueThenCompletes)
{
    Recorder<json> recorder;
    recorder.subscribe(Signal<json>::just(json{{"book_id", "7"}}));
    ASSERT_EQ(recorder.values().size(), 1u);
    EXPECT_EQ(recorder.values()[0]["book_id"], "7");
    EXPECT_EQ(recorder.completions(), 1);
    EXPECT_TRUE(recorder.errors().empty());

    Recorder<json> empty;
    empty.subscribe(Signal<json>::empty());
    EXPECT_TRUE(empty.values().empty());
    EXPECT_EQ(empty.completions(), 1);

    Recorder<json> never;
    // This signal neither sends nor ends, so the subscription is closed by hand.
    Disposable subscription = never.subscribe(Signal<json>::never());
    EXPECT_FALSE(never.ended());
    subscription.dispose();
}

TEST_F(SignalTest, ErrorEndsWithTheErrorUnchangedAndNoCompletion)
{
    Recorder<json> recorder;
    recorder.subscribe(Signal<json>::error(transportError()));
    ASSERT_EQ(recorder.errors().size(), 1u);
    EXPECT_EQ(recorder.errors()[0], transportError());
    EXPECT_EQ(recorder.errors()[0].payload["url"], "book/get_division_list");
    EXPECT_EQ(recorder.completions(), 0);
}

TEST_F(SignalTest, NothingReachesASubscriberAfterItsEnd)
{
    // Each case sends an end and then every kind of event once more. Only what came up to and
    // including the first end may be counted.
    struct Case {
        const char* name;
        std::function<void(Subscriber<int>&)> send;
        std::vector<int> values;
        int completions;
        size_t errors;
    };
    const std::vector<Case> cases = {
        {"completed, then more", [](auto& s) { s.sendNext(1); s.sendCompleted(); s.sendNext(2); s.sendError(transportError()); s.sendCompleted(); }, {1}, 1, 0},
        {"error, then more", [](auto& s) { s.sendNext(1); s.sendError(transportError()); s.sendNext(2); s.sendCompleted(); s.sendError(transportError()); }, {1}, 0, 1},
    };
    for (const auto& c : cases) {
        // Puts the name of the case into a failure message, since both cases go through the same
        // expectations.
        SCOPED_TRACE(c.name);
        Recorder<int> recorder;
        recorder.subscribe(Signal<int>::create([&](const std::shared_ptr<Subscriber<int>>& s) {
            c.send(*s);
            return Disposable();
        }));
        EXPECT_EQ(recorder.values(), c.values);
        EXPECT_EQ(recorder.completions(), c.completions);
        EXPECT_EQ(recorder.errors().size(), c.errors);
    }
}

TEST_F(SignalTest, EachSubscriptionRunsTheWorkAgain)
{
    int runs = 0;
    auto signal = Signal<int>::create([&](const std::shared_ptr<Subscriber<int>>& s) {
        // Incremented before it is sent, so the first run sends 1 and the second 2. A shared or
        // replayed run would give both recorders the same value.
        s->sendNext(++runs);
        s->sendCompleted();
        return Disposable();
    });
    EXPECT_EQ(runs, 0); // cold: nothing before a subscription
    Recorder<int> first, second;
    first.subscribe(signal);
    second.subscribe(signal);
    EXPECT_EQ(first.values(), std::vector<int>{1});
    EXPECT_EQ(second.values(), std::vector<int>{2});
}

TEST_F(SignalTest, DisposingBeforeTheValueCancelsTheWorkAndDeliversNothing)
{
    Pending<json> request;
    Recorder<json> recorder;
    Disposable subscription = recorder.subscribe(request.signal());
    ASSERT_EQ(request.count(), 1u);
    EXPECT_FALSE(request.subscriber(0).isDisposed());

    // Disposed on another thread and then again on this one, and the cancel count must still be 1.
    std::thread other([&] { subscription.dispose(); });
    other.join();
    subscription.dispose();
    EXPECT_EQ(request.cancelled(0), 1);
    EXPECT_TRUE(request.subscriber(0).isDisposed());

    // Cancelled work may still answer late. Pending keeps the subscriber, so the test can send
    // through it after the dispose and check that the events are dropped.
    request.subscriber(0).sendNext(json{{"late", true}});
    request.subscriber(0).sendCompleted();
    EXPECT_TRUE(recorder.values().empty());
    EXPECT_FALSE(recorder.ended());
}

TEST_F(SignalTest, TheEndDisposesTheWorksResourcesOnceAndReleasesTheBlocks)
{
    Pending<int> request;
    auto marker = std::make_shared<int>(0);
    std::weak_ptr<int> watch = marker;
    // Only the value block captures the marker, so the weak pointer tells when the subscription
    // lets go of its blocks.
    Disposable subscription = request.signal().subscribeNext([marker](int) {}, [] {});
    // Drops the test's own share and leaves the one inside the subscription as the only owner.
    marker.reset();
    EXPECT_FALSE(watch.expired()); // the subscription holds its blocks while it runs

    request.subscriber(0).sendNext(1);
    request.subscriber(0).sendCompleted();
    EXPECT_EQ(request.cancelled(0), 1); // the work's resources were disposed at the end
    EXPECT_TRUE(watch.expired());
    // The end has already run the clean-up, so this late dispose must not run it a second time.
    subscription.dispose();
    EXPECT_EQ(request.cancelled(0), 1);
}

TEST_F(SignalTest, WorkThatEndsInsideItsCreationBlockStillHasItsResourcesDisposed)
{
    int cleanups = 0;
    Recorder<int> recorder;
    recorder.subscribe(Signal<int>::create([&](const std::shared_ptr<Subscriber<int>>& s) {
        s->sendNext(5);
        s->sendCompleted();
        // The subscription has ended before this disposable even exists. It must therefore be
        // disposed when the block hands it back, or work that ends at once would never be cleaned
        // up.
        return Disposable::create([&] { ++cleanups; });
    }));
    EXPECT_EQ(recorder.values(), std::vector<int>{5});
    EXPECT_EQ(cleanups, 1);
}

TEST_F(SignalTest, DroppingTheHandleDoesNotCancel)
{
    Pending<int> request;
    Recorder<int> recorder;
    { Disposable dropped = recorder.subscribe(request.signal()); }
    // The plain handle was destroyed at the closing brace above, and that does not dispose it.
    // Code that wants the work tied to a scope keeps a ScopedDisposable instead.
    EXPECT_EQ(request.cancelled(0), 0);
    request.subscriber(0).sendNext(3);
    request.subscriber(0).sendCompleted();
    EXPECT_EQ(recorder.values(), std::vector<int>{3});
    EXPECT_EQ(recorder.completions(), 1);
}

TEST_F(SignalTest, SendsFromManyThreadsAllArriveOneAtATime)
{
    constexpr int kThreads = 4, kEach = 500;
    // Counts the threads inside the value block at one moment. Finding it above zero on entry
    // means that two deliveries overlapped.
    std::atomic<int> inside = 0;
    std::atomic<bool> overlapped = false;
    int received = 0; // guarded by the subscriber's one-at-a-time delivery
    bool completed = false;
    auto signal = Signal<int>::create([&](const std::shared_ptr<Subscriber<int>>& s) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([s] {
                for (int i = 0; i < kEach; ++i) s->sendNext(i);
            });
        // Joined inside the creation block, so the completion follows all 4 * 500 = 2000 sends and
        // subscribeNext returns with the run finished. The checks below therefore need no waiting.
        for (auto& thread : threads) thread.join();
        s->sendCompleted();
        return Disposable();
    });
    signal.subscribeNext(
        [&](int) {
            if (inside.fetch_add(1) != 0) overlapped = true;
            ++received;
            inside.fetch_sub(1);
        },
        [&] { completed = true; });
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(received, kThreads * kEach);
    EXPECT_TRUE(completed);
}

TEST_F(SignalTest, DisposingOnMainWhileABackgroundThreadSendsStopsTheDeliveries)
{
    std::atomic<int> received = 0;
    // Declared outside the creation block because that block returns while the thread is still
    // sending, and the test has to join the thread later.
    std::thread producer;
    auto signal = Signal<int>::create([&](const std::shared_ptr<Subscriber<int>>& s) {
        // The shared pointer is copied into the thread, which keeps the subscriber alive for the
        // last isDisposed check and the sendCompleted after it.
        producer = std::thread([s] {
            // Long work that looks at the subscription to know when to stop.
            for (int i = 0; !s->isDisposed(); ++i) s->sendNext(i);
            // The loop ends only once the subscription is disposed, so this completion comes too
            // late and must not be delivered.
            s->sendCompleted();
        });
        return Disposable();
    });
    bool completed = false;
    Disposable subscription = signal.subscribeNext([&](int) { ++received; }, [&] { completed = true; });
    while (received.load() < 100) std::this_thread::yield();
    subscription.dispose();
    const int atDispose = received.load();
    // Joined before the final read: after this no send can happen, so the count compared below no
    // longer changes.
    producer.join();
    EXPECT_LE(received.load(), atDispose + 1); // at most the one delivery under way
    EXPECT_FALSE(completed);
}

TEST_F(SignalTest, MapAndFilterChainPassValuesErrorsAndCompletion)
{
    Recorder<std::string> recorder;
    // The filter leaves 2, 4 and 6, the first map turns them into 20, 40 and 60, and the second
    // changes the value type, so that the chain fits a Recorder<std::string>.
    recorder.subscribe(fromValues<int>({1, 2, 3, 4, 5, 6})
                           .filter([](const int& v) { return v % 2 == 0; })
                           .map([](const int& v) { return v * 10; })
                           .map([](const int& v) { return std::to_string(v); }));
    EXPECT_EQ(recorder.values(), (std::vector<std::string>{"20", "40", "60"}));
    EXPECT_EQ(recorder.completions(), 1);

    Recorder<int> failed;
    // No value is sent here, so the two blocks have nothing to work on. The error alone has to
    // pass both stages, and unchanged.
    failed.subscribe(Signal<int>::error(transportError()).map([](const int& v) { return v + 1; }).filter([](const int&) {
        return true;
    }));
    ASSERT_EQ(failed.errors().size(), 1u);
    EXPECT_EQ(failed.errors()[0], transportError());
}

TEST_F(SignalTest, DisposingAMappedSignalCancelsTheWorkBeneath)
{
    Pending<json> request;
    Recorder<json> recorder;
    Disposable subscription =
        recorder.subscribe(request.signal().map([](const json& data) { return data["division_list"]; }));
    subscription.dispose();
    EXPECT_EQ(request.cancelled(0), 1);
    // An answer that comes after the dispose must not get through the map either.
    request.subscriber(0).sendNext(json{{"division_list", json::array()}});
    EXPECT_TRUE(recorder.values().empty());
}

TEST_F(SignalTest, FlattenMapSubscribesEachInnerAsValuesArriveAndCompletesAfterAll)
{
    Pending<int> outer;
    // One Pending serves for all the inner signals. Each flattenMap call subscribes to it anew, so
    // subscriber(0) belongs to volume 1 and subscriber(1) to volume 2.
    Pending<std::string> inner;
    Recorder<std::string> recorder;
    std::vector<int> asked;
    recorder.subscribe(outer.signal().flattenMap([&](const int& volume) {
        asked.push_back(volume);
        return inner.signal();
    }));

    outer.subscriber(0).sendNext(1);
    EXPECT_EQ(inner.count(), 1u); // subscribed at once, not at the outer's end
    outer.subscriber(0).sendNext(2);
    // The second inner answers first. Values are passed on as they arrive, not in the order of the
    // outer values, which gives 2a, 1a, 2b.
    inner.subscriber(1).sendNext("2a");
    inner.subscriber(0).sendNext("1a");
    inner.subscriber(0).sendCompleted();
    outer.subscriber(0).sendCompleted();
    EXPECT_EQ(recorder.completions(), 0); // the second inner still runs
    inner.subscriber(1).sendNext("2b");
    // The outer and the first inner ended earlier, so this is the last open source and its end
    // completes the result.
    inner.subscriber(1).sendCompleted();

    EXPECT_EQ(asked, (std::vector<int>{1, 2}));
    EXPECT_EQ(recorder.values(), (std::vector<std::string>{"2a", "1a", "2b"}));
    EXPECT_EQ(recorder.completions(), 1);
}

TEST_F(SignalTest, FlattenMapWithInnersThatEndAtOnce)
{
    Recorder<int> recorder;
    // Each inner ends inside its own subscribe call, while the outer is still sending. A moment
    // with no inner running must not be taken for the end, or the result would stop after the
    // first value, 2.
    recorder.subscribe(fromValues<int>({1, 2, 3}).flattenMap([](const int& v) { return Signal<int>::just(v * 2); }));
    EXPECT_EQ(recorder.values(), (std::vector<int>{2, 4, 6}));
    EXPECT_EQ(recorder.completions(), 1);

    Recorder<int> none;
    // The outer sends no value, so no inner is ever made and the outer's end alone has to complete
    // the result.
    none.subscribe(Signal<int>::empty().flattenMap([](const int& v) { return Signal<int>::just(v); }));
    EXPECT_EQ(none.completions(), 1);
}

TEST_F(SignalTest, FlattenMapErrorAnywhereEndsTheResultAndDisposesTheRest)
{
    enum class Source { Inner, Outer };
    for (Source failing : {Source::Inner, Source::Outer}) {
        SCOPED_TRACE(failing == Source::Inner ? "inner fails" : "outer fails");
        // Fresh sources for each round, so the indexes start at 0 again and no cancel count
        // carries over.
        Pending<int> outer;
        Pending<int> inner;
        Recorder<int> recorder;
        recorder.subscribe(outer.signal().flattenMap([&](const int&) { return inner.signal(); }));
        outer.subscriber(0).sendNext(1);
        // Starts a second inner, which fails in neither round. Its cancel count shows whether an
        // error elsewhere disposes the sources still running.
        outer.subscriber(0).sendNext(2);

        if (failing == Source::Inner)
            inner.subscriber(0).sendError(transportError());
        else
            outer.subscriber(0).sendError(transportError());

        ASSERT_EQ(recorder.errors().size(), 1u);
        EXPECT_EQ(recorder.errors()[0], transportError());
        EXPECT_EQ(outer.cancelled(0), 1); // disposed, or ended: cleaned up once either way
        EXPECT_EQ(inner.cancelled(1), 1);
        EXPECT_TRUE(inner.subscriber(1).isDisposed());
        EXPECT_TRUE(outer.subscriber(0).isDisposed());

        // A source that answers after the failure must add neither a value nor a completion to a
        // result that has already ended.
        inner.subscriber(1).sendNext(9);
        inner.subscriber(1).sendCompleted();
        EXPECT_TRUE(recorder.values().empty());
        EXPECT_EQ(recorder.completions(), 0);
    }
}

TEST_F(SignalTest, DisposingAFlattenMapDisposesOuterAndInners)
{
    Pending<int> outer;
    Pending<int> inner;
    Recorder<int> recorder;
    Disposable subscription = recorder.subscribe(outer.signal().flattenMap([&](const int&) { return inner.signal(); }));
    outer.subscriber(0).sendNext(1);
    outer.subscriber(0).sendNext(2);
    // One inner ends by itself first, so the dispose meets the outer and a single inner still
    // running.
    inner.subscriber(0).sendCompleted();
    subscription.dispose();
    EXPECT_EQ(outer.cancelled(0), 1);
    EXPECT_EQ(inner.cancelled(1), 1);
    outer.subscriber(0).sendNext(3);
    EXPECT_EQ(inner.count(), 2u); // no new inner after disposal
    EXPECT_FALSE(recorder.ended());
}
