/*
 * Drives a callable meant to run exactly once, its copyable shared form and a pair of ends of
 * which one may run. Two faults are told apart: destroying an armed handle without running it, and
 * running one again. Tests that declare a CaughtOnceFaults collect the faults and count them; in
 * the others a fault becomes a test failure, which gtest's own macros and reporter catch. A handle
 * is run as an rvalue, and afterwards it tests false.
 */
#include "core/util/QMOnce.h"

#include "tests/support/CaughtOnceFaults.h"
#include "tests/support/FolvaneTest.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/signal/Scheduler.h"

#include <gtest/gtest-spi.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

using Fault = QMOnceFaults::Fault;

TEST(QMOnceTest, RunsOnceWithItsArgumentsAndEndsItsCallableThen)
{
    test::CaughtOnceFaults faults;
    int runs = 0;
    std::string told;
    // Held twice until the run, here and in the callable's copy, so a count of 1 later shows that
    // the callable was destroyed while its handle still exists.
    auto alive = std::make_shared<int>(0);
    QMOnce<void(const std::string&)> once([&, alive](const std::string& text) {
        ++runs;
        told = text;
    });
    EXPECT_TRUE(once);
    std::move(once)("done");
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(told, "done");
    EXPECT_FALSE(once);
    // What it held goes with its run, not with the handle.
    EXPECT_EQ(alive.use_count(), 1);
    EXPECT_TRUE(faults.caught.empty());
}

TEST(QMOnceTest, ADropIsReportedAtThePlaceItWasMade)
{
    test::CaughtOnceFaults faults;
    unsigned madeAt = 0;
    {
        // here() gives its own line, so adding 1 names the next line, where the handle is made;
        // the two must stay next to each other.
        madeAt = QMSourcePlace::here().line() + 1;
        QMOnce<void()> once([] {});
    }
    ASSERT_EQ(faults.caught.size(), 1u);
    EXPECT_EQ(faults.caught[0].fault, Fault::Dropped);
    EXPECT_EQ(faults.caught[0].line, madeAt);
    EXPECT_NE(faults.caught[0].file.find("QMOnceTest.cpp"), std::string::npos);
}

TEST(QMOnceTest, ASecondRunIsReportedWhereItWasAskedAndRunsNothing)
{
    test::CaughtOnceFaults faults;
    int runs = 0;
    QMOnce<void()> once([&runs] { ++runs; });
    std::move(once)();
    const unsigned againAt = QMSourcePlace::here().line() + 1;
    std::move(once)();
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(faults.caught.size(), 1u);
    EXPECT_EQ(faults.caught[0].fault, Fault::RunTwice);
    EXPECT_EQ(faults.caught[0].line, againAt);
}

TEST(QMOnceTest, MovedItRunsWhereItWentAndTheHandleLeftIsNoDrop)
{
    test::CaughtOnceFaults faults;
    int runs = 0;
    QMOnce<void(int)> once([&runs](int n) { runs += n; });
    QMOnce<void(int)> moved = std::move(once);
    EXPECT_FALSE(once);
    std::move(moved)(2);
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(faults.caught.empty());
    // Running the handle it left is a run again.
    std::move(once)(5);
    // Still 2: had the 5 been added, it would be 7. A handle emptied by a move counts as already
    // run, unlike one that was empty from the start.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(faults.count(Fault::RunTwice), 1u);
    // An armed one overwritten unrun is dropped.
    QMOnce<void(int)> armed([](int) {});
    // The assignment destroys the unrun callable that armed held before, which makes the drop; the
    // new one then adds 1 to give 3.
    armed = QMOnce<void(int)>([&runs](int n) { runs += n; });
    EXPECT_EQ(faults.count(Fault::Dropped), 1u);
    std::move(armed)(1);
    EXPECT_EQ(runs, 3);
}

TEST(QMOnceTest, AnEmptyOneRunsNothingAndIsNoFault)
{
    test::CaughtOnceFaults faults;
    {
        QMOnce<void()> none;
        QMOnce<void()> null = nullptr;
        QMOnce<void()> fromEmptyFunction = std::function<void()>();
        EXPECT_FALSE(fromEmptyFunction);
        std::move(none)();
        std::move(fromEmptyFunction)();
    }
    EXPECT_TRUE(faults.caught.empty());
}

TEST(QMOnceTest, ASharedHandleRunsItOnceAndItsLastCopyReportsTheDrop)
{
    test::CaughtOnceFaults faults;
    int runs = 0;
    std::function<void()> first = QMOnce<void()>([&runs] { ++runs; }).share();
    std::function<void()> copy = first;
    first();
    copy();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(faults.count(Fault::RunTwice), 1u);

    // The optional lets the first copy be destroyed at a chosen point. The callable is still held
    // by second then, so a drop is reported only when that goes too.
    std::optional<std::function<void()>> unrun = std::function<void()>(QMOnce<void()>([] {}).share());
    auto second = *unrun;
    unrun.reset();
    EXPECT_EQ(faults.count(Fault::Dropped), 0u);
    second = nullptr;
    EXPECT_EQ(faults.count(Fault::Dropped), 1u);
}

