// The tour's steps through the tap menu, run by the script runner on the stand-in
// reading screen: the same lines the demo tour takes once a book is open.
#include "tests/reader/menus/MenuFixture.h"

#include "platform/foundation/Sandbox.h"
#include "platform/render/ScriptRunner.h"

namespace menutest {
namespace {

constexpr const char* kTourSteps = R"(# The tap menu: a tap on the page brings the menu bars; the display panel.
tap-at 187 300
wait 0.5
tap-name Read_Setting
wait 0.5
expect 左右滑动
expect 方正兰亭纤黑
shot 20-reader-display-panel
tap A+
tap-name 护眼
# A tap on the page closes the panel first; the bullet-comment panel.
tap-at 187 200
wait 0.5
expect-not 左右滑动
tap-name Read_Barrage
wait 0.5
expect 弹幕速度
shot 21-reader-bullet-panel
tap-at 187 200
wait 0.5
# The next tap closes the bars.
tap-at 187 200
wait 0.5
expect-not 弹幕速度
)";

TEST_F(MenuTest, TourStepsThroughTheTapMenu)
{
    openReader();
    render::ScriptRunner runner(*driver, ns::Sandbox::dataRoot() / "shots");
    const auto result = runner.run(kTourSteps, "menu-tour");
    ASSERT_TRUE(result.succeeded) << result.message;
    EXPECT_EQ(result.shots.size(), 2u);
    EXPECT_EQ(QMCommonManager::fontSize(), 17u);
    EXPECT_EQ(QMCommonManager::getReadBackgroundTheme(), 1);
    EXPECT_TRUE(manager().topIsHide());
    EXPECT_FALSE(inTree(manager().topView()));
    EXPECT_FALSE(inTree(manager().barrageSetView()));
}

} // namespace
} // namespace menutest
