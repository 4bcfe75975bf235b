/*
 * Builds a navigation stack inside a tab bar, pushes a second screen, saves the window as a PNG
 * and reads the file back to check its size and the colours at two points.
 */
#include "tests/platform/ui/ControllerTest.h"

#include "platform/foundation/Sandbox.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/base/Image.h"

using namespace ui;

namespace test {

using Screenshots = ControllerTest;

TEST_F(Screenshots, NavigationStackUnderATabBar)
{
    auto shelf = std::make_shared<ViewController>();
    shelf->setTitle("书架");
    auto label = Label::create(Rect{20, 100, 300, 30});
    label->setText("第一章 开始");
    shelf->view()->addSubview(label);
    auto nav = NavigationController::create(shelf);
    nav->navigationBar()->setBarStyle(BarStyle::Black);
    // An opaque bar keeps its own dark colour, so the sample below does not depend on what lies
    // behind it.
    nav->navigationBar()->setTranslucent(false);
    auto other = std::make_shared<ViewController>();
    other->setTitle("发现");
    auto tabs = TabBarController::create({nav, other});
    window->setRootViewController(tabs);

    auto detail = std::make_shared<ViewController>();
    detail->navigationItem()->setTitle("详情");
    detail->view()->setBackgroundColor(Color::hex(0xEEEEEE));
    nav->pushViewController(detail, Animated::Yes);
    // The extra 0.05 s takes the clock past the end of the push, so the picture shows the pushed
    // screen at rest.
    advance(NavigationController::kPushDuration + 0.05);
    other->tabBarItem()->setBadgeValue("1");

    auto path = ns::Sandbox::dataRoot() / "stack.png";
    ASSERT_TRUE(render::Renderer::saveWindowPNG(*window, path));
    auto image = Image::fromFile(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 750);
    EXPECT_EQ(image->pixelHeight(), 1334);
    // The black bar at the top, the light content below it, the tab bar at the bottom.
    Color bar = image->pixelAt(375, 100);
    // Column 375 is the middle of 750 pixels. The grey 0xEE is 238, and 238 / 255 is about 0.933.
    Color content = image->pixelAt(375, 600);
    EXPECT_LT(bar.red, 0.2);
    EXPECT_GT(content.red, 0.85);
    EXPECT_NEAR(content.red, 0xEE / 255.0, 0.02);
}

} // namespace test
