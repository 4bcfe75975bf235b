/*
 * Moves view animations along on a test clock and compares three things at chosen moments: the
 * model value, which holds the end value as soon as animate returns, the presentation value, which
 * is what would be seen then, and the flag handed to the completion. A test starts an animation,
 * steps time with advance and reads the view between steps; runUntilIdle lets the loop deliver a
 * completion that is due without waiting for the duration. The later tests count the frames asked
 * of the shared Animator, to show that a view out of sight costs none. That frame count is a
 * running total, so it is compared as a difference from a reading taken before.
 */
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/View.h"
#include "tests/platform/ui/UITest.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

using namespace ui;

namespace {

// The fixture's view is 100 by 50 at the window's origin, so its centre starts at (50, 25). The
// expected positions follow from that: half of a linear move to centre x 250 is seen at 50 + 200 /
// 2 = 150.
class Animations : public test::UITest {
protected:
    Animations()
    {
        view = View::create({0, 0, 100, 50});
        window->addSubview(view);
    }
    // The completion's flag, once it has run.
    std::function<void(bool)> record(std::optional<bool>& into, int* calls = nullptr)
    {
        // The closure holds a reference to the optional and a bare pointer to the counter, so both
        // must outlive the animation. An empty optional means the completion has not run, which
        // keeps "not yet" apart from "ran with false".
        return [&into, calls](bool finished) {
            into = finished;
            if (calls) ++*calls;
        };
    }
    View::Ptr view;
};

} // namespace

TEST_F(Animations, LinearMoveReadInFlight)
{
    std::optional<bool> finished;
    int calls = 0;
    View::animate(1.0, 0, AnimationOptions::linear(), [&] { view->setFrame({200, 0, 100, 50}); }, record(finished, &calls));
    EXPECT_EQ(view->frame(), (Rect{200, 0, 100, 50})) << "the model changes at once";
    EXPECT_EQ(view->presentationFrame(), (Rect{0, 0, 100, 50}));

    // A quarter of the second over a distance of 200 gives 50. The next step brings the clock to
    // 0.75 and so to 150, and the third to 1.05, just past the end.
    advance(0.25);
    EXPECT_NEAR(view->presentationFrame().origin.x, 50, 1e-4);
    EXPECT_FALSE(finished.has_value());
    advance(0.5);
    EXPECT_NEAR(view->presentationFrame().origin.x, 150, 1e-4);
    advance(0.3);
    // Past the end there is nothing left to interpolate, so the frame is compared exactly and not
    // within a tolerance.
    EXPECT_EQ(view->presentationFrame(), (Rect{200, 0, 100, 50}));
    EXPECT_EQ(finished, std::optional<bool>(true));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(view->hasAnimations());
    advance(1);
    EXPECT_EQ(calls, 1) << "a completion runs exactly once";
}

TEST_F(Animations, EaseInOutIsSlowAtTheEnds)
{
    // This overload takes no options and eases at both ends. Alpha runs from 1 to 0, so 1 minus
    // the presentation alpha is the progress made; after a tenth of the time it must be above 0
    // but below the 0.1 that a linear curve would give.
    View::animate(1.0, [&] { view->setAlpha(0); });
    advance(0.1);
    double early = 1 - view->presentationAlpha();
    EXPECT_GT(early, 0);
    EXPECT_LT(early, 0.1);
    advance(0.4);
    // The curve is symmetric, so half the time is exactly half the way, and the tolerance can be
    // tight.
    EXPECT_NEAR(view->presentationAlpha(), 0.5, 1e-6);
    EXPECT_EQ(view->alpha(), 0);
    // Ease in and ease out mirror each other: at half time one has done about 0.315 and the other
    // 1 - 0.315 = 0.685.
    EXPECT_NEAR(applyCurve(AnimationCurve::EaseIn, 0.5), 0.315, 0.01);
    EXPECT_NEAR(applyCurve(AnimationCurve::EaseOut, 0.5), 0.685, 0.01);
    EXPECT_EQ(applyCurve(AnimationCurve::EaseInOut, 1.0), 1.0);
}

