#include "platform/render/UIDriver.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/HTTPTask.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace render {

namespace {

// Time passes in steps no longer than this, so that work a timer schedules for a
// little later (an animation's completion starting the next one) runs in turn.
constexpr double kTimeStep = 0.05;
// See setRequestsHeldByClock.
std::function<size_t()> g_requestsHeldByClock;

// Nothing is on its way to the main loop from another thread, nor ready on it: no
// request open but those a fake holds back until the clock moves (a worker blocked on
// its answer waits with it), no job of a dispatch queue or an operation queue, no work
// on another thread's loop, nothing posted here or due.
bool nothingUnderWay(const ns::RunLoop& loop)
{
    const size_t excused = (g_requestsHeldByClock ? g_requestsHeldByClock() : 0) + net::HTTPClient::blockedCallerCount();
    const size_t underWay = net::HTTPTask::openCount() + ns::DispatchQueue::backgroundTaskCount() +
                            ns::OperationQueue::operationsUnderWay();
    return underWay <= excused && !ns::RunLoop::busyElsewhere() && !loop.hasPendingWork();
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// No screen, sheet or alert takes longer than this to come or go.
constexpr double kLongestTransition = 1;
// A finger rests this long between touching down and lifting in a tap.
constexpr double kTapDuration = 0.05;
// A swipe: this long, in this many moves, at least this far.
constexpr double kSwipeDuration = 0.2;
constexpr int kSwipeSteps = 8;
constexpr double kSwipeMinimumDistance = 120;

struct OnScreen {
    ui::View::Ptr view;
    ui::Rect rect; // the visible part, window coordinates
};

// A view's bounds coordinates to its superview's, as the screen shows them now.
ui::AffineTransform presentationToSuperview(const ui::View& view)
{
    ui::Rect b = view.presentationBounds();
    ui::Point c = view.presentationCenter();
    return ui::AffineTransform::translation(-b.origin.x - b.size.width / 2, -b.origin.y - b.size.height / 2)
        .concat(view.presentationTransform())
        .concat(ui::AffineTransform::translation(c.x, c.y));
}

// Walks the tree as the renderer draws it: `toWindow` maps `view`'s bounds coordinates
// to the window's, `clip` is what the clipping ancestors leave visible.
void collect(const ui::View::Ptr& view, const ui::AffineTransform& toWindow, const ui::Rect& clip,
             std::vector<OnScreen>& out)
{
    if (!view || view->isHidden() || !(view->presentationAlpha() > 0)) return;
    ui::Rect bounds = view->presentationBounds();
    if (!bounds.isFinite()) return;
    ui::Rect shown = toWindow.apply(bounds).intersection(clip);
    if (!shown.isFinite()) return;
    if (!shown.isEmpty()) out.push_back({view, shown});
    if (view->clipsToBounds() && shown.isEmpty()) return;
    ui::Rect childClip = view->clipsToBounds() ? shown : clip;
    for (const auto& subview : std::vector<ui::View::Ptr>(view->subviews())) {
        if (!subview) continue;
        collect(subview, presentationToSuperview(*subview).concat(toWindow), childClip, out);
    }
}

std::vector<OnScreen> onScreen(ui::Window& window)
{
    window.layoutIfNeeded();
    std::vector<OnScreen> out;
    ui::Rect bounds = window.presentationBounds();
    auto toWindow = ui::AffineTransform::translation(-bounds.origin.x, -bounds.origin.y);
    auto self = std::static_pointer_cast<ui::View>(window.shared_from_this());
    collect(self, toWindow, toWindow.apply(bounds), out);
    return out;
}

std::string trimmed(const std::string& text)
{
    const char* space = " \t\r\n";
    auto first = text.find_first_not_of(space);
    if (first == std::string::npos) return {};
    auto last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

ui::Point middle(const ui::Rect& r)
{
    return {r.midX(), r.midY()};
}

std::string inQuotes(const std::string& text)
{
    return "\"" + text + "\"";
}

// ---- the screen whole

// Layouts round: a view may pass an edge by this much.
constexpr double kEdgeSlack = 1;
// Narrower than this (a line, an underline, a badge), a view in front hides nothing.
constexpr double kThinnestCover = 8;
// A text shown in full would read as a line at most this long in a message.
constexpr size_t kLongestQuotedText = 40;

bool showsSomething(const ui::View& view)
{
    if (!trimmed(view.displayedText()).empty()) return true;
    if (auto image = dynamic_cast<const ui::ImageView*>(&view)) return image->image() != nullptr;
    return dynamic_cast<const ui::Control*>(&view) != nullptr;
}

bool liesInside(const ui::Rect& inner, const ui::Rect& outer)
{
    return inner.minX() >= outer.minX() - kEdgeSlack && inner.maxX() <= outer.maxX() + kEdgeSlack &&
           inner.minY() >= outer.minY() - kEdgeSlack && inner.maxY() <= outer.maxY() + kEdgeSlack;
}

std::string rectText(const ui::Rect& r)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g, %g)", std::round(r.minX() * 10) / 10, std::round(r.minY() * 10) / 10,
                  std::round(r.width() * 10) / 10, std::round(r.height() * 10) / 10);
    return text;
}

