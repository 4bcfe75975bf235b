#pragma once
// The display settings panel, 265 points high, sliding up from the bottom of the key
// window in 0.25 s: a brightness slider between a low-light and a high-light icon, a
// smaller and a larger font size button, five round theme buttons with their names,
// three line-spacing buttons and two entry buttons naming the page-turn mode and the
// typeface. Brightness acts on the screen at once; size, theme and spacing are stored
// in the reader settings and then handed to the delegate (the menu manager); the entry
// buttons only ask the delegate to open a chooser. Made from the nib "QMFontSizeView"
// (built in code here). Owns its controls; the delegate weakly. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "reader/menus/QMSlider.h"
#include "reader/menus/WordColorDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "reader/menus/QMSlidingView.h"

#include <array>
#include <cstdint>
#include <memory>

class QMFontSizeView : public QMSlidingView {
public:
    static constexpr double kHeight = 265;
    static constexpr std::int64_t kSmallestFontSize = 14;
    static constexpr std::int64_t kLargestPhoneFontSize = 26;
    static constexpr std::int64_t kLargestPadFontSize = 37;
    // The night theme dims the screen to this share of the brightness found on opening.
    static constexpr double kNightBrightnessShare = 0.4;
    // Tags by which the two size buttons are told apart.
    static constexpr int kSmallSizeTag = 101;
    static constexpr int kLargeSizeTag = 102;
    // Bundle image names, drawn in code when the bundle lacks them.
    static constexpr const char* kLightLowImage = "read_lightLow";
    static constexpr const char* kLightHighImage = "read_lightHigh";
    static constexpr const char* kGoImage = "General_Go";
    // The system's own texts of the entry buttons.
    static constexpr const char* kTurnPageTitles[3] = {"左右滑动", "上下滑动", "上下点击"};
    static constexpr const char* kFontTitles[3] = {"方正兰亭纤黑", "系统字体", "宋体"};

    // The nib's content: hidden frame, isHide true, controls wired, set-up run.
    static std::shared_ptr<QMFontSizeView> loadFromNib();

    std::weak_ptr<WordColorDelegate> delegate;
    std::weak_ptr<ui::Button> smallSizeBtn, largeSizeBtn;
    std::weak_ptr<ui::Button> whiteColorBtn, protectColorBtn, blackColorBtn, greenColorBtn, pinkColorBtn;
    std::weak_ptr<ui::Label> whiteLabel, protectLabel, blackLabel, greenLabel, pinkLabel;
    std::weak_ptr<ui::Button> smallSpaceBtn, middleSpaceBtn, largeSpaceBtn;
    std::weak_ptr<ui::Button> turnPageStyleBtn;
    std::weak_ptr<ui::Button> fontStyleBtn;
    std::shared_ptr<QMSlider> slider;


    // Nib actions.
    void fontSizeBtnClick(const std::shared_ptr<ui::Button>& sender);
    void readTextRowSpaceChange(const std::shared_ptr<ui::Button>& sender);
    void readBackgroundColorChange(const std::shared_ptr<ui::Button>& sender);
    void turnPageBtnDidClicked(const std::shared_ptr<ui::Button>& sender);
    void fontStyleBtnClicked(const std::shared_ptr<ui::Button>& sender);

    // Store a value and send it on, only when a delegate is set.
    void setWordSize(std::int64_t size);
    void setWordRowHeight(std::int64_t rowHeight);
    void setWordColorWithColor(std::int64_t theme);

    // The accent ring of a theme button (the button's selected flag stays as it is).
    void setThemeBtn(const std::shared_ptr<ui::Button>& button, bool selected);
    // Selected flag and border of a spacing button.
    void setRowSpaceBtn(const std::shared_ptr<ui::Button>& button, bool selected);
    void updateFontAndTurnPageBtnTitle();

    // 37 on a tablet, 26 on a phone.
    static std::int64_t largestFontSize();
    static ui::Rect hiddenFrame();
    static ui::Rect shownFrame();

    std::string className() const override { return "QMFontSizeView"; }
    void draw(ui::GraphicsContext& context, ui::Rect rect) override;

protected:
    ui::Rect offScreenFrame() const override { return hiddenFrame(); }
    ui::Rect onScreenFrame() const override { return shownFrame(); }
    void willShow() override { updateFontAndTurnPageBtnTitle(); }

private:
    void awakeFromNib();
    void setSliderView();
    void setFontSizeBtn();
    void setReadBackgroundColorBtn();
    void setRowSpaceBtn();
    void setTurnPageBtn();
    std::array<std::shared_ptr<ui::Button>, 5> themeButtons() const;
    std::array<std::shared_ptr<ui::Label>, 5> themeLabels() const;
    std::array<std::shared_ptr<ui::Button>, 3> spaceButtons() const;
    static constexpr ns::MainQueueChecker kMainQueue{"QMFontSizeView"};
};