TEST_F(Animations, RemoveAllAnimationsCancels)
{
    std::optional<bool> finished;
    View::animate(1.0, 0, AnimationOptions::linear(), [&] { view->setCenter({250, 25}); }, record(finished));
    advance(0.5);
    EXPECT_NEAR(view->presentationCenter().x, 150, 1e-4);
    // Freeze where it was seen, as a paused bullet comment does.
    Rect seen = view->presentationFrame();
    // The presentation frame has to be read before the removal. The model has stood at centre x
    // 250 since the animate call, and the view shows its model once no animation is left, so
    // without this write it would jump to the end.
    view->setFrame(seen);
    view->removeAllAnimations();
    // The flag is looked at only after the loop has run, so the test does not ask for the
    // completion to run inside removeAllAnimations.
    runUntilIdle();
    EXPECT_EQ(finished, std::optional<bool>(false));
    EXPECT_EQ(view->presentationFrame(), seen);
    EXPECT_FALSE(view->hasAnimations());
}

TEST_F(Animations, NewAnimationOfAPropertyCutsTheOldOneShort)
{
    std::optional<bool> first, second;
    View::animate(1.0, 0, AnimationOptions::linear(), [&] { view->setCenter({250, 25}); }, record(first));
    advance(0.5); // seen at x = 150
    // Going from the seen 150 to 50, the new move is at 100 after half its second. Starting from
    // the old model value of 250 would put it at 150 there, and show a jump at the start.
    View::animate(1.0, 0, AnimationOptions::linear(), [&] { view->setCenter({50, 25}); }, record(second));
    runUntilIdle();
    EXPECT_EQ(first, std::optional<bool>(false));
    EXPECT_NEAR(view->presentationCenter().x, 150, 1e-4) << "starts from where it was seen";
    advance(0.5);
    EXPECT_NEAR(view->presentationCenter().x, 100, 1e-4);
    advance(0.6);
    EXPECT_EQ(second, std::optional<bool>(true));

    // Animating another property leaves a running one alone.
    std::optional<bool> move, fade;
    // The two animations run side by side on different properties: at 0.6 s the half-second fade
    // is over while the one-second move goes on, and at 1.1 s the move has ended as finished too.
    View::animate(1.0, [&] { view->setCenter({0, 0}); }, record(move));
    View::animate(0.5, [&] { view->setAlpha(0.5); }, record(fade));
    advance(0.6);
    EXPECT_EQ(fade, std::optional<bool>(true));
    EXPECT_FALSE(move.has_value());
    advance(0.5);
    EXPECT_EQ(move, std::optional<bool>(true));
}

TEST_F(Animations, DelayHoldsTheOldValue)
{
    std::optional<bool> finished;
    View::animate(0.25, 0.5, AnimationOptions::linear(), [&] { view->setAlpha(0); }, record(finished));
    // The delay of 0.5 comes before the duration of 0.25. At 0.4 the view still waits at alpha 1,
    // at 0.625 it is half way through the fade, and at 0.825 it is past the end at 0.75.
    advance(0.4);
    EXPECT_EQ(view->presentationAlpha(), 1);
    advance(0.225);
    EXPECT_NEAR(view->presentationAlpha(), 0.5, 1e-4);
    advance(0.2);
    EXPECT_EQ(view->presentationAlpha(), 0);
    EXPECT_EQ(finished, std::optional<bool>(true));
}

TEST_F(Animations, NothingToAnimateStillCompletes)
{
    std::optional<bool> same, zero;
    // Alpha is 1 already, so this block changes nothing. Its completion must still come, with
    // true, or callers that carry on from a completion would wait for ever.
    View::animate(0.25, [&] { view->setAlpha(1); }, record(same));
    // A duration of zero shows the new value at once, but the completion is checked only after the
    // loop has had a turn.
    View::animate(0, [&] { view->setAlpha(0.3); }, record(zero));
    EXPECT_EQ(view->presentationAlpha(), 0.3);
    EXPECT_FALSE(same.has_value()) << "not inside the call";
    runUntilIdle();
    EXPECT_EQ(same, std::optional<bool>(true));
    EXPECT_EQ(zero, std::optional<bool>(true));

    std::optional<bool> quiet;
    // The inner call switches animation off for its own block, so the centre jumps straight to (9,
    // 9). The outer animate is left with nothing to animate and still reports finished.
    View::animate(1, [&] { View::performWithoutAnimation([&] { view->setCenter({9, 9}); }); }, record(quiet));
    EXPECT_EQ(view->presentationCenter(), (Point{9, 9}));
    runUntilIdle();
    EXPECT_EQ(quiet, std::optional<bool>(true));
}