// The view as a message names it: its class, what it shows or its name, and where.
std::string describe(const ui::View& view, const ui::Rect& where)
{
    std::string out = view.className();
    std::string text = trimmed(view.displayedText());
    if (!text.empty()) {
        if (text.size() > kLongestQuotedText) {
            size_t cut = kLongestQuotedText;
            while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut; // whole characters
            text = text.substr(0, cut) + "…";
        }
        out += " " + inQuotes(text);
    } else if (auto name = view.accessibilityName(); !name.empty()) {
        out += " named " + inQuotes(name);
    }
    return out + " at " + rectText(where);
}

// Walks the tree as the renderer draws it, finding what shows outside the window or
// outside the visible part of a scrolling view around it.
struct WholeScreenWalk {
    ui::Rect window;
    std::vector<std::string>& problems;

    // `reach`: what the scrolling views around `view` let show of it (their bounds);
    // `visible`: what of that the screen shows (each one's part inside the window and
    // its clipping ancestors); `clip`: what the clipping ancestors leave visible.
    void visit(const ui::View::Ptr& view, const ui::AffineTransform& toWindow, const ui::Rect& clip,
               const ui::Rect& reach, const ui::Rect& visible, const ui::View* scroll, bool reported)
    {
        // A view on its way (a bullet comment flying in, a sheet sliding) is no layout.
        if (!view || view->isHidden() || !(view->presentationAlpha() > 0) || view->hasAnimations()) return;
        ui::Rect bounds = view->presentationBounds();
        if (!bounds.isFinite()) return;
        ui::Rect r = toWindow.apply(bounds);
        if (!r.isFinite()) return;
        ui::Rect shown = r.intersection(reach);
        if (!reported && !shown.isEmpty() && showsSomething(*view) && !liesInside(shown, visible)) {
            reported = true;
            if (!liesInside(shown, window))
                problems.push_back(describe(*view, r) + " lies outside the window " + rectText(window));
            else
                problems.push_back(describe(*view, r) + " is cut off: the " + (scroll ? scroll->className() : "view") +
                                   " around it shows only " + rectText(visible));
        }
        ui::Rect childClip = view->clipsToBounds() ? r.intersection(clip) : clip;
        ui::Rect childReach = reach, childVisible = visible;
        if (std::dynamic_pointer_cast<ui::ScrollView>(view) && view->clipsToBounds()) {
            childReach = reach.intersection(r);
            childVisible = visible.intersection(childClip);
            scroll = view.get();
        }
        for (const auto& subview : std::vector<ui::View::Ptr>(view->subviews())) {
            if (!subview) continue;
            visit(subview, presentationToSuperview(*subview).concat(toWindow), childClip, childReach, childVisible,
                  scroll, reported);
        }
    }
};

