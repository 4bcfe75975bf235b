/*
 * Feeds touches and clock steps into a window and checks when gesture recognisers fire and what
 * the touched view still hears. A full-size recording view receives the raw touches, so its list
 * shows whether a recogniser cancelled the touch or left it alone. Time moves only through
 * advance(), which lets the tests place double taps, long presses and velocities exactly.
 */
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "tests/platform/ui/UITest.h"

using namespace ui;

namespace {

class Gestures : public test::UITest {
protected:
    Gestures()
    {
        pad = std::make_shared<test::RecordingView>(Rect{0, 0, 375, 667});
        window->addSubview(pad);
    }
    std::shared_ptr<test::RecordingView> pad;
};

} // namespace

TEST_F(Gestures, TapFiresOnReleaseAndCancelsTheViewsTouch)
{
    int taps = 0;
    auto tap = TapGestureRecognizer::create([&](GestureRecognizer& r) {
        EXPECT_EQ(r.state(), GestureState::Ended);
        ++taps;
    });
    pad->addGestureRecognizer(tap);
    window->sendTouchBegan({100, 100});
    EXPECT_EQ(taps, 0);
    window->sendTouchEnded({103, 102});
    EXPECT_EQ(taps, 1);
    // The tap is decided at the release, so the view has already heard the start and gets a cancel
    // in place of the end.
    EXPECT_EQ(pad->events, (std::vector<std::string>{"began", "cancelled"}));
    EXPECT_EQ(tap->state(), GestureState::Possible) << "ready for the next touch";

    pad->events.clear();
    tap->setCancelsTouchesInView(false);
    window->tap({100, 100});
    EXPECT_EQ(taps, 2);
    EXPECT_EQ(pad->events, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(Gestures, TapFailsWhenTheFingerTravels)
{
    int taps = 0;
    pad->addGestureRecognizer(TapGestureRecognizer::create([&](GestureRecognizer&) { ++taps; }));
    window->drag({100, 100}, {100, 160});
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(pad->events.back(), "ended") << "a failed recogniser leaves the touch to the view";
}

TEST_F(Gestures, DoubleTapNeedsTwoQuickTaps)
{
    int doubles = 0;
    auto tap = TapGestureRecognizer::create([&](GestureRecognizer&) { ++doubles; });
    // Two taps within 0.2 seconds count, 0.5 seconds apart they do not.
    tap->numberOfTapsRequired = 2;
    pad->addGestureRecognizer(tap);

    window->tap({50, 50});
    advance(0.2);
    window->tap({52, 50});
    EXPECT_EQ(doubles, 1);

    // The pair above is used up, so this tap starts a new count and is not a third one.
    window->tap({50, 50});
    advance(0.5); // too slow
    window->tap({50, 50});
    EXPECT_EQ(doubles, 1);
    advance(0.1);
    window->tap({50, 50}); // pairs with the slow second tap
    EXPECT_EQ(doubles, 2);

    window->tap({50, 50});
    advance(0.1);
    // The pause of 0.1 seconds is short enough, so distance alone must prevent this pair.
    window->tap({250, 400}); // too far from the first
    EXPECT_EQ(doubles, 2);
}

TEST_F(Gestures, SwipeDirections)
{
    struct Case {
        Point from, to;
        // A mask of allowed directions; the direction actually found is compared only where the
        // stroke is recognised.
        unsigned allowed;
        bool recognised;
        SwipeDirection direction;
    };
    // A slight slant is tolerated, such as 10 points down over 200 across, but 80 down over 100
    // across is refused, and so is a stroke of only 30 points.
    const Case cases[] = {
        {{300, 300}, {100, 310}, SwipeLeft, true, SwipeLeft},
        {{100, 300}, {300, 290}, SwipeRight | SwipeLeft, true, SwipeRight},
        {{200, 500}, {205, 200}, SwipeUp, true, SwipeUp},
        {{200, 200}, {190, 500}, SwipeDown | SwipeUp, true, SwipeDown},
        {{300, 300}, {100, 310}, SwipeRight, false, SwipeRight},  // wrong way
        {{100, 100}, {130, 105}, SwipeRight, false, SwipeRight},  // too short
        {{100, 100}, {200, 180}, SwipeRight, false, SwipeRight},  // too diagonal
    };
    for (const auto& c : cases) {
        int fired = 0;
        auto swipe = SwipeGestureRecognizer::create(c.allowed, [&](GestureRecognizer&) { ++fired; });
        pad->addGestureRecognizer(swipe);
        window->drag(c.from, c.to, 4);
        EXPECT_EQ(fired, c.recognised ? 1 : 0) << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
        if (c.recognised) {
            EXPECT_EQ(swipe->recognizedDirection(), c.direction);
        }
        // Without the removal, recognisers of earlier cases would compete for the next stroke.
        pad->removeGestureRecognizer(swipe);
    }
}

TEST_F(Gestures, SlowStrokeIsNoSwipe)
{
    int fired = 0;
    pad->addGestureRecognizer(SwipeGestureRecognizer::create(SwipeLeft, [&](GestureRecognizer&) { ++fired; }));
    window->sendTouchBegan({300, 300});
    // The stroke is long and straight enough for a swipe; only the 0.8 seconds before it moves
    // rule it out.
    advance(0.8);
    window->sendTouchMoved({100, 300});
    window->sendTouchEnded({100, 300});
    EXPECT_EQ(fired, 0);
}

TEST_F(Gestures, PanReportsTranslationAndVelocity)
{
    std::vector<GestureState> states;
    Point lastTranslation;
    auto pan = PanGestureRecognizer::create([&](GestureRecognizer& r) {
        states.push_back(r.state());
        lastTranslation = static_cast<PanGestureRecognizer&>(r).translationInView(nullptr);
    });
    pad->addGestureRecognizer(pan);
    window->sendTouchBegan({100, 100});
    window->sendTouchMoved({104, 100}); // under the threshold
    EXPECT_TRUE(states.empty());
    advance(0.1);
    window->sendTouchMoved({130, 90});
    advance(0.1);
    window->sendTouchMoved({150, 80});
    // Translation is measured from the first touch, including the 4 points before the pan began:
    // 150 - 100 = 50 and 80 - 100 = -20.
    EXPECT_EQ(lastTranslation, (Point{50, -20}));
    Point v = pan->velocityInView(nullptr);
    // The last step alone counts here: 20 points in 0.1 seconds is 200 a second, and -10 points is
    // -100. The average since the touch-down would be 250.
    EXPECT_NEAR(v.x, 200, 1e-2);
    EXPECT_NEAR(v.y, -100, 1e-2);

    // A scaled view reads the same movement in its own units.
    auto half = View::create({0, 0, 100, 100});
    half->setTransform(AffineTransform::scale(2, 2));
    window->addSubview(half);
    // The view is scaled by 2, so 50 points on screen are 25 of its own and -20 are -10.
    EXPECT_EQ(pan->translationInView(half), (Point{25, -10}));

    // The count restarts from the finger's present place, so a release at the same point reports
    // zero.
    pan->setTranslation({0, 0}, nullptr);
    window->sendTouchEnded({150, 80});
    EXPECT_EQ(states, (std::vector<GestureState>{GestureState::Began, GestureState::Changed, GestureState::Ended}));
    EXPECT_EQ(lastTranslation, (Point{0, 0}));
    // The view hears the small move under the threshold, then the cancel when the pan begins, and
    // nothing after that.
    EXPECT_EQ(pad->events, (std::vector<std::string>{"began", "moved", "cancelled"}));
}

TEST_F(Gestures, LongPressWaitsForTheClock)
{
    std::vector<GestureState> states;
    auto press = LongPressGestureRecognizer::create([&](GestureRecognizer& r) { states.push_back(r.state()); });
    pad->addGestureRecognizer(press);

    window->sendTouchBegan({100, 100});
    advance(0.3);
    window->sendTouchEnded({100, 100});
    // The further second shows that lifting the finger also ended the wait.
    advance(1);
    EXPECT_TRUE(states.empty()) << "released too soon";

    window->sendTouchBegan({100, 100});
    // The press begins from the clock alone, with no new touch event. After that, moving 20 points
    // is a change and no failure.
    advance(0.6);
    EXPECT_EQ(states, (std::vector<GestureState>{GestureState::Began}));
    window->sendTouchMoved({120, 100});
    window->sendTouchEnded({120, 100});
    EXPECT_EQ(states, (std::vector<GestureState>{GestureState::Began, GestureState::Changed, GestureState::Ended}));
    EXPECT_EQ(pad->events.back(), "cancelled");
}

TEST_F(Gestures, OneRecogniserWinsAndOthersFail)
{
    int taps = 0, presses = 0;
    pad->addGestureRecognizer(TapGestureRecognizer::create([&](GestureRecognizer&) { ++taps; }));
    pad->addGestureRecognizer(LongPressGestureRecognizer::create([&](GestureRecognizer&) { ++presses; }));
    window->sendTouchBegan({100, 100});
    advance(0.6);
    window->sendTouchEnded({100, 100});
    EXPECT_EQ(presses, 2); // began, ended
    // The long press had already won the touch, so its release is no tap. The next tap shows that
    // the other recogniser is ready again.
    EXPECT_EQ(taps, 0);
    window->tap({100, 100});
    EXPECT_EQ(taps, 1);
}

TEST_F(Gestures, RecognisersOfAncestorsSeeTouchesOfTheirSubviews)
{
    int taps = 0;
    auto child = std::make_shared<test::RecordingView>(Rect{10, 10, 50, 50});
    pad->addSubview(child);
    auto tap = TapGestureRecognizer::create([&](GestureRecognizer& r) {
        ++taps;
        EXPECT_EQ(r.view(), pad);
        Point p = r.locationInView(child);
        // The point {20, 20} in the window, less the child's origin {10, 10}, is {10, 10} in the
        // child.
        EXPECT_EQ(p, (Point{10, 10}));
    });
    pad->addGestureRecognizer(tap);
    window->tap({20, 20});
    EXPECT_EQ(taps, 1);

    // Taken off at run time, it hears nothing more; the touch reaches the view.
    pad->removeGestureRecognizer(tap);
    EXPECT_EQ(tap->view(), nullptr);
    child->events.clear();
    window->tap({20, 20});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(child->events, (std::vector<std::string>{"began", "ended"}));

    // A disabled recogniser and one whose shouldBegin says no do nothing either.
    auto again = TapGestureRecognizer::create([&](GestureRecognizer&) { ++taps; });
    pad->addGestureRecognizer(again);
    again->setEnabled(false);
    window->tap({20, 20});
    again->setEnabled(true);
    // The recogniser is enabled again here, so this veto is the only thing that stops the second
    // tap.
    again->shouldBegin = [](GestureRecognizer&) { return false; };
    window->tap({20, 20});
    EXPECT_EQ(taps, 1);
}

TEST_F(Gestures, ActionMayRemoveItsOwnRecogniser)
{
    int taps = 0;
    // Declared before it is assigned so that the action can capture it by reference and find the
    // finished recogniser when it runs.
    std::shared_ptr<TapGestureRecognizer> tap;
    tap = TapGestureRecognizer::create([&](GestureRecognizer&) {
        ++taps;
        // The view gives up its recogniser while the action is still running; the local pointer
        // keeps the object alive meanwhile.
        pad->removeGestureRecognizer(tap);
    });
    pad->addGestureRecognizer(tap);
    window->tap({20, 20});
    window->tap({20, 20});
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(pad->gestureRecognizers().empty());
}

TEST_F(Gestures, BackdropIgnoresTouchesOnItsPanel)
{
    int closes = 0;
    auto backdrop = View::create({0, 0, 375, 667});
    window->addSubview(backdrop);
    auto panel = View::create({0, 467, 375, 200});
    backdrop->addSubview(panel);
    auto tap = TapGestureRecognizer::create([&](GestureRecognizer&) { ++closes; });
    // The backdrop owns the recogniser, so a strong capture here would form a cycle and keep both
    // alive. Comparing the touched view with the backdrop turns away touches that land on the
    // panel, although the recogniser of an ancestor would otherwise see them.
    tap->shouldReceiveTouch = [weak = std::weak_ptr<View>(backdrop)](GestureRecognizer&, const Touch& touch) {
        return touch.view.lock() == weak.lock();
    };
    backdrop->addGestureRecognizer(tap);
    // The panel covers y from 467 to 667, so this tap lands on it, and the one at y = 100 lands on
    // the bare backdrop.
    window->tap({100, 500});
    EXPECT_EQ(closes, 0);
    window->tap({100, 100});
    EXPECT_EQ(closes, 1);
}
