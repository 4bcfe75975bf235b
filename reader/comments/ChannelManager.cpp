#include "reader/comments/ChannelManager.h"

#include "reader/comments/DanmuView.h"

#include "platform/foundation/Clock.h"

bool ChannelManager::isAllowed() const
{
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
    if (!lastView) return startX;
    return startX - lastView->currentRightX();
}

double ChannelManager::leftRunTime() const
{
    if (!lastView) return 0;
    return lastView->runTime() - (ns::now() - lastView->startTime);
}
