#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Timer.h"
#include "platform/net/HTTPClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/base/Image.h"
#include "tests/platform/net/LoopbackServer.h"
#include "tests/platform/render/DriverTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>

namespace {

using render::SwipeDirection;
using ::testing::HasSubstr;

class UIDriverTest : public test::DriverTest {};

TEST_F(UIDriverTest, FindsOnlyWhatIsOnScreen)
{
    addLabel("甲", {20, 20, 100, 30});
    addLabel("乙", {20, 60, 100, 30})->setHidden(true);
    addLabel("丙", {20, 100, 100, 30})->setAlpha(0);
    addLabel("丁", {500, 100, 100, 30}); // beyond the right edge of a 375 pt screen

    auto hiddenParent = ui::View::create({0, 140, 200, 40});
    hiddenParent->setHidden(true);
    root->addSubview(hiddenParent);
    addLabel("戊", {0, 0, 100, 30}, hiddenParent);

    // A clipping box shows what lies inside it only; a box that does not clip lets a
    // subview reach outside.
    auto clipping = ui::View::create({0, 200, 100, 50});
    clipping->setClipsToBounds(true);
    root->addSubview(clipping);
    addLabel("己", {10, 10, 60, 20}, clipping);
    addLabel("庚", {150, 10, 60, 20}, clipping);
    auto open = ui::View::create({0, 260, 100, 50});
    root->addSubview(open);
    addLabel("辛", {150, 10, 60, 20}, open);

    // Transforms count: one label moved off screen, one moved onto it.
    addLabel("壬", {20, 400, 100, 30})->setTransform(ui::AffineTransform::translation(-1000, 0));
    addLabel("癸", {-500, 450, 100, 30})->setTransform(ui::AffineTransform::translation(520, 0));
    // A scrolled box (bounds origin) moves its content out of sight.
    auto scrolled = ui::View::create({0, 500, 375, 60});
    scrolled->setClipsToBounds(true);
    scrolled->setBounds({0, 200, 375, 60});
    root->addSubview(scrolled);
    addLabel("子", {0, 0, 100, 30}, scrolled);
    addLabel("丑", {0, 210, 100, 30}, scrolled);

    struct Case {
        const char* text;
        bool visible;
    } cases[] = {{"甲", true},  {"乙", false}, {"丙", false}, {"丁", false}, {"戊", false}, {"己", true},
                 {"庚", false}, {"辛", true},  {"壬", false}, {"癸", true},  {"子", false}, {"丑", true}};
    for (const auto& c : cases) {
        EXPECT_EQ(driver.findByText(c.text) != nullptr, c.visible) << c.text;
        EXPECT_EQ(driver.expectText(c.text).ok, c.visible) << c.text;
        EXPECT_EQ(driver.expectNoText(c.text).ok, !c.visible) << c.text;
    }
    // Where it shows: the clipped part only.
    auto clipped = addLabel("寅", {80, 10, 60, 20}, clipping);
    ui::Rect rect = driver.visibleRect(clipped);
    EXPECT_DOUBLE_EQ(rect.origin.x, 80);
    EXPECT_DOUBLE_EQ(rect.size.width, 20);
    EXPECT_DOUBLE_EQ(rect.origin.y, 210);
}

TEST_F(UIDriverTest, FindsByNameAndClassAndPrefersTheFrontMostMatch)
{
    auto back = addLabel("同名", {0, 0, 375, 40});
    auto front = addLabel("同名", {0, 0, 375, 40});
    EXPECT_EQ(driver.findAllByText("同名").size(), 2u);
    EXPECT_EQ(driver.findByText("  同名 "), front);

    auto button = ui::Button::create({20, 100, 120, 44});
    button->setTitle("提交");
    button->setAccessibilityIdentifier("submit");
    root->addSubview(button);
    auto field = ui::TextField::create({20, 160, 200, 40});
    field->setAccessibilityLabel("昵称");
    root->addSubview(field);

    EXPECT_EQ(driver.findByName("submit"), button);
    EXPECT_EQ(driver.findByName("昵称"), field);
    EXPECT_EQ(driver.findByName("nothing"), nullptr);
    EXPECT_EQ(driver.findByClass<ui::Button>(), button);
    EXPECT_EQ(driver.findByClass<ui::TextField>(), field);
    EXPECT_EQ(driver.findAllByClass<ui::Label>().size(), 3u); // two labels and the button's title

    button->setHidden(true);
    EXPECT_EQ(driver.findByName("submit"), nullptr);
    EXPECT_EQ(driver.findByClass<ui::Button>(), nullptr);
    EXPECT_EQ(driver.findByText("提交"), nullptr);
}

TEST_F(UIDriverTest, TapReachesAButtonThroughHitTesting)
{
    auto button = ui::Button::create({100, 300, 120, 44});
    button->setTitle("确定");
    root->addSubview(button);
    int taps = 0;
    button->addAction(ui::ControlEventTouchUpInside, [&](ui::Control&) { ++taps; });

    ASSERT_TRUE(driver.tap("确定"));
    EXPECT_EQ(taps, 1);
    ASSERT_TRUE(driver.tapView(button));
    ASSERT_TRUE(driver.tapAt({110, 310}));
    EXPECT_EQ(taps, 3);
    EXPECT_TRUE(driver.tapAt({10, 10})); // the root view takes it; the button hears nothing
    EXPECT_EQ(taps, 3);

    // A disabled button is found but passes the touch on, as under a finger.
    button->setEnabled(false);
    EXPECT_TRUE(driver.tap("确定"));
    EXPECT_EQ(taps, 3);

    auto missing = driver.tap("取消");
    EXPECT_FALSE(missing);
    EXPECT_THAT(missing.message, HasSubstr("no visible view shows \"取消\""));
    EXPECT_THAT(missing.message, HasSubstr("\"确定\"")); // what the screen shows instead
    EXPECT_FALSE(driver.tapAt({-1, 10}));
    EXPECT_FALSE(driver.tapAt({10, 700}));
    EXPECT_FALSE(driver.tapName("nobody"));
}

TEST_F(UIDriverTest, TapGoesToTheMatchAFingerCanReach)
{
    // The same title behind a covering panel and on it: the finger reaches the one on the
    // panel.
    auto behind = ui::Button::create({100, 300, 120, 44});
    behind->setTitle("确定");
    root->addSubview(behind);
    auto panel = ui::View::create({0, 0, 375, 667});
    panel->setBackgroundColor(ui::Color::white(0, 0.4));
    window->addSubview(panel);
    auto onPanel = ui::Button::create({100, 500, 120, 44});
    onPanel->setTitle("确定");
    panel->addSubview(onPanel);
    int behindTaps = 0, panelTaps = 0;
    behind->addAction(ui::ControlEventTouchUpInside, [&](ui::Control&) { ++behindTaps; });
    onPanel->addAction(ui::ControlEventTouchUpInside, [&](ui::Control&) { ++panelTaps; });

    ASSERT_TRUE(driver.tap("确定"));
    EXPECT_EQ(panelTaps, 1);
    EXPECT_EQ(behindTaps, 0);
}

TEST_F(UIDriverTest, TapWaitsForASlidingButtonToComeToRest)
{
    auto button = ui::Button::create({100, 200, 120, 44});
    button->setTitle("进入");
    root->addSubview(button);
    int taps = 0;
    button->addAction(ui::ControlEventTouchUpInside, [&](ui::Control&) { ++taps; });
    // Where it shows now is not where touches find it: the tap waits for it to land.
    ui::View::animate(0.3, [&] { button->setFrame({100, 400, 120, 44}); });
    driver.setFindTimeout(1);
    ASSERT_TRUE(driver.tap("进入"));
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(button->hasAnimations());
}

// Thirty rows "第1行" .. "第30行"; the rows chosen are kept.
struct Rows : ui::TableViewDataSource, ui::TableViewDelegate {
    int numberOfRowsInSection(ui::TableView&, int) override { return 30; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override
    {
        auto cell = table.dequeueReusableCell("row");
        if (!cell) cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "row");
        cell->textLabel()->setText("第" + std::to_string(path.row + 1) + "行");
        return cell;
    }
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override { chosen.push_back(path.row); }
    std::vector<int> chosen;
};

TEST_F(UIDriverTest, TapOnAFlickedListWaitsUntilTheListHasComeToRest)
{
    // A finger on a list still running after a flick only stops it; a tap by text
    // waits, as a reader does, and then finds the row where the list came to rest.
    auto rows = std::make_shared<Rows>();
    auto table = ui::TableView::create({0, 0, 375, 600});
    table->setDataSource(rows);
    table->setDelegate(rows);
    root->addSubview(table);
    table->reloadData();
    driver.setFindTimeout(1);
    for (const char* text : {"第25行", "第3行"}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(driver.swipe(text == std::string("第25行") ? SwipeDirection::Up : SwipeDirection::Down, table));
        ASSERT_TRUE(table->isDecelerating());
        ASSERT_TRUE(driver.tap(text));
        EXPECT_FALSE(table->isDecelerating());
        ASSERT_FALSE(rows->chosen.empty());
        EXPECT_EQ("第" + std::to_string(rows->chosen.back() + 1) + "行", text);
    }
    EXPECT_EQ(rows->chosen.size(), 2u);
}

TEST_F(UIDriverTest, SwipesAndDragsAreRecognisedWithSensibleVelocities)
{
    std::vector<ui::SwipeDirection> seen;
    auto swipes = ui::SwipeGestureRecognizer::create(ui::SwipeLeft | ui::SwipeRight | ui::SwipeUp | ui::SwipeDown,
                                                     [&](ui::GestureRecognizer& r) {
        seen.push_back(static_cast<ui::SwipeGestureRecognizer&>(r).recognizedDirection());
    });
    root->addGestureRecognizer(swipes);

    ASSERT_TRUE(driver.swipe(SwipeDirection::Left));
    ASSERT_TRUE(driver.swipe(SwipeDirection::Right));
    ASSERT_TRUE(driver.swipe(SwipeDirection::Up));
    ASSERT_TRUE(driver.swipe(SwipeDirection::Down));
    EXPECT_EQ(seen, (std::vector<ui::SwipeDirection>{ui::SwipeLeft, ui::SwipeRight, ui::SwipeUp, ui::SwipeDown}));

    // A drag moves the clock as the finger goes, so a pan reads a velocity from it.
    root->removeGestureRecognizer(swipes);
    ui::Point translation, velocity;
    int changes = 0;
    auto pan = ui::PanGestureRecognizer::create([&](ui::GestureRecognizer& r) {
        auto& p = static_cast<ui::PanGestureRecognizer&>(r);
        translation = p.translationInView(nullptr);
        if (r.state() == ui::GestureState::Changed) {
            velocity = p.velocityInView(nullptr);
            ++changes;
        }
    });
    root->addGestureRecognizer(pan);
    double start = ns::now();
    ASSERT_TRUE(driver.drag({50, 300}, {50, 100}, 1.0, 10));
    EXPECT_NEAR(ns::now() - start, 1.0, 1e-4); // the clock moved as the finger did
    EXPECT_GT(changes, 5);
    EXPECT_DOUBLE_EQ(translation.y, -200);
    EXPECT_NEAR(velocity.y, -200, 1);     // 20 pt every 0.1 s
    EXPECT_NEAR(velocity.x, 0, 1e-9);
    EXPECT_FALSE(driver.drag({-5, 300}, {50, 100}));
}

TEST_F(UIDriverTest, SwipesScrollAndPageAScrollView)
{
    // A long list scrolls with a swipe up; what scrolled out of sight is no longer found.
    auto list = ui::ScrollView::create({0, 0, 375, 600});
    list->setContentSize({375, 3000});
    root->addSubview(list);
    addLabel("第一行", {20, 10, 200, 30}, list);
    ASSERT_TRUE(driver.swipe(SwipeDirection::Up, list));
    driver.wait(2); // the deceleration ends
    EXPECT_GT(list->contentOffset().y, 200);
    EXPECT_FALSE(driver.findByText("第一行"));
    ASSERT_TRUE(driver.swipe(SwipeDirection::Down, list));
    driver.wait(2);
    EXPECT_TRUE(driver.findByText("第一行"));

    // A pager moves on one page for a swipe: the swipe is quick enough to count.
    auto pager = ui::ScrollView::create({0, 0, 375, 600});
    pager->setPagingEnabled(true);
    pager->setContentSize({375 * 3, 600});
    root->addSubview(pager);
    ASSERT_TRUE(driver.swipe(SwipeDirection::Left, pager));
    driver.wait(1);
    EXPECT_DOUBLE_EQ(pager->contentOffset().x, 375);
    ASSERT_TRUE(driver.swipe(SwipeDirection::Left, pager));
    driver.wait(1);
    EXPECT_DOUBLE_EQ(pager->contentOffset().x, 750);
}

TEST_F(UIDriverTest, TypingReachesTheFieldAndTheKeyboardNotificationsArrive)
{
    auto field = ui::TextField::create({20, 100, 300, 40});
    field->setPlaceholder("输入书名");
    root->addSubview(field);
    int returns = 0;
    field->shouldReturn = [&](ui::TextField&) {
        ++returns;
        return true;
    };
    std::vector<std::string> notes;
    auto& center = ns::NotificationCenter::defaultCenter();
    auto willShow = center.addObserver(ui::kKeyboardWillShowNotification, nullptr,
                                       [&](const ns::Notification&) { notes.push_back("will"); });
    auto didShow = center.addObserver(ui::kKeyboardDidShowNotification, nullptr,
                                      [&](const ns::Notification&) { notes.push_back("did"); });

    auto early = driver.type("x");
    EXPECT_FALSE(early);
    EXPECT_THAT(early.message, HasSubstr("no text input"));
    EXPECT_FALSE(driver.pressReturn());

    ASSERT_TRUE(driver.tap("输入书名")); // the placeholder is what the field shows
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());
    ASSERT_TRUE(driver.type("三体"));
    ASSERT_TRUE(driver.type("!"));
    ASSERT_TRUE(driver.deleteBackward());
    EXPECT_EQ(field->text(), "三体");
    EXPECT_TRUE(driver.expectText("三体"));
    EXPECT_TRUE(driver.expectNoText("输入书名"));
    ASSERT_TRUE(driver.pressReturn());
    EXPECT_EQ(returns, 1);

