/*
 * Checks Command, which runs a block returning a signal, one run at a time, and reports its runs
 * through executing(), latestValues() and errors(). In most tests the block returns the signal of
 * a pending request, so a run stays open until the test answers it through request.subscriber(n),
 * n counting runs from 0. runUntilIdle() or runUntil() then lets the main run loop deliver before
 * the results are checked. What a single caller hears goes to a Recorder on the signal from
 * execute(), what the command's listeners hear to the fixture's lists.
 */
#include "platform/foundation/Dispatch.h"
#include "platform/signal/Command.h"

#include "tests/platform/signal/SignalTestSupport.h"

#include <gtest/gtest.h>

#include <variant>

using namespace sig;
using namespace sigtest;
using json = nlohmann::json;

namespace {

class CommandTest : public SignalFixture {
protected:
    // A command whose every run is a request in flight that the test answers.
    std::shared_ptr<Command<std::string, json>> makeCommand()
    {
        return Command<std::string, json>::create([this](const std::string& input) {
            // Noted inside the block, so the list shows the runs that really started; a refused
            // execute() leaves it unchanged.
            inputs.push_back(input);
            return request.signal();
        });
    }

    // Everything the command's listeners heard, in order.
    void listen(const std::shared_ptr<Command<std::string, json>>& command)
    {
        // The current state is sent on subscribing, which is why the expected lists begin with
        // false before any run.
        subscriptions.push_back(command->executing().subscribeNext([this](const bool& running) {
            // Once false, this stays false, so a single delivery off the main thread is still seen
            // at the end of the test.
            onMain = onMain && ns::RunLoop::isMainThread();
            executing.push_back(running);
        }));
        subscriptions.push_back(command->latestValues().subscribeNext([this](const json& value) {
            onMain = onMain && ns::RunLoop::isMainThread();
            values.push_back(value);
        }));
        subscriptions.push_back(command->errors().subscribeNext([this](const Error& error) {
            onMain = onMain && ns::RunLoop::isMainThread();
            errors.push_back(error);
        }));
    }

    void TearDown() override
    {
        // The listeners write into this fixture's members, so they are cut off before the base
        // class tears down.
        for (auto& subscription : subscriptions) subscription.dispose();
        SignalFixture::TearDown();
    }

    Pending<json> request;
    std::vector<std::string> inputs;
    std::vector<bool> executing;
    std::vector<json> values;
    std::vector<Error> errors;
    bool onMain = true;
    std::vector<Disposable> subscriptions;
};

} // namespace

TEST_F(CommandTest, RefusesToStartWhileARunIsUnderWayAndRunsAgainAfterIt)
{
    auto command = makeCommand();
    listen(command);
    Recorder<json> first;
    first.subscribe(command->execute("first0"));
    EXPECT_TRUE(command->isExecuting());

    // The refusal arrives during the subscription itself: the run loop does not turn before the
    // checks below.
    Recorder<json> refused;
    refused.subscribe(command->execute("second1"));
    ASSERT_EQ(refused.errors().size(), 1u);
    EXPECT_EQ(refused.errors()[0].domain, kCommandErrorDomain);
    EXPECT_EQ(refused.errors()[0].code, kCommandErrorNotEnabled);
    EXPECT_EQ(refused.errors()[0].message, "command not enabled");
    EXPECT_EQ(inputs, std::vector<std::string>{"first0"}); // the block did not run again
    EXPECT_EQ(request.count(), 1u);

    request.subscriber(0).sendNext(json{{"rest_qmb", "100"}});
    request.subscriber(0).sendCompleted();
    runUntilIdle();
    EXPECT_FALSE(command->isExecuting());
    EXPECT_EQ(first.values().size(), 1u);
    EXPECT_EQ(first.completions(), 1);
    EXPECT_TRUE(errors.empty()); // the refusal is not an error of a run

    Recorder<json> again;
    again.subscribe(command->execute("third2"));
    EXPECT_EQ(inputs, (std::vector<std::string>{"first0", "third2"}));
    EXPECT_TRUE(again.errors().empty());
    request.subscriber(1).sendCompleted();
    runUntilIdle();
    EXPECT_EQ(again.completions(), 1);
    // The first false is the state on subscribing, then each of the two accepted runs adds true
    // and false. The refused "second1" adds nothing.
    EXPECT_EQ(executing, (std::vector<bool>{false, true, false, true, false}));
    EXPECT_TRUE(onMain);
}

TEST_F(CommandTest, ARunThatFailsReachesTheErrorsListenerAndEnablesTheCommandAgain)
{
    auto command = makeCommand();
    listen(command);
    Recorder<json> run;
    run.subscribe(command->execute("first0"));
    // One failure is heard in two places, by the errors() listener and by the caller's own signal,
    // with its code and payload intact.
    request.subscriber(0).sendError(Error{kCommandErrorDomain, 200000, "", json{{"tip", "交易失败"}}});
    runUntilIdle();
    EXPECT_FALSE(command->isExecuting());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, 200000);
    EXPECT_EQ(errors[0].payload["tip"], "交易失败");
    ASSERT_EQ(run.errors().size(), 1u);
    EXPECT_EQ(executing, (std::vector<bool>{false, true, false}));

    // The returned signal is dropped, yet the failure of this run still reaches errors().
    command->execute("second1");
    EXPECT_EQ(inputs.size(), 2u);
    request.subscriber(1).sendError(transportError());
    runUntilIdle();
    EXPECT_EQ(errors.size(), 2u); // the errors of every run
}

