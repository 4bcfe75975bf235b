// The demo server as a process: a start sweeps what its writes, killed in an earlier
// run between the write and the rename, left in its data folder.
#include "platform/foundation/Sandbox.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(ServerProcess, AStartSweepsTheTemporaryFilesOfInterruptedWrites)
{
    test::TempSandbox sandbox;
    const fs::path data = sandbox.root() / "server";
    const std::vector<fs::path> leftovers = {data / ".purchases.json.Ab12Cd", data / "readers" / ".r1.json.q9Z8y7"};
    const std::vector<fs::path> kept = {data / ".hidden", data / ".purchases.json", sandbox.root() / ".outside.Ab12Cd"};
    for (const auto& file : leftovers) ASSERT_TRUE(ns::writeFileAtomically(file, "half"));
    for (const auto& file : kept) ASSERT_TRUE(ns::writeFileAtomically(file, "keep"));

    const int fd = test::watchFolder(sandbox.root());
    ASSERT_GE(fd, 0);
    const pid_t pid = test::startProgram({test::builtProgram("server/folvane-server"), "--port", "0", "--data", data.string(),
                                          "--port-file", (sandbox.root() / "port").string()});
    ASSERT_GT(pid, 0);
    // The port file is written once the server listens: its start is over.
    const bool listening = test::fileFinished(fd, "port");
    ::close(fd);
    ASSERT_EQ(::kill(pid, listening ? SIGTERM : SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(listening) << "the server did not start";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    for (const auto& file : leftovers) EXPECT_FALSE(fs::exists(file)) << file;
    for (const auto& file : kept) EXPECT_TRUE(fs::exists(file)) << file;
}
