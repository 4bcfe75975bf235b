#pragma once
// The animation engine behind View::animate, layer-style animations and transitions.
// A view's model values change at once; an Animation says how the on-screen
// (presentation) value of one property travels from where it was seen to the model
// value, reading the time from ns::now(). The Animator drives every running animation
// from a ~60 Hz timer on the main run loop and calls the completions, so a test with a
// manual clock advances time and reads the frame in flight. Main queue only.
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/base/Geometry.h"

#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace ns {
class Timer;
class RunLoop;
}

namespace ui {

class View;

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

struct AnimationOptions {
    AnimationCurve curve = AnimationCurve::EaseInOut;
    bool repeat = false;       // run again and again until removed
    bool autoreverse = false;  // with repeat: back and forth

    static AnimationOptions linear() { return {AnimationCurve::Linear}; }
    static AnimationOptions curveOf(AnimationCurve curve) { return {curve}; }
};

// 0..1 of the time into 0..1 of the way, along `curve`.
double applyCurve(AnimationCurve curve, double t);

// The properties an animation can move.
enum class AnimatedProperty { Center, BoundsSize, BoundsOrigin, Alpha, Transform, RotationZ, TransitionProgress };

// A layer transition: the view's new content comes in over its old one.
enum class TransitionType { Fade, MoveIn, Push, Reveal };
enum class TransitionSubtype { FromRight, FromLeft, FromTop, FromBottom };

struct Transition {
    TransitionType type = TransitionType::Fade;
    TransitionSubtype subtype = TransitionSubtype::FromRight;
    double duration = 0.25;
    AnimationCurve curve = AnimationCurve::EaseInOut;
    std::function<void(bool finished)> completion;
};

// A layer-style animation added under a key: the rotation about z or the opacity
// from `fromValue` by `byValue` (or to `toValue`) over `duration`, repeated
// `repeatCount` times (infinity for ever). A rotation adds to the model transform.
struct BasicAnimation {
    enum class KeyPath { RotationZ, Opacity };
    KeyPath keyPath = KeyPath::RotationZ;
    double fromValue = 0;
    double toValue = 0;
    std::optional<double> byValue;
    double duration = 0.25;
    double repeatCount = 0; // 0 or 1: once; std::numeric_limits<double>::infinity(): for ever
    AnimationCurve curve = AnimationCurve::Linear;
    std::function<void(bool finished)> completion;
};

using AnimationValue = std::array<double, 6>;

// What several animations made by one call share: the completion, called once, with
// finished = false when any of them was cut short.
class AnimationGroup {
public:
    explicit AnimationGroup(std::function<void(bool)> completion) : m_completion(std::move(completion)) {}
    void retain() { ++m_pending; }
    void release(bool finished);

private:
    std::function<void(bool)> m_completion;
    int m_pending = 0;
    bool m_allFinished = true;
};

class Animation {
public:
    std::string key;
    AnimatedProperty property = AnimatedProperty::Alpha;
    AnimationValue from{};
    AnimationValue to{};
    ns::TimeInterval begin = 0; // ns::now() when it starts moving (after the delay)
    double duration = 0;
    AnimationCurve curve = AnimationCurve::EaseInOut;
    double repeatCount = 1;
    bool autoreverse = false;
    bool additive = false; // RotationZ: added to the model transform
    std::shared_ptr<AnimationGroup> group;
    TransitionType transitionType = TransitionType::Fade;
    TransitionSubtype transitionSubtype = TransitionSubtype::FromRight;

    // Progress 0..1 along the curve at `now` (repeats folded in).
    double progressAt(ns::TimeInterval now) const;
    AnimationValue valueAt(ns::TimeInterval now) const;
    bool isDoneAt(ns::TimeInterval now) const;
    bool hasStartedAt(ns::TimeInterval now) const { kMainQueue.check(); return now >= begin; }
    // When it ends by itself (infinity for one that repeats for ever).
    ns::TimeInterval endsAt() const;
private:
    static constexpr ns::MainQueueChecker kMainQueue{"Animation"};
};

// The time the screen's picture is drawn for, at which presentation values are read: the
// frame's while a frame is made (a FrameTime lives), so that what a frame finds changed and
// what it draws agree, else the clock's. Main queue only.
ns::TimeInterval presentationTime();
class FrameTime {
public:
    FrameTime();
    ~FrameTime();
    FrameTime(const FrameTime&) = delete;
    FrameTime& operator=(const FrameTime&) = delete;

private:
    bool m_outermost;
    static constexpr ns::MainQueueChecker kMainQueue{"FrameTime"};
};

// Drives everything on the screen that moves by the clock, views' animations and motions
// of their own (a scroll view's offset) alike: one repeating main-loop timer (a frame each
// turn) while any view in sight moves. One rule says what is in sight (inSight): what
// cannot be seen asks for no frame; what ends by itself ends on time from a timer at its
// end, and what repeats for ever waits, costing nothing, until it comes into sight again.
class Animator {
public:
    static Animator& shared();
    static constexpr double kFrameInterval = 1.0 / 60.0;

    void viewStartedAnimating(const std::shared_ptr<View>& view);
    // Ends animations whose time is up and calls their completions; moves the motions on.
    void tick();
    // Something may have come into sight (a window shown again): the moving views out of
    // sight are looked at again.
    void sightMayHaveChanged();
    // The same, once the work under way is done (a view shown, made visible, put into a
    // window, a cover taken away, among other changes): on the next turn of the main loop,
    // once for all changes until then.
    void sightMayHaveChangedSoon();
    // Views in sight that move: each asks for a frame every turn.
    size_t animatingViewCount() const { return m_views.size(); }
    // The frames it has asked for (turns of its timer), ever.
    size_t framesAsked() const { return m_frames; }
    // Whether `view` can be seen: in a window that shows on its display (not minimised,
    // not wholly covered by other windows), neither it nor an ancestor hidden or wholly
    // transparent (alpha 0 with no fade of its alpha under way), and not wholly under
    // opaque views of its window drawn after it for all the way its animations take it.
    static bool inSight(const View& view);
    // Tests: forgets every view and the timer (the main loop is being replaced).
    void reset();

private:
    // All of inSight but the covers, which cost a walk of the window once it changed.
    static bool shows(const View& view);
    void startFrames();
    // On the next turn, once for all until then: judgeListed, then sightMayHaveChanged.
    void postSightCheck();
    // The views listed in sight judged whole: those out of sight leave the list for the
    // unseen; none left, no more frames.
    void judgeListed();
    // Ends the unseen views' animations that are done; sets the timer for the next end.
    void endUnseen();
    void scheduleUnseenEnd();
    std::vector<std::weak_ptr<View>> m_views;  // in sight
    std::vector<std::weak_ptr<View>> m_unseen; // out of sight
    std::shared_ptr<ns::Timer> m_timer;
    std::shared_ptr<ns::Timer> m_endTimer; // the next end of an unseen view's animation
    std::weak_ptr<ns::RunLoop> m_loop; // the main loop the timer was added to
    bool m_sightCheckPosted = false;
    size_t m_frames = 0;
};

} // namespace ui
