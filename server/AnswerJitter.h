#pragma once
// A real time each answer of a test's server waits before it goes, at random up to the
// milliseconds FOLVANE_FAKE_JITTER_MS gives (none without it), whichever server answers:
// the fakes of the tests and the demo server of the tours. Run so, a client meets other
// orders of the answers it has in flight at once, and a test that fails only so reads
// what one answer decides before that answer surely came. Safe from any thread.
#include <chrono>

namespace server {

std::chrono::milliseconds answerJitter();
// The most an answer waits so (none without FOLVANE_FAKE_JITTER_MS).
std::chrono::milliseconds answerJitterMost();

} // namespace server
