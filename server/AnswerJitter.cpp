/*
 * Gives a random whole number of milliseconds, from zero up to a limit read once from the
 * environment.
 */
#include "server/AnswerJitter.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cstdlib>
#include <system_error>
#include <mutex>
#include <random>

namespace server {

std::chrono::milliseconds answerJitterMost()
{
    // Read on the first call and kept, so a later change of the variable has no effect. Leading
    // digits count ("250ms" gives 250), and a negative number is clamped to 0.
    static const long long most = [] {
        const char* given = std::getenv("FOLVANE_FAKE_JITTER_MS");
        long long value = 0;
        if (given && std::from_chars(given, given + std::strlen(given), value).ec != std::errc()) value = 0;
        // A minute at most: beyond it, no answer would come within any time-out.
        return std::clamp<long long>(value, 0, 60'000);
    }();
    return std::chrono::milliseconds(most);
}

std::chrono::milliseconds answerJitter()
{
    const long long most = answerJitterMost().count();
    if (most == 0) return {};
    static std::mutex mutex;
    static std::mt19937 random(std::random_device{}());
    // The generator changes with each draw, so threads must take turns.
    std::lock_guard lock(mutex);
    return std::chrono::milliseconds(std::uniform_int_distribution<long long>(0, most)(random));
}

} // namespace server