    EXPECT_EQ(notes, std::vector<std::string>{"will"});
    driver.wait(0.3); // the keyboard's animation time passes on the manual clock
    EXPECT_EQ(notes, (std::vector<std::string>{"will", "did"}));
}

TEST_F(UIDriverTest, WaitingMovesTheManualClockUntilTheScreenChanges)
{
    auto label = addLabel("加载中", {20, 100, 200, 30});
    auto timer = ns::Timer::scheduledTimer(1.2, ns::Repeats::No, [&](ns::Timer&) { label->setText("完成"); });

    double start = ns::now();
    EXPECT_FALSE(driver.expectText("完成", 0.5));
    EXPECT_TRUE(driver.expectText("完成", 2));
    EXPECT_NEAR(ns::now() - start, 1.2, 0.06); // stopped soon after the timer fired
    EXPECT_TRUE(driver.expectNoText("加载中"));

    start = ns::now();
    driver.wait(3);
    EXPECT_NEAR(ns::now() - start, 3, 1e-4);

    // A fading view counts while any of it shows and stops counting once it is gone.
    ui::View::animate(0.5, [&] { label->setAlpha(0); });
    EXPECT_TRUE(driver.expectText("完成"));
    EXPECT_TRUE(driver.expectNoText("完成", 1));
}

