#pragma once
// Recognises a finger held still (within 10 pt) for `minimumPressDuration` seconds of
// the clock: begins then, changes as the finger moves, ends when it lifts. The wait is
// a timer on the main run loop. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/GestureRecognizer.h"

namespace ns {
class Timer;
}

namespace ui {

class LongPressGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    ~LongPressGestureRecognizer() override;
    static std::shared_ptr<LongPressGestureRecognizer> create(Action action)
    {
        kMainQueue.check();
        return std::make_shared<LongPressGestureRecognizer>(std::move(action));
    }

    double minimumPressDuration = 0.5;
    double allowableMovement = 10;

    void touchBegan(const Touch& touch) override;
    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;
    void touchCancelled(const Touch& touch) override;
    void reset() override;

private:
    void stopTimer();
    std::shared_ptr<ns::Timer> m_timer;
    static constexpr ns::MainQueueChecker kMainQueue{"LongPressGestureRecognizer"};
};

} // namespace ui
