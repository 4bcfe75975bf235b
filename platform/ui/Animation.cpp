#include "platform/ui/Animation.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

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

Animator& Animator::shared()
{
    static Animator animator;
    return animator;
}

void Animator::viewStartedAnimating(const std::shared_ptr<View>& view)
{
    for (auto& weak : m_views) {
        if (weak.lock() == view) return;
    }
    m_views.push_back(view);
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
    ns::TimeInterval now = ns::now();
    auto views = std::move(m_views);
    m_views.clear();
    std::vector<std::weak_ptr<View>> still;
    for (auto& weak : views) {
        auto view = weak.lock();
        if (view && view->advanceAnimations(now)) still.push_back(view);
    }
    // Views that started animating during the tick are already in m_views.
    for (auto& weak : still) {
        auto view = weak.lock();
        bool listed = false;
        for (auto& w : m_views) listed = listed || w.lock() == view;
        if (!listed) m_views.push_back(weak);
    }
    if (m_views.empty() && m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
}

void Animator::reset()
{
    if (m_timer) m_timer->invalidate();
    m_timer.reset();
    m_views.clear();
}

} // namespace ui
