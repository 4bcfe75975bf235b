/*
 * Drives real controllers through the UI driver and checks both what shows and the order of the
 * lifecycle calls. Each screen appends to a log owned by the fixture, so calls from several
 * screens end up in one sequence; the first test clears it before each step it compares. That test
 * pushes, pops, answers an alert and switches tabs by direct driver calls, while the second
 * handles an alert through a script. Steps depend on the state the step before left on screen.
 */
#include "platform/foundation/Sandbox.h"
#include "platform/render/ScriptRunner.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "tests/platform/render/DriverTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A screen that writes down its lifecycle and shows a label and, when asked, a button.
class Screen : public ui::ViewController {
public:
    // The log is held by reference and must outlive the calls made on the screen. The title is set
    // from m_name because name has already been moved from.
    Screen(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) { setTitle(m_name); }

    void viewDidLoad() override
    {
        view()->setBackgroundColor(ui::Color::white());
        auto label = ui::Label::create({20, 100, 300, 30});
        // The suffix sets the label's text apart from the title, which is the bare name.
        label->setText(m_name + "内容");
        view()->addSubview(label);
        // buttonTitle has to be set before the view loads. Without it the screen has only its
        // label, and field stays null.
        if (buttonTitle.empty()) return;
        auto button = ui::Button::create({20, 160, 200, 44});
        button->setTitle(buttonTitle);
        // onButton is looked up at the tap, so a test may assign it after the screen is made; an
        // empty one is skipped.
        button->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&) {
            if (onButton) onButton();
        });
        view()->addSubview(button);
        field = ui::TextField::create({20, 220, 300, 40});
        field->setAccessibilityIdentifier(m_name + ".field");
        view()->addSubview(field);
    }
    void viewWillAppear(bool) override { m_log.push_back(m_name + ".willAppear"); }
    void viewDidAppear(bool) override { m_log.push_back(m_name + ".didAppear"); }
    void viewWillDisappear(bool) override { m_log.push_back(m_name + ".willDisappear"); }
    void viewDidDisappear(bool) override { m_log.push_back(m_name + ".didDisappear"); }

    std::string buttonTitle;
    std::function<void()> onButton;
    std::shared_ptr<ui::TextField> field;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

// Alerts and the application object are shared by the whole process, so they are cleared after
// each test. This happens in the destructor body, while log still exists.
class ControllerDriverTest : public test::DriverTest {
protected:
    ~ControllerDriverTest() override
    {
        ui::AlertController::dismissAll();
        ui::Application::shared().reset();
    }
    std::vector<std::string> log;
};