// Work on another thread held back until the main thread has looked for its end a few
// times from a wait's condition: the work is under way while the wait runs, however fast
// or busy the machine, and no test sleeps for it.
class HeldWork {
public:
    // Main thread, inside a wait's condition: one more look. Never done by itself.
    bool look()
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_looks;
        }
        m_looked.notify_all();
        return false;
    }
    // Another thread: returns once the main thread has looked kLooks more times.
    void hold()
    {
        std::unique_lock lock(m_mutex);
        const size_t from = m_looks;
        m_looked.wait(lock, [&] { return m_looks >= from + kLooks; });
    }

private:
    static constexpr size_t kLooks = 3;
    std::mutex m_mutex;
    std::condition_variable m_looked;
    size_t m_looks = 0;
};

// Work still under way when a wait begins hands its result to the main loop before the
// manual clock moves on: a wait sees it at the moment it was started.
TEST_F(UIDriverTest, TheClockStandsStillWhileWorkIsUnderWay)
{
    HeldWork held;
    nettest::LoopbackServer server([&](httplib::Server& s) {
        s.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
            held.hold();
            res.set_content("done", "text/plain");
        });
    });
    auto client = std::make_shared<net::HTTPClient>();
    net::HTTPRequest request;
    request.url = server.url("/slow");
    auto serial = ns::DispatchQueue::serial("driver.test");
    ns::OperationQueue operations("driver.test.ops");

    using HandBack = std::function<void()>;
    const std::vector<std::pair<const char*, std::function<void(HandBack)>>> cases = {
        {"a global queue's job", [&](HandBack back) { ns::DispatchQueue::global()->async([=, &held] { held.hold(); back(); }); }},
        {"a serial queue's job", [&](HandBack back) { serial->async([=, &held] { held.hold(); back(); }); }},
        {"an operation",
         [&](HandBack back) { operations.addOperationWithBlock([=, &held](ns::Operation&) { held.hold(); back(); }); }},
        {"a request", [&](HandBack back) { client->start(request, [=](net::HTTPResult) { back(); }); }},
        {"an operation waiting for its answer",
         [&](HandBack back) {
             operations.addOperationWithBlock([=](ns::Operation&) {
                 client->getSynchronously(request);
                 back();
             });
         }},
    };
    for (const auto& [name, start] : cases) {
        SCOPED_TRACE(name);
        // Shared with the work: a result that comes late must still find it.
        auto seenAt = std::make_shared<std::optional<double>>();
        const auto handBack = [seenAt] { ns::dispatchAsyncMain([seenAt] { *seenAt = ns::now(); }); };
        const double startedAt = ns::now();
        start(handBack);
        EXPECT_FALSE(driver.waitUntil([&] { return held.look(); }, 1));
        ASSERT_TRUE(seenAt->has_value()) << "the result never came";
        EXPECT_EQ(**seenAt, startedAt) << "the clock moved while the work was under way";
        EXPECT_NEAR(ns::now() - startedAt, 1, 1e-6);

        seenAt->reset();
        start(handBack);
        EXPECT_TRUE(driver.waitUntil([&] { return held.look() || seenAt->has_value(); }, 0.1));
    }
}

