/*
 * Registers three scenes under one storyboard name, each as a function that makes its controller
 * when run.
 */
#include "frame/app/MainStoryboard.h"

#include "frame/app/CustomNavigationViewController.h"
#include "frame/app/QMTabBarController.h"
#include "frame/app/SelectSexViewController.h"
#include "frame/app/TJGuideControllerViewController.h"
#include "platform/ui/Storyboard.h"

void MainStoryboard::registerScenes()
{
    // The tab bar controller is wrapped in the navigation controller, so the root scene is both
    // together.
    ui::Storyboard::registerScene(kName, kRootController,
                                  [] { return CustomNavigationViewController::create(QMTabBarController::create()); });
    ui::Storyboard::registerScene(kName, kSelectSex, [] { return std::make_shared<SelectSexViewController>(); });
    ui::Storyboard::registerScene(kName, kGuide, [] { return std::make_shared<TJGuideControllerViewController>(); });
}
