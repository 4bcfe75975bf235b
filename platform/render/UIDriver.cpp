#include "platform/render/UIDriver.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/HTTPTask.h"
#include "platform/render/Renderer.h"
#include "platform/render/ScrollBarCheck.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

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
    ui::Rect rect;                // the visible part, window coordinates
    ui::AffineTransform toWindow; // the view's bounds coordinates to the window's
    ui::Rect whole;               // all of its bounds, window coordinates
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
    if (!shown.isEmpty()) out.push_back({view, shown, toWindow, toWindow.apply(bounds)});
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
// Narrower than this (a line, an underline), a view in front hides nothing.
constexpr double kThinnestCover = 8;
// A text shown in full would read as a line at most this long in a message.
constexpr size_t kLongestQuotedText = 40;

bool isPicture(const ui::View& view)
{
    auto image = dynamic_cast<const ui::ImageView*>(&view);
    return image && image->image() != nullptr;
}

// Where a picture view's ink lies in its bounds: the box of the pixels at least half
// opaque, as its content mode places the image; nothing when it has none. A callout
// drawn low in its frame hides nothing in the clear band above it.
std::optional<ui::Rect> pictureInk(const ui::ImageView& view)
{
    const auto& image = view.image();
    const int w = image->pixelWidth(), h = image->pixelHeight();
    auto opaque = [&](int x, int y) { return image->pixelAt(x, y).alpha >= 0.5; };
    auto rowInked = [&](int y) {
        for (int x = 0; x < w; ++x)
            if (opaque(x, y)) return true;
        return false;
    };
    int top = 0, bottom = h - 1;
    while (top < h && !rowInked(top)) ++top;
    if (top == h) return std::nullopt;
    while (bottom > top && !rowInked(bottom)) --bottom;
    auto columnInked = [&](int x) {
        for (int y = top; y <= bottom; ++y)
            if (opaque(x, y)) return true;
        return false;
    };
    int left = 0, right = w - 1;
    while (left < w && !columnInked(left)) ++left;
    while (right > left && !columnInked(right)) --right;
    const ui::Rect placed = ui::ImageView::placeImage(image->size(), view.bounds(), view.contentMode());
    const double sx = placed.width() / w, sy = placed.height() / h;
    return ui::Rect{placed.minX() + left * sx, placed.minY() + top * sy, (right - left + 1) * sx, (bottom - top + 1) * sy};
}

bool showsSomething(const ui::View& view)
{
    if (!trimmed(view.displayedText()).empty()) return true;
    return isPicture(view) || dynamic_cast<const ui::Control*>(&view) != nullptr;
}

// A label with words: its lines' ink is what a reader reads.
const ui::Label* textOf(const ui::View& view)
{
    auto label = dynamic_cast<const ui::Label*>(&view);
    return label && !trimmed(label->text()).empty() ? label : nullptr;
}

bool liesInside(const ui::Rect& inner, const ui::Rect& outer)
{
    return inner.minX() >= outer.minX() - kEdgeSlack && inner.maxX() <= outer.maxX() + kEdgeSlack &&
           inner.minY() >= outer.minY() - kEdgeSlack && inner.maxY() <= outer.maxY() + kEdgeSlack;
}

// Two areas share more than a rounding's worth.
bool overlapReally(const ui::Rect& a, const ui::Rect& b)
{
    ui::Rect both = a.intersection(b);
    return both.width() > kEdgeSlack && both.height() > kEdgeSlack;
}

std::string rectText(const ui::Rect& r)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g, %g)", std::round(r.minX() * 10) / 10, std::round(r.minY() * 10) / 10,
                  std::round(r.width() * 10) / 10, std::round(r.height() * 10) / 10);
    return text;
}

std::string quoted(std::string text)
{
    if (text.size() > kLongestQuotedText) {
        size_t cut = kLongestQuotedText;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut; // whole characters
        text = text.substr(0, cut) + "…";
    }
    return inQuotes(text);
}

