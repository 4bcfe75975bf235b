/*
 * Registers each scene as a factory, so no screen is built until the storyboard runs it.
 */
#include "app/MainStoryboard.h"

#include "account/login/SelectSexViewController.h"
#include "app/QMTabBarController.h"
#include "frame/root/CustomNavigationViewController.h"
#include "frame/root/TJGuideControllerViewController.h"
#include "platform/ui/Storyboard.h"

void MainStoryboard::registerScenes()
{
    // The tab frame sits inside a navigation controller because it pushes its search results
    // through navigationController().
    ui::Storyboard::registerScene(kName, kRootController,
                                  [] { return CustomNavigationViewController::create(QMTabBarController::create()); });
    ui::Storyboard::registerScene(kName, kSelectSex, [] { return std::make_shared<SelectSexViewController>(); });
    ui::Storyboard::registerScene(kName, kGuide, [] { return std::make_shared<TJGuideControllerViewController>(); });
}
