#pragma once
// Pause and resume for any timer by moving its fire date: far into the future to pause,
// to now (or now plus an interval) to resume. An invalidated timer is left alone.
// Stateless; the caller's thread (the timer's own loop in practice).
#include "platform/foundation/Clock.h"

namespace ns {
class Timer;
}

struct NSTimerAddition {
    NSTimerAddition() = delete;

    static void pauseTimer(ns::Timer& timer);
    static void resumeTimer(ns::Timer& timer);
    static void resumeTimerAfterTimeInterval(ns::Timer& timer, ns::TimeInterval interval);
};