// The view as a message names it: its class, what it shows or its name, and where.
std::string describe(const ui::View& view, const ui::Rect& where)
{
    std::string out = view.className();
    std::string text = trimmed(view.displayedText());
    if (!text.empty())
        out += " " + quoted(text);
    else if (auto name = view.accessibilityName(); !name.empty())
        out += " named " + inQuotes(name);
    return out + " at " + rectText(where);
}

// Whether the view or one around it says it lies over others on purpose.
bool meantToOverlap(ui::View::Ptr view)
{
    for (; view; view = view->superview())
        if (view->overlap() != ui::View::Overlap::None) return true;
    return false;
}

// A scroll view as the walk met it: what of it the screen shows.
struct ScrollSeen {
    std::shared_ptr<ui::ScrollView> scroll;
    ui::AffineTransform toWindow;
    ui::Rect visible;
};

// Walks the tree as the renderer draws it, finding what shows outside the window,
// outside the visible part of a scrolling view around it, or (for a text's ink)
// outside its own box or a clipping view around it; the characters no font has; and
// the marks whose ink lies off the letter they follow.
struct WholeScreenWalk {
    ui::Rect window;
    std::vector<std::string>& problems;
    std::vector<ScrollSeen> scrolls;
    std::vector<const ui::View*> named; // the views a problem names already

    void add(const ui::View& view, std::string problem)
    {
        problems.push_back(std::move(problem));
        named.push_back(&view);
    }

