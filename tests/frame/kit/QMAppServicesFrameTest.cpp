/*
 * Checks that the services the core calls through QMAppServices reach the real interface: toasts,
 * the status bar's activity indicator, the public-data hook and the swap of the window's root
 * scene. The fixture installs a QMAppServicesFrame as the shared services and registers one
 * storyboard scene. Tests then call through QMAppServices::shared() and look at the window or the
 * application for the effect, using the concrete object only to set its hooks.
 */
#include "frame/kit/QMAppServicesFrame.h"
#include "frame/kit/QMAlertView.h"
#include "tests/frame/kit/OverlayFixture.h"

#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

#include <gtest/gtest.h>

namespace {

class QMAppServicesFrameTest : public test::OverlayFixture {
protected:
    QMAppServicesFrameTest()
    {
        services = std::make_shared<QMAppServicesFrame>();
        previous = QMAppServices::install(services);
        // The literal names must equal kMainStoryboardName and kSelectSexSceneIdentifier, by which
        // the tests ask for the scene. The title "gender" is how they recognise it.
        ui::Storyboard::registerScene("Main", "SelectSexViewController", [] {
            auto scene = std::make_shared<ui::ViewController>();
            scene->setTitle("gender");
            return scene;
        });
    }
    // The installed services and the registered scenes outlive the fixture, so both are put back;
    // otherwise later tests would meet them.
    ~QMAppServicesFrameTest() override
    {
        QMAppServices::install(previous);
        ui::Storyboard::removeAll();
    }

    std::shared_ptr<QMAppServicesFrame> services;
    std::shared_ptr<QMAppServices> previous;
};

TEST_F(QMAppServicesFrameTest, ToastsFromTheCoreShowOnTheSharedToast)
{
    auto toast = QMAlertView::shareInstance();
    QMAppServices::shared()->showAlertViewWithAtIndex("网络连接失败", kToastLocationUpperQuarter);
    EXPECT_TRUE(onWindow(toast));
    EXPECT_DOUBLE_EQ(toast->center().y, 667 / 4.0);
    EXPECT_TRUE(driver->expectText("网络连接失败"));
    EXPECT_TRUE(driver->expectText("温馨提示"));

    QMAppServices::shared()->showAlertViewWith("已是最新");
    EXPECT_DOUBLE_EQ(toast->center().y, 667 / 2.0);
    EXPECT_TRUE(driver->expectText("已是最新"));

    QMAppServices::shared()->showSuccess("成功", "已同步");
    EXPECT_EQ(toast->frame().size, (ui::Size{192, 155}));
    EXPECT_TRUE(driver->expectText("成功"));
    EXPECT_TRUE(driver->expectText("已同步"));
    // The success toast takes four seconds in all, one of waiting and three of fading.
    advance(4.1);
    EXPECT_FALSE(onWindow(toast));
}

TEST_F(QMAppServicesFrameTest, TheActivityIndicatorIsTheStatusBars)
{
    QMAppServices::shared()->setNetworkActivityIndicatorVisible(true);
    EXPECT_TRUE(ui::Application::shared().isNetworkActivityIndicatorVisible());
    QMAppServices::shared()->setNetworkActivityIndicatorVisible(false);
    EXPECT_FALSE(ui::Application::shared().isNetworkActivityIndicatorVisible());
}

TEST_F(QMAppServicesFrameTest, ThePublicDataFetchIsAHookThatDoesNothingUntilSet)
{
    // No hook is set yet, so this call must simply return. The count below then comes from the
    // second call alone.
    QMAppServices::shared()->getPublicDataFromServer();
    int fetches = 0;
    services->publicDataFetcher = [&fetches] { ++fetches; };
    QMAppServices::shared()->getPublicDataFromServer();
    EXPECT_EQ(fetches, 1);
}

TEST_F(QMAppServicesFrameTest, RootSceneSwapsWithOrWithoutANavigationController)
{
    QMAppServices::shared()->setWindowRootScene(kMainStoryboardName, kSelectSexSceneIdentifier, QMRootContainer::None);
    auto rootScene = window->rootViewController();
    ASSERT_TRUE(rootScene);
    EXPECT_EQ(rootScene->title(), "gender");
    EXPECT_FALSE(std::dynamic_pointer_cast<ui::NavigationController>(rootScene));

    QMAppServices::shared()->setWindowRootScene(kMainStoryboardName, kSelectSexSceneIdentifier,
                                                QMRootContainer::NavigationController);
    // The scene must now be wrapped: the root is the navigation controller and the scene is on top
    // of it.
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(window->rootViewController());
    ASSERT_TRUE(navigation);
    ASSERT_TRUE(navigation->topViewController());
    EXPECT_EQ(navigation->topViewController()->title(), "gender");

    // The app's own navigation controller kind, when it gives one.
    int made = 0;
    // The factory receives the scene and returns the controller holding it. The counter shows that
    // it was used once in place of the default.
    services->navigationControllerFactory = [&made](const std::shared_ptr<ui::ViewController>& scene) {
        ++made;
        return ui::NavigationController::create(scene);
    };
    QMAppServices::shared()->setWindowRootScene(kMainStoryboardName, kSelectSexSceneIdentifier,
                                                QMRootContainer::NavigationController);
    EXPECT_EQ(made, 1);
}

TEST_F(QMAppServicesFrameTest, AnUnknownSceneLeavesTheRootAlone)
{
    QMAppServices::shared()->setWindowRootScene(kMainStoryboardName, kSelectSexSceneIdentifier, QMRootContainer::None);
    // A real scene is set first, so a root that was cleared by a failed lookup would differ from
    // it. The two calls below miss in different ways: an unknown scene in a known storyboard, then
    // an unknown storyboard.
    auto before = window->rootViewController();
    QMAppServices::shared()->setWindowRootScene(kMainStoryboardName, "NoSuchScene", QMRootContainer::None);
    QMAppServices::shared()->setWindowRootScene("NoSuchBoard", kSelectSexSceneIdentifier, QMRootContainer::None);
    EXPECT_EQ(window->rootViewController(), before);
}

} // namespace
