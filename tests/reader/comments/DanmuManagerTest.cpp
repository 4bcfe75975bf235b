// The bullet-comment engine by the manual clock: the timer's thread hands each tick to
// the main queue (the test advances the clock and waits for the tick on a condition);
// lane choice, waiting for room, the end of the list, speed, pause and resume, stop,
// list changes and insertions, showing and hiding the overlay, its buttons and the
// settings it reads.
#include "reader/comments/DanmuManager.h"

#include "reader/comments/DanmuView.h"
#include "reader/comments/TJSimplifyTsukkomi.h"

#include "core/store/QMCommonManager.h"
#include "frame/kit/DefaultColor.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"
#include "tests/support/FolvaneTest.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace {

constexpr ui::Rect kFrame{0, 542, 375, 125};
// A lane: the strip above the send button (its top at 125 - 17 - 7) less the gap, by four.
constexpr double kEngineLane = (101 - DanmuManager::kLaneGap) / 4;
constexpr double kWidth = kEngineLane + 37; // an empty text in a lane with the extra fixed at 30

class RecordingEngineOwner : public DanmuManagerDelegate {
public:
    void sendDanmu() override { calls.push_back("sendDanmu"); }
    void closeDanmu() override
    {
        calls.push_back("closeDanmu");
        if (auto engine = watched.lock()) {
            stateAtClose = engine->state();
            overlayShownAtClose = engine->danmuView()->superview() != nullptr;
        }
    }
    std::vector<std::string> calls;
    std::weak_ptr<DanmuManager> watched;
    unsigned stateAtClose = 0;
    bool overlayShownAtClose = true;
};

class DanmuManagerTest : public test::FolvaneTest {
protected:
    DanmuManagerTest()
    {
        ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
        DanmuView::setExtraWidthSourceForTesting([] { return 30; });
    }
    ~DanmuManagerTest() override
    {
        engine.reset();
        DanmuView::setExtraWidthSourceForTesting(nullptr);
    }

    std::shared_ptr<DanmuManager> makeEngine()
    {
        engine = DanmuManager::create();
        engine->setDanmuFrame(kFrame);
        engine->delegate = owner;
        owner->watched = engine;
        screen->addSubview(engine->danmuView());
        return engine;
    }

    static std::shared_ptr<DanmuDataSource> item(const std::string& tag, double speed = 50)
    {
        auto source = DanmuDataSource::create();
        source->photoUrl = tag; // names the item; the text stays empty so widths are fixed
        source->runSpeed = speed;
        return source;
    }
    static std::vector<std::shared_ptr<DanmuDataSource>> items(int count, double speed = 50)
    {
        std::vector<std::shared_ptr<DanmuDataSource>> list;
        for (int i = 0; i < count; ++i) list.push_back(item("i" + std::to_string(i), speed));
        return list;
    }

    std::vector<std::shared_ptr<DanmuView>> flying() const
    {
        std::vector<std::shared_ptr<DanmuView>> views;
        for (const auto& view : engine->danmuView()->subviews())
            if (auto danmu = std::dynamic_pointer_cast<DanmuView>(view)) views.push_back(danmu);
        return views;
    }
    // The lane of the comment placed last, and its item's tag.
    std::shared_ptr<DanmuView> newest() const
    {
        auto views = flying();
        return views.empty() ? nullptr : views.back();
    }

    // Waits (bounded, on a condition) for the next tick the timer's thread hands over.
    bool waitForTick()
    {
        const auto before = engine->tickCount();
        return loop->runUntil([&] { return engine->tickCount() > before; }, render::UIDriver::kHangGuard);
    }
    // Moves the clock on and waits for the tick that falls due.
    bool tickAfter(double seconds)
    {
        clock->advance(seconds);
        return waitForTick();
    }
    // Moves the clock on and shows that no tick came and none is on its way. A tick
    // comes only from a timer that falls due, and a timer fires only once the clock has
    // reached its fire date (and then moves that date on): a timer whose fire date lies
    // past the moment the clock was moved to has not fired and cannot fire before the
    // clock moves again, and no timer at all fires nothing. Nothing waits for the
    // timer's thread.
    void expectNoTickAfter(double seconds)
    {
        const auto before = engine->tickCount();
        const auto fireDate = engine->timerFireDate();
        clock->advance(seconds);
        loop->runUntilIdle();
        if (fireDate) {
            EXPECT_GT(*fireDate, clock->now()) << "the timer falls due within " << seconds << " s";
        }
        EXPECT_EQ(engine->timerFireDate(), fireDate);
        EXPECT_EQ(engine->tickCount(), before);
    }

