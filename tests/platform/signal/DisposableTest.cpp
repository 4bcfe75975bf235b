/*
 * Pins down the lifetime rules of three kinds of handle: a plain one whose copies share a single
 * action, a set that disposes its members together, and a scoped one that disposes when it dies or
 * is overwritten. The tests mostly hand in lambdas that bump a counter and then read the counter,
 * so a missed run and a double run both show up. No run loop or clock is needed, hence plain TEST
 * without a fixture.
 */
#include "platform/signal/CompositeDisposable.h"
#include "platform/signal/Disposable.h"
#include "platform/signal/ScopedDisposable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace sig;

TEST(DisposableTest, RunsItsActionOnceWhicheverCopyAndThreadDisposes)
{
    // Atomic because whichever thread disposes first runs the action. Eight threads make 16 calls
    // and the main thread a 17th, all for one increment.
    std::atomic<int> runs = 0;
    Disposable disposable = Disposable::create([&] { ++runs; });
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([copy = disposable] {
            copy.dispose();
            copy.dispose();
        });
    for (auto& thread : threads) thread.join();
    disposable.dispose();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(disposable.isDisposed());

    Disposable empty;
    empty.dispose(); // nothing to do, and no crash
    EXPECT_FALSE(empty);
    EXPECT_FALSE(empty.isDisposed());
}

TEST(DisposableTest, ReleasesWhatItsActionHeldOnceDisposed)
{
    auto held = std::make_shared<int>(1);
    std::weak_ptr<int> watch = held;
    // Moving the pointer in leaves the action as its sole owner. `disposable` is still in scope at
    // the last check, so the weak pointer can expire only if dispose destroys the action itself.
    Disposable disposable = Disposable::create([held = std::move(held)] {});
    EXPECT_FALSE(watch.expired());
    disposable.dispose();
    EXPECT_TRUE(watch.expired());
}

TEST(DisposableTest, CompositeDisposesItsMembersAndLateComersAtOnce)
{
    CompositeDisposable set;
    int first = 0, second = 0, removed = 0, late = 0;
    set.add(Disposable::create([&] { ++first; }));
    set.add(Disposable::create([&] { ++second; }));
    const auto key = set.add(Disposable::create([&] { ++removed; }));
    // Removing takes the member out without disposing it, which is why `removed` is still 0 after
    // the whole set has been disposed.
    set.remove(key);
    EXPECT_EQ(set.count(), 2u);

    Disposable whole = set.disposable();
    whole.dispose();
    // The set was already disposed through its handle, so this second call must leave both
    // counters at 1.
    set.dispose();
    EXPECT_TRUE(set.isDisposed());
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(removed, 0);

    // A disposed set disposes a newcomer inside add and returns 0 in place of a key, since nothing
    // was stored that could be removed later.
    EXPECT_EQ(set.add(Disposable::create([&] { ++late; })), 0u);
    EXPECT_EQ(late, 1);
    EXPECT_EQ(set.count(), 0u);
}

TEST(DisposableTest, ScopedDisposableEndsWithItsOwnerOrOnReplacement)
{
    int a = 0, b = 0, c = 0, kept = 0;
    {
        ScopedDisposable scoped = Disposable::create([&] { ++a; });
        scoped = Disposable::create([&] { ++b; });
        EXPECT_EQ(a, 1);
        EXPECT_EQ(b, 0);
        // The move hands over b's action without running it and leaves `scoped` with nothing to
        // dispose at the end of the block.
        ScopedDisposable moved = std::move(scoped);
        EXPECT_EQ(b, 0);
        ScopedDisposable other = Disposable::create([&] { ++c; });
        other = std::move(moved); // `other` lets go of c's disposable: disposed
        EXPECT_EQ(c, 1);
        ScopedDisposable released = Disposable::create([&] { ++kept; });
        // release gives up the duty to dispose. A plain Disposable does not dispose in its
        // destructor, so `kept` stays 0 when both variables go out of scope.
        Disposable handle = released.release();
    }
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(kept, 0);
}
