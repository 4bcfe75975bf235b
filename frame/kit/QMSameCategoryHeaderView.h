#pragma once
// A bar of equal-width title buttons (tags 1000 + index) over a thin bottom line, with
// a green indicator that slides under the selected title (0.25 s). A tap on another
// title selects it and tells a weak delegate. Owns its buttons, line and indicator; the
// line and indicator join the bar at its first layout or titles. Main queue only.
#include "frame/kit/SelectBtnDelegate.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

class QMSameCategoryHeaderView : public ui::View {
public:
    static constexpr int kButtonTagBase = 1000;
    static constexpr double kButtonHeight = 38;
    static constexpr double kFontSize = 13;
    static constexpr double kLineHeight = 0.5;
    static constexpr double kIndicatorHeight = 3;
    static constexpr double kIndicatorPadding = 6;
    static constexpr double kMoveDuration = 0.25;

    explicit QMSameCategoryHeaderView(ui::Rect frame = {});

    std::vector<std::string> dataArray;
    std::shared_ptr<ui::Button> selectedBtn;
    std::weak_ptr<SelectBtnDelegate> sdelegate;
    std::shared_ptr<ui::View> moveView;

    // Builds one button per title and selects the first. An empty list builds nothing.
    void transferArray(std::vector<std::string> titles);
    // Selects the button of `index` and moves the indicator under it.
    void updateMoveViewFrameWithIndex(int index, bool animated);
    // Places the indicator under the title of `index`; the selection stays. An index
    // without a title leaves the indicator where it is.
    void updateMoveViewFrameWithIndex(int index);
    void btnClick(const std::shared_ptr<ui::Button>& button);

    // The line along the bottom edge.
    const std::shared_ptr<ui::View>& lineView() const { kMainQueue.check(); return m_lineView; }

    void didMoveToSuperview() override;
    void layoutSubviews() override;
    std::string className() const override { return "QMSameCategoryHeaderView"; }

private:
    void attachParts();
    double itemWidth() const;

    std::shared_ptr<ui::View> m_lineView;
    std::vector<std::shared_ptr<ui::Button>> m_buttons;
    static constexpr ns::MainQueueChecker kMainQueue{"QMSameCategoryHeaderView"};
};
