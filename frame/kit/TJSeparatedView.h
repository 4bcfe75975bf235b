#pragma once
// A 10-pt grey gap band between groups of a list, with a hairline along its bottom edge
// (redrawn after every layout pass). Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

class TJSeparatedView : public ui::View {
public:
    static constexpr double kHeight = 10;

    explicit TJSeparatedView(ui::Rect frame = {});
    // A band of (0, 0, screen width, 10).
    static std::shared_ptr<TJSeparatedView> defaultSeparatedView();

    void layoutSubviews() override;
    void draw(ui::GraphicsContext& context, ui::Rect rect) override;
    std::string className() const override { return "TJSeparatedView"; }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJSeparatedView"};
};