TEST_F(Animations, CompletionMayChainAnotherAnimation)
{
    std::optional<bool> second;
    View::animate(0.25, [&] { view->setAlpha(0); }, [&](bool) {
        View::animate(0.25, 0, AnimationOptions::linear(), [&] { view->setAlpha(1); }, record(second));
    });
    // The first fade ends at 0.25, within this step, and its completion starts the second. The
    // model alpha is therefore back at 1 although the view is still seen near 0.
    advance(0.3);
    EXPECT_EQ(view->alpha(), 1);
    // The second fade counts from the end of the previous step: 0.1 / 0.25 = 0.4. Counted from
    // 0.25, when the first was due to end, it would be at 0.6 and outside the tolerance.
    advance(0.1);
    EXPECT_NEAR(view->presentationAlpha(), 0.4, 0.05); // in flight back up
    advance(0.3);
    EXPECT_EQ(second, std::optional<bool>(true));
}

TEST_F(Animations, EndlessRotationUntilRemoved)
{
    std::optional<bool> finished;
    BasicAnimation spin;
    // With a start of 0 and a change of pi, one cycle of a second is half a turn. The infinite
    // repeat count means it has no end of its own, so the completion can come only when the
    // animation is taken away.
    spin.keyPath = BasicAnimation::KeyPath::RotationZ;
    spin.fromValue = 0;
    spin.byValue = std::numbers::pi;
    spin.duration = 1;
    spin.repeatCount = std::numeric_limits<double>::infinity();
    spin.completion = record(finished);
    view->addAnimation("rotation", spin);
    EXPECT_EQ(view->animationKeys(), (std::vector<std::string>{"rotation"}));
    advance(10.5); // many cycles later, half way through one
    // At 10.5 s the eleventh cycle is half done, so the angle is pi / 2. atan2 of b and a reads
    // that angle back out of the rotation matrix.
    AffineTransform t = view->presentationTransform();
    EXPECT_NEAR(std::atan2(t.b, t.a), std::numbers::pi / 2, 1e-6);
    EXPECT_TRUE(view->transform().isIdentity()) << "the model transform is untouched";
    EXPECT_FALSE(finished.has_value());
    view->removeAnimation("rotation");
    runUntilIdle();
    EXPECT_EQ(finished, std::optional<bool>(false));
    EXPECT_TRUE(view->presentationTransform().isIdentity());
}

TEST_F(Animations, RepeatWithAutoreverse)
{
    AnimationOptions options = AnimationOptions::linear();
    options.repeat = true;
    options.autoreverse = true;
    View::animate(1, 0, options, [&] { view->setAlpha(0); });
    // One pass takes a second each way. At 0.25 alpha has fallen from 1 to 0.75; at 1.75 it is
    // three quarters of the way back from 0, which is 0.75 again.
    advance(0.25);
    EXPECT_NEAR(view->presentationAlpha(), 0.75, 1e-4);
    advance(1.5); // 1.75: on the way back
    EXPECT_NEAR(view->presentationAlpha(), 0.75, 1e-4);
    EXPECT_TRUE(view->hasAnimations());
}

TEST_F(Animations, MoveInFromTopTransition)
{
    std::optional<bool> finished;
    Transition move;
    move.type = TransitionType::MoveIn;
    move.subtype = TransitionSubtype::FromTop;
    move.duration = 0.3;
    move.curve = AnimationCurve::Linear;
    move.completion = record(finished);
    view->addTransition(move);
    // The view is 50 high and starts one whole height above its place, before any time has passed.
    // Half of the 0.3 s leaves it at -25, and at 0.35 the offset is gone.
    EXPECT_NEAR(view->presentationTransform().ty, -50, 1e-4);
    advance(0.15);
    EXPECT_NEAR(view->presentationTransform().ty, -25, 1e-4);
    advance(0.2);
    EXPECT_TRUE(view->presentationTransform().isIdentity());
    EXPECT_EQ(finished, std::optional<bool>(true));

    Transition fade;
    fade.type = TransitionType::Fade;
    fade.duration = 0.2;
    fade.curve = AnimationCurve::Linear;
    view->addTransition(fade);
    // Half way through the 0.2 s fade the view is seen at half of its own alpha of 1.
    advance(0.1);
    EXPECT_NEAR(view->presentationAlpha(), 0.5, 1e-4);
}