    std::shared_ptr<ui::View> screen = ui::View::create({0, 0, 375, 667});
    std::shared_ptr<RecordingEngineOwner> owner = std::make_shared<RecordingEngineOwner>();
    std::shared_ptr<DanmuManager> engine;
};

TEST_F(DanmuManagerTest, StartsStoppedWithFourLanesToBe)
{
    auto engine = makeEngine();
    EXPECT_EQ(engine->state(), DanmuManager::Stopped);
    EXPECT_EQ(engine->currentIndex(), -1);
    EXPECT_EQ(engine->changeIndex(), -1);
    EXPECT_EQ(engine->channelCount(), 4);
    EXPECT_TRUE(engine->dataArray().empty());
    EXPECT_TRUE(engine->channelArray().empty());
    EXPECT_FALSE(engine->hasTimer());
    EXPECT_EQ(engine->danmuView()->frame(), kFrame);
    EXPECT_EQ(engine->danmuFrame(), kFrame);
}

TEST_F(DanmuManagerTest, OverlayColourFollowsTheStoredIndex)
{
    struct Case {
        std::int64_t index;
        std::optional<ui::Color> colour;
    };
    for (const auto& c : std::vector<Case>{{0, DefaultColor::rgb255(35, 35, 35)},
                                           {1, DefaultColor::rgb255(84, 73, 88)},
                                           {2, DefaultColor::rgb255(89, 73, 63)},
                                           {3, std::nullopt},
                                           {-1, std::nullopt}}) {
        QMCommonManager::saveBarrageColor(c.index);
        EXPECT_EQ(DanmuManager::barrageColorForIndex(c.index), c.colour) << c.index;
        auto engine = DanmuManager::create();
        EXPECT_EQ(engine->bandColor(), c.colour) << c.index;
        // The overlay wears the colour only while there are comments to fly.
        EXPECT_EQ(engine->danmuView()->backgroundColor(), std::nullopt) << c.index;
        engine->changeDataArray({DanmuDataSource::create()});
        EXPECT_EQ(engine->danmuView()->backgroundColor(), c.colour) << c.index;
        engine->changeDataArray({});
        EXPECT_EQ(engine->danmuView()->backgroundColor(), std::nullopt) << c.index;
    }
}

TEST_F(DanmuManagerTest, ButtonsSitWhereTheyShouldAndReachTheOwner)
{
    auto engine = makeEngine();
    ASSERT_TRUE(engine->sendBtn() && engine->closeBtn());
    EXPECT_EQ(engine->sendBtn()->currentTitle(), "发送弹幕");
    EXPECT_EQ(engine->sendBtn()->frame(), (ui::Rect{(375 - 52) / 2.0, 125 - 17 - 7, 52, 14}));
    EXPECT_DOUBLE_EQ(engine->sendBtn()->cornerRadius(), 7);
    EXPECT_DOUBLE_EQ(engine->sendBtn()->borderWidth(), 0.5);
    EXPECT_EQ(engine->closeBtn()->frame(), (ui::Rect{375 - 44, 0, 44, 44}));
    EXPECT_EQ(engine->closeBtn()->imageEdgeInsets, (ui::EdgeInsets{0, 13, 13, 0}));

    engine->sendBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"sendDanmu"}));

    engine->changeDataArray(items(3));
    engine->showDanmuView(true);
    ASSERT_TRUE(waitForTick());
    ASSERT_EQ(flying().size(), 1u);
    engine->closeBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"sendDanmu", "closeDanmu"}));
    // The owner hears of it after the engine stopped and left the screen.
    EXPECT_EQ(owner->stateAtClose, DanmuManager::Stopped);
    EXPECT_FALSE(owner->overlayShownAtClose);
    EXPECT_TRUE(flying().empty());
    EXPECT_FALSE(engine->hasTimer());
}

