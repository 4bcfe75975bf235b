// The demo tour's reader steps, in-process against the demo server and its library:
// a shelf row opens the reader on the first page, the reading guide is dismissed,
// two pages turn, the back action returns to the shelf and the book reopens on the
// page left. Skipped where the fortune texts of the demo library are not installed.
#include "core/QMConfig.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMUserBase.h"
#include "frame/app/AppDelegate.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/Reachability.h"
#include "platform/render/ScriptRunner.h"
#include "platform/render/UIDriver.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "reader/engine/TJPageController.h"
#include "reader/screen/TJReaderController.h"
#include "server/DemoServer.h"
#include "tests/support/FolvaneTest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

class ReaderTourTest : public test::FolvaneTest {};

TEST_F(ReaderTourTest, ShelfRowOpensTheReaderAndTheBookReopensWhereItWasLeft)
{
    std::string error;
    auto library = server::DemoLibrary::fromFortuneDirectory(server::DemoLibrary::kFortuneDirectory, error);
    if (!library) GTEST_SKIP() << error;
    auto readers = server::ReaderStore::open(ns::Sandbox::dataRoot() / "server", error);
    ASSERT_TRUE(readers) << error;
    server::DemoServer demo(std::make_shared<const server::DemoLibrary>(std::move(*library)), std::move(readers),
                            kAESPassPhrase());
    ASSERT_TRUE(demo.start(0, error)) << error;
    ASSERT_TRUE(QMConfig::load(std::optional<std::string_view>(demo.baseURL())));
    net::Reachability::shared()->setStatus(net::NetworkStatus::ReachableViaWiFi);
    QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
    QMDataBase::resetShareInstance();

    std::ifstream file(std::filesystem::path(__FILE__).parent_path() / "../../../resources/demo/tour.script");
    ASSERT_TRUE(file);
    std::stringstream tour;
    tour << file.rdbuf();
    tour << R"(
tap 唐诗三百首
wait 3
tap-name Guide_Read
wait 1
expect 第1章 感遇・其一
shot 05-reader-first-page
swipe left
wait 1
swipe left
wait 1
shot 06-reader-page-three
tap 第1章 感遇・其一
wait 1
tap-name Read_Back
wait 1
expect 书架
tap 唐诗三百首
wait 3
shot 07-reader-back-on-page-three
)";

    {
        auto window = ui::Window::create();
        window->makeKeyAndVisible();
        auto delegate = std::make_shared<AppDelegate>(window);
        delegate->didFinishLaunchingWithOptions();
        delegate->applicationDidBecomeActive();
        render::UIDriver driver(window);
        render::ScriptRunner runner(driver, ns::Sandbox::dataRoot() / "shots");
        const auto result = runner.run(tour.str(), "tour");
        EXPECT_TRUE(result.succeeded) << result.message;
        EXPECT_EQ(result.shots.size(), 7u);

        // Back on the third page of the first chapter.
        // The reading screen is the controller of a view on screen.
        std::shared_ptr<TJReaderController> top;
        for (const auto& view : driver.visibleViews()) {
            for (auto responder = view->nextResponder(); responder && !top; responder = responder->nextResponder())
                top = std::dynamic_pointer_cast<TJReaderController>(responder);
            if (top) break;
        }
        EXPECT_TRUE(top);
        if (top) {
            auto path = top->pageController()->visiablePath();
            ASSERT_TRUE(path);
            EXPECT_EQ(path->section, 0);
            EXPECT_EQ(path->row, 2);
        }
        driver.waitUntil([] { return false; }, 1.5);
        ui::AlertController::dismissAll();
        delegate.reset();
        advance(2);
    }
    demo.stop();
    (void)QMConfig::load();
    QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
    QMDataBase::resetShareInstance();
}

} // namespace
