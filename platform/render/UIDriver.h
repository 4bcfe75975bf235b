#pragma once
// Drives a window as a user would, in-process: finds the views that are on screen by
// the text they show, their accessibility name or their class; taps, swipes and drags
// through the window's touch entry points (hit testing and gesture recognisers, as a
// finger); types into the first responder; lets time pass and takes screenshots.
// Tests and `folvane --headless --script` use it. Time passes on the installed clock:
// a manual clock is moved on (and the main loop run) whenever nothing is under way, the
// system clock is waited out by running the main loop for real. Holds the window. Main
// queue only.
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace render {

// What a driver action came to: success, or a message that says what went wrong.
struct DriverResult {
    bool ok = true;
    std::string message;

    static DriverResult success() { return {}; }
    static DriverResult failure(std::string message) { return {false, std::move(message)}; }
    explicit operator bool() const { return ok; }
};

enum class SwipeDirection { Left, Right, Up, Down };

class UIDriver {
public:
    explicit UIDriver(std::shared_ptr<ui::Window> window);

    const std::shared_ptr<ui::Window>& window() const { return m_window; }

    // ---- finding: only views on screen (not hidden, alpha above zero, some part inside
    // the window after transforms and every clipping ancestor), front-most last.
    std::vector<ui::View::Ptr> visibleViews() const;
    // Whether `view` is on screen now.
    bool isVisible(const ui::View::Ptr& view) const;
    // Views whose displayedText() is `text` (surrounding white space ignored).
    std::vector<ui::View::Ptr> findAllByText(const std::string& text) const;
    // The front-most of them, or nothing.
    ui::View::Ptr findByText(const std::string& text) const;
    std::vector<ui::View::Ptr> findAllByName(const std::string& name) const;
    ui::View::Ptr findByName(const std::string& name) const;
    template <class T>
    std::vector<std::shared_ptr<T>> findAllByClass() const
    {
        std::vector<std::shared_ptr<T>> found;
        for (auto& view : visibleViews())
            if (auto typed = std::dynamic_pointer_cast<T>(view)) found.push_back(std::move(typed));
        return found;
    }
    template <class T>
    std::shared_ptr<T> findByClass() const
    {
        auto all = findAllByClass<T>();
        return all.empty() ? nullptr : all.back();
    }
    // The texts on screen, front-most last (for failure messages and debugging).
    std::vector<std::string> visibleTexts() const;
    // Where `view` shows on screen, in window coordinates (empty when it does not).
    ui::Rect visibleRect(const ui::View::Ptr& view) const;

    // ---- touches. A tap on a view carried by a list that still moves by itself (after a
    // flick, or scrolling animated) waits until the list has come to rest, as a finger
    // would; `tap` and `tapName` then look for their view again.
    DriverResult tap(const std::string& text);
    DriverResult tapName(const std::string& name);
    DriverResult tapView(const ui::View::Ptr& view);
    // A tap at a point in window coordinates.
    DriverResult tapAt(ui::Point point);
    // A quick stroke across the middle of the window (or of `view`): long and fast
    // enough for a swipe recogniser and a paging scroll view.
    DriverResult swipe(SwipeDirection direction, const ui::View::Ptr& view = nullptr);
    // A touch that travels from `from` to `to` in `steps` moves over `duration`
    // seconds, time passing between the moves so velocities make sense.
    DriverResult drag(ui::Point from, ui::Point to, double duration = 0.3, int steps = 10);

    // ---- keys.
    DriverResult type(const std::string& text);
    DriverResult deleteBackward();
    DriverResult pressReturn();

    // ---- time.
    // Lets `seconds` pass on the app's clock (see the class comment and passTime).
    void wait(double seconds);
    // Runs the main loop until `done` holds or `timeout` real seconds pass; the clock
    // is not moved.
    bool runUntil(const std::function<bool()>& done, double timeout = kHangGuard);
    // Lets time pass in small steps until `done` holds, for at most `seconds` of the
    // clock (see passTime).
    bool waitUntil(const std::function<bool()>& done, double seconds);
    // Runs what is ready on the main loop now.
    void runUntilIdle();

    // The most real time one wait gives what is under way: it only ends a hang (and
    // says so on stderr); how long anything takes on a busy machine never fails a test.
    static constexpr double kHangGuard = 300;
    // Runs the main loop until `done` (when given) holds or nothing is under way: no HTTP
    // request open but those held back until the manual clock moves on (see
    // setRequestsHeldByClock), no job of a dispatch or an operation queue, no work on
    // another thread's run loop, nothing ready on the main loop. False only when
    // `realSeconds` ran out first.
    static bool settle(const std::function<bool()>& done = {}, double realSeconds = kHangGuard);
    // With a manual clock: settles, then moves the clock on in small steps, settling
    // after each, until `done` holds or `seconds` of the clock have passed. The clock
    // never moves while anything is under way, so an answer or a worker's result comes
    // at the moment of the clock it would have come at on an idle machine. Whether
    // `done` held.
    static bool passTime(const std::function<bool()>& done, double seconds);

    // ---- checks with a message.
    // Some view on screen shows `text`, within `seconds` (see waitUntil).
    DriverResult expectText(const std::string& text, double seconds = 0);
    DriverResult expectNoText(const std::string& text, double seconds = 0);

    // ---- pictures.
    DriverResult screenshot(const std::filesystem::path& path);

    // ---- the screen whole. What a reader would take for a fault on the screen now, one
    // line each, naming the view: a text, a picture or a control that lies (partly)
    // outside the window or outside the visible part of a scrolling view around it
    // (what only scrolling hides is fine); a line of text that its own clipping box or
    // a clipping view around it shows in part; a character that no installed font has
    // a glyph for; a one-line text read as a number (Label::showsNumber, or a count with
    // its unit alone) that is cut: inside its number (it reads as another number), after
    // it (its unit lost) or before it; a line of text struck through by a separator of
    // its screen (it ran past its place); a mark whose ink lies beside the letter it follows; a text, picture or control half under something opaque of its screen
    // drawn later (a flying bullet comment in its lane too) that no scroll brings it
    // clear of, and two texts drawn over each other (of two screens or panels too,
    // whatever their alpha, unless an opaque view between hides one); a text of an overlay (a view put
    // on the window over the screen, such as a toast) under a later overlay, and an
    // overlay half under another; the last row of a list that no scroll brings into
    // view above the bars over it. A view that lies over others on purpose says so
    // (View::Overlap).
    std::vector<std::string> wholeScreenProblems() const;

    // Finds what to tap for `text` / `name`, waiting up to this long for it to show
    // and for it and the views around it to finish animating.
    void setFindTimeout(double seconds) { m_findTimeout = seconds; }
    double findTimeout() const { return m_findTimeout; }

    // How many of the requests under way a peer holds back until the manual clock moves
    // on (a test's fake server can say): waits do not wait for those. None by default.
    static void setRequestsHeldByClock(std::function<size_t()> count);

private:
    // The match to tap among `candidates`: the front-most one a touch at its visible
    // middle reaches (itself, a view inside it or one it lies in), else the front-most.
    ui::View::Ptr pickTarget(const std::vector<ui::View::Ptr>& candidates) const;
    std::string describeVisibleTexts() const;
    void pass(double seconds);
    // Whether a scroll view around `view` (or `view` itself) moves by itself.
    static bool isCarriedByMovingScroll(const ui::View::Ptr& view);
    // Waits until no scroll view around `view` moves by itself; false when none did.
    bool settleScrolling(const ui::View::Ptr& view);

    std::shared_ptr<ui::Window> m_window;
    double m_findTimeout = 0;
};

} // namespace render