TEST_F(DanmuManagerTest, TabletButtons)
{
    ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Pad);
    auto engine = DanmuManager::create();
    engine->setDanmuFrame({0, 844, 768, 180});
    // Clear above the tap menu's 48-point bottom bar.
    EXPECT_EQ(engine->sendBtn()->frame(), (ui::Rect{(768 - 67) / 2.0, 180 - 59 - 9, 67, 18}));
    EXPECT_LE(engine->sendBtn()->frame().maxY(), 180 - 48);
    EXPECT_DOUBLE_EQ(engine->sendBtn()->cornerRadius(), 9);
    ns::Device::current().setIdiom(ns::UserInterfaceIdiom::Phone);
}

TEST_F(DanmuManagerTest, WithoutAnOwnerTheCloseButtonStillStops)
{
    auto engine = makeEngine();
    engine->delegate.reset();
    engine->changeDataArray(items(2));
    engine->restartDanmu();
    engine->sendBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    engine->closeBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_TRUE(owner->calls.empty());
    EXPECT_EQ(engine->state(), DanmuManager::Stopped);
    EXPECT_EQ(engine->danmuView()->superview(), nullptr);
}

TEST_F(DanmuManagerTest, RestartWithAnEmptyListOnlySaysEmpty)
{
    auto engine = makeEngine();
    engine->restartDanmu();
    EXPECT_EQ(engine->state(), DanmuManager::Empty);
    EXPECT_EQ(engine->currentIndex(), 0);
    EXPECT_FALSE(engine->hasTimer());
    EXPECT_TRUE(engine->channelArray().empty());
}

TEST_F(DanmuManagerTest, LanesFillTopDownThenTheRoomiestLaneTakesTheNext)
{
    auto engine = makeEngine();
    // Slow comments: each needs 2.1 s to enter its lane fully.
    engine->changeDataArray(items(6, 5));
    engine->restartDanmu();
    EXPECT_EQ(engine->state(), DanmuManager::Running);
    ASSERT_EQ(engine->channelArray().size(), 4u);
    // The lanes share the strip above the send button, the lowest ending clear of it.
    const double sendTop = engine->sendBtn()->frame().minY();
    ASSERT_DOUBLE_EQ(sendTop, 101);
    const double laneHeight = kEngineLane;
    EXPECT_GE(laneHeight, DanmuView::kPhotoSide);
    for (std::int64_t i = 0; i < 4; ++i) {
        const auto& lane = engine->channelArray()[size_t(i)];
        EXPECT_EQ(lane->channelId, i);
        EXPECT_EQ(lane->startX, 375);
        EXPECT_DOUBLE_EQ(lane->offsetY, double(i) * laneHeight);
        EXPECT_DOUBLE_EQ(lane->channelHeight, laneHeight);
    }
    EXPECT_LT(engine->channelArray().back()->startRect().maxY(), sendTop);

    // The first tick comes at once, then one a second.
    ASSERT_TRUE(waitForTick());
    std::vector<std::int64_t> lanes{newest()->currentChannel};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(tickAfter(1));
        lanes.push_back(newest()->currentChannel);
    }
    // At 4 s the top lane's comment has fully entered and left the most room.
    EXPECT_EQ(lanes, (std::vector<std::int64_t>{0, 1, 2, 3, 0}));
    EXPECT_EQ(engine->currentIndex(), 5);
    for (const auto& view : flying()) {
        EXPECT_DOUBLE_EQ(view->frame().origin.y, double(view->currentChannel) * kEngineLane);
        EXPECT_EQ(view->state(), DanmuView::Running);
    }
    // The buttons stay above the comments.
    const auto& subviews = engine->danmuView()->subviews();
    EXPECT_EQ(subviews[subviews.size() - 2], engine->sendBtn());
    EXPECT_EQ(subviews.back(), engine->closeBtn());
}

TEST_F(DanmuManagerTest, NoRoomWaitsAFullSecondForTheSameItem)
{
    auto engine = makeEngine();
    engine->changeDataArray(items(6, 5));
    engine->restartDanmu();
    ASSERT_TRUE(waitForTick());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(tickAfter(1));
    ASSERT_EQ(flying().size(), 4u);
    // Every lane's comment freezes: a paused comment keeps its lane closed.
    for (const auto& view : flying()) view->pause();
    ASSERT_TRUE(tickAfter(1)); // 4 s: no lane has room
    EXPECT_EQ(flying().size(), 4u);
    EXPECT_EQ(engine->currentIndex(), 4);
    // The wait: the timer fires again one second after the failed tick.
    ASSERT_TRUE(engine->timerFireDate());
    EXPECT_NEAR(*engine->timerFireDate(), clock->now() + 1, 1e-6);
    // Lane 1's comment runs on and is fully in by the next try, which comes no sooner.
    engine->channelArray()[1]->lastView->resume();
    expectNoTickAfter(0.9);
    clock->advance(0.1);
    ASSERT_TRUE(waitForTick()); // 5 s: lane 1 has room
    EXPECT_EQ(engine->currentIndex(), 5);
    EXPECT_EQ(newest()->currentChannel, 1);
}

