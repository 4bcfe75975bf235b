#pragma once
// The app's real upward services for the core: toasts on the shared toast view, the
// status bar's network activity indicator, and swapping the key window's root to a
// storyboard scene. The metadata fetch is a hook the application delegate fills in;
// until then it does nothing. Installed once at start-up with QMAppServices::install.
// Main queue only.
#include "core/app/QMAppServices.h"
#include "platform/foundation/MainQueueChecker.h"

#include <functional>
#include <memory>

namespace ui {
class NavigationController;
class ViewController;
}

class QMAppServicesFrame : public QMAppServices {
public:
    void showAlertViewWith(std::string_view message) override;
    void showAlertViewWithAtIndex(std::string_view message, unsigned location) override;
    void showSuccess(std::string_view title, std::string_view message) override;
    void setNetworkActivityIndicatorVisible(bool visible) override;
    // Runs `publicDataFetcher` when one is set.
    void getPublicDataFromServer() override;
    // An unknown scene or no key window changes nothing.
    void setWindowRootScene(std::string_view storyboard, std::string_view identifier,
                           QMRootContainer container) override;

    // The application delegate's fetch of the public metadata.
    std::function<void()> publicDataFetcher;
    // Makes the navigation controller a root scene is wrapped in (the app's own kind);
    // empty: the platform's plain navigation controller.
    std::function<std::shared_ptr<ui::NavigationController>(const std::shared_ptr<ui::ViewController>& root)>
        navigationControllerFactory;
private:
    static constexpr ns::MainQueueChecker kMainQueue{"QMAppServicesFrame"};
};
