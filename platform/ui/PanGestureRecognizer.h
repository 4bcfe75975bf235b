#pragma once
// Recognises a drag: begins once the touch has moved 10 pt, then changes with every
// move and ends when the touch lifts. Translation and velocity are in the coordinates
// of a view (the window's when none is given). Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/GestureRecognizer.h"

namespace ui {

class PanGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    static std::shared_ptr<PanGestureRecognizer> create(Action action)
    {
        kMainQueue.check();
        return std::make_shared<PanGestureRecognizer>(std::move(action));
    }

    static constexpr double kMinimumDistance = 10;

    Point translationInView(const std::shared_ptr<const View>& view) const;
    // Makes the present translation read as `translation` from now on.
    void setTranslation(Point translation, const std::shared_ptr<const View>& view);
    // Points per second, from the last two positions.
    Point velocityInView(const std::shared_ptr<const View>& view) const;

    void touchBegan(const Touch& touch) override;
    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;

private:
    Point m_origin; // window point where translation reads zero
    Point m_velocity; // window points per second
    static constexpr ns::MainQueueChecker kMainQueue{"PanGestureRecognizer"};
};

} // namespace ui
