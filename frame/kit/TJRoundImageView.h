#pragma once
// An image view that draws on white with its image clipped to a rounded rectangle of
// corner radius half its width. Main thread.
#include "platform/ui/ImageView.h"

class TJRoundImageView : public ui::ImageView {
public:
    explicit TJRoundImageView(ui::Rect frame = {}) : ui::ImageView(frame) {}
    void draw(ui::GraphicsContext& context, ui::Rect rect) override;
    std::string className() const override { return "TJRoundImageView"; }
};