TEST_F(CommandTest, ListenersHearTheValuesOfEachRunOnTheMainThreadWhateverThreadSent)
{
    auto command = makeCommand();
    listen(command);
    command->execute("first0");
    // The subscriber is taken out of the request here, on the main thread, so the worker touches
    // only its own copy of the handle.
    ns::DispatchQueue::global()->async([subscriber = request[0].subscriber] {
        subscriber->sendNext(json{{"transaction", 1}});
        subscriber->sendCompleted();
    });
    // The worker sends at a time of its own, so the test waits for the run's end, not for an idle
    // loop. The value is checked right after, which relies on it being delivered before
    // isExecuting() turns false.
    ASSERT_TRUE(runUntil([&] { return !command->isExecuting(); }));
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0]["transaction"], 1);
    EXPECT_TRUE(onMain);

    command->execute("second1");
    request.subscriber(1).sendNext(json{{"transaction", 2}});
    request.subscriber(1).sendCompleted();
    runUntilIdle();
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[1]["transaction"], 2);
}

TEST_F(CommandTest, TheRunGoesOnWithoutASubscriberAndReplaysToALateOne)
{
    auto command = makeCommand();
    Signal<json> run = command->execute("first0"); // nobody subscribes yet
    EXPECT_EQ(request.count(), 1u);                 // the run started anyway
    request.subscriber(0).sendNext(json{{"code", "100000"}});
    request.subscriber(0).sendCompleted();
    runUntilIdle();

    // Subscribed after the run has ended: the value and the completion are both replayed at once,
    // with no further turn of the run loop.
    Recorder<json> late;
    late.subscribe(run);
    ASSERT_EQ(late.values().size(), 1u);
    EXPECT_EQ(late.values()[0]["code"], "100000");
    EXPECT_EQ(late.completions(), 1);
    EXPECT_EQ(request.count(), 1u); // replayed, not run again
}

TEST_F(CommandTest, AListenerMayStartTheNextRunFromTheEndOfThePreviousOne)
{
    auto command = makeCommand();
    listen(command);
    // The listener belongs to the command's own errors signal, so a strong pointer in it could
    // keep the command alive.
    std::weak_ptr<Command<std::string, json>> weak = command;
    subscriptions.push_back(command->errors().subscribeNext([weak](const Error&) {
        // This call comes from inside the delivery of the error, so the failed run must no longer
        // count as under way by then, or "retry" would be refused.
        if (auto self = weak.lock()) self->execute("retry");
    }));
    command->execute("first0");
    request.subscriber(0).sendError(transportError());
    runUntilIdle();
    EXPECT_EQ(inputs, (std::vector<std::string>{"first0", "retry"}));
    EXPECT_TRUE(command->isExecuting());
    EXPECT_EQ(executing, (std::vector<bool>{false, true})); // never a false while it runs
    request.subscriber(1).sendCompleted();
    runUntilIdle();
    // Two runs but a single true: the second began before the end of the first was reported, so
    // only its own end adds a false.
    EXPECT_EQ(executing, (std::vector<bool>{false, true, false}));
}

TEST_F(CommandTest, ARunStartedBeforeTheCommandWentAwayStillEndsForItsCaller)
{
    auto command = makeCommand();
    Recorder<json> run;
    run.subscribe(command->execute("first0"));
    std::weak_ptr<Command<std::string, json>> watch = command;
    // This drops the only strong pointer while the request is open. That the weak one expires
    // shows that the open run does not hold the command, though it must still carry its results to
    // the caller.
    command.reset();
    EXPECT_TRUE(watch.expired());
    request.subscriber(0).sendNext(json{{"is_success", true}});
    request.subscriber(0).sendCompleted();
    runUntilIdle();
    EXPECT_EQ(run.values().size(), 1u);
    EXPECT_EQ(run.completions(), 1);
}

TEST_F(CommandTest, ACommandWithoutInputRunsItsSignalWithTheDefaultInput)
{
    int runs = 0;
    // The signal has its value and its end ready at once, so no request has to be answered.
    // std::monostate stands for no input, which lets execute() be called without an argument.
    auto refresh = Command<std::monostate, json>::create([&](const std::monostate&) {
        ++runs;
        return Signal<json>::just(json{{"reader_name", "a"}});
    });
    std::vector<json> seen;
    Disposable listening = refresh->latestValues().subscribeNext([&](const json& v) { seen.push_back(v); });
    refresh->execute();
    runUntilIdle();
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(refresh->isExecuting());
    // This listener writes to a local list and is not among the subscriptions that TearDown()
    // disposes, so it is ended here.
    listening.dispose();
}
