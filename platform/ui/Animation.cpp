#include "platform/ui/Animation.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace ui {

namespace {

// A cubic Bézier timing curve from (0,0) to (1,1) with control points (x1,y1), (x2,y2):
// solve x(s) = t for s, then return y(s).
double bezier(double x1, double y1, double x2, double y2, double t)
{
    auto coord = [](double p1, double p2, double s) {
        double u = 1 - s;
        return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
    };
    double lo = 0, hi = 1, s = t;
    for (int i = 0; i < 40; ++i) {
        s = (lo + hi) / 2;
        if (coord(x1, x2, s) < t) lo = s;
        else hi = s;
    }
    return coord(y1, y2, s);
}

} // namespace

double applyCurve(AnimationCurve curve, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    switch (curve) {
    case AnimationCurve::Linear: return t;
    case AnimationCurve::EaseIn: return bezier(0.42, 0, 1, 1, t);
    case AnimationCurve::EaseOut: return bezier(0, 0, 0.58, 1, t);
    case AnimationCurve::EaseInOut: return bezier(0.42, 0, 0.58, 1, t);
    }
    return t;
}

void AnimationGroup::release(bool finished)
{
    if (!finished) m_allFinished = false;
    if (--m_pending > 0 || !m_completion) return;
    // Completions run on a later turn of the main loop, never inside the change that
    // ended the animation, so they may start new animations freely.
    auto completion = std::move(m_completion);
    m_completion = nullptr;
    ns::RunLoop::main()->post([completion = std::move(completion), all = m_allFinished] { completion(all); });
}

double Animation::progressAt(ns::TimeInterval now) const
{
    kMainQueue.check();
    if (duration <= 0) return 1;
    double t = (now - begin) / duration;
    if (t <= 0) return applyCurve(curve, 0);
    if (isDoneAt(now)) return autoreverse ? 0 : 1;
    double cycle = autoreverse ? 2 : 1;
    double phase = std::fmod(t, cycle);
    if (phase > 1) phase = 2 - phase;
    return applyCurve(curve, phase);
}

AnimationValue Animation::valueAt(ns::TimeInterval now) const
{
    kMainQueue.check();
    double p = progressAt(now);
    AnimationValue v{};
    for (size_t i = 0; i < v.size(); ++i) v[i] = from[i] + (to[i] - from[i]) * p;
    return v;
}

bool Animation::isDoneAt(ns::TimeInterval now) const
{
    kMainQueue.check();
    if (std::isinf(repeatCount)) return false;
    double total = duration * repeatCount * (autoreverse ? 2 : 1);
    return now >= begin + total;
}

ns::TimeInterval Animation::endsAt() const
{
    kMainQueue.check();
    if (std::isinf(repeatCount)) return std::numeric_limits<double>::infinity();
    return begin + duration * repeatCount * (autoreverse ? 2 : 1);
}

namespace {
// The time of the frame being made, while one is.
std::optional<ns::TimeInterval> g_frameTime;
} // namespace

ns::TimeInterval presentationTime()
{
    return g_frameTime ? *g_frameTime : ns::now();
}

FrameTime::FrameTime() : m_outermost(!g_frameTime)
{
    kMainQueue.check();
    if (m_outermost) g_frameTime = ns::now();
}

FrameTime::~FrameTime()
{
    if (m_outermost) g_frameTime.reset();
}

Animator& Animator::shared()
{
    static Animator animator;
    return animator;
}

namespace {

bool listed(const std::vector<std::weak_ptr<View>>& views, const View* view)
{
    return std::any_of(views.begin(), views.end(), [view](const auto& weak) { return weak.lock().get() == view; });
}

} // namespace

bool Animator::inSight(const View& view)
{
    return shows(view) && !view.window()->coversWhole(view);
}

bool Animator::shows(const View& view)
{
    const auto window = view.window();
    if (!window || !window->isOnDisplay()) return false;
    for (auto v = std::const_pointer_cast<View>(view.shared_from_this()); v; v = v->superview()) {
        if (v->isHidden()) return false;
        if (!(v->alpha() > 0)) {
            // Fading out to 0, or in from it, it is still seen until the fade ends.
            const bool fading = std::any_of(v->m_animations.begin(), v->m_animations.end(),
                                            [](const auto& a) { return a->property == AnimatedProperty::Alpha; });
            if (!fading) return false;
        }
    }
    return true;
}

void Animator::viewStartedAnimating(const std::shared_ptr<View>& view)
{
    // What a fade that starts brings into sight is looked at on the next turn: the change
    // that started it posted that. Whether opaque views cover this one is left to that turn
    // too, before its first frame: a block that animates many views walks the window's
    // covers once, not once a view.
    if (listed(m_views, view.get())) return;
    if (!shows(*view)) {
        if (!listed(m_unseen, view.get())) m_unseen.push_back(view);
        scheduleUnseenEnd();
        return;
    }
    std::erase_if(m_unseen, [&view](const auto& weak) { return weak.lock() == view; });
    m_views.push_back(view);
    startFrames();
    postSightCheck();
}

