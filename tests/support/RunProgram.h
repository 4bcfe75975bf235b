#pragma once
// Runs a helper program of the tests to its end: for tests that stop a process dead
// at a chosen point and look at what it left behind.
#include <string>
#include <vector>

namespace test {

// Runs `arguments[0]` with the arguments; its exit status, or -1 when it could not
// start or did not exit normally.
int runProgram(const std::vector<std::string>& arguments);

} // namespace test
