#pragma once
// The recommendation tab: a three-segment title bar "精选" / "男频" / "同人" over a
// paging view holding the three channel pages side by side. Segment taps, swipes and
// the modules' "进入男频" / "进入同人" buttons move between pages; a page still without
// rows is loaded when it is shown. Owns the load-failed panel with its retry (which
// loads the page shown at the moment of the tap). Main queue only.
#include "frame/kit/QMSameCategoryHeaderView.h"
#include "frame/kit/ScreenLayout.h"
#include "frame/kit/SelectBtnDelegate.h"
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/ScrollView.h"
#include "store/recommend/QMRecommendBaseController.h"

#include <memory>
#include <vector>

class QMRecommendViewController : public SubBaseViewController,
                                  public SelectBtnDelegate,
                                  public ui::ScrollViewDelegate {
public:
    static constexpr const char* kTitle = "推荐";
    static constexpr double kTitleBarTop = layout::kNavigationBarHeight;
    static constexpr double kTitleBarHeight = 38;
    static constexpr double kTabBarHeight = 48;

    static const std::vector<std::string>& headerTitles();

    void viewDidLoad() override;

    // Shows page `index` (no scroll animation), moves the indicator with animation and
    // loads the page when it has no rows.
    void adjustCurrentVCOrderWithIndex(int index);
    void selectBtn(const std::shared_ptr<ui::Button>& button) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    void checkIsNeedRequestAgainWithIndex(int index);
    // The failed panel over the screen, whose tap loads the page then shown.
    void requestAgain();

    // The page the paging view shows.
    int currentIndex() const;

    std::shared_ptr<QMSameCategoryHeaderView> headerView;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::vector<std::shared_ptr<QMRecommendBaseController>> vcArray;

    std::string className() const override { return "QMRecommendViewController"; }
private:
    static constexpr ns::MainQueueChecker kMainQueue{"QMRecommendViewController"};
};
