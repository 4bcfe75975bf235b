#pragma once
// The brightness slider of the display settings panel: a thin track with a filled part
// and a round knob, horizontal or vertical. A touch sets the knob's share of the track;
// the value follows within [minValue, maxValue] and is reported through two blocks (every
// change; the finger lifting). It sends no control events. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Control.h"

#include <functional>

class QMSlider : public ui::Control {
public:
    using Block = std::function<void(double)>;

    // Clear background; radius (height - 4) / 2; `direction` 0 horizontal, else vertical.
    QMSlider(ui::Rect frame, unsigned direction);
    static std::shared_ptr<QMSlider> initWithFrame(ui::Rect frame, unsigned direction);

    double minValue = 0;
    double maxValue = 1;
    unsigned sliderDirection = 0;
    bool isSliding = false;
    ui::Color lineColor = ui::Color::white();
    ui::Color sliderLineColor;
    ui::Color circleColor;
    double lineWidth = 1.5;
    double circleRadius = 0;

    double value() const { kMainQueue.check(); return m_value; }
    // Ignores the current value and anything outside the range; else stores it, redraws
    // and reports it through stateChanged.
    void setValue(double value);
    double rationNum() const { kMainQueue.check(); return m_rationNum; }
    // A new share sets the value min + (max - min) * share; the share is not clamped, so
    // a touch past either end leaves the value where it was.
    void setRationNum(double share);

    void sliderChangeBlock(Block block) { kMainQueue.check(); m_stateChanged = std::move(block); }
    void sliderTouchEndBlock(Block block) { kMainQueue.check(); m_stateEnd = std::move(block); }
    const Block& stateChanged() const { kMainQueue.check(); return m_stateChanged; }
    const Block& stateEnd() const { kMainQueue.check(); return m_stateEnd; }

    // Where the filled part ends and where the knob's centre sits, along the track.
    double filledEnd() const;
    double knobCenter() const;

    void draw(ui::GraphicsContext& context, ui::Rect rect) override;
    // A cancelled touch ends like a lifted finger: the value is reported once more.
    void touchesCancelled(const ui::Touch& touch) override;
    std::string className() const override { return "QMSlider"; }

protected:
    void beginTracking(const ui::Touch& touch) override;
    void continueTracking(const ui::Touch& touch) override;
    void endTracking(const ui::Touch& touch, bool inside) override;

private:
    void setShareFromTouch(const ui::Touch& touch);
    void callBackTouchEnd(bool ended);

    double m_value = 0;
    double m_rationNum = 0;
    Block m_stateChanged;
    Block m_stateEnd;
    static constexpr ns::MainQueueChecker kMainQueue{"QMSlider"};
};