TEST_F(DanmuManagerTest, RoomiestLaneFailingTheRunTimeTestMakesTheTickWait)
{
    auto engine = makeEngine();
    engine->changeDataArray({item("fast", 50)});
    engine->restartDanmu();
    ASSERT_TRUE(waitForTick());
    engine->stopDanmu();
    // Lane 0: a slow comment that has entered, so it leaves the most room, yet still
    // needs 11 s; lanes 1-3: comments not fully in.
    auto slow = DanmuView::create(engine->channelArray()[0]->startRect(), item("slow", 5));
    engine->danmuView()->addSubview(slow);
    slow->start();
    engine->channelArray()[0]->lastView = slow;
    for (size_t i = 1; i < 4; ++i) {
        auto entering = DanmuView::create(engine->channelArray()[i]->startRect(), item("entering", 5));
        engine->danmuView()->addSubview(entering);
        engine->channelArray()[i]->lastView = entering;
    }
    clock->advance(2.5);
    runUntilIdle();
    for (size_t i = 1; i < 4; ++i) engine->channelArray()[i]->lastView->start();
    auto candidate = DanmuView::create({375, 0, 0, 31.25}, item("next", 50));
    EXPECT_TRUE(engine->channelArray()[0]->isAllowed());
    EXPECT_EQ(engine->getBestLocationChannelWithDanmuView(*candidate), nullptr);

    // A lane with no comment at all always passes the run-time test.
    engine->channelArray()[3]->lastView.reset();
    EXPECT_EQ(engine->getBestLocationChannelWithDanmuView(*candidate), engine->channelArray()[3]);
}

TEST_F(DanmuManagerTest, TheEndOfTheListHoldsTheTimerUntilResumed)
{
    auto engine = makeEngine();
    engine->changeDataArray(items(2));
    engine->restartDanmu();
    ASSERT_TRUE(waitForTick());
    ASSERT_TRUE(tickAfter(1));
    ASSERT_TRUE(tickAfter(1)); // past the end
    EXPECT_EQ(engine->state(), DanmuManager::Paused);
    EXPECT_EQ(engine->currentIndex(), 0);
    EXPECT_EQ(engine->timerFireDate(), ns::Timer::distantFuture);
    expectNoTickAfter(5);
    // The list is not replayed by itself; resuming plays it from its first item.
    engine->resumeDanmu();
    EXPECT_EQ(engine->state(), DanmuManager::Running);
    ASSERT_TRUE(waitForTick());
    EXPECT_EQ(engine->currentIndex(), 1);
    EXPECT_EQ(newest()->danmuData(), engine->dataArray()[0]);
}

TEST_F(DanmuManagerTest, ATickBeforeAnyStartTreatsTheListAsFinished)
{
    auto engine = makeEngine();
    engine->postDanmuAnimation();
    EXPECT_EQ(engine->state(), DanmuManager::Paused);
    EXPECT_EQ(engine->currentIndex(), 0);
}

TEST_F(DanmuManagerTest, SpeedSetsEveryItemAndTheNextMeasuring)
{
    auto engine = makeEngine();
    engine->changeDataArray(items(3));
    engine->setDanmuRunSpeed(25);
    for (const auto& source : engine->dataArray()) EXPECT_EQ(source->runSpeed, 25);
    engine->restartDanmu();
    ASSERT_TRUE(waitForTick());
    EXPECT_DOUBLE_EQ(engine->dataArray()[0]->runTime, kWidth / 25);
    // A comment in flight keeps its speed: it still ends after its own run time.
    engine->setDanmuRunSpeed(75);
    auto first = newest();
    clock->advance(kWidth / 25 - 0.1);
    runUntilIdle();
    EXPECT_EQ(first->state(), DanmuView::Running);
    clock->advance(0.2);
    runUntilIdle();
    EXPECT_EQ(first->state(), DanmuView::Stopped);
}

