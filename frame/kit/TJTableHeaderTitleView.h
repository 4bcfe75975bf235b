#pragma once
// The section header without the gap band: only the green title between the side
// margins, over the whole height. Main queue only.
#include "frame/kit/TJTableHeaderView.h"
#include "platform/foundation/MainQueueChecker.h"

class TJTableHeaderTitleView : public TJTableHeaderView {
public:
    explicit TJTableHeaderTitleView(std::string reuseIdentifier = {});
    std::string className() const override { return "TJTableHeaderTitleView"; }

protected:
    ui::Rect titleFrame(ui::Size content) const override;
private:
    static constexpr ns::MainQueueChecker kMainQueue{"TJTableHeaderTitleView"};
};
