#pragma once
// An on/off switch, 51 x 31 points: a tap flips it and sends ValueChanged; setOn from
// code sends nothing. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Control.h"

namespace ui {

class Switch : public Control {
public:
    explicit Switch(Rect frame = {});
    static std::shared_ptr<Switch> create(Rect frame = {}) { kMainQueue.check(); return std::make_shared<Switch>(frame); }
    static constexpr Size kSize{51, 31};

    bool isOn() const { kMainQueue.check(); return m_on; }
    void setOn(bool on, bool animated = false);
    Color onTintColor = Color::rgba(0.3, 0.85, 0.39);
    Color tintColor = Color::white(0.9);
    Color thumbTintColor = Color::white();

    Size sizeThatFits(Size) const override { return kSize; }
    void draw(GraphicsContext& context, Rect rect) override;
    std::string displayedText() const override { return {}; }
    std::string className() const override { return "Switch"; }

protected:
    void endTracking(const Touch& touch, bool inside) override;

private:
    bool m_on = false;
    static constexpr ns::MainQueueChecker kMainQueue{"Switch"};
};

} // namespace ui