TEST_F(DanmuManagerTest, SourcesFromShortRecordsUseTheStoredSpeed)
{
    TJSimplifyTsukkomi record;
    record.avatar_thumb_url = "http://a/1.png";
    record.tsukkomi_content = "吐槽";
    record.gender = 2;
    struct Case {
        std::int64_t stored;
        double speed;
    };
    for (const auto& c : std::vector<Case>{{0, 50}, {25, 25}, {75, 75}}) {
        QMCommonManager::saveBarrageSpeed(c.stored);
        auto source = DanmuManager::converTsukkomiIntoDanmuSource(record);
        EXPECT_EQ(source->runSpeed, c.speed);
        EXPECT_EQ(source->content, "吐槽");
        EXPECT_EQ(source->photoUrl, "http://a/1.png");
        EXPECT_TRUE(source->gender);
        EXPECT_EQ(source->textColor, ui::Color::white());
        EXPECT_EQ(source->runTime, 5);
    }
    EXPECT_FALSE(DanmuManager::converTsukkomiIntoDanmuSource(TJSimplifyTsukkomi())->gender);
}

TEST_F(DanmuManagerTest, PauseFreezesEverythingAndResumeGoesOn)
{
    auto engine = makeEngine();
    engine->changeDataArray(items(5, 5));
    engine->restartDanmu();
    ASSERT_TRUE(waitForTick());
    ASSERT_TRUE(tickAfter(1));
    engine->pauseDanmu();
    EXPECT_EQ(engine->state(), DanmuManager::Paused);
    std::vector<double> edges;
    for (const auto& view : flying()) {
        EXPECT_EQ(view->state(), DanmuView::New);
        edges.push_back(view->currentRightX());
    }
    expectNoTickAfter(3);
    for (size_t i = 0; i < edges.size(); ++i) EXPECT_DOUBLE_EQ(flying()[i]->currentRightX(), edges[i]);

    engine->resumeDanmu();
    EXPECT_EQ(engine->state(), DanmuManager::Running);
    for (const auto& view : flying()) EXPECT_EQ(view->state(), DanmuView::Running);
    ASSERT_TRUE(waitForTick()); // at once
    EXPECT_EQ(engine->currentIndex(), 3);
    EXPECT_LT(flying()[0]->currentRightX(), edges[0] + 1e-9);
}

TEST_F(DanmuManagerTest, StopEndsTheTimerAndEveryComment)
{
    auto engine = makeEngine();
    engine->changeDataArray(items(5, 5));
    engine->restartDanmu();
    ASSERT_TRUE(waitForTick());
    ASSERT_TRUE(tickAfter(1));
    const auto lastView = engine->channelArray()[1]->lastView;
    engine->stopDanmu();
    EXPECT_EQ(engine->state(), DanmuManager::Stopped);
    EXPECT_FALSE(engine->hasTimer());
    EXPECT_TRUE(flying().empty());
    EXPECT_EQ(lastView->state(), DanmuView::Stopped);
    EXPECT_EQ(engine->currentIndex(), 2); // left as it was
    expectNoTickAfter(3);

    // A new start makes a new timer and plays the list from the top.
    engine->restartDanmu();
    EXPECT_TRUE(engine->hasTimer());
    ASSERT_TRUE(waitForTick());
    EXPECT_EQ(engine->currentIndex(), 1);
}

TEST_F(DanmuManagerTest, ATickOnItsWayWhenTheEngineStopsIsDropped)
{
    auto engine = makeEngine();
    engine->changeDataArray(items(3));
    engine->restartDanmu(); // the timer fires at once on its own thread
    // Wait for the hand-off without running it.
    for (int i = 0; i < 200000 && !loop->hasPendingWork(); ++i) std::this_thread::yield();
    ASSERT_TRUE(loop->hasPendingWork());
    engine->stopDanmu();
    runUntilIdle();
    EXPECT_EQ(engine->tickCount(), 0u);
    EXPECT_TRUE(flying().empty());
    EXPECT_EQ(engine->state(), DanmuManager::Stopped);
}