void Animator::judgeListed()
{
    bool unseenAdded = false;
    std::vector<std::weak_ptr<View>> views;
    for (auto& weak : m_views) {
        const auto view = weak.lock();
        if (!view) continue;
        if (inSight(*view)) {
            views.push_back(weak);
        } else if (!listed(m_unseen, view.get())) {
            m_unseen.push_back(weak);
            unseenAdded = true;
        }
    }
    m_views = std::move(views);
    if (m_views.empty() && m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
    if (unseenAdded) scheduleUnseenEnd();
}

void Animator::startFrames()
{
    auto loop = ns::RunLoop::main();
    if (!m_timer || !m_timer->isValid() || m_loop.lock() != loop) {
        if (m_timer) m_timer->invalidate();
        m_loop = loop;
        m_timer = ns::Timer::scheduledTimer(kFrameInterval, ns::Repeats::Yes, [](ns::Timer&) { Animator::shared().tick(); },
                                            loop);
    }
}

void Animator::tick()
{
    ++m_frames;
    ns::TimeInterval now = ns::now();
    auto views = std::move(m_views);
    m_views.clear();
    std::vector<std::shared_ptr<View>> still;
    for (auto& weak : views) {
        auto view = weak.lock();
        if (!view || !view->advanceAnimations(now)) continue;
        // What it shows moved on: its window has a frame to draw.
        view->markChanged(View::MotionChanged);
        still.push_back(std::move(view));
    }
    // Views that started animating during the tick are already in m_views. Those gone out
    // of sight ask for no more frames.
    for (auto& view : still)
        if (!listed(m_views, view.get())) m_views.push_back(view);
    judgeListed();
}

void Animator::sightMayHaveChanged()
{
    if (m_unseen.empty()) return;
    bool cameIntoSight = false;
    std::vector<std::weak_ptr<View>> unseen;
    for (auto& weak : m_unseen) {
        auto view = weak.lock();
        if (!view || !view->movesByClock()) continue;
        if (inSight(*view)) {
            if (!listed(m_views, view.get())) m_views.push_back(weak);
            // Out of sight it drew nothing as it went: where it stands now is new.
            view->markChanged(View::MotionChanged);
            cameIntoSight = true;
        } else {
            unseen.push_back(weak);
        }
    }
    m_unseen = std::move(unseen);
    if (cameIntoSight) startFrames();
    scheduleUnseenEnd();
}

void Animator::sightMayHaveChangedSoon()
{
    if (!m_unseen.empty()) postSightCheck();
}

void Animator::postSightCheck()
{
    if (m_sightCheckPosted) return;
    m_sightCheckPosted = true;
    ns::RunLoop::main()->post([] {
        auto& animator = Animator::shared();
        animator.m_sightCheckPosted = false;
        animator.judgeListed();
        animator.sightMayHaveChanged();
    });
}

void Animator::endUnseen()
{
    const ns::TimeInterval now = ns::now();
    auto unseen = std::move(m_unseen);
    m_unseen.clear();
    for (auto& weak : unseen) {
        auto view = weak.lock();
        // Only what is due moves: out of sight nothing else is drawn. A completion may have
        // put the view into m_unseen again, or into sight.
        if (view && (view->nextEnd() > now || view->advanceAnimations(now)) && !listed(m_unseen, view.get()) &&
            !listed(m_views, view.get()))
            m_unseen.push_back(weak);
    }
    sightMayHaveChanged();
    scheduleUnseenEnd();
}

void Animator::scheduleUnseenEnd()
{
    ns::TimeInterval next = std::numeric_limits<double>::infinity();
    for (auto& weak : m_unseen) {
        if (auto view = weak.lock()) next = std::min(next, view->nextEnd());
    }
    auto loop = ns::RunLoop::main();
    if (std::isinf(next)) {
        if (m_endTimer) m_endTimer->invalidate();
        m_endTimer.reset();
        return;
    }
    if (m_endTimer && m_endTimer->isValid() && m_loop.lock() == loop) {
        if (m_endTimer->fireDate() != next) m_endTimer->setFireDate(next);
        return;
    }
    if (m_endTimer) m_endTimer->invalidate();
    if (!m_timer) m_loop = loop;
    m_endTimer = ns::Timer::scheduledTimer(std::max(next - ns::now(), 0.0), ns::Repeats::Yes,
                                           [](ns::Timer&) { Animator::shared().endUnseen(); }, loop);
    m_endTimer->setFireDate(next);
}

void Animator::reset()
{
    if (m_timer) m_timer->invalidate();
    m_timer.reset();
    if (m_endTimer) m_endTimer->invalidate();
    m_endTimer.reset();
    m_views.clear();
    m_unseen.clear();
    m_sightCheckPosted = false;
}

} // namespace ui
