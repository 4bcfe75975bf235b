// Helper program of the payment queue's crash test: under a data root, buys "first0"
// once to its end (so the receipt and the queue hold one purchase), then buys
// "second1" and stops dead with _exit at the STOP_AT-th step of the atomic file writes
// that purchase makes, as a killed process would.
//
//   crash_helpers payment_crash DATA_ROOT STOP_AT
//
// Stopping gives the status 42; a purchase that ends before that step ends with 0.
#include "platform/foundation/Sandbox.h"
#include "platform/kits/PaymentQueue.h"
#include "tests/CrashHelperStart.h"

#include <cstdio>
#include <string>
#include <unistd.h>

int paymentCrashMain(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DATA_ROOT STOP_AT\n", argv[0]);
        return 2;
    }
    ns::Sandbox::setDataRoot(argv[1]);
    const long stopAt = std::stol(argv[2]);
    auto queue = kits::PaymentQueue::defaultQueue();
    kits::StoreSimulation::setNextOutcome(kits::StoreSimulation::Outcome::Purchased);
    if (!queue->addPayment({"first0", 1})) return 1;

    long steps = 0;
    ns::setAtomicWriteHook([&steps, stopAt](ns::AtomicWriteStep, const std::filesystem::path&) {
        if (++steps == stopAt) _exit(42);
    });
    kits::StoreSimulation::setNextOutcome(kits::StoreSimulation::Outcome::Purchased);
    return queue->addPayment({"second1", 1}) ? 0 : 1;
}

const CrashHelper kPaymentCrashHelper("payment_crash", paymentCrashMain);
