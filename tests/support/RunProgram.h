#pragma once
// Runs a helper program of the tests to its end: for tests that stop a process dead
// at a chosen point and look at what it left behind.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace test {

// Runs `arguments[0]` with the arguments; its exit status, or -1 when it could not
// start or did not exit normally.
int runProgram(const std::vector<std::string>& arguments);
// Starts `arguments[0]` with the arguments and returns at once: its process id, or -1
// when it could not start. The caller waits for it (waitpid). It inherits this
// process's environment, `environment` ("NAME=value") in place of the same names.
int startProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {});

// Whether the started program `pid` has ended; it stays to be waited for (waitpid).
bool programEnded(int pid);
// Waits (blocked; only a hang, kHangGuard, ends the wait) until the started program
// `pid` ends: its wait status, or nothing when it had not ended by then (it is then
// killed and waited for).
std::optional<int> waitForProgram(int pid);

// A descriptor that reports the files finished in `folder` (written and closed, or moved
// in as an atomic write puts them), or -1. The caller closes it.
int watchFolder(const std::filesystem::path& folder);
// Waits (blocked; only a hang, kHangGuard without any file finished, ends the wait)
// until a file named `name` is finished in the folder `fd` watches; false when none is.
bool fileFinished(int fd, const std::string& name);

// A program of this build by its path under the build folder ("tests/crash_helpers",
// "app/folvane"). Found from the running test binary, which sits in the build's tests
// folder: a path of the build compiled into a test would keep the compile cache from
// serving that test to another checkout.
std::string builtProgram(const std::string& pathInBuild);
// The checkout this build was configured from, as the build's CMakeCache.txt names it;
// empty when it names none.
std::filesystem::path sourceDir();

} // namespace test
