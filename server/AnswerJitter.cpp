#include "server/AnswerJitter.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <random>

namespace server {

std::chrono::milliseconds answerJitterMost()
{
    static const int most = [] {
        const char* given = std::getenv("FOLVANE_FAKE_JITTER_MS");
        return given ? std::max(0, std::atoi(given)) : 0;
    }();
    return std::chrono::milliseconds(most);
}

std::chrono::milliseconds answerJitter()
{
    const int most = static_cast<int>(answerJitterMost().count());
    if (most == 0) return {};
    static std::mutex mutex;
    static std::mt19937 random(std::random_device{}());
    std::lock_guard lock(mutex);
    return std::chrono::milliseconds(std::uniform_int_distribution<int>(0, most)(random));
}

} // namespace server
