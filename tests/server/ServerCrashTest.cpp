// The demo server's grants (a gift code, a task bonus, the daily sign-in) stopped dead
// (in a helper process that calls _exit) at every step of every file write they make:
// the restarted server never holds the grant as used without its credit, and the
// reader's retry then ends with it credited exactly once.
#include "core/QMEnvelope.h"
#include "platform/foundation/Sandbox.h"
#include "tests/server/crash_helper/ServerCrash.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

namespace {

struct ServerGrant {
    const char* what;
    const char* counter; // the prop_info field the grant raises
    int64_t start;
    int64_t amount;
    int taskList;        // -1: no task; else 0 personal, 1 daily
    size_t taskIndex;
};

void PrintTo(const ServerGrant& grant, std::ostream* out)
{
    *out << grant.what;
}

class ServerCrashTest : public ::testing::TestWithParam<ServerGrant> {
protected:
    // The counter's value and whether the task list shows the bonus taken.
    struct Seen {
        int64_t counter = 0;
        bool marked = false;
    };
    static Seen look(server::DemoService& service, const server::DemoService::Fields& who)
    {
        const ServerGrant& g = GetParam();
        Seen seen;
        const server::Envelope info = service.handle("reader/get_my_info", who);
        seen.counter = std::stoll(info.data["prop_info"].value(g.counter, "-1"));
        if (g.taskList >= 0) {
            const server::Envelope tasks = service.handle("reader/get_task_list", who);
            const char* list = g.taskList == 0 ? "personal_task_list" : "daily_task_list";
            seen.marked = tasks.data[list][g.taskIndex].value("is_received_bonus", "") == "1";
        }
        return seen;
    }

    test::TempSandbox sandbox;
};

TEST_P(ServerCrashTest, AGrantKilledAtEachWriteIsNeverUsedUpWithoutItsCredit)
{
    const ServerGrant& g = GetParam();
    long stops = 0;
    for (long stopAt = 1; stopAt <= 40; ++stopAt) {
        SCOPED_TRACE("stop " + std::to_string(stopAt));
        const std::filesystem::path dir = sandbox.root() / ("run" + std::to_string(stopAt));
        const int status = test::runProgram({test::builtProgram("tests/crash_helpers"), "server_crash", dir.string(), g.what,
                                             std::to_string(stopAt)});
        ASSERT_TRUE(status == 0 || status == 42) << "status " << status;

        auto service = servercrash::openService(dir);
        ASSERT_TRUE(service);
        const auto who = servercrash::login(*service);
        const Seen before = look(*service, who);
        const bool credited = before.counter == g.start + g.amount;
        EXPECT_TRUE(credited || before.counter == g.start) << before.counter;
        EXPECT_FALSE(before.marked && !credited) << "the bonus is taken but never credited";
        if (status == 0) {
            EXPECT_TRUE(credited);
        }

        // The reader tries again: refused once it is done, else it completes it.
        const server::Envelope retry = servercrash::grant(*service, who, g.what);
        const bool done = g.taskList >= 0 ? before.marked : credited;
        EXPECT_EQ(retry.code == kResultCodeSuccess, !done) << retry.code << " " << retry.tip;
        const Seen after = look(*service, who);
        EXPECT_EQ(after.counter, g.start + g.amount) << "credited exactly once";
        if (g.taskList >= 0) {
            EXPECT_TRUE(after.marked);
        }
        if (status == 0) break;
        ++stops;
    }
    EXPECT_GT(stops, 0) << "the grant never reached a write";
}

INSTANTIATE_TEST_SUITE_P(
    Grants, ServerCrashTest,
    ::testing::Values(ServerGrant{"gift", "rest_qmb", server::DemoWallet::kStartBalance, 100, -1, 0},
                      ServerGrant{"share", "rest_qmb", server::DemoWallet::kStartBalance, 50, 0, 2},
                      ServerGrant{"signin", "rest_recommend", server::DemoWallet::kStartRecommendTickets, 1, 1, 0}),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
