/*
 * Runs text scripts against a small live screen and checks both what happened to the views and
 * what the runner reports. A script is read one step per line and checked as a whole before its
 * first step runs; the steps then act through the shared driver until one fails. The result
 * carries success, the failing line and step, a message and the saved shots. The fixture's
 * counters and labels show which steps really reached the screen.
 */
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Timer.h"
#include "platform/render/ScriptRunner.h"
#include "platform/ui/Button.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/base/Image.h"
#include "tests/platform/render/DriverTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using ::testing::HasSubstr;

// A small screen: a title, a button that shows a note, a text field, a corner that
// counts taps, a swipe that writes its direction and a label that goes after a while.
class ScriptRunnerTest : public test::DriverTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first, since everything below builds on the root view and the
        // driver. The shots folder is only named here, not created; a later test relies on its
        // absence.
        DriverTest::SetUp();
        shots = std::filesystem::path(ns::Sandbox::dataRoot()) / "shots";
        addLabel("标题", {20, 40, 200, 30});
        auto button = ui::Button::create({20, 100, 120, 44});
        button->setTitle("提示");
        // Each press counts and adds the note, so a script can check the tap by text while the
        // test checks it by number.
        button->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&) {
            ++buttonTaps;
            addLabel("已提示", {20, 150, 200, 30});
        });
        root->addSubview(button);
        field = ui::TextField::create({20, 200, 300, 40});
        field->setAccessibilityIdentifier("input");
        field->shouldReturn = [this](ui::TextField&) {
            ++returns;
            return true;
        };
        root->addSubview(field);
        auto corner = ui::View::create({300, 600, 60, 60});
        corner->addGestureRecognizer(ui::TapGestureRecognizer::create([this](ui::GestureRecognizer&) { ++cornerTaps; }));
        root->addSubview(corner);
        swipeLabel = addLabel("", {20, 260, 200, 30});
        // One recogniser accepts both directions and the handler writes down which it saw;
        // whatever is not left counts as up. It sits on the root view, so a swipe need not start
        // on a particular control.
        root->addGestureRecognizer(ui::SwipeGestureRecognizer::create(ui::SwipeLeft | ui::SwipeUp, [this](ui::GestureRecognizer& r) {
            swipeLabel->setText(static_cast<ui::SwipeGestureRecognizer&>(r).recognizedDirection() == ui::SwipeLeft ? "向左" : "向上");
        }));
        loading = addLabel("加载中", {20, 300, 200, 30});
        // The label is hidden after half a second, which gives the expect-not steps something that
        // changes with time.
        timer = ns::Timer::scheduledTimer(0.5, ns::Repeats::No, [this](ns::Timer&) { loading->setHidden(true); });
    }

    // Each call makes a new runner on the same driver, so a second run within a test finds the
    // screen as the first one left it. The short timeout lets steps that are meant to fail give up
    // soon.
    render::ScriptRunner::Result run(const std::string& script, double expectTimeout = 0.2)
    {
        render::ScriptRunner runner(driver, shots);
        runner.setExpectTimeout(expectTimeout);
        return runner.run(script, "test.script");
    }

    std::filesystem::path shots;
    std::shared_ptr<ui::TextField> field;
    std::shared_ptr<ui::Label> swipeLabel, loading;
    std::shared_ptr<ns::Timer> timer;
    // GoogleTest builds a new fixture for each test, so the counts start at zero every time.
    int buttonTaps = 0, cornerTaps = 0, returns = 0;
};

TEST_F(ScriptRunnerTest, RunsEveryKindOfStep)
{
    // Order matters in this script: tap-name puts the focus in the field before type needs it, and
    // the wait of 1 s outlasts the 0.5 s timer. The swipes alternate between left and up, so each
    // expect needs a fresh change of the label. The drag runs 200 points upward and must therefore
    // count as a swipe up.
    auto result = run(R"(# The whole road through the small screen.
expect 标题

tap 提示
expect 已提示
tap-name input
type 你好
return
expect 你好
   # an indented comment
tap-at 330 630
swipe left
expect 向左
drag 200 500 200 300
expect 向上
swipe left
expect 向左
swipe up
expect 向上
wait 1
expect-not 加载中
expect-not 没有这段字
shot first
shot second.png
)");
    ASSERT_TRUE(result.succeeded) << result.message;
    EXPECT_EQ(buttonTaps, 1);
    EXPECT_EQ(field->text(), "你好");
    EXPECT_EQ(returns, 1);
    // Only tap-at 330 630 hits the corner, at its centre; the swipes and the drag must not count
    // as taps.
    EXPECT_EQ(cornerTaps, 1);
    // Stops the test on a wrong count, because the next lines index into the list.
    ASSERT_EQ(result.shots.size(), 2u);
    EXPECT_EQ(result.shots[0], shots / "first.png");
    EXPECT_EQ(result.shots[1], shots / "second.png");
    for (auto& shot : result.shots) {
        auto image = ui::Image::fromFile(shot);
        ASSERT_TRUE(image) << shot;
        EXPECT_EQ(image->pixelWidth(), 750);
        EXPECT_EQ(image->pixelHeight(), 1334);
    }
}

