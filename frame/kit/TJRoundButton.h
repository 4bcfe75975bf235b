#pragma once
// A button drawn as a dot: a circle of `radius` in `roundColor`, centred. Used as a
// colour swatch. Main thread.
#include "platform/ui/Button.h"

#include <memory>

class TJRoundButton : public ui::Button {
public:
    explicit TJRoundButton(ui::Rect frame = {}) : ui::Button(frame) {}
    static std::shared_ptr<TJRoundButton> buttonWithFrame(ui::Rect frame, double radius, ui::Color roundColor);

    double radius = 0;
    ui::Color roundColor = ui::Color::clear();

    void draw(ui::GraphicsContext& context, ui::Rect rect) override;
    std::string className() const override { return "TJRoundButton"; }
};
