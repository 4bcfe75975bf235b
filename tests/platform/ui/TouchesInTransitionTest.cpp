// Touches while a screen, sheet or alert comes or goes: the later taps of a triple tap
// reach nothing until the screen has settled, a touch under way when a screen starts to
// leave is cancelled, an alert holds the keyboard, and a list that reloads keeps the
// touch that began on one of its rows.
#include "tests/platform/ui/ControllerTest.h"

#include "platform/foundation/ActionScope.h"
#include "platform/render/UIDriver.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewRowAction.h"
#include "platform/ui/TapGestureRecognizer.h"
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

// Rows that a swipe button deletes at once, the rows below moving up.
class DeletableRows : public TableViewDataSource, public TableViewDelegate {
public:
    int numberOfRowsInSection(TableView&, int) override { return static_cast<int>(names.size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& p) override
    {
        auto cell = table.dequeueReusableCell("Row", p);
        cell->textLabel()->setText(names[static_cast<size_t>(p.row)]);
        return cell;
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& p) override { opened.push_back(names[static_cast<size_t>(p.row)]); }
    std::vector<TableViewRowAction> editActionsForRowAtIndexPath(TableView& table, const IndexPath&) override
    {
        TableViewRowAction remove;
        remove.title = "删除";
        std::weak_ptr<TableView> weakTable = std::static_pointer_cast<TableView>(table.shared_from_this());
        remove.handler = [this, weakTable](const IndexPath& p) {
            names.erase(names.begin() + p.row);
            if (auto t = weakTable.lock()) t->reloadData();
        };
        return {remove};
    }
    std::vector<std::string> names{"a", "b", "c", "d"};
    std::vector<std::string> opened;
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

    // A list of `rows` on the home screen, laid out.
    template <class Rows> TableView::Ptr showTable(const std::shared_ptr<Rows>& rows)
    {
        auto table = TableView::create({0, 0, window->bounds().width(), 400});
        table->setDataSource(rows);
        table->setDelegate(rows);
        root->view()->addSubview(table);
        table->reloadData();
        driver->runUntilIdle();
        return table;
    }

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
    auto table = showTable(rows);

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

// ---- a multi-tap series is one intent, on the view its first tap hit ----------------

TEST_F(TouchesInTransition, TheLaterTapsOfASeriesReachOnlyTheViewTheFirstHitAsItStood)
{
    // Each case: what the first tap changes under the finger, and whether the later taps
    // of the series (30 ms apart) still reach the view it hit.
    struct Case {
        const char* name;
        std::function<void(const Button::Ptr& first)> firstTapDoes;
        int pressesOfTheFirst; // of three taps
        int pressesUnderneath;
    };
    const std::vector<Case> cases = {
        {"nothing changes: every tap counts (a counter's plus)", [](const Button::Ptr&) {}, 3, 0},
        {"the page changes: a new button stands in its place",
         [this](const Button::Ptr& first) {
             auto page = first->superview();
             first->removeFromSuperview();
             page->addSubview(button("确定打赏", [this] { ++reports; }));
         },
         1, 0},
        {"the button is hidden", [](const Button::Ptr& first) { first->setHidden(true); }, 1, 0},
        {"the button moved away", [](const Button::Ptr& first) { first->setFrame(first->frame().offsetBy(0, 200)); }, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = View::create(window->bounds());
        window->addSubview(page);
        int presses = 0;
        reports = 0;
        Button::Ptr first;
        first = button("+", [&] {
            ++presses;
            if (presses == 1) c.firstTapDoes(first);
        });
        page->addSubview(first);
        tripleTap(middleOfButtons());
        EXPECT_EQ(presses, c.pressesOfTheFirst);
        EXPECT_EQ(reports, c.pressesUnderneath);
        page->removeFromSuperview();
        first.reset();
        driver->wait(1);
    }
}

TEST_F(TouchesInTransition, ALaterTapOnARowThatMovedUpUnderTheFingerOpensNothing)
{
    auto rows = std::make_shared<DeletableRows>();
    auto table = showTable(rows);

    auto rowB = table->cellForRowAtIndexPath({0, 1});
    ASSERT_TRUE(driver->swipe(render::SwipeDirection::Left, rowB));
    driver->wait(0.5);
    auto remove = driver->findByText("删除");
    ASSERT_TRUE(remove);
    const Rect where = driver->visibleRect(remove);
    tripleTap({where.midX(), where.midY()});
    EXPECT_EQ(rows->names, (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_TRUE(rows->opened.empty()) << "a later tap opened " << rows->opened.front();

    // A new tap, after the series, opens the row that is there now.
    driver->wait(1);
    ASSERT_TRUE(driver->tapView(table->cellForRowAtIndexPath({0, 1})));
    EXPECT_EQ(rows->opened, (std::vector<std::string>{"c"}));
}

TEST_F(TouchesInTransition, TwoNeighboursTappedQuicklyEachTakeTheirTap)
{
    int minus = 0, plus = 0;
    auto minusButton = button("-", [&] { ++minus; });
    minusButton->setFrame({100, 300, 30, 30});
    auto plusButton = button("+", [&] { ++plus; });
    plusButton->setFrame({135, 300, 30, 30});
    root->view()->addSubview(minusButton);
    root->view()->addSubview(plusButton);
    ASSERT_TRUE(driver->tapAt({115, 315}));
    driver->wait(0.03);
    ASSERT_TRUE(driver->tapAt({150, 315}));
    driver->wait(0.03);
    ASSERT_TRUE(driver->tapAt({115, 315}));
    EXPECT_EQ(minus, 2);
    EXPECT_EQ(plus, 1);

    // A swipe is no tap: a tap right after it starts afresh.
    minus = 0;
    driver->wait(1);
    window->drag({20, 315}, {115, 315});
    ASSERT_TRUE(driver->tapAt({115, 315}));
    EXPECT_EQ(minus, 1);
}

TEST_F(TouchesInTransition, AControlThatSentIsBusyUntilItsRequestEndsAndItsSeriesSendsNothingMore)
{
    // The "request": what the action scope hands out, let go when the answer comes.
    std::vector<ns::ActionScope::Hold> underWay;
    root->view()->addSubview(button("关注", [&] {
        ++sends;
        underWay.push_back(ns::ActionScope::hold());
    }));
    const auto answer = [&] { underWay.clear(); };

    // The answer comes before the later taps: still one intent, one request.
    ASSERT_TRUE(driver->tapAt(middleOfButtons()));
    answer();
    driver->wait(0.03);
    ASSERT_TRUE(driver->tapAt(middleOfButtons()));
    driver->wait(0.03);
    ASSERT_TRUE(driver->tapAt(middleOfButtons()));
    EXPECT_EQ(sends, 1);
    ASSERT_EQ(underWay.size(), 0u);

    // A new tap, after the series, sends again; while that request is under way another
    // new tap sends nothing, and once it has ended the next one does.
    driver->wait(1);
    ASSERT_TRUE(driver->tapAt(middleOfButtons()));
    EXPECT_EQ(sends, 2);
    ASSERT_EQ(underWay.size(), 1u);
    ASSERT_TRUE(underWay.front()) << "a tap on a control opens a scope its requests hold";
    driver->wait(1);
    ASSERT_TRUE(driver->tapAt(middleOfButtons()));
    EXPECT_EQ(sends, 2) << "a second tap while the request is under way sent again";
    answer();
    driver->wait(1);
    ASSERT_TRUE(driver->tapAt(middleOfButtons()));
    EXPECT_EQ(sends, 3);
}

TEST_F(TouchesInTransition, ADoubleTapRecogniserStillSeesBothTaps)
{
    auto view = View::create({50, 500, 100, 100});
    int doubleTaps = 0;
    auto recognizer = TapGestureRecognizer::create([&](GestureRecognizer&) { ++doubleTaps; });
    recognizer->numberOfTapsRequired = 2;
    view->addGestureRecognizer(recognizer);
    root->view()->addSubview(view);
    ASSERT_TRUE(driver->tapAt({100, 550}));
    driver->wait(0.03);
    ASSERT_TRUE(driver->tapAt({100, 550}));
    EXPECT_EQ(doubleTaps, 1);
}


TEST_F(TouchesInTransition, AKeyTypedBetweenTwoTapsMakesTheSecondANewTap)
{
    // A search button opens a box with a cancel button in the very place it stood: a quick
    // second tap there with nothing between is the first's series and reaches nothing; a
    // tap after the reader typed into the box (a paste, a quick typist) is his own.
    struct Case {
        const char* name;
        std::function<void()> between;
        int cancels;
    };
    const std::vector<Case> cases = {
        {"nothing between", [] {}, 0},
        {"a letter typed", [this] { ASSERT_TRUE(driver->type("a")); }, 1},
        {"Return pressed", [this] { ASSERT_TRUE(driver->pressReturn()); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = View::create(window->bounds());
        window->addSubview(page);
        int cancels = 0;
        Button::Ptr search;
        search = button("搜索", [&] {
            search->removeFromSuperview();
            auto box = TextField::create({20, 100, 200, 30});
            page->addSubview(box);
            box->becomeFirstResponder();
            page->addSubview(button("取消", [&] { ++cancels; }));
        });
        page->addSubview(search);
        ASSERT_TRUE(driver->tapAt(middleOfButtons()));
        driver->wait(0.1);
        c.between();
        driver->wait(0.1);
        ASSERT_TRUE(driver->tapAt(middleOfButtons()));
        EXPECT_EQ(cancels, c.cancels);
        page->removeFromSuperview();
        search.reset();
        driver->wait(1);
    }
}

} // namespace test