TEST(QMOnceTest, ExactlyOneEndOfAnEitherRuns)
{
    test::CaughtOnceFaults faults;
    struct Row {
        const char* name;
        int endsRun; // 0: none, 1: first, 2: second, 3: first then second, 4: released
        std::size_t dropped;
        std::size_t again;
        int firstRuns;
        int secondRuns;
    };
    const Row rows[] = {
        {"first", 1, 0, 0, 1, 0},
        {"second", 2, 0, 0, 0, 1},
        {"neither: dropped", 0, 1, 0, 0, 0},
        {"both: the second is a run again", 3, 0, 1, 1, 0},
        {"released on purpose", 4, 0, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        faults.caught.clear();
        int firstRuns = 0, secondRuns = 0;
        {
            QMOnceEither<void(int), void(const std::string&)> either([&](int) { ++firstRuns; },
                                                                     [&](const std::string&) { ++secondRuns; });
            // Value 3 passes both this test and the next: the first end settles the pair, and the
            // second call counts as a run again.
            if (row.endsRun == 1 || row.endsRun == 3) either.first(1);
            if (row.endsRun == 2 || row.endsRun == 3) either.second("x");
            if (row.endsRun == 4) either.release();
        }
        // Counted after the block, since a drop is found only when the pair is destroyed.
        EXPECT_EQ(faults.count(Fault::Dropped), row.dropped);
        EXPECT_EQ(faults.count(Fault::RunTwice), row.again);
        EXPECT_EQ(firstRuns, row.firstRuns);
        EXPECT_EQ(secondRuns, row.secondRuns);
    }
}

TEST(QMOnceTest, AnEitherWithOneEndUnheardStillSettlesByIt)
{
    test::CaughtOnceFaults faults;
    int failures = 0;
    {
        // No function is given for the first end, yet calling it settles the pair: the later
        // second(3) does not run its callable and is a fault.
        QMOnceEither<void(), void(int)> either(std::function<void()>(), [&failures](int) { ++failures; });
        either.first();
        either.second(3);
    }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(faults.count(Fault::RunTwice), 1u);
    EXPECT_EQ(faults.count(Fault::Dropped), 0u);
}

class QMOnceInATest : public test::FolvaneTest {};

TEST_F(QMOnceInATest, ADropOrASecondRunFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE({ QMOnce<void()> dropped([] {}); }, "dropped without running");
    EXPECT_NONFATAL_FAILURE(
        {
            QMOnce<void()> once([] {});
            std::move(once)();
            std::move(once)();
        },
        "was run again");
}

// What a test leaves behind is let go while the test ends: a completion dropped there
// fails that test as a drop in its body does.
class FixtureLife : public test::FolvaneTest {
public:
    // gtest leaves TestBody pure virtual; with a body, a fixture can be made and destroyed by hand
    // inside another test.
    void TestBody() override {}
};

TEST(QMOnceTest, ADropWhileATestEndsFailsThatTest)
{
    struct Row {
        const char* name;
        std::function<void()> leave;
    };
    const Row rows[] = {
        {"a task left on the main loop",
         [] { ns::RunLoop::main()->post([once = QMOnce<void()>([] {}).share()] { once(); }); }},
        {"a timer not yet due",
         [] {
             // The local handle goes when this function returns, leaving the timer's copy to be
             // let go as the fixture ends. Sixty seconds is far longer than the row should take,
             // so the timer is not due.
             auto once = QMOnce<void()>([] {}).share();
             ns::Timer::scheduledTimer(60, ns::Repeats::No, [once](ns::Timer&) { once(); }, ns::RunLoop::main());
         }},
        {"a background job's answer posted back to the main loop",
         [] {
             auto once = QMOnce<void()>([] {}).share();
             sig::Scheduler::background()->schedule(
                 [once] { ns::RunLoop::main()->post([once] { once(); }); });
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ::testing::TestPartResultArray failures;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
            // Declared after the reporter and so destroyed before it: what the fixture lets go at
            // its end is still caught in failures.
            FixtureLife life;
            row.leave();
        }
        EXPECT_EQ(failures.size(), 1);
        // Reading entry 0 of an empty array would abort the whole program.
        if (failures.size() != 1) continue;
        EXPECT_TRUE(failures.GetTestPartResult(0).nonfatally_failed());
        EXPECT_THAT(failures.GetTestPartResult(0).message(), ::testing::HasSubstr("dropped without running"));
        EXPECT_THAT(failures.GetTestPartResult(0).file_name(), ::testing::HasSubstr("QMOnceTest.cpp"));
    }
}

// A test of its own (no fixture), and a thread of the test's, fail on a drop too.
TEST(QMOnceTest, ADropInAPlainTestOrOnAnotherThreadFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE({ QMOnce<void()> dropped([] {}); }, "dropped without running");
    // The other macro catches failures of the current thread only. join() ends the thread before
    // the statement is over, so its failure falls within the catch.
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(std::thread([] { QMOnce<void()> dropped([] {}); }).join(),
                                           "dropped without running");
}

} // namespace
