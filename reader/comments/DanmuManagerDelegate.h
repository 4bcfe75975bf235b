#pragma once
// The owner of a DanmuManager (the reading screen): hears the overlay's two buttons.
// Main queue only.
#include "platform/foundation/MainQueueChecker.h"
class DanmuManagerDelegate {
public:
    virtual ~DanmuManagerDelegate() = default;
    // The send button ("发送弹幕") was tapped.
    virtual void sendDanmu() = 0;
    // The close button was tapped; the engine has already stopped and left the screen.
    virtual void closeDanmu() = 0;
private:
    static constexpr ns::MainQueueChecker kMainQueue{"DanmuManagerDelegate"};
};