TEST_F(Animations, ReleasedViewEndsItsAnimationsUnfinished)
{
    std::optional<bool> finished;
    auto loose = View::create({0, 0, 10, 10});
    View::animate(1, [&] { loose->setAlpha(0); }, record(finished));
    // The block ran inside animate and caught the pointer by reference, so this drops the test's
    // only owner of the view. The animation does not keep the view alive, and the completion gets
    // false even though its full second goes by.
    loose.reset();
    advance(2);
    EXPECT_EQ(finished, std::optional<bool>(false));
}

TEST_F(Animations, TimerDrivesCompletionWithoutReadingTheView)
{
    int calls = 0;
    for (int i = 0; i < 3; ++i) {
        auto v = View::create({0, 0, 10, 10});
        window->addSubview(v);
        // A finished animation adds 1 and a cut one adds 100, so one number checks both how many
        // completions ran and their flags. The durations are 0.25, 0.5 and 0.75, so one is over at
        // 0.3 and all three at 0.8. The window keeps each view alive after v goes out of scope,
        // and no presentation value is read on the way.
        View::animate(0.25 * (i + 1), [&] { v->setCenter({100, 100}); }, [&](bool f) { calls += f ? 1 : 100; });
    }
    EXPECT_EQ(Animator::shared().animatingViewCount(), 3u);
    advance(0.3);
    EXPECT_EQ(calls, 1);
    advance(0.5);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(Animator::shared().animatingViewCount(), 0u);
}

namespace {

// What a still window would be asked to draw over a second of frames: the animator's
// frames and the views that ask for frames at its end.
struct FramesAsked {
    size_t frames = 0;
    size_t animatingViews = 0;
};

class UnseenAnimations : public Animations {
protected:
    // Lets work already queued finish before the first reading, so it is not counted. Time then
    // moves in sixty small steps and not in one of a second, which gives each frame the chance to
    // ask for the next.
    FramesAsked overASecond()
    {
        loop->runUntilIdle();
        const size_t before = Animator::shared().framesAsked();
        for (int i = 0; i < 60; ++i) advance(1.0 / 60);
        return {Animator::shared().framesAsked() - before, Animator::shared().animatingViewCount()};
    }
};

} // namespace

// A spinner that cannot be seen (taken out of the window with its panel, under a hidden or
// wholly transparent view, or transparent itself, under an opaque sheet drawn over it, in
// a window minimised or wholly covered by another) asks for no frame; seen again, it turns
// again.
TEST_F(UnseenAnimations, ASpinnerOutOfSightAsksForNoFrame)
{
    enum class How {
        PanelRemoved,
        PanelHidden,
        PanelTransparent,
        SpinnerTransparent,
        SpinnerHidden,
        UnderASheet,
        WindowMinimized,
        WindowCovered
    };
    const struct {
        const char* what;
        How how;
    } cases[] = {
        {"the panel taken out of the window", How::PanelRemoved},
        {"the panel hidden", How::PanelHidden},
        {"the panel wholly transparent", How::PanelTransparent},
        {"the spinner wholly transparent", How::SpinnerTransparent},
        {"the spinner hidden", How::SpinnerHidden},
        {"an opaque sheet over the panel", How::UnderASheet},
        {"the window minimised", How::WindowMinimized},
        {"the window wholly covered by another", How::WindowCovered},
    };
    // One sheet serves every case. It is larger than the 100 by 100 panel and has an opaque
    // background, so while it lies on top nothing of the spinner can show.
    auto sheet = View::create({0, 0, 200, 300});
    sheet->setBackgroundColor(Color::white());
    for (const auto& c : cases) {
        auto panel = View::create({0, 0, 100, 100});
        window->addSubview(panel);
        auto spinner = ActivityIndicatorView::create();
        panel->addSubview(spinner);
        spinner->startAnimating();
        // Each case first proves that its spinner asks for frames while in sight; otherwise the
        // zero expected later would mean nothing. Thirty of sixty is a loose floor, so the test
        // does not fix the exact rate.
        const FramesAsked seen = overASecond();
        EXPECT_GE(seen.frames, 30u) << c.what << ": in sight it turns";
        EXPECT_EQ(seen.animatingViews, 1u) << c.what;

        // Applies the case's way of hiding with true and undoes it with false, so the same steps
        // serve all cases.
        const auto setUnseen = [&](bool unseen) {
            switch (c.how) {
            case How::PanelRemoved:
                if (unseen) panel->removeFromSuperview();
                else window->addSubview(panel);
                break;
            case How::PanelHidden: panel->setHidden(unseen); break;
            case How::PanelTransparent: panel->setAlpha(unseen ? 0 : 1); break;
            case How::SpinnerTransparent: spinner->setAlpha(unseen ? 0 : 1); break;
            case How::SpinnerHidden: spinner->setHidden(unseen); break;
            case How::UnderASheet:
                if (unseen) window->addSubview(sheet);
                else sheet->removeFromSuperview();
                break;
            case How::WindowMinimized:
                window->setDisplay(unseen ? Window::Display::Minimized : Window::Display::Shown);
                break;
            case How::WindowCovered:
                window->setDisplay(unseen ? Window::Display::Covered : Window::Display::Shown);
                break;
            }
        };
        setUnseen(true);
        advance(1.0 / 60); // the frame that shows it gone
        const FramesAsked unseen = overASecond();
        EXPECT_EQ(unseen.frames, 0u) << c.what << ": frames asked for a spinner out of sight";
        EXPECT_EQ(unseen.animatingViews, 0u) << c.what;
        // The spinner keeps its animating state while no frames are asked, which is why nobody has
        // to call startAnimating again once it is back in sight.
        EXPECT_TRUE(spinner->isAnimating()) << c.what;

        setUnseen(false);
        const FramesAsked again = overASecond();
        EXPECT_GE(again.frames, 30u) << c.what << ": seen again, it turns again";
        EXPECT_EQ(again.animatingViews, 1u) << c.what;
        // Takes this case's spinner away and lets a frame show it gone. Left in the window, it
        // would be counted with the next one and break the expected count of 1.
        panel->removeFromSuperview();
        advance(1.0 / 60);
    }
}

