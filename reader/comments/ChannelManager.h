#pragma once
// One lane of the bullet-comment overlay: where comments enter it and how much room
// its last comment has left. Owned by the engine; main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/base/Geometry.h"

#include <cstdint>
#include <memory>

class DanmuView;

class ChannelManager {
public:
    std::int64_t channelId = 0;
    // x at which comments enter: the overlay width.
    double startX = 0;
    double offsetY = 0;
    double channelHeight = 0;
    // The last comment placed in the lane; kept after it stops.
    std::shared_ptr<DanmuView> lastView;

    // The lane may take a new comment: no last view, a stopped one, or a running one
    // that has fully entered (right edge below startX); not while it is new or paused.
    bool isAllowed() const;
    // startX minus the last view's right edge; startX without one.
    double maxRightDistance() const;
    ui::Rect startRect() const { kMainQueue.check(); return {startX, offsetY, 0, channelHeight}; }
    // Seconds the last comment still has to run (its run time less the time since its
    // start); none without a last view, which is less than any run time.
    bool hasLeftRunTime() const { kMainQueue.check(); return lastView != nullptr; }
    double leftRunTime() const;
    // Whether a comment `width` wide that runs `runTime` seconds from `enterX` (left edge)
    // to just beyond the left edge would reach the last comment's tail before that one
    // has left the screen. A shorter comment moves faster: the earlier one finishing
    // first is not enough. Both move linearly, so they meet on screen exactly when the
    // new head reaches x = 0 before the old tail does.
    bool wouldCatchUp(double enterX, double width, double runTime) const;
private:
    static constexpr ns::MainQueueChecker kMainQueue{"ChannelManager"};
};
