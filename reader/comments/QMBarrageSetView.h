#pragma once
// The bullet-comment settings panel, 215 points high, sliding up from the bottom of the
// key window in 0.25 s: three speed buttons (slow 25, normal 50, fast 75), three strip
// colours with their names and the side of the counts and bullet comments (left, right).
// Every choice is stored in the reader settings and handed to the delegate (the menu
// manager); without a delegate a tap only changes the looks. Made from the nib
// "QMBarrageSetView" (built in code here). Owns its controls; the delegate weakly.
// Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "reader/comments/BarrageViewDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "reader/menus/QMSlidingView.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class QMBarrageSetView : public QMSlidingView {
public:
    static constexpr double kHeight = 215;
    static constexpr std::int64_t kSlowSpeed = 25;
    static constexpr std::int64_t kNormalSpeed = 50;
    static constexpr std::int64_t kFastSpeed = 75;

    // The nib's content: hidden frame, isHide true, controls wired, stored choices selected.
    static std::shared_ptr<QMBarrageSetView> loadFromNib();
    // The strip colour of an index: 0, 1 and 2 have one, any other none.
    static std::optional<ui::Color> barrageColorAtIndex(std::int64_t index);

    std::weak_ptr<BarrageViewDelegate> delegate;
    std::weak_ptr<ui::Button> slowBtn, normalBtn, fastBtn;
    std::weak_ptr<ui::Button> firstColorBtn, secondColorBtn, thirdColorBtn;
    std::weak_ptr<ui::Label> firstLabel, secondLabel, thirdLabel;
    std::weak_ptr<ui::Button> leftBarrageBtn, rightBarrageBtn;

    void setCustomBtn(const std::shared_ptr<ui::Button>& button, bool selected);
    void setColorBtn(const std::shared_ptr<ui::Button>& button, bool selected);

    // Nib actions.
    void barrageDirectionBtnClicked(const std::shared_ptr<ui::Button>& sender);
    void barrageBtnClick(const std::shared_ptr<ui::Button>& sender);
    void barrageColor(const std::shared_ptr<ui::Button>& sender);

    // Report and store, only when a delegate is set.
    void setBarrageSpeed(std::int64_t speed);
    void setBarrageBackgroundColor(std::int64_t index);
    void setBarrageShowInViewAtLeftOrRight(bool left);

    static ui::Rect hiddenFrame();
    static ui::Rect shownFrame();

    std::string className() const override { return "QMBarrageSetView"; }

protected:
    ui::Rect offScreenFrame() const override { return hiddenFrame(); }
    ui::Rect onScreenFrame() const override { return shownFrame(); }

private:
    void awakeFromNib();
    std::array<std::shared_ptr<ui::Button>, 3> speedButtons() const;
    std::array<std::shared_ptr<ui::Button>, 3> colorButtons() const;
    std::array<std::shared_ptr<ui::Label>, 3> colorLabels() const;
    static constexpr ns::MainQueueChecker kMainQueue{"QMBarrageSetView"};
};