// An animation out of sight still ends on time, its completion told, with no frame asked on
// the way; a view that comes into sight (shown, faded in) asks for frames again.
TEST_F(UnseenAnimations, AnAnimationOutOfSightEndsOnTimeWithoutFrames)
{
    view->setHidden(true);
    std::optional<bool> finished;
    View::animate(0.5, 0, AnimationOptions::linear(), [&] { view->setCenter({200, 200}); }, record(finished));
    EXPECT_EQ(Animator::shared().animatingViewCount(), 0u);
    const size_t before = Animator::shared().framesAsked();
    // Twenty-four steps of a sixtieth make 0.4 s, still short of the 0.5 s duration. The step of
    // 0.2 after them passes the end, and the completion comes although no frame was asked up to
    // then.
    for (int i = 0; i < 24; ++i) advance(1.0 / 60);
    EXPECT_EQ(Animator::shared().framesAsked(), before) << "frames asked for a hidden view's move";
    EXPECT_FALSE(finished.has_value());
    advance(0.2);
    EXPECT_EQ(finished, std::optional<bool>(true)) << "the move ends on time";

    // Under a transparent view that fades in: the fade brings the spinner into sight.
    auto panel = View::create({0, 0, 100, 100});
    window->addSubview(panel);
    // The panel hides its spinner through its own alpha of 0; the spinner itself is neither hidden
    // nor transparent.
    panel->setAlpha(0);
    auto spinner = ActivityIndicatorView::create();
    panel->addSubview(spinner);
    spinner->startAnimating();
    advance(1.0 / 60);
    EXPECT_EQ(Animator::shared().animatingViewCount(), 0u);
    View::animate(0.25, [&] { panel->setAlpha(1); });
    loop->runUntilIdle(); // the turn that looks at what came into sight
    EXPECT_EQ(Animator::shared().animatingViewCount(), 2u) << "the fading panel and the spinner in it";
    // The fade of 0.25 s is over by now, so the panel leaves the count and the endless spinner
    // stays.
    advance(0.5);
    EXPECT_EQ(Animator::shared().animatingViewCount(), 1u) << "the spinner turns on";

    // Taken out of its window, a view's animations stop, told unfinished.
    std::optional<bool> cut;
    View::animate(1, [&] { panel->setCenter({300, 300}); }, record(cut));
    // Removing the panel ends the panel's own move with false and also stops the spinner inside
    // it, though only the panel was taken out.
    panel->removeFromSuperview();
    loop->runUntilIdle();
    EXPECT_EQ(cut, std::optional<bool>(false));
    EXPECT_FALSE(spinner->hasAnimations());
    advance(1.0 / 60);
    EXPECT_EQ(Animator::shared().animatingViewCount(), 0u) << "after the frame that shows them gone";
}
