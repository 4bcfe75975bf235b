#pragma once
// A slider: a value between minimum and maximum set by dragging along the track (the
// value follows the finger's x). ValueChanged while dragging when continuous, else on
// release. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Control.h"

namespace ui {

class Slider : public Control {
public:
    using Control::Control;
    static std::shared_ptr<Slider> create(Rect frame = {}) { kMainQueue.check(); return std::make_shared<Slider>(frame); }

    double value() const { kMainQueue.check(); return m_value; }
    // Clamped to [minimumValue, maximumValue].
    void setValue(double value, bool animated = false);
    double minimumValue = 0;
    double maximumValue = 1;
    bool continuous = true;
    Color minimumTrackTintColor = Color::rgba(0, 0.48, 1);
    Color maximumTrackTintColor = Color::white(0.8);
    Color thumbTintColor = Color::white();
    static constexpr double kThumbSize = 28;

    // The value at `x` in the slider's coordinates.
    double valueForX(double x) const;
    void draw(GraphicsContext& context, Rect rect) override;
    std::string className() const override { return "Slider"; }

protected:
    void beginTracking(const Touch& touch) override;
    void continueTracking(const Touch& touch) override;
    void endTracking(const Touch& touch, bool inside) override;

private:
    void follow(const Touch& touch, bool send);
    double m_value = 0;
    static constexpr ns::MainQueueChecker kMainQueue{"Slider"};
};

} // namespace ui
