/*
 * Turns SIGTERM and SIGINT into ordinary work on the main run loop, through one detached thread
 * that collects the blocked signals with sigwait.
 */
#include "platform/foundation/TerminationSignals.h"

#include "platform/foundation/RunLoop.h"

#include <atomic>
#include <csignal>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace ns {

void TerminationSignals::install(Handler handler)
{
    static std::once_flag once;
    std::call_once(once, [&] {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGINT);
        if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
        auto loop = RunLoop::main();
        std::thread([set, loop, handler = std::move(handler)] {
            static std::atomic<bool> received{false};
            for (;;) {
                int signal = 0;
                if (sigwait(&set, &signal) != 0) continue;
                // exchange returns the previous value, so only the first signal gets past this
                // line. A second SIGINT (2) exits with 130, and _exit skips atexit handlers and
                // static destructors.
                if (received.exchange(true)) _exit(128 + signal);
                loop->post([handler, signal] {
                    if (handler) handler(signal);
                });
            }
        }).detach();
    });
}

} // namespace ns