TEST_F(ControllerDriverTest, DrivesNavigationAlertsAndTabs)
{
    auto home = std::make_shared<Screen>("首页", log);
    home->buttonTitle = "下一页";
    auto nav = ui::NavigationController::create(home);
    auto detail = std::make_shared<Screen>("详情", log);
    // Capturing by reference keeps home from owning the navigation controller it sits in; nav and
    // detail are locals that last for the whole test.
    home->onButton = [&] { nav->pushViewController(detail, ui::Animated::Yes); };
    auto other = std::make_shared<Screen>("书架", log);
    auto tabs = ui::TabBarController::create({nav, other});
    nav->setTabBarItem(std::make_shared<ui::TabBarItem>("书城", nullptr, nullptr));
    other->setTabBarItem(std::make_shared<ui::TabBarItem>("书架", nullptr, nullptr));
    window->setRootViewController(tabs);
    // Lets the first appearance finish, so that clearing the log leaves only the entries of the
    // push.
    driver.wait(0.5);
    log.clear();

    // Type, push, pop.
    ASSERT_TRUE(driver.expectText("首页内容"));
    ASSERT_TRUE(driver.tapName("首页.field"));
    ASSERT_TRUE(driver.type("你好"));
    EXPECT_EQ(home->field->text(), "你好");
    ASSERT_TRUE(driver.tap("下一页"));
    ASSERT_TRUE(driver.expectText("详情内容", 1));
    ASSERT_TRUE(driver.expectNoText("首页内容", 1));
    // On a push the leaving screen speaks first in each pair: will for both screens, then did for
    // both.
    EXPECT_EQ(log, (std::vector<std::string>{"首页.willDisappear", "详情.willAppear", "首页.didDisappear", "详情.didAppear"}));
    log.clear();
    auto back = nav->navigationBar()->backButton();
    // Stops here when there is no back button, before the null pointer would be tapped.
    ASSERT_TRUE(back);
    ASSERT_TRUE(driver.tapView(back));
    ASSERT_TRUE(driver.expectText("首页内容", 1));
    driver.wait(0.5); // the slide back ends
    // The same order as the push with the two screens swapped.
    EXPECT_EQ(log, (std::vector<std::string>{"详情.willDisappear", "首页.willAppear", "详情.didDisappear", "首页.didAppear"}));

    // An alert answered through the driver: the tapped button's handler runs once.
    std::vector<std::string> answers;
    auto alert = ui::AlertController::create("提示", std::string("确认删除？"));
    alert->addAction({"取消", ui::AlertActionStyle::Cancel, [&] { answers.push_back("取消"); }});
    alert->addAction({"确定", ui::AlertActionStyle::Default, [&] { answers.push_back("确定"); }});
    alert->show();
    ASSERT_TRUE(driver.expectText("确认删除？", 1));
    ASSERT_TRUE(driver.tap("确定"));
    ASSERT_TRUE(driver.expectNoText("确认删除？", 1));
    // Comparing the whole vector shows that the handler ran exactly once and that the cancel
    // handler did not run.
    EXPECT_EQ(answers, std::vector<std::string>{"确定"});

    // A tab switch by its title.
    log.clear();
    ASSERT_TRUE(driver.tap("书架"));
    ASSERT_TRUE(driver.expectText("书架内容", 1));
    // Index 1 is other, the second controller given to the tab bar controller.
    EXPECT_EQ(tabs->selectedIndex(), std::optional<size_t>(1));
    // Unlike a push, a tab switch announces the arriving screen first, and the leaving one
    // finishes both its calls before didAppear. The entries for 首页 show that the switch reaches
    // the screen inside nav; 详情 is absent because it was popped.
    EXPECT_EQ(log, (std::vector<std::string>{"书架.willAppear", "首页.willDisappear", "首页.didDisappear", "书架.didAppear"}));

    auto path = std::filesystem::path(ns::Sandbox::dataRoot()) / "tabs.png";
    ASSERT_TRUE(driver.screenshot(path));
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(ControllerDriverTest, AScriptAnswersAnAlertOverANavigationScreen)
{
    auto home = std::make_shared<Screen>("首页", log);
    home->buttonTitle = "删除";
    std::vector<std::string> answers;
    // The local alert pointer ends with this handler, yet the alert has to stay up until a later
    // script line taps it.
    home->onButton = [&] {
        auto alert = ui::AlertController::create("提示", std::string("确认删除？"));
        alert->addAction({"确定", ui::AlertActionStyle::Default, [&] { answers.push_back("确定"); }});
        alert->show();
    };
    window->setRootViewController(ui::NavigationController::create(home));

    render::ScriptRunner runner(driver, std::filesystem::path(ns::Sandbox::dataRoot()) / "shots");
    runner.setExpectTimeout(1);
    // One command a line, run in order: the shot comes between the alert's appearance and the tap
    // that dismisses it, so it is taken with the alert up.
    auto result = runner.run("expect 首页\ntap 删除\nexpect 确认删除？\nshot alert\ntap 确定\nexpect-not 确认删除？\n");
    ASSERT_TRUE(result.succeeded) << result.message;
    EXPECT_EQ(answers, std::vector<std::string>{"确定"});
    // ASSERT, because the next line indexes the first shot.
    ASSERT_EQ(result.shots.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(result.shots[0]));
}

} // namespace
