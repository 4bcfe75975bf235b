#pragma once
// Recognises a quick stroke in one of its permitted directions: at least 50 pt along
// the direction, more than twice as far as across it, within 0.5 s. Discrete.
// Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/GestureRecognizer.h"

namespace ui {

enum SwipeDirection : unsigned { SwipeRight = 1u << 0, SwipeLeft = 1u << 1, SwipeUp = 1u << 2, SwipeDown = 1u << 3 };

class SwipeGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    static std::shared_ptr<SwipeGestureRecognizer> create(unsigned direction, Action action)
    {
        kMainQueue.check();
        auto r = std::make_shared<SwipeGestureRecognizer>(std::move(action));
        r->direction = direction;
        return r;
    }

    static constexpr double kMinimumDistance = 50;
    static constexpr double kMaximumDuration = 0.5;

    unsigned direction = SwipeRight; // the permitted directions (a mask)
    // The direction of the stroke that was recognised.
    SwipeDirection recognizedDirection() const { kMainQueue.check(); return m_recognized; }

    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;

private:
    void evaluate(const Touch& touch, bool ending);
    SwipeDirection m_recognized = SwipeRight;
    static constexpr ns::MainQueueChecker kMainQueue{"SwipeGestureRecognizer"};
};

} // namespace ui
