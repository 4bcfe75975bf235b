/*
 * Starts loading the App Store sheet for the app's own item as soon as the view has loaded, and
 * presents it when the load callback reports success. The page is the sheet's delegate, so closing
 * the sheet comes back to productViewControllerDidFinish, where the pop waits for the dismissal to
 * complete. Both callbacks hold the page weakly and do nothing once it is gone.
 */
#include "account/QMGradeViewController.h"

#include "core/QMConfig.h"
#include "platform/ui/NavigationController.h"

#include <cstdio>

void QMGradeViewController::viewDidLoad()
{
    kMainQueue.check();
    SubBaseViewController::viewDidLoad();
    setNavigationBarTitle(kTitle);
    loadingView()->startAnimating();
    auto self = std::static_pointer_cast<QMGradeViewController>(shared_from_this());
    m_sheet = std::make_shared<kits::StoreProductViewController>();
    m_sheet->delegate = std::shared_ptr<kits::StoreProductViewControllerDelegate>(self, self.get());
    std::weak_ptr<QMGradeViewController> weak = self;
    m_sheet->loadProductWithParameters(
        {{kits::StoreProductViewController::kParameterITunesItemIdentifier, kAppStoreItemID()}},
        [weak](bool loaded, const std::string& error) {
            auto screen = weak.lock();
            if (!screen) return;
            screen->loadingView()->stopAnimating();
            // The loading panel has already stopped by here, so a failed load does not leave it
            // spinning over the empty page.
            if (!loaded) {
                std::fprintf(stderr, "QMGradeViewController: the store sheet did not load: %s\n", error.c_str());
                return;
            }
            screen->presentViewController(screen->m_sheet, ui::Animated::Yes);
        });
}

void QMGradeViewController::productViewControllerDidFinish(kits::StoreProductViewController& controller)
{
    kMainQueue.check();
    std::weak_ptr<QMGradeViewController> weak = std::static_pointer_cast<QMGradeViewController>(shared_from_this());
    // The sheet leaves whichever screen hosts its presentation (the navigation stack's).
    controller.dismissViewController(ui::Animated::Yes, [weak] {
        auto screen = weak.lock();
        if (!screen) return;
        if (auto navigation = screen->navigationController()) navigation->popViewController(ui::Animated::No);
    });
}