TEST_F(DanmuManagerTest, ANewListWhileRunningStartsASecondLaterFromItsTop)
{
    auto engine = makeEngine();
    engine->changeDataArray(items(5, 5));
    engine->restartDanmu();
    ASSERT_TRUE(waitForTick());
    const auto old = newest();
    clock->advance(0.5);
    runUntilIdle();
    auto fresh = items(2, 5);
    engine->changeDataArray(fresh);
    EXPECT_EQ(engine->currentIndex(), 0);
    EXPECT_EQ(engine->state(), DanmuManager::Running);
    EXPECT_NEAR(*engine->timerFireDate(), clock->now() + 1, 1e-6);
    expectNoTickAfter(0.9);
    ASSERT_TRUE(tickAfter(0.1));
    EXPECT_EQ(old->state(), DanmuView::Running); // the old comment flies on
    EXPECT_EQ(newest()->danmuData(), fresh[0]);
}

TEST_F(DanmuManagerTest, ANewListWhilePausedWaitsForTheOwner)
{
    auto engine = makeEngine();
    engine->changeDataArray(items(2));
    engine->restartDanmu();
    ASSERT_TRUE(waitForTick());
    engine->pauseDanmu();
    engine->changeDataArray(items(3));
    EXPECT_EQ(engine->state(), DanmuManager::Paused);
    expectNoTickAfter(5);
    engine->resumeDanmu();
    ASSERT_TRUE(waitForTick());
    EXPECT_EQ(newest()->danmuData(), engine->dataArray()[0]);
}

TEST_F(DanmuManagerTest, OwnCommentInsertedNextFliesInItsColourAndTheRestWhite)
{
    auto engine = makeEngine();
    auto list = items(4);
    for (auto& source : list) source->textColor = ui::Color::rgba(1, 0, 0); // not white yet
    engine->changeDataArray(list);
    engine->restartDanmu();
    ASSERT_TRUE(waitForTick());
    EXPECT_EQ(list[0]->textColor, ui::Color::white());

    auto own = item("own");
    own->textColor = DefaultColor::defaultGreenColor();
    engine->insertNewDanmuSource(own, false);
    EXPECT_EQ(engine->changeIndex(), 1);
    EXPECT_EQ(engine->dataArray()[1], own);

    ASSERT_TRUE(tickAfter(1));
    EXPECT_EQ(newest()->danmuData(), own);
    EXPECT_EQ(own->textColor, DefaultColor::defaultGreenColor());
    EXPECT_EQ(newest()->textLabel()->textColor(), DefaultColor::defaultGreenColor());
    EXPECT_EQ(engine->changeIndex(), -1);
    ASSERT_TRUE(tickAfter(1));
    EXPECT_EQ(newest()->danmuData(), list[1]);
    EXPECT_EQ(list[1]->textColor, ui::Color::white());
}

TEST_F(DanmuManagerTest, OwnCommentAtTheFrontMidListMakesNothingFlyTwice)
{
    auto engine = makeEngine();
    auto list = items(3);
    engine->changeDataArray(list);
    engine->restartDanmu();
    ASSERT_TRUE(waitForTick());
    ASSERT_TRUE(tickAfter(1));
    ASSERT_EQ(engine->currentIndex(), 2);

    auto own = item("own");
    own->textColor = DefaultColor::defaultGreenColor();
    engine->insertNewDanmuSource(own, true);
    EXPECT_EQ(engine->dataArray().front(), own);
    EXPECT_EQ(engine->changeIndex(), 0);
    EXPECT_EQ(engine->currentIndex(), 3);

    std::vector<std::shared_ptr<DanmuDataSource>> flown;
    auto record = [&] { flown.push_back(newest()->danmuData()); };
    ASSERT_TRUE(tickAfter(1));
    record();                  // list[2], not list[1] again
    ASSERT_TRUE(tickAfter(1)); // past the end
    EXPECT_EQ(engine->state(), DanmuManager::Paused);
    engine->resumeDanmu();
    ASSERT_TRUE(waitForTick());
    record(); // the list comes back to its top: the reader's comment, in its colour
    EXPECT_EQ(flown, (std::vector<std::shared_ptr<DanmuDataSource>>{list[2], own}));
    EXPECT_EQ(own->textColor, DefaultColor::defaultGreenColor());
}

