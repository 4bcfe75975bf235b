#pragma once
// The reader's bottom menu bar: catalogue, display settings and bullet-comment settings
// buttons in three equal thirds, 48 points high, sliding up from below the screen in
// 0.25 s and back down. Made from the nib "QMBottomView" (built in code here). It is the
// delegate of the catalogue screens it makes and passes their picks on. Owns its views;
// the delegate (the menu manager) weakly. Main queue only.
#include "library/catalogue/CatalogueDelegate.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Button.h"
#include "reader/menus/BottomViewDelegate.h"
#include "reader/menus/QMSlidingView.h"

#include <memory>

class QMBottomView : public QMSlidingView, public CatalogueDelegate {
public:
    static constexpr double kHeight = 48;
    // Width of each third on a tablet; a phone takes a third of the screen width.
    static constexpr double kPadThirdWidth = 183;
    // Button images, drawn in code; each button's accessibility name is its image's.
    static constexpr const char* kCatalogueImage = "Read_Catalogue";
    static constexpr const char* kFontImage = "Read_Setting";
    static constexpr const char* kBarrageImage = "Read_Barrage";

    // The nib's content: hidden frame, isHide true, thirds laid out, buttons wired.
    static std::shared_ptr<QMBottomView> loadFromNib();

    std::weak_ptr<BottomViewDelegate> delegate;
    std::weak_ptr<ui::View> catalogueVIew;
    std::weak_ptr<ui::View> fontView;
    std::weak_ptr<ui::View> barrageView;


    // Asks for a fresh catalogue screen with this bar as its delegate.
    void catalogueBtnClicked(ui::Button& sender);
    void fontSizeBtnClicked(ui::Button& sender);
    void barrageBtnClicked(ui::Button& sender);

    // CatalogueDelegate: passed on unchanged.
    void selectCatalogueAtIndex(std::int64_t readIndex) override;
    void selectBookmarkAtIndex(std::int64_t chapterIndex, const std::string& range) override;

    static ui::Rect hiddenFrame();
    static ui::Rect shownFrame();

    std::string className() const override { return "QMBottomView"; }

protected:
    ui::Rect offScreenFrame() const override { return hiddenFrame(); }
    ui::Rect onScreenFrame() const override { return shownFrame(); }

private:
    void awakeFromNib();
    static constexpr ns::MainQueueChecker kMainQueue{"QMBottomView"};
};
