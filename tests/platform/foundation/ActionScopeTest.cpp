// A busy action: one run at a time however it is started, busy exactly while work a run
// started holds it, and an action inside a tap's scope holding the tap's control too.
#include "platform/foundation/ActionScope.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Hold = ns::ActionScope::Hold;

TEST(BusyActionTest, IsBusyExactlyWhileWorkARunStartedIsUnderWay)
{
    struct Case {
        const char* name;
        bool workTakesAHold;
        bool busyAfterTheRun;
    };
    const Case cases[] = {
        {"a request that changes something", true, true},
        {"a read, a refusal before sending, nothing sent", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ns::BusyAction action;
        std::vector<Hold> underWay;
        int runs = 0;
        const auto work = [&] {
            ++runs;
            if (c.workTakesAHold) underWay.push_back(ns::ActionScope::hold());
        };
        EXPECT_TRUE(action.run(work));
        EXPECT_EQ(action.busy(), c.busyAfterTheRun);
        // A second intent while the first is under way does nothing at all.
        EXPECT_EQ(action.run(work), !c.busyAfterTheRun);
        EXPECT_EQ(runs, c.busyAfterTheRun ? 1 : 2);
        // The work ends (its completion ran): the next intent runs again.
        underWay.clear();
        EXPECT_FALSE(action.busy());
        EXPECT_TRUE(action.run(work));
        underWay.clear();
    }
}

TEST(BusyActionTest, WorkTheCompletionStartsKeepsTheActionBusy)
{
    ns::BusyAction action;
    Hold first;
    action.run([&] { first = ns::ActionScope::hold(); });
    // The completion runs in the scope of the hold it carried; what it starts (a silent
    // login, the check of a lost answer) takes the same hold again.
    Hold second;
    {
        ns::ActionScope completion(first);
        second = ns::ActionScope::hold();
    }
    first.reset();
    EXPECT_TRUE(action.busy());
    second.reset();
    EXPECT_FALSE(action.busy());
}

TEST(BusyActionTest, AnActionInsideATapHoldsTheTapsControlToo)
{
    int controlHolds = 0;
    bool outerAsked = false;
    ns::BusyAction action;
    Hold request;
    {
        // The window's scope of a tap on a button, whose handler runs the screen's action.
        ns::ActionScope tap([&]() -> Hold {
            outerAsked = true;
            ++controlHolds;
            return std::shared_ptr<void>(&controlHolds, [&](void*) { --controlHolds; });
        });
        action.run([&] { request = ns::ActionScope::hold(); });
        EXPECT_TRUE(tap.wasTaken()) << "the tap's series must know its control sent";
    }
    EXPECT_TRUE(outerAsked);
    EXPECT_TRUE(action.busy());
    EXPECT_EQ(controlHolds, 1);
    request.reset();
    EXPECT_FALSE(action.busy());
    EXPECT_EQ(controlHolds, 0);

    // A tap on no control (a row) holds nothing of its own: the action alone is busy.
    {
        ns::ActionScope row([]() -> Hold { return nullptr; });
        action.run([&] { request = ns::ActionScope::hold(); });
    }
    EXPECT_TRUE(action.busy());
    request.reset();
    EXPECT_FALSE(action.busy());
}

TEST(BusyActionTest, NoScopeIsOpenOutsideARun)
{
    ns::BusyAction action;
    action.run([] {});
    EXPECT_EQ(ns::ActionScope::hold(), nullptr);
    EXPECT_FALSE(action.busy());
}

} // namespace
