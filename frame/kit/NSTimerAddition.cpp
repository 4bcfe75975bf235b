/*
 * Moves a timer's fire date and nothing else, so a paused timer stays valid and a later resume can
 * bring it back.
 */
#include "frame/kit/NSTimerAddition.h"

#include "platform/foundation/Timer.h"

void NSTimerAddition::pauseTimer(ns::Timer& timer)
{
    if (!timer.isValid()) return;
    timer.setFireDate(ns::Timer::distantFuture);
}

void NSTimerAddition::resumeTimer(ns::Timer& timer)
{
    if (!timer.isValid()) return;
    timer.setFireDate(ns::now());
}

void NSTimerAddition::resumeTimerAfterTimeInterval(ns::Timer& timer, ns::TimeInterval interval)
{
    if (!timer.isValid()) return;
    timer.setFireDate(ns::now() + interval);
}