// A timer on a thread of its own falls due as the clock moves; what its block hands the
// main loop arrives before the clock moves again.
TEST_F(UIDriverTest, AWorkerLoopsTimerIsWaitedForOnceDue)
{
    ns::RunLoopThread worker("driver.timer");
    HeldWork held;
    std::optional<double> seenAt;
    const double startedAt = ns::now();
    auto timer = ns::Timer::scheduledTimer(
        0.5, ns::Repeats::No,
        [&](ns::Timer&) {
            held.hold();
            ns::dispatchAsyncMain([&] { seenAt = ns::now(); });
        },
        worker.runLoop());
    EXPECT_FALSE(driver.waitUntil([&] { return held.look(); }, 1));
    ASSERT_TRUE(seenAt.has_value());
    EXPECT_NEAR(*seenAt - startedAt, 0.5, 0.051);
}

TEST_F(UIDriverTest, ScreenshotIsTheWindowAtScreenPixels)
{
    addLabel("截图", {20, 100, 200, 30});
    auto path = std::filesystem::path(ns::Sandbox::dataRoot()) / "shots" / "one.png";
    ASSERT_TRUE(driver.screenshot(path));
    auto image = ui::Image::fromFile(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 750);
    EXPECT_EQ(image->pixelHeight(), 1334);
    EXPECT_FALSE(driver.screenshot(path / "inside.png")); // one.png is a file, not a folder
}

} // namespace