TEST_F(ScriptRunnerTest, AFailingStepStopsTheRunAndNamesItsLine)
{
    // Blank lines and comments count as lines, so the failing step is number 4. The comment ends
    // in a carriage return as well, which must upset neither the reading nor the count.
    auto result = run("expect 标题\n\n# a comment\r\nexpect 没有\ntap 提示\n");
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(result.line, 4);
    EXPECT_EQ(result.step, "expect 没有");
    EXPECT_THAT(result.message, HasSubstr("test.script:4: expect 没有: no visible view shows \"没有\""));
    EXPECT_EQ(buttonTaps, 0); // nothing after the failing step ran

    auto still = run("expect-not 标题");
    EXPECT_FALSE(still.succeeded);
    EXPECT_EQ(still.line, 1);
    EXPECT_THAT(still.message, HasSubstr("still shows \"标题\""));

    // No step has tapped the field, so there is nothing to type into.
    auto noInput = run("type 字");
    EXPECT_FALSE(noInput.succeeded);
    EXPECT_THAT(noInput.message, HasSubstr("test.script:1: type 字: no text input"));
}

TEST_F(ScriptRunnerTest, MalformedLinesFailBeforeAnyStepRuns)
{
    // why is a part of the expected message, not all of it.
    struct Case {
        const char* line;
        const char* why;
    } cases[] = {
        {"shot ../escape", "plain file name"},
        {"shot a/b", "plain file name"},
        {"shot ..", "plain file name"},
        {"shot", "needs something"},
        {"tap", "needs something"},
        {"jump 提示", "unknown step \"jump\""},
        {"wait -1", "wait needs seconds"},
        {"wait soon", "wait needs seconds"},
        {"wait 100000", "wait needs seconds"},
        {"swipe sideways", "left, right, up or down"},
        {"tap-at 10", "X and Y"},
        {"tap-at 10 ten", "X and Y"},
        {"drag 10 20 30", "X1 Y1 X2 Y2"},
        {"drag 10 20 30 forty", "X1 Y1 X2 Y2"},
        {"drag 10 20 30 40 50", "X1 Y1 X2 Y2"},
        {"return now", "nothing after it"},
    };
    for (const auto& c : cases) {
        // The bad line comes third, after two good ones. If steps ran as they were read, the
        // button would be pressed before the error was found; the zero count after the loop rules
        // that out for all cases.
        auto result = run(std::string("tap 提示\nexpect 已提示\n") + c.line + "\n");
        EXPECT_FALSE(result.succeeded) << c.line;
        EXPECT_EQ(result.line, 3) << c.line;
        EXPECT_THAT(result.message, HasSubstr(c.why)) << c.line;
    }
    EXPECT_EQ(buttonTaps, 0);
    // This is where "../escape" would land if it were simply joined to the shots folder.
    EXPECT_FALSE(std::filesystem::exists(shots.parent_path() / "escape.png"));
    EXPECT_FALSE(std::filesystem::exists(shots));
}

TEST_F(ScriptRunnerTest, ShotNamesStayInTheShotsFolder)
{
    render::ScriptRunner runner(driver, shots);
    // The extension is added only when it is missing, so both spellings give the same file.
    EXPECT_EQ(runner.shotPath("home"), shots / "home.png");
    EXPECT_EQ(runner.shotPath("home.png"), shots / "home.png");
    EXPECT_EQ(runner.shotPath("首页 1"), shots / "首页 1.png");
    // Separators of either kind, two dots in a row even inside a name, and control characters are
    // refused. Spaces and Chinese characters are fine, as the line above shows.
    for (const char* bad : {"", "/etc/x", "a/b", "..", "../x", "a..b", "a\\b", "a\tb"})
        EXPECT_FALSE(runner.shotPath(bad)) << bad;
    EXPECT_FALSE(runner.shotPath(std::string(300, 'a')));
}

TEST_F(ScriptRunnerTest, RunsAFileAndSaysWhenItCannot)
{
    auto path = std::filesystem::path(ns::Sandbox::dataRoot()) / "tour.script";
    {
        // The inner block closes the stream, so the text is on disk before the runner reads it.
        // The byte-order mark stands before the # and must be dropped, or the first line would not
        // be seen as a comment.
        std::ofstream out(path);
        out << "\xEF\xBB\xBF# a file with a byte-order mark\ntap 提示\nexpect 已提示\nexpect 不在\n";
    }
    render::ScriptRunner runner(driver, shots);
    runner.setExpectTimeout(0.2);
    auto result = runner.runFile(path);
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(buttonTaps, 1);
    EXPECT_THAT(result.message, HasSubstr("tour.script:4: expect 不在"));

    auto missing = runner.runFile(path.parent_path() / "absent.script");
    EXPECT_FALSE(missing.succeeded);
    EXPECT_EQ(missing.line, 0);
    EXPECT_THAT(missing.message, HasSubstr("cannot read the script"));

    // A script without steps succeeds, with no shots.
    auto empty = runner.run("# nothing but a comment\n\n");
    EXPECT_TRUE(empty.succeeded);
    EXPECT_TRUE(empty.shots.empty());
}

TEST_F(ScriptRunnerTest, ExpectGivesALoadingScreenTime)
{
    // The label goes after 0.5 s: too soon for a 0.2 s look, in time for a 2 s one.
    auto tooSoon = run("expect-not 加载中", 0.2);
    // The label is still showing when the first run gives up. The same timer keeps going, so the
    // second run only has to wait for the rest of the half second.
    EXPECT_FALSE(tooSoon.succeeded);
    auto result = run("expect-not 加载中", 2);
    EXPECT_TRUE(result.succeeded) << result.message;
}

} // namespace
