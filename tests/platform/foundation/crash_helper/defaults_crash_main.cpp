// Helper program of the user defaults' crash test: saves the domain {"value": "old"}
// under a data root, then changes it to {"value": "new"} and saves again, stopping
// dead with _exit at the step of that write it is told, as a killed process would.
//
//   crash_helpers defaults_crash DATA_ROOT created|written|synced|renamed|none
//
// Stopping gives the status 42; "none" saves and ends with 0.
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/CrashHelperStart.h"

#include <cstdio>
#include <string>
#include <unistd.h>

int defaultsCrashMain(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DATA_ROOT STEP\n", argv[0]);
        return 2;
    }
    ns::Sandbox::setDataRoot(argv[1]);
    ns::UserDefaults::resetStandard();
    auto& defaults = ns::UserDefaults::standard();
    defaults.setString("old", "value");
    if (!defaults.synchronize()) return 1;

    const std::string stop = argv[2];
    ns::setAtomicWriteHook([stop](ns::AtomicWriteStep step, const std::filesystem::path&) {
        using S = ns::AtomicWriteStep;
        const bool here = (stop == "created" && step == S::Created) || (stop == "written" && step == S::Written) ||
                          (stop == "synced" && step == S::Synced) || (stop == "renamed" && step == S::Renamed);
        if (here) _exit(42);
    });
    defaults.setString("new", "value");
    return defaults.synchronize() ? 0 : 1;
}

const CrashHelper kDefaultsCrashHelper("defaults_crash", defaultsCrashMain);