    // A text's lines each show whole or not at all: a clipping view (the label itself
    // among them) may fold lines away, and scrolling may hide them, but no line shows
    // in part.
    // Whether it named a problem.
    bool checkInk(const ui::View& view, const ui::Label& label, const ui::AffineTransform& toWindow, const ui::Rect& r,
                  const ui::Rect& clip, const ui::Rect& reach)
    {
        for (const auto& line : label.lineInks()) {
            ui::Rect ink = toWindow.apply(line);
            if (label.clipsToBounds() && !liesInside(ink, r)) {
                add(view, describe(view, r) + " draws its text past its own box: the ink lies at " + rectText(ink));
                return true;
            }
            ui::Rect reached = ink.intersection(reach);
            if (reached.isEmpty() || liesInside(reached, clip) || !overlapReally(reached, clip)) continue;
            add(view, describe(view, r) + " shows its text in part: a view around it shows only " + rectText(clip) +
                          " of the ink at " + rectText(ink));
            return true;
        }
        return false;
    }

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
                add(*view, describe(*view, r) + " lies outside the window " + rectText(window));
            else
                add(*view, describe(*view, r) + " is cut off: the " + (scroll ? scroll->className() : "view") +
                               " around it shows only " + rectText(visible));
        }
        const ui::Rect onScreen = r.intersection(clip);
        if (auto label = textOf(*view); label && !onScreen.isEmpty()) {
            reported = reported || checkInk(*view, *label, toWindow, r, clip, reach);
            if (auto missing = label->charactersWithoutGlyph(); !missing.empty())
                add(*view, describe(*view, r) + " draws " + inQuotes(missing) + " with no glyph in any installed font");
            if (auto off = label->marksOffTheirLetters(); !off.empty())
                add(*view, describe(*view, r) + " draws the marks of " + inQuotes(off) + " off their letters");
            if (auto cut = label->numberShownInPart()) add(*view, describe(*view, r) + " " + *cut);
        }
        ui::Rect childClip = view->clipsToBounds() ? onScreen : clip;
        ui::Rect childReach = reach, childVisible = visible;
        if (auto scrolling = std::dynamic_pointer_cast<ui::ScrollView>(view); scrolling && view->clipsToBounds()) {
            childReach = reach.intersection(r);
            childVisible = visible.intersection(childClip);
            // A list inside another is brought into view by the outer one.
            if (!scroll && !childVisible.isEmpty()) scrolls.push_back({scrolling, toWindow, childVisible});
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

// Finds what a list holds beyond its last offset: walks `view`'s tree with every scroll
// view in it moved to its last offset, `toWindow` mapping `view`'s bounds coordinates to
// the window's so moved, `band` the part of the window the scroll views around it show
// then. A clipping view that is no scroll view folds away what lies outside it (on
// purpose). The lowest such view is kept.
struct ReachWalk {
    ui::View::Ptr lowest;
    ui::Rect lowestRect; // where it would be, window coordinates
    ui::Rect lowestBand;

    void visit(const ui::View::Ptr& view, const ui::AffineTransform& toWindow, const ui::Rect& band, bool inScroll)
    {
        if (!view || view->isHidden() || !(view->presentationAlpha() > 0) || view->hasAnimations()) return;
        const ui::Rect bounds = view->presentationBounds();
        const ui::Rect r = toWindow.apply(bounds);
        if (!r.isFinite()) return;
        if (inScroll && showsSomething(*view) && r.height() <= band.height() && r.maxY() > band.maxY() + kEdgeSlack &&
            r.minX() < band.maxX() && r.maxX() > band.minX() &&
            (!lowest || r.maxY() > lowestRect.maxY())) {
            lowest = view;
            lowestRect = r;
            lowestBand = band;
        }
        ui::AffineTransform childToWindow = toWindow;
        ui::Rect childBand = band;
        if (auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(view)) {
            const double now = bounds.origin.y, last = std::max(now, scroll->maximumContentOffset().y);
            childToWindow = ui::AffineTransform::translation(0, now - last).concat(toWindow);
            childBand = band.intersection(r);
            inScroll = true;
        } else if (view->clipsToBounds()) {
            childBand = band.intersection(r);
            if (childBand.isEmpty()) return;
        }
        for (const auto& subview : std::vector<ui::View::Ptr>(view->subviews()))
            if (subview) visit(subview, presentationToSuperview(*subview).concat(childToWindow), childBand, inScroll);
    }
};

// ---- the screen whole: its checks ----------------------------------------------------------

// A view on screen as the checks of the screen whole see it, in drawing order: views
// drawn later lie over earlier ones.
struct Shown {
    ui::View::Ptr view;
    ui::Rect rect;
    std::vector<ui::Rect> ink; // a text's lines, window coordinates
    ui::View::Ptr top;         // the window's subview that holds it
    bool panel;
    bool opaque;               // hides what lies under it
    bool moving;
    bool seeThrough;           // drawn translucent: what lies under it shows through
    bool travelling;           // on its way (a fade is no travel)
    ui::Rect body;             // what of it hides what lies under it: a picture's ink, else its rect
};

// Which of the window's subviews holds the view, when that is not the view itself.
std::string heldBy(const Shown& s)
{
    return s.top != s.view ? " of the " + s.top->className() : std::string();
}

// What the window shows, as the checks below see it. A view on its way counts once it
// is all inside the window (a bullet comment in its lane). Screens presented over others
// and backdrops fill the window; the window's other subviews are panels.
std::vector<Shown> shownViews(const std::vector<OnScreen>& entries, const ui::View* windowView, const ui::Rect& window)
{
    std::vector<Shown> shown;
    for (auto& entry : entries) {
        auto top = overlayOf(entry.view, windowView);
        if (!top) continue;
        bool moving = false;
        for (auto v = entry.view; v && !moving; v = v->superview()) moving = v->hasAnimations();
        if (moving && !liesInside(entry.whole, entry.rect)) continue;
        const auto& colour = entry.view->backgroundColor();
        bool seeThrough = !colour || colour->alpha < 1;
        for (auto v = entry.view; v && !seeThrough; v = v->superview()) seeThrough = v->presentationAlpha() < 1;
        bool travelling = false;
        for (auto v = entry.view; v && !travelling; v = v->superview()) travelling = v->isTravelling();
        Shown item{entry.view, entry.rect, {}, top, !liesInside(window, top->frame()),
                   (colour && colour->alpha >= 0.5) || isPicture(*entry.view), moving, seeThrough, travelling,
                   entry.rect};
        if (auto picture = std::dynamic_pointer_cast<ui::ImageView>(entry.view);
            picture && isPicture(*picture) && !(colour && colour->alpha >= 0.5)) {
            const auto ink = pictureInk(*picture);
            item.body = ink ? entry.toWindow.apply(*ink).intersection(entry.rect) : ui::Rect{};
            if (item.body.isEmpty()) item.opaque = false;
        }
        if (auto label = textOf(*entry.view))
            for (const auto& line : label->lineInks())
                if (auto ink = entry.toWindow.apply(line).intersection(entry.rect); !ink.isEmpty())
                    item.ink.push_back(ink);
        shown.push_back(std::move(item));
    }
    return shown;
}

// Whether what lies under a window's subview shows around its views: its own fill
// lets it through (none, or translucent), or it is drawn translucent.
bool showsThrough(const ui::View& top)
{
    const auto& colour = top.backgroundColor();
    return !colour || colour->alpha < 1 || top.presentationAlpha() < 1;
}

// Whether a view of a window's subview lies on a card of it (an opaque view between):
// a sheet's icon is part of the sheet.
bool onCard(const Shown& s)
{
    for (auto v = s.view->superview(); v && v != s.top; v = v->superview())
        if (const auto& colour = v->backgroundColor(); colour && colour->alpha >= 0.5) return true;
    return false;
}

bool inkMeets(const std::vector<ui::Rect>& ink, const ui::Rect& area)
{
    return std::any_of(ink.begin(), ink.end(), [&](const ui::Rect& line) { return overlapReally(line, area); });
}

// What only scrolling hides is fine: a view in a list that a scroll brings clear of
// a cover outside the list (a bar, a floating button) is under it for a while.
bool scrollsClear(const ui::View::Ptr& view, const std::vector<ui::Rect>& seen, const Shown& cover)
{
    std::shared_ptr<ui::ScrollView> scroll;
    for (auto v = view->superview(); v && !scroll; v = v->superview())
        scroll = std::dynamic_pointer_cast<ui::ScrollView>(v);
    if (!scroll || cover.view->isDescendantOf(*scroll)) return false;
    const double now = scroll->presentationBounds().origin.y;
    const double up = std::max(now, scroll->maximumContentOffset().y) - now;
    const double down = now - std::min(now, scroll->minimumContentOffset().y);
    return std::all_of(seen.begin(), seen.end(), [&](const ui::Rect& r) {
        return r.maxY() - up <= cover.rect.minY() + kEdgeSlack || r.minY() + down >= cover.rect.maxY() - kEdgeSlack;
    });
}

// What of `item` a later view covers in part, or none: nothing does, or something hides
// it whole.
const Shown* partlyCoveredBy(const std::vector<Shown>& shown, size_t i)
{
    const auto& item = shown[i];
    const bool text = !item.ink.empty();
    // What the reader sees of it: a text's lines, else its box.
    const std::vector<ui::Rect> seen = text ? item.ink : std::vector<ui::Rect>{item.rect};
    auto insideAll = [&](const ui::Rect& cover) {
        return std::all_of(seen.begin(), seen.end(), [&](const ui::Rect& r) { return liesInside(r, cover); });
    };
    const Shown* partly = nullptr;
    bool whole = false;
    for (size_t j = i + 1; j < shown.size() && !whole && !partly; ++j) {
        const auto& cover = shown[j];
        if (cover.view->isDescendantOf(*item.view) || meantToOverlap(cover.view)) continue;
        if (text && item.panel && cover.panel && cover.top != item.top) {
            if (!cover.opaque || !inkMeets(seen, cover.rect)) continue;
            if (cover.top->frontLevel() > item.top->frontLevel() && !cover.seeThrough && insideAll(cover.rect))
                whole = true;
            else
                partly = &cover;
            continue;
        }
        // Another screen or a panel (a toast) lies over this screen for a while, and a
        // card on a dimming layer (an alert, a sheet) is read in the screen's place. But
        // a picture on a layer over the whole window that lets the screen show through
        // (a one-time guide's callout pointing at a row) is looked at with the screen:
        // it cuts the screen's words as one of the screen's own would, and what it hides
        // whole is put away on purpose; a picture over the screen's picture marks it (the
        // guide's bright copy of a row's icon). (Words over words are named below.)
        if (cover.top != item.top && (!text || item.panel || cover.panel || !showsThrough(*cover.top) ||
                                      !isPicture(*cover.view) || onCard(cover)))
            continue;
        // What shows its own words (a tag on a tile) hides only other words.
        if (!cover.ink.empty()) {
            if (text && cover.top == item.top)
                for (const auto& line : cover.ink)
                    if (inkMeets(item.ink, line)) partly = &cover;
            continue;
        }
        if (!cover.opaque || !inkMeets(seen, cover.body) || scrollsClear(item.view, seen, cover)) continue;
        if (insideAll(cover.body))
            whole = true;
        else if (cover.body.width() >= kThinnestCover && cover.body.height() >= kThinnestCover)
            partly = &cover;
    }
    return whole ? nullptr : partly;
}

// Covers. What a reader reads or taps (a text, a picture, a control with words) must
// not lie in part under something opaque of its screen drawn after it (a coloured view,
// a picture), unless its list can scroll it clear: one hidden whole is put away on
// purpose, as under a sheet, and lines are too thin to hide anything. Two texts never
// share ink; a text over a picture or a tile (a tag) is part of it. A text of a panel on
// the window (a toast, a loading box) must not lie under a later panel at all, unless
// that one is meant to be in front of it (a higher front level) and hides it whole. A
// view meant to lie over others (a badge, a shadow, a backdrop) says so (View::Overlap).
// Each view named is added to `covered`, and what lies in it is not named again.
std::vector<std::string> coveredViews(const std::vector<Shown>& shown, std::vector<const ui::View*>& covered)
{
    std::vector<std::string> problems;
    for (size_t i = 0; i < shown.size(); ++i) {
        const auto& item = shown[i];
        if (std::any_of(covered.begin(), covered.end(), [&](const ui::View* v) { return item.view->isDescendantOf(*v); }))
            continue;
        // A control that shows its words (a tap area over a row shows none).
        const bool control =
            dynamic_cast<const ui::Control*>(item.view.get()) && !trimmed(item.view->displayedText()).empty();
        if (item.moving || !(!item.ink.empty() || control || isPicture(*item.view)) || meantToOverlap(item.view))
            continue;
        const Shown* partly = partlyCoveredBy(shown, i);
        if (!partly) continue;
        covered.push_back(item.view.get());
        problems.push_back(describe(*item.view, item.rect) + heldBy(item) + " is covered by the " +
                           describe(*partly->view, partly->rect) + heldBy(*partly));
    }
    return problems;
}

// Separators. A line across a screen (a filled view a point high or less, with nothing
// in it) never runs through a text's line: words struck through by a separator ran out
// of their place (a balance wrapped past its strip onto the page below). Lines too thin
// to cover anything are none of the covers above, so they are looked at here.
std::vector<std::string> textsStruckThrough(const std::vector<Shown>& shown)
{
    constexpr double kThickestLine = 1;
    std::vector<std::string> problems;
    for (const auto& line : shown) {
        const auto& colour = line.view->backgroundColor();
        if (!line.ink.empty() || !colour || !(colour->alpha > 0) || !line.view->subviews().empty() ||
            line.rect.height() > kThickestLine || line.rect.width() <= kEdgeSlack || meantToOverlap(line.view) ||
            line.moving)
            continue;
        for (const auto& text : shown) {
            if (text.top != line.top || text.moving || meantToOverlap(text.view)) continue;
            const bool struck = std::any_of(text.ink.begin(), text.ink.end(), [&](const ui::Rect& ink) {
                const double across = std::min(ink.maxX(), line.rect.maxX()) - std::max(ink.minX(), line.rect.minX());
                return across > kEdgeSlack && line.rect.minY() > ink.minY() + kEdgeSlack &&
                       line.rect.maxY() < ink.maxY() - kEdgeSlack;
            });
            if (struck)
                problems.push_back(describe(*text.view, text.rect) + heldBy(text) + " is struck through by the line " +
                                   describe(*line.view, line.rect) + heldBy(line) + ": its text runs past its place");
        }
    }
    return problems;
}

// Whether a view hides what lies under it whole: opaque, at full alpha (a presented
// screen, a sheet, an alert).
bool hidesWhole(const Shown& s)
{
    if (s.ink.size() || meantToOverlap(s.view)) return false;
    const auto& colour = s.view->backgroundColor();
    if (!isPicture(*s.view) && !(colour && colour->alpha >= 1)) return false;
    for (auto v = s.view; v; v = v->superview())
        if (v->presentationAlpha() < 1) return false;
    return true;
}

// Words never under other words: two texts of different screens or panels whose ink
// meets are named, whatever the alpha of either (a toast's words over a loading box's
// or a page's read as neither), unless a view drawn between them hides the lower
// one's ink there. A text named covered already is not named again.
std::vector<std::string> wordsUnderWords(const std::vector<Shown>& shown, const std::vector<const ui::View*>& covered)
{
    std::vector<std::string> problems;
    for (size_t i = 0; i < shown.size(); ++i) {
        const auto& item = shown[i];
        if (item.ink.empty() || item.travelling || meantToOverlap(item.view) ||
            std::find(covered.begin(), covered.end(), item.view.get()) != covered.end())
            continue;
        const Shown* over = nullptr;
        for (size_t j = i + 1; j < shown.size() && !over; ++j) {
            const auto& cover = shown[j];
            if (cover.ink.empty() || cover.top == item.top || cover.travelling || meantToOverlap(cover.view)) continue;
            for (const auto& line : item.ink)
                for (const auto& upper : cover.ink) {
                    if (over || !overlapReally(line, upper)) continue;
                    const ui::Rect both = line.intersection(upper);
                    bool hidden = false;
                    for (size_t k = i + 1; k < j && !hidden; ++k)
                        hidden = hidesWhole(shown[k]) && liesInside(both, shown[k].rect);
                    if (!hidden) over = &cover;
                }
        }
        if (!over) continue;
        problems.push_back(describe(*item.view, item.rect) + heldBy(item) + " lies under the words of the " +
                           describe(*over->view, over->rect) + heldBy(*over));
    }
    return problems;
}

// Two panels on the window (a toast, a loading box) lie apart, or the later one hides
// the earlier whole: one half over the other reads as neither, and the words of one
// under a see-through other show through it.
std::vector<std::string> panelsHalfUnderPanels(const std::vector<Shown>& shown)
{
    std::vector<std::string> problems;
    std::vector<const Shown*> panels;
    for (const auto& item : shown)
        if (item.panel && item.view == item.top && !item.moving && !meantToOverlap(item.view)) panels.push_back(&item);
    for (size_t i = 0; i < panels.size(); ++i)
        for (size_t j = i + 1; j < panels.size(); ++j) {
            const ui::Rect under = panels[i]->rect, over = panels[j]->rect;
            if (overlapReally(under, over) && !(liesInside(under, over) && !panels[j]->seeThrough))
                problems.push_back(describe(*panels[i]->view, under) + " lies in part under the " +
                                   describe(*panels[j]->view, over));
        }
    return problems;
}

// Reach. The lowest row of a list shows whole, or the list scrolls to it: with every
// scroll view at its last offset, the part of the window the lists around it show,
// less the bars drawn over their top and bottom, holds it. A view named already (in
// `named`) is not named again.
std::vector<std::string> rowsOutOfReach(const std::vector<Shown>& shown, const std::vector<ScrollSeen>& scrolls,
                                        const std::vector<const ui::View*>& named)
{
    std::vector<std::string> problems;
    for (const auto& seen : scrolls) {
        const auto& scroll = seen.scroll;
        ui::Rect band = seen.visible;
        auto at = std::find_if(shown.begin(), shown.end(), [&](const Shown& s) { return s.view == scroll; });
        if (at != shown.end())
            for (auto later = at + 1; later != shown.end(); ++later) {
                const ui::Rect& bar = later->rect;
                if (!later->opaque || later->top != at->top || later->view->isDescendantOf(*scroll) ||
                    meantToOverlap(later->view) || bar.minX() > band.minX() + kEdgeSlack ||
                    bar.maxX() < band.maxX() - kEdgeSlack)
                    continue;
                if (bar.minY() > band.minY() && bar.minY() < band.maxY() && bar.maxY() >= band.maxY() - kEdgeSlack)
                    band.size.height = bar.minY() - band.minY();
                else if (bar.maxY() < band.maxY() && bar.maxY() > band.minY() && bar.minY() <= band.minY() + kEdgeSlack)
                    band = {band.minX(), bar.maxY(), band.width(), band.maxY() - bar.maxY()};
            }
        ReachWalk reach;
        reach.visit(scroll, seen.toWindow, band, false);
        if (!reach.lowest || std::find(named.begin(), named.end(), reach.lowest.get()) != named.end()) continue;
        problems.push_back(describe(*reach.lowest, reach.lowestRect) +
                           " is out of reach: at their last offsets the lists around it show only " +
                           rectText(reach.lowestBand));
    }
    return problems;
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

namespace {

// When the driver's finger last lifted (the clock's seconds).
double g_lastTapEnd = -1e300;

void waitOutTapSeries(UIDriver& driver)
{
    // A finger that looks for what to tap taps anew: a person reads before tapping again,
    // so the tap is no later tap of the last one's quick series (tapAt gives those).
    const double since = ns::now() - g_lastTapEnd;
    if (since >= 0 && since <= ui::TapGestureRecognizer::kMaximumInterval)
        driver.wait(ui::TapGestureRecognizer::kMaximumInterval - since + 0.01);
}

} // namespace

DriverResult UIDriver::tap(const std::string& text)
{
    if (!m_window) return DriverResult::failure("no window to tap in");
    waitOutTapSeries(*this);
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
    waitOutTapSeries(*this);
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
    waitOutTapSeries(*this);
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
    g_lastTapEnd = ns::now();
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
    WholeScreenWalk walk{window, problems, {}, {}};
    const ui::Rect everywhere{-1e9, -1e9, 2e9, 2e9};
    walk.visit(std::static_pointer_cast<ui::View>(m_window->shared_from_this()), toWindow, window, everywhere, window,
               nullptr, false);

    const auto shown = shownViews(entries, m_window.get(), window);
    std::vector<const ui::View*> covered; // named already, with what lies in them
    auto add = [&](std::vector<std::string> found) {
        for (auto& problem : found) problems.push_back(std::move(problem));
    };
    add(coveredViews(shown, covered));
    add(wordsUnderWords(shown, covered));
    add(panelsHalfUnderPanels(shown));
    add(textsStruckThrough(shown));
    add(rowsOutOfReach(shown, walk.scrolls, walk.named));
    add(scrollContentBeyondItsViews(*m_window));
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
