#pragma once
// "评分": shows the store's product sheet of this app's own listing so that the reader
// can rate it. The loading panel runs while the sheet loads; a loaded sheet is presented,
// a failed load leaves the page empty under its title (the error goes to the console
// only). Closing the sheet dismisses it and pops this page without animation, back to
// the settings. Owns the sheet; main queue only.
#include "frame/kit/SubBaseViewController.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/kits/StoreProductViewController.h"

#include <memory>

class QMGradeViewController : public SubBaseViewController, public kits::StoreProductViewControllerDelegate {
public:
    static constexpr const char* kTitle = "评分";

    void viewDidLoad() override;
    void productViewControllerDidFinish(kits::StoreProductViewController& controller) override;
    // Whether the sheet shows now.
    bool isShowingSheet() const { kMainQueue.check(); return m_sheet && m_sheet->presentingViewController() != nullptr; }

    const std::shared_ptr<kits::StoreProductViewController>& productViewController() const { kMainQueue.check(); return m_sheet; }
    std::string className() const override { return "QMGradeViewController"; }

private:
    std::shared_ptr<kits::StoreProductViewController> m_sheet;
    static constexpr ns::MainQueueChecker kMainQueue{"QMGradeViewController"};
};
