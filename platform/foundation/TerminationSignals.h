#pragma once
// Ending on SIGTERM and SIGINT as on closing the window: the two signals are kept from
// every thread and one thread of their own waits for them, so the app's ending runs on
// the main run loop like any other work, never inside a signal handler.
#include <functional>

namespace ns {

class TerminationSignals {
public:
    using Handler = std::function<void(int signal)>;

    // Blocks SIGTERM and SIGINT in the calling thread and in every thread it makes
    // afterwards (so call it first in main, before any thread starts), and starts the
    // waiting thread. The first signal posts `handler` to the main run loop with the
    // signal's number; one that comes while the handler waits or runs (the main
    // thread is stuck, the user presses Ctrl-C again) ends the process at once with
    // the status 128 + the signal. Once per process; later calls do nothing.
    static void install(Handler handler);
};

} // namespace ns
