// Touches while a screen, sheet or alert comes or goes: the later taps of a triple tap
// reach nothing until the screen has settled, a touch under way when a screen starts to
// leave is cancelled, an alert holds the keyboard, and a list that reloads keeps the
// touch that began on one of its rows.
#include "tests/platform/ui/ControllerTest.h"

#include "platform/render/UIDriver.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

#include <gtest/gtest.h>

using namespace ui;

namespace test {

namespace {

// Where both screens' buttons lie, one over the other.
constexpr Rect kButtonFrame{100, 300, 120, 44};

class RowsUnderFinger : public TableViewDataSource, public TableViewDelegate {
public:
    int numberOfRowsInSection(TableView&, int) override { return 5; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& p) override
    {
        auto cell = table.dequeueReusableCell("Row", p);
        cell->textLabel()->setText("row " + std::to_string(p.row) + " v" + std::to_string(version));
        return cell;
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& p) override { selected.push_back(p.row); }
    int version = 0;
    std::vector<int> selected;
};

} // namespace

class TouchesInTransition : public ControllerTest {
protected:
    TouchesInTransition()
    {
        root = screen("home");
        nav = NavigationController::create(root);
        window->setRootViewController(nav);
        root->view()->addSubview(button("举报", [this] { ++reports; }));
        driver = std::make_unique<render::UIDriver>(window);
    }

    static Button::Ptr button(const std::string& title, std::function<void()> pressed)
    {
        auto b = Button::create(kButtonFrame);
        b->setTitle(title, ControlStateNormal);
        b->addAction(ControlEventTouchUpInside, [pressed](Control&) { pressed(); });
        return b;
    }

    // Three taps at one point, 30 ms apart, as a hurried finger gives them.
    void tripleTap(Point point)
    {
        for (int i = 0; i < 3; ++i) {
            if (i > 0) driver->wait(0.03);
            ASSERT_TRUE(driver->tapAt(point));
        }
    }
    static Point middleOfButtons() { return {kButtonFrame.midX(), kButtonFrame.midY()}; }

    std::shared_ptr<RecordingController> root;
    NavigationController::Ptr nav;
    std::unique_ptr<render::UIDriver> driver;
    int reports = 0;
    int sends = 0;
};

TEST_F(TouchesInTransition, TheLaterTapsOfATripleTapOnASendThatClosesItsScreenReachNothing)
{
    auto letter = screen("letter");
    letter->view()->addSubview(button("发送", [this] {
        ++sends;
        nav->popViewController(Animated::Yes);
    }));
    nav->pushViewController(letter, Animated::No);
    driver->runUntilIdle();

    tripleTap(middleOfButtons());
    EXPECT_EQ(sends, 1);
    EXPECT_EQ(reports, 0) << "a later tap pressed the button of the screen underneath";

    // Once the screen underneath has settled, it takes taps again.
    driver->wait(NavigationController::kPushDuration);
    ASSERT_TRUE(driver->tapAt(middleOfButtons()));
    EXPECT_EQ(reports, 1);
}

TEST_F(TouchesInTransition, ASheetSlidingAwayTakesTheLaterTapsWithIt)
{
    auto sheet = View::create({0, 0, window->bounds().width(), window->bounds().height()});
    std::weak_ptr<View> weakSheet = sheet;
    sheet->addSubview(button("投推荐票", [this, weakSheet] {
        ++sends;
        auto gone = weakSheet.lock();
        View::animate(0.3, [&] { gone->setFrame(gone->frame().offsetBy(0, window->bounds().height())); },
                      [weakSheet](bool) {
                          if (auto s = weakSheet.lock()) s->removeFromSuperview();
                      });
    }));
    window->addSubview(sheet);
    sheet.reset();

    tripleTap(middleOfButtons());
    EXPECT_EQ(sends, 1);
    EXPECT_EQ(reports, 0);
    driver->wait(0.4);
    ASSERT_TRUE(driver->tapAt(middleOfButtons()));
    EXPECT_EQ(reports, 1) << "the settled screen takes taps";
}

TEST_F(TouchesInTransition, AFingerDownWhenItsScreenStartsToLeaveLiftsOnNothing)
{
    auto letter = screen("letter");
    letter->view()->addSubview(button("发送", [this] { ++sends; }));
    nav->pushViewController(letter, Animated::No);
    driver->runUntilIdle();

    for (auto animated : {Animated::Yes, Animated::No}) {
        SCOPED_TRACE(animated == Animated::Yes ? "sliding away" : "gone at once");
        if (nav->topViewController() != letter) {
            nav->pushViewController(letter, Animated::No);
            driver->runUntilIdle();
        }
        window->sendTouchBegan(middleOfButtons());
        nav->popViewController(animated); // an answer arrives meanwhile and closes the screen
        driver->wait(0.05);
        window->sendTouchEnded(middleOfButtons());
        driver->wait(NavigationController::kPushDuration);
        EXPECT_EQ(sends, 0);
        EXPECT_EQ(reports, 0);
    }
}

TEST_F(TouchesInTransition, AnAlertHoldsTheKeyboardUntilItIsDismissed)
{
    auto field = TextField::create({20, 100, 200, 31});
    root->view()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(driver->type("ab"));

    auto alert = AlertController::create(std::nullopt, "内容字数不得超出8个字");
    alert->addAction({"确定", AlertActionStyle::Default, {}, true});
    alert->show();
    EXPECT_FALSE(driver->type("cd")) << "keys reached the field behind the alert";
    EXPECT_EQ(field->text(), "ab");

    ASSERT_TRUE(alert->tapButtonWithTitle("确定"));
    ASSERT_TRUE(driver->type("cd"));
    EXPECT_EQ(field->text(), "abcd");
}

TEST_F(TouchesInTransition, AListThatReloadsKeepsTheTouchOnARow)
{
    auto rows = std::make_shared<RowsUnderFinger>();
    auto table = TableView::create({0, 0, window->bounds().width(), 400});
    table->setDataSource(rows);
    table->setDelegate(rows);
    root->view()->addSubview(table);
    table->reloadData();
    driver->runUntilIdle();

    const Point onRow2{100, 44 * 2 + 20};
    window->sendTouchBegan(onRow2);
    driver->wait(0.05);
    rows->version = 1; // an answer arrives under the finger
    table->reloadData();
    window->layoutIfNeeded();
    window->sendTouchEnded(onRow2);
    driver->runUntilIdle();
    EXPECT_EQ(rows->selected, (std::vector<int>{2}));
}

} // namespace test
