#pragma once
// A band with a hairline along its bottom edge and, when `hasTwoLine`, one along its top
// edge (redrawn after every layout pass). The gap-band form is grey; the plain frame
// form is white with the bottom line only (the base of panels). Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

class TJBaseView : public ui::View {
public:
    static constexpr double kHeight = 10;

    // White, bottom line only.
    explicit TJBaseView(ui::Rect frame = {});
    // Grey gap band with one or two lines.
    TJBaseView(ui::Rect frame, bool hasTwoLine);

    // Bands of (0, 0, screen width, 10): bottom line only / top and bottom lines.
    static std::shared_ptr<TJBaseView> defaultSeparatedView();
    static std::shared_ptr<TJBaseView> defaultHasTwoLinesView();

    bool hasTwoLine = false;

    void layoutSubviews() override;
    void draw(ui::GraphicsContext& context, ui::Rect rect) override;
    std::string className() const override { return "TJBaseView"; }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJBaseView"};
};