// The window's subview that holds `view`.
ui::View::Ptr overlayOf(ui::View::Ptr view, const ui::View* window)
{
    while (view && view->superview().get() != window) view = view->superview();
    return view;
}

} // namespace

UIDriver::UIDriver(std::shared_ptr<ui::Window> window) : m_window(std::move(window)) {}

std::vector<ui::View::Ptr> UIDriver::visibleViews() const
{
    std::vector<ui::View::Ptr> views;
    if (!m_window) return views;
    for (auto& entry : onScreen(*m_window)) views.push_back(std::move(entry.view));
    return views;
}

bool UIDriver::isVisible(const ui::View::Ptr& view) const
{
    return !visibleRect(view).isEmpty();
}

ui::Rect UIDriver::visibleRect(const ui::View::Ptr& view) const
{
    if (!m_window || !view) return {};
    for (auto& entry : onScreen(*m_window))
        if (entry.view == view) return entry.rect;
    return {};
}

std::vector<ui::View::Ptr> UIDriver::findAllByText(const std::string& text) const
{
    std::vector<ui::View::Ptr> found;
    std::string wanted = trimmed(text);
    if (wanted.empty()) return found;
    for (auto& view : visibleViews())
        if (trimmed(view->displayedText()) == wanted) found.push_back(view);
    return found;
}

ui::View::Ptr UIDriver::findByText(const std::string& text) const
{
    auto all = findAllByText(text);
    return all.empty() ? nullptr : all.back();
}

std::vector<ui::View::Ptr> UIDriver::findAllByName(const std::string& name) const
{
    std::vector<ui::View::Ptr> found;
    if (name.empty()) return found;
    for (auto& view : visibleViews())
        if (view->accessibilityName() == name) found.push_back(view);
    return found;
}

ui::View::Ptr UIDriver::findByName(const std::string& name) const
{
    auto all = findAllByName(name);
    return all.empty() ? nullptr : all.back();
}

std::vector<std::string> UIDriver::visibleTexts() const
{
    std::vector<std::string> texts;
    for (auto& view : visibleViews()) {
        std::string text = trimmed(view->displayedText());
        if (!text.empty() && std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(text);
    }
    return texts;
}

std::string UIDriver::describeVisibleTexts() const
{
    auto texts = visibleTexts();
    if (texts.empty()) return "no text is on screen";
    std::string out = "on screen:";
    size_t shown = 0;
    for (auto& text : texts) {
        if (++shown > 20) {
            out += " …";
            break;
        }
        out += ' ';
        out += inQuotes(text);
    }
    return out;
}

// ---- touches ---------------------------------------------------------------------------

ui::View::Ptr UIDriver::pickTarget(const std::vector<ui::View::Ptr>& candidates) const
{
    if (candidates.empty()) return nullptr;
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        ui::Rect rect = visibleRect(*it);
        if (rect.isEmpty()) continue;
        auto hit = m_window->hitTest(middle(rect));
        if (hit && (hit == *it || hit->isDescendantOf(**it) || (*it)->isDescendantOf(*hit))) return *it;
    }
    return candidates.back();
}

bool UIDriver::isCarriedByMovingScroll(const ui::View::Ptr& view)
{
    for (auto v = view; v; v = v->superview())
        if (auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(v); scroll && scroll->isMovingByItself()) return true;
    return false;
}

bool UIDriver::settleScrolling(const ui::View::Ptr& view)
{
    if (!view || !isCarriedByMovingScroll(view)) return false;
    // NOTE: a finger on a list that still runs after a flick only stops it (it selects
    // nothing), and what it would hit moves meanwhile: a tap waits, as a reader does,
    // until the list has come to rest.
    waitUntil([&] { return !isCarriedByMovingScroll(view); }, ui::ScrollView::kLongestDeceleration + 0.5);
    return true;
}

