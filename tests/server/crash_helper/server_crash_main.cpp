// Helper program of the demo server's crash test: opens the service over a state
// folder, registers a device's reader (and shares, for the share task), then makes one
// grant and stops dead with _exit at the STOP_AT-th step of the atomic file writes that
// grant makes, as a killed server would:
//
//   crash_helpers server_crash STATE_DIR gift|share|signin STOP_AT
//
// gift: the demo gift code; share: the share task's bonus; signin: the daily sign-in's.
// Stopping gives the status 42; a grant that ends before that step ends with 0 (1 when
// it was refused).
#include "core/QMEnvelope.h"
#include "platform/foundation/Sandbox.h"
#include "tests/CrashHelperStart.h"
#include "tests/server/crash_helper/ServerCrash.h"

#include <cstdio>
#include <string>
#include <unistd.h>

int serverCrashMain(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s STATE_DIR gift|share|signin STOP_AT\n", argv[0]);
        return 2;
    }
    const std::string what = argv[2];
    const long stopAt = std::stol(argv[3]);
    auto service = servercrash::openService(argv[1]);
    if (!service) return 1;
    const auto who = servercrash::login(*service);
    if (what == "share" && service->handle("reader/personal_task_shared", who).code != kResultCodeSuccess) return 1;

    long steps = 0;
    ns::setAtomicWriteHook([&steps, stopAt](ns::AtomicWriteStep, const std::filesystem::path&) {
        if (++steps == stopAt) _exit(42);
    });
    return servercrash::grant(*service, who, what).code == kResultCodeSuccess ? 0 : 1;
}

const CrashHelper kServerCrashHelper("server_crash", serverCrashMain);
