#pragma once
// The most real time a test gives a wait on real work (an answer over a socket, a TLS
// handshake, a child process, another thread): it only ends a hang. How long the work
// takes on a busy machine never fails a test; the test waits on the condition.
#include <chrono>

namespace test {

inline constexpr std::chrono::seconds kHangGuard{300};
inline constexpr double kHangGuardSeconds = static_cast<double>(kHangGuard.count());

} // namespace test
