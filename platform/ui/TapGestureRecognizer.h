#pragma once
// Recognises `numberOfTapsRequired` quick taps (each within 0.35 s of the last and
// within 40 pt of the first) that stay within 10 pt of where they began. Discrete:
// goes straight to ended, calling its actions once. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/GestureRecognizer.h"

namespace ui {

class TapGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    static std::shared_ptr<TapGestureRecognizer> create(Action action)
    {
        kMainQueue.check();
        return std::make_shared<TapGestureRecognizer>(std::move(action));
    }

    static constexpr double kMaximumInterval = 0.35;
    static constexpr double kAllowableMovement = 10;
    static constexpr double kMaximumTapDistance = 40;

    int numberOfTapsRequired = 1;

    void touchBegan(const Touch& touch) override;
    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;
    void reset() override;

private:
    int m_taps = 0;
    double m_lastEnd = 0;
    Point m_firstTap;
    static constexpr ns::MainQueueChecker kMainQueue{"TapGestureRecognizer"};
};

} // namespace ui
