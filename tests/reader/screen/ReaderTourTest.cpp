// The demo tour's reader steps, in-process against the demo server and its library:
// a shelf row opens the reader on the first page, the reading guide is dismissed,
// two pages turn, the back action returns to the shelf and the book reopens on the
// page left. Skipped where the fortune texts of the demo library are not installed.
#include "app/AppDelegate.h"
#include "core/QMConfig.h"
#include "core/db/QMDataBase.h"
#include "core/model/QMUserBase.h"
#include "core/store/QMCommonManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/Reachability.h"
#include "platform/render/ScriptRunner.h"
#include "platform/render/UIDriver.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "reader/comments/DanmuManager.h"
#include "reader/engine/TJPageController.h"
#include "reader/screen/TJReaderController.h"
#include "server/DemoServer.h"
#include "tests/support/FolvaneTest.h"
#include "tests/support/InstalledDemoLibrary.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A new device's first start as the tour takes it: guide, gender, the shelf tab.
constexpr const char* kFirstStartSteps = R"(swipe left
wait 1
swipe left
wait 1
swipe left
wait 1
tap 男生
wait 1
expect 书架
)";

// The reader's steps of the tour, once the first start has reached the shelf.
constexpr const char* kReaderSteps = R"(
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

// Then the tap menu: the catalogue and a chapter picked there, a larger font (the
// same text stays in view), back to the shelf and the book again at that page; then
// back to the first chapter (the one with comments), bullet comments on and a few
// seconds of flight.
constexpr const char* kMenuSteps = R"(
tap-at 187 330
wait 1
shot 08-reader-menu
tap-name Read_Catalogue
wait 2
shot 09-reader-catalogue
tap 第2章 贼退示官吏・并序
wait 2
expect 第2章 贼退示官吏・并序
swipe left
wait 1
tap-at 187 330
wait 1
tap-name Read_Setting
wait 1
tap A+
wait 1
tap A+
wait 1
shot 10-reader-larger-font
tap-at 187 200
wait 1
tap-at 187 200
wait 1
tap-at 187 330
wait 1
tap-name Read_Back
wait 1
expect 书架
tap 唐诗三百首
wait 3
expect 第2章 贼退示官吏・并序
shot 11-reader-reopened
tap-at 187 330
wait 1
tap-name Read_Catalogue
wait 2
tap 第1章 感遇・其一
wait 2
tap 开启弹幕
wait 4
shot 12-reader-bullet-comments
)";

class ReaderTourTest : public test::FolvaneTest {
protected:
    // Runs the base tour and `steps` against the demo server, then `check` with the
    // reading screen on screen (or none).
    void runTour(const std::string& steps, size_t shots,
                 const std::function<void(render::UIDriver&, const std::shared_ptr<TJReaderController>&)>& check)
    {
        std::string error;
        const auto library = test::installedDemoLibrary(error);
        if (!library) GTEST_SKIP() << error;
        auto readers = server::ReaderStore::open(ns::Sandbox::dataRoot() / "server", error);
        ASSERT_TRUE(readers) << error;
        server::DemoServer demo(library, std::move(readers), kAESPassPhrase());
        ASSERT_TRUE(demo.start(0, error)) << error;
        ASSERT_TRUE(QMConfig::load(std::optional<std::string_view>(demo.baseURL())));
        net::Reachability::shared()->setStatus(net::NetworkStatus::ReachableViaWiFi);
        QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
        QMDataBase::resetShareInstance();

        // The steps pass on the manual clock; each of their waits also lets the demo
        // server's answers under way arrive, however busy the machine is.
        const std::string tour = kFirstStartSteps + steps;

        {
            auto window = ui::Window::create();
            window->makeKeyAndVisible();
            auto delegate = std::make_shared<AppDelegate>(window);
            delegate->didFinishLaunchingWithOptions();
            delegate->applicationDidBecomeActive();
            render::UIDriver driver(window);
            render::ScriptRunner runner(driver, ns::Sandbox::dataRoot() / "shots");
            const auto result = runner.run(tour, "tour");
            EXPECT_TRUE(result.succeeded) << result.message;
            EXPECT_EQ(result.shots.size(), shots);

            // The reading screen is the controller of a view on screen.
            std::shared_ptr<TJReaderController> top;
            for (const auto& view : driver.visibleViews()) {
                for (auto responder = view->nextResponder(); responder && !top; responder = responder->nextResponder())
                    top = std::dynamic_pointer_cast<TJReaderController>(responder);
                if (top) break;
            }
            check(driver, top);
            driver.wait(1.5);
            ui::AlertController::dismissAll();
            delegate.reset();
            driver.wait(2);
        }
        demo.stop();
        (void)QMConfig::load();
        QMUserBase::shareInstance()->setuserBaseWith(QMUserBase());
        QMDataBase::resetShareInstance();
    }
};

TEST_F(ReaderTourTest, ShelfRowOpensTheReaderAndTheBookReopensWhereItWasLeft)
{
    runTour(kReaderSteps, 3, [](render::UIDriver&, const std::shared_ptr<TJReaderController>& top) {
        // Back on the third page of the first chapter.
        ASSERT_TRUE(top);
        auto path = top->pageController()->visiablePath();
        ASSERT_TRUE(path);
        EXPECT_EQ(path->section, 0);
        EXPECT_EQ(path->row, 2);
    });
}

TEST_F(ReaderTourTest, TheMenuTakesTheReaderThroughTheCatalogueAFontChangeAndBulletComments)
{
    runTour(std::string(kReaderSteps) + kMenuSteps, 8,
            [](render::UIDriver& driver, const std::shared_ptr<TJReaderController>& top) {
                ASSERT_TRUE(top);
                auto path = top->pageController()->visiablePath();
                ASSERT_TRUE(path);
                EXPECT_EQ(path->section, 0);
                EXPECT_EQ(QMCommonManager::fontSize(), 18u);
                // Comments fly over the page. Their beat comes from a thread of its own,
                // so the check waits for it rather than looking once.
                ASSERT_TRUE(top->danmuManager());
                EXPECT_FALSE(top->danmuManager()->dataArray().empty());
                const bool flying = driver.waitUntil(
                    [&] {
                        for (const auto& view : driver.visibleViews())
                            if (view->className() == "DanmuView") return true;
                        return false;
                    },
                    4);
                EXPECT_TRUE(flying);
            });
}

} // namespace