DriverResult UIDriver::tap(const std::string& text)
{
    if (!m_window) return DriverResult::failure("no window to tap in");
    waitUntil([&] { return !findAllByText(text).empty(); }, m_findTimeout);
    auto target = pickTarget(findAllByText(text));
    // Once the list has come to rest the text may show in another (reused) row.
    if (settleScrolling(target)) target = pickTarget(findAllByText(text));
    if (!target) return DriverResult::failure("no visible view shows " + inQuotes(text) + " (" + describeVisibleTexts() + ")");
    return tapView(target);
}

DriverResult UIDriver::tapName(const std::string& name)
{
    if (!m_window) return DriverResult::failure("no window to tap in");
    waitUntil([&] { return !findAllByName(name).empty(); }, m_findTimeout);
    auto target = pickTarget(findAllByName(name));
    if (settleScrolling(target)) target = pickTarget(findAllByName(name));
    if (!target) return DriverResult::failure("no visible view is named " + inQuotes(name));
    return tapView(target);
}

DriverResult UIDriver::tapView(const ui::View::Ptr& view)
{
    if (!m_window) return DriverResult::failure("no window to tap in");
    if (!view) return DriverResult::failure("no view to tap");
    // A finger taps what has come to rest: give a view that is still sliding or fading
    // in (or a screen around it) the find time to settle.
    waitUntil(
        [&] {
            for (auto v = view; v; v = v->superview())
                if (v->hasAnimations()) return false;
            return true;
        },
        m_findTimeout);
    // Touches reach nothing while a screen, sheet or alert comes or goes: the finger
    // waits for it to settle, whatever the find time.
    waitUntil([&] { return !m_window->isTransitioning(); }, kLongestTransition);
    settleScrolling(view);
    ui::Rect rect = visibleRect(view);
    if (rect.isEmpty()) return DriverResult::failure("the " + view->className() + " to tap is not on screen");
    return tapAt(middle(rect));
}

DriverResult UIDriver::tapAt(ui::Point point)
{
    if (!m_window) return DriverResult::failure("no window to tap in");
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !m_window->bounds().contains(point))
        return DriverResult::failure("the point (" + std::to_string(point.x) + ", " + std::to_string(point.y) +
                                     ") is outside the window");
    auto window = m_window;
    window->sendTouchBegan(point);
    pass(kTapDuration);
    window->sendTouchEnded(point);
    runUntilIdle();
    return DriverResult::success();
}

DriverResult UIDriver::swipe(SwipeDirection direction, const ui::View::Ptr& view)
{
    if (!m_window) return DriverResult::failure("no window to swipe in");
    ui::Rect area = m_window->bounds();
    if (view) {
        area = visibleRect(view);
        if (area.isEmpty()) return DriverResult::failure("the " + view->className() + " to swipe is not on screen");
    }
    bool horizontal = direction == SwipeDirection::Left || direction == SwipeDirection::Right;
    double distance = std::max(kSwipeMinimumDistance, 0.6 * (horizontal ? area.width() : area.height()));
    double sign = (direction == SwipeDirection::Right || direction == SwipeDirection::Down) ? 1 : -1;
    ui::Point mid = middle(area);
    ui::Point from = mid, to = mid;
    if (horizontal) {
        from.x -= sign * distance / 2;
        to.x += sign * distance / 2;
    } else {
        from.y -= sign * distance / 2;
        to.y += sign * distance / 2;
    }
    return drag(from, to, kSwipeDuration, kSwipeSteps);
}

