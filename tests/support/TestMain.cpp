// The main of every test binary.
#include "platform/foundation/Sandbox.h"
#include "core/util/QMOnce.h"
#include "platform/render/UIDriver.h"
#include "tests/support/DroppingProxy.h"
#include "tests/support/FakeBookServer.h"
#include "tests/support/FolvaneTest.h"
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The leak suppressions of tests/lsan.supp, read at start: a test binary run by hand
// (no LSAN_OPTIONS) suppresses the same known leaks as ctest. Never freed, so that it
// outlives the leak check at exit.
const std::string* g_leakSuppressions = nullptr;

} // namespace

// LeakSanitizer asks for these when it checks for leaks, at exit.
extern "C" const char* __lsan_default_suppressions()
{
    return g_leakSuppressions ? g_leakSuppressions->c_str() : "";
}

// Freed memory waits in AddressSanitizer's quarantine, poisoned, before it is used again:
// a use after free is caught while the freed block is still there. A quarter of the
// default's 256 MB still holds what several screens' drawing frees (a drawn window is a
// few megabytes), and a walk of the tour spent a tenth of its time faulting in the fresh
// pages the larger one kept asking for. For the same reason the allocator keeps the
// memory it got back instead of handing it to the system every few seconds (and faulting
// it in again at the next screen): about a tenth fewer page faults in a tour and in a
// screens' binary, the same checks. ASAN_OPTIONS given by hand come after these.
constexpr const char* kAddressSanitizerOptions =
    "quarantine_size_mb=64:allocator_release_to_os_interval_ms=-1";

extern "C" const char* __asan_default_options()
{
    return kAddressSanitizerOptions;
}

int main(int argc, char** argv)
{
    const auto suppressions = test::sourceDir() / "tests" / "lsan.supp";
    g_leakSuppressions = new std::string(ns::readFile(suppressions).value_or(""));
    // The programs a test starts (the app, the demo server, the crash helpers) inherit
    // the same suppressions when the binary runs by hand.
    ::setenv("LSAN_OPTIONS", ("suppressions=" + suppressions.string() + ":print_suppressions=0").c_str(), 0);
    // The programs it starts (the app, the demo server) get the same, before whatever
    // options the caller gave (./run gives its own; those given later win).
    const char* given = std::getenv("ASAN_OPTIONS");
    ::setenv("ASAN_OPTIONS",
             (std::string(kAddressSanitizerOptions) + (given && *given ? std::string(":") + given : "")).c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    // The drivers' waits give real time only to requests the fakes and proxies do not hold
    // back.
    render::UIDriver::setRequestsHeldByClock([] {
        return test::FakeBookServer::answersHeldByClock() + test::FakeBookServer::answersHeldByTest() +
               test::DroppingProxy::answersHeldBack();
    });
    test::failTestsOnOnceFaults();
    test::failTestsOnStaleFrames();
    const int failed = RUN_ALL_TESTS();
    // What singletons let go at exit is past every test: printed.
    QMOnceFaults::setHandler(nullptr);
    return failed;
}