TEST_F(DanmuManagerTest, InsertionBeforeTheFirstStartGoesToTheFront)
{
    auto engine = makeEngine();
    engine->changeDataArray(items(2));
    // changeDataArray rewinds to 0; a fresh engine that never had a list is at -1.
    auto fresh = DanmuManager::create();
    fresh->setDanmuFrame(kFrame);
    auto own = item("own");
    fresh->insertNewDanmuSource(own, false);
    EXPECT_EQ(fresh->dataArray().size(), 1u);
    EXPECT_EQ(fresh->changeIndex(), 0);
    EXPECT_EQ(fresh->currentIndex(), -1);
}

TEST_F(DanmuManagerTest, ShowingSlidesInThenRestartsAndHidingSlidesOutThenStops)
{
    auto engine = makeEngine();
    engine->changeDataArray(items(3));
    engine->danmuView()->setFrame({0, 667, 375, 125});
    engine->showDanmuView(true);
    EXPECT_EQ(engine->state(), DanmuManager::Stopped); // not before the slide ends
    EXPECT_EQ(engine->danmuView()->presentationFrame().origin.y, 667);
    clock->advance(0.3);
    runUntilIdle();
    EXPECT_EQ(engine->danmuView()->frame(), kFrame);
    EXPECT_EQ(engine->state(), DanmuManager::Running);
    ASSERT_TRUE(waitForTick());
    EXPECT_EQ(flying().size(), 1u);

    engine->showDanmuView(false);
    clock->advance(0.3);
    runUntilIdle();
    EXPECT_EQ(engine->state(), DanmuManager::Stopped);
    EXPECT_EQ(engine->danmuView()->superview(), nullptr);
    EXPECT_EQ(engine->danmuView()->frame(), (ui::Rect{0, 667, 375, 125}));
    EXPECT_TRUE(flying().empty());
}

TEST_F(DanmuManagerTest, ShowingWhenAlreadyInPlaceRestartsAtOnce)
{
    auto engine = makeEngine();
    engine->changeDataArray(items(3));
    engine->showDanmuView(true);
    EXPECT_EQ(engine->state(), DanmuManager::Running);
    EXPECT_FALSE(engine->danmuView()->hasAnimations());
    ASSERT_TRUE(waitForTick());
}

TEST_F(DanmuManagerTest, RestartClearsTheOverlayButKeepsTheButtons)
{
    auto engine = makeEngine();
    engine->changeDataArray(items(4, 5));
    engine->restartDanmu();
    ASSERT_TRUE(waitForTick());
    ASSERT_TRUE(tickAfter(1));
    const auto oldLanes = engine->channelArray();
    engine->restartDanmu();
    EXPECT_TRUE(engine->channelArray()[0]->lastView == nullptr);
    EXPECT_NE(engine->channelArray()[0], oldLanes[0]);
    EXPECT_EQ(engine->currentIndex(), 0);
    ASSERT_TRUE(waitForTick()); // the existing timer fires at once
    EXPECT_EQ(flying().size(), 1u);
    EXPECT_EQ(newest()->currentChannel, 0);
    EXPECT_EQ(engine->sendBtn()->superview(), engine->danmuView());
    EXPECT_EQ(engine->closeBtn()->superview(), engine->danmuView());
}

TEST_F(DanmuManagerTest, TheEngineCanGoAwayWhileItsTimerRuns)
{
    auto engine = makeEngine();
    engine->changeDataArray(items(3));
    engine->restartDanmu();
    ASSERT_TRUE(waitForTick());
    const auto overlay = engine->danmuView();
    auto commentsOnOverlay = [&] {
        std::set<const ui::View*> views;
        for (const auto& view : overlay->subviews())
            if (std::dynamic_pointer_cast<DanmuView>(view)) views.insert(view.get());
        return views;
    };
    const auto before = commentsOnOverlay();
    ASSERT_FALSE(before.empty());
    clock->advance(1);
    std::weak_ptr<DanmuManager> gone = engine;
    this->engine.reset();
    engine.reset();
    // Nothing the timer's thread holds keeps the engine alive.
    EXPECT_TRUE(gone.expired());
    // A beat on its way finds no engine: no new comment appears on the overlay it left.
    // The timer's thread was joined when the engine went, so what it handed over is on
    // the main loop already.
    runUntilIdle();
    clock->advance(1);
    runUntilIdle();
    for (const auto* view : commentsOnOverlay()) EXPECT_TRUE(before.count(view)) << "a comment flew after the engine went";
}

} // namespace