DriverResult UIDriver::drag(ui::Point from, ui::Point to, double duration, int steps)
{
    if (!m_window) return DriverResult::failure("no window to drag in");
    if (!m_window->bounds().contains(from)) return DriverResult::failure("a drag must start inside the window");
    if (!std::isfinite(to.x) || !std::isfinite(to.y)) return DriverResult::failure("a drag must end at a finite point");
    steps = std::clamp(steps, 1, 1000);
    duration = std::isfinite(duration) ? std::max(0.0, duration) : 0;
    auto window = m_window;
    window->sendTouchBegan(from);
    for (int i = 1; i <= steps; ++i) {
        pass(duration / steps);
        double f = static_cast<double>(i) / steps;
        window->sendTouchMoved({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
    }
    window->sendTouchEnded(to);
    runUntilIdle();
    return DriverResult::success();
}

// ---- keys ------------------------------------------------------------------------------

DriverResult UIDriver::type(const std::string& text)
{
    if (!m_window || !m_window->sendText(text)) return DriverResult::failure("no text input is ready for typing");
    runUntilIdle();
    return DriverResult::success();
}

DriverResult UIDriver::deleteBackward()
{
    if (!m_window || !m_window->sendDeleteBackward()) return DriverResult::failure("no text input is ready for typing");
    runUntilIdle();
    return DriverResult::success();
}

DriverResult UIDriver::pressReturn()
{
    if (!m_window || !m_window->sendReturn()) return DriverResult::failure("no text input takes the return key");
    runUntilIdle();
    return DriverResult::success();
}

// ---- time ------------------------------------------------------------------------------

void UIDriver::runUntilIdle()
{
    ns::RunLoop::main()->runUntilIdle();
}

bool UIDriver::runUntil(const std::function<bool()>& done, double timeout)
{
    return ns::RunLoop::main()->runUntil(done, timeout);
}

void UIDriver::pass(double seconds)
{
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        runUntilIdle();
        return;
    }
    if (!ns::clock()->isManual()) {
        ns::RunLoop::main()->runUntil([] { return false; }, seconds);
        return;
    }
    passTime([] { return false; }, seconds);
}

void UIDriver::wait(double seconds)
{
    pass(seconds);
}

void UIDriver::setRequestsHeldByClock(std::function<size_t()> count)
{
    g_requestsHeldByClock = std::move(count);
}

bool UIDriver::settle(const std::function<bool()>& done, double realSeconds)
{
    auto loop = ns::RunLoop::main();
    if (loop->runUntil([&] { return (done && done()) || nothingUnderWay(*loop); }, realSeconds)) return true;
    std::fprintf(stderr,
                 "UIDriver: still under way after %.0f s of real time (a hang?): %zu requests open (%zu held back by "
                 "the clock), %zu dispatch jobs, %zu operations, %s\n",
                 realSeconds, net::HTTPTask::openCount(), g_requestsHeldByClock ? g_requestsHeldByClock() : 0,
                 ns::DispatchQueue::backgroundTaskCount(), ns::OperationQueue::operationsUnderWay(),
                 ns::RunLoop::busyElsewhere() ? "work on another thread's loop" : "work ready on the main loop");
    return false;
}

bool UIDriver::passTime(const std::function<bool()>& done, double seconds)
{
    auto manual = std::dynamic_pointer_cast<ns::ManualClock>(ns::clock());
    const auto start = std::chrono::steady_clock::now();
    // NOTE: the clock stands still while anything is under way, however long that takes
    // on a busy machine: an answer arrives, and a worker's job ends, before the app's own
    // time-outs (on this clock) can fire. Real time only bounds a hang.
    const auto settled = [&] { return settle(done, std::max(0.0, kHangGuard - secondsSince(start))); };
    if (!settled()) return done();
    if (done()) return true;
    if (!manual) return false;
    for (double left = seconds; left > 0; left -= kTimeStep) {
        manual->advance(std::min(left, kTimeStep));
        if (!settled()) return done();
        if (done()) return true;
    }
    return false;
}

bool UIDriver::waitUntil(const std::function<bool()>& done, double seconds)
{
    auto loop = ns::RunLoop::main();
    loop->runUntilIdle();
    if (done()) return true;
    if (!(seconds > 0) || !std::isfinite(seconds)) return false;
    if (!ns::clock()->isManual()) return loop->runUntil(done, seconds);
    return passTime(done, seconds);
}

DriverResult UIDriver::expectText(const std::string& text, double seconds)
{
    if (waitUntil([&] { return !findAllByText(text).empty(); }, seconds)) return DriverResult::success();
    return DriverResult::failure("no visible view shows " + inQuotes(text) + " (" + describeVisibleTexts() + ")");
}

DriverResult UIDriver::expectNoText(const std::string& text, double seconds)
{
    if (waitUntil([&] { return findAllByText(text).empty(); }, seconds)) return DriverResult::success();
    auto view = findByText(text);
    return DriverResult::failure("a visible " + (view ? view->className() : std::string("view")) + " still shows " +
                                 inQuotes(text));
}

// ---- the screen whole ------------------------------------------------------------------

std::vector<std::string> UIDriver::wholeScreenProblems() const
{
    std::vector<std::string> problems;
    if (!m_window) return problems;
    auto entries = onScreen(*m_window);
    ui::Rect bounds = m_window->presentationBounds();
    auto toWindow = ui::AffineTransform::translation(-bounds.origin.x, -bounds.origin.y);
    ui::Rect window = toWindow.apply(bounds);
    WholeScreenWalk walk{window, problems};
    const ui::Rect everywhere{-1e9, -1e9, 2e9, 2e9};
    walk.visit(std::static_pointer_cast<ui::View>(m_window->shared_from_this()), toWindow, window, everywhere, window,
               nullptr, false);

    // Covers. Views drawn later lie over earlier ones. A control that something opaque
    // in front of it hides in part can be neither read nor tapped (one hidden whole is
    // put away on purpose, as under a sheet; lines, underlines and badges are too thin
    // to hide anything). A text of a panel on the window (a toast) must not lie under a
    // later panel, such as the loading box, unless that one is meant to be in front of
    // it (a higher front level). Screens presented over others and backdrops fill the
    // window; the window's other subviews are panels.
    struct Shown {
        ui::View::Ptr view;
        ui::Rect rect;
        ui::View::Ptr top; // the window's subview that holds it
        bool panel;
        bool opaque;
    };
    auto within = [](const Shown& s) { return s.top != s.view ? " of the " + s.top->className() : std::string(); };
    std::vector<Shown> shown;
    for (auto& entry : entries) {
        auto top = overlayOf(entry.view, m_window.get());
        if (!top) continue;
        const auto& colour = entry.view->backgroundColor();
        shown.push_back({entry.view, entry.rect, top, !liesInside(window, top->frame()), colour && !colour->isClear()});
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        const auto& item = shown[i];
        const bool text = !trimmed(item.view->displayedText()).empty();
        // A control that shows its words (a tap area over a row shows none).
        const bool control = text && dynamic_cast<const ui::Control*>(item.view.get()) != nullptr;
        if (!(text && item.panel) && !control) continue;
        const Shown* partly = nullptr;
        bool whole = false;
        for (size_t j = i + 1; j < shown.size() && !whole; ++j) {
            const auto& cover = shown[j];
            // What shows its own words over a control (a tag on a tile) is part of it.
            if (!cover.opaque || cover.view->isDescendantOf(*item.view) || !trimmed(cover.view->displayedText()).empty())
                continue;
            ui::Rect both = item.rect.intersection(cover.rect);
            if (both.width() <= kEdgeSlack || both.height() <= kEdgeSlack) continue;
            if (text && item.panel && cover.panel && cover.top != item.top) {
                if (cover.top->frontLevel() > item.top->frontLevel()) continue;
                partly = &cover;
                break;
            }
            if (!control || cover.top != item.top) continue;
            if (liesInside(item.rect, cover.rect))
                whole = true;
            else if (!partly && cover.rect.width() >= kThinnestCover && cover.rect.height() >= kThinnestCover)
                partly = &cover;
        }
        if (partly && !whole)
            problems.push_back(describe(*item.view, item.rect) + within(item) + " is covered by the " +
                               describe(*partly->view, partly->rect) + within(*partly));
    }
    return problems;
}

// ---- pictures --------------------------------------------------------------------------

DriverResult UIDriver::screenshot(const std::filesystem::path& path)
{
    if (!m_window) return DriverResult::failure("no window to take a picture of");
    runUntilIdle();
    if (!Renderer::saveWindowPNG(*m_window, path))
        return DriverResult::failure("could not write the screenshot " + path.string());
    return DriverResult::success();
}

} // namespace render
