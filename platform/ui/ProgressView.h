#pragma once
// A progress bar: a track with the done share (0..1) filled from the left. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/View.h"

namespace ui {

class ProgressView : public View {
public:
    explicit ProgressView(Rect frame = {});
    static std::shared_ptr<ProgressView> create(Rect frame = {}) { kMainQueue.check(); return std::make_shared<ProgressView>(frame); }

    double progress() const { kMainQueue.check(); return m_progress; }
    // Clamped to 0..1; not a number reads as 0.
    void setProgress(double progress, bool animated = false);
    Color progressTintColor = Color::rgba(0, 0.48, 1);
    Color trackTintColor = Color::white(0.85);

    Size sizeThatFits(Size size) const override { kMainQueue.check(); return {size.width > 0 ? size.width : bounds().width(), 2}; }
    void draw(GraphicsContext& context, Rect rect) override;
    std::string className() const override { return "ProgressView"; }

private:
    double m_progress = 0;
    static constexpr ns::MainQueueChecker kMainQueue{"ProgressView"};
};

} // namespace ui
