/*
 * Judges one lane by its last comment: whether another may enter, how much room is free, and
 * whether the newcomer would run into it. The engine picks the roomiest open lane first, then
 * tests that one for time.
 */
#include "reader/comments/ChannelManager.h"

#include "platform/foundation/RunLoop.h"
#include "reader/comments/DanmuView.h"

#include "platform/foundation/Clock.h"

bool ChannelManager::isAllowed() const
{
    kMainQueue.check();
    if (!lastView) return true;
    switch (lastView->state()) {
    case DanmuView::Stopped: return true;
    case DanmuView::New: return false;
    case DanmuView::Running: return lastView->currentRightX() < startX;
    }
    return false;
}

double ChannelManager::maxRightDistance() const
{
    kMainQueue.check();
    if (!lastView) return startX;
    return startX - lastView->currentRightX();
}

double ChannelManager::leftRunTime() const
{
    kMainQueue.check();
    if (!lastView) return 0;
    return lastView->runTime() - (ns::now() - lastView->startTime);
}

bool ChannelManager::wouldCatchUp(double enterX, double width, double runTime) const
{
    kMainQueue.check();
    if (!lastView || lastView->state() == DanmuView::Stopped) return false;
    const double tailLeaves = leftRunTime();
    if (!(tailLeaves > 0)) return false;
    // These guards also keep the division below from a zero or negative divisor; such input counts
    // as a collision.
    if (!(runTime > 0) || !(enterX + width > 0)) return true;
    // The new comment's head (its left edge) reaches x = 0 after this long.
    const double headArrives = enterX * runTime / (enterX + width);
    // From 400 with width 100 over 10 seconds, the head arrives after 8: a tail with 9 left is
    // caught, one with 7 is not.
    return tailLeaves > headArrives;
}
