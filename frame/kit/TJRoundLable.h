#pragma once
// A capsule tag label: a rounded outline in `fillColor`, filled with it at 20 % opacity,
// and the text in it in the default font at 10 points. Without a fill colour nothing is
// drawn. Main thread.
#include "platform/ui/Label.h"

#include <optional>

class TJRoundLable : public ui::Label {
public:
    explicit TJRoundLable(ui::Rect frame = {}) : ui::Label(frame) {}

    const std::optional<ui::Color>& fillColor() const { return m_fillColor; }
    // Redraws at once.
    void setFillColor(std::optional<ui::Color> color);

    void draw(ui::GraphicsContext& context, ui::Rect rect) override;
    std::string className() const override { return "TJRoundLable"; }

private:
    std::optional<ui::Color> m_fillColor;
};
