/*
 * Forwards the core's requests to the toast, the application object and the key window, checking
 * the main queue first in each. Plain tips go through QMHandle, which adds the fixed title, while
 * the success toast goes straight to the shared view. The two hooks are read at each call, so they
 * can be set or replaced at any time before use.
 */
#include "frame/kit/QMAppServicesFrame.h"

#include "frame/kit/QMAlertView.h"
#include "frame/kit/QMHandle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

#include <string>

void QMAppServicesFrame::showAlertViewWith(std::string_view message)
{
    kMainQueue.check();
    QMHandle::showAlertViewWith(std::string(message));
}

void QMAppServicesFrame::showAlertViewWithAtIndex(std::string_view message, unsigned location)
{
    kMainQueue.check();
    QMHandle::showAlertViewWith(std::string(message), static_cast<long>(location));
}

void QMAppServicesFrame::showSuccess(std::string_view title, std::string_view message)
{
    kMainQueue.check();
    QMAlertView::shareInstance()->showSuccessWithTitle(std::string(title), std::string(message));
}

void QMAppServicesFrame::setNetworkActivityIndicatorVisible(bool visible)
{
    kMainQueue.check();
    ui::Application::shared().setNetworkActivityIndicatorVisible(visible);
}

void QMAppServicesFrame::getPublicDataFromServer()
{
    kMainQueue.check();
    if (publicDataFetcher) publicDataFetcher();
}

void QMAppServicesFrame::setWindowRootScene(std::string_view storyboard, std::string_view identifier,
                                            QMRootContainer container)
{
    kMainQueue.check();
    auto window = ui::Window::keyWindow();
    auto board = ui::Storyboard::named(std::string(storyboard));
    // Everything that can fail is checked before the window is touched, so the old root stays in
    // place on each early return.
    if (!window || !board) return;
    std::shared_ptr<ui::ViewController> scene = board->instantiateViewControllerWithIdentifier(std::string(identifier));
    if (!scene) return;
    if (container == QMRootContainer::NavigationController) {
        // From here `scene` is the wrapping controller, with the storyboard scene as its root.
        scene = navigationControllerFactory ? navigationControllerFactory(scene) : ui::NavigationController::create(scene);
        if (!scene) return;
    }
    window->setRootViewController(scene);
}
