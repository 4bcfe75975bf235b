#pragma once
// The reader's top menu bar: back, more and bookmark buttons on the navigation bar
// colour, 64 points high, sliding down from above the screen in 0.25 s and back up.
// Made from the nib "QMTopView" (built in code here). Owns its buttons; the delegate
// (the menu manager) weakly. Main queue only.
#include "frame/kit/ScreenLayout.h"
#include "platform/foundation/MainQueueChecker.h"
#include "reader/menus/TopViewDelegate.h"
#include "platform/ui/Button.h"
#include "reader/menus/QMSlidingView.h"

#include <memory>

class QMTopView : public QMSlidingView {
public:
    static constexpr double kHeight = layout::kNavigationBarHeight;
    // Button images, drawn in code; each button's accessibility name is its image's.
    static constexpr const char* kBackImage = "Read_Back";
    static constexpr const char* kMoreImage = "Read_More";
    static constexpr const char* kMarkImage = "Read_Mark_N";
    static constexpr const char* kMarkSelectedImage = "Read_Mark_P";

    // The nib's content: hidden frame, isHide true, the three buttons wired.
    static std::shared_ptr<QMTopView> loadFromNib();

    std::weak_ptr<TopViewDelegate> delegate;
    std::weak_ptr<ui::Button> markBtn;


    void clickGoBack(ui::Button& sender);
    void showMore(ui::Button& sender);
    // Flips the button's selected state, then tells the delegate the new state.
    void addBookmark(ui::Button& sender);
    void setMarkBtnState(bool selected);

    static ui::Rect hiddenFrame();
    static ui::Rect shownFrame();

    std::string className() const override { return "QMTopView"; }

protected:
    ui::Rect offScreenFrame() const override { return hiddenFrame(); }
    ui::Rect onScreenFrame() const override { return shownFrame(); }

private:
    void awakeFromNib();
    static constexpr ns::MainQueueChecker kMainQueue{"QMTopView"};
};
