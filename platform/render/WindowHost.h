#pragma once
// The interactive window host: an SDL2 window of the screen's point size that shows
// the ui::Window and feeds it input. The left mouse button is the finger (down, drag,
// up as a touch through the window's touch entry points), typed text goes to the first
// responder as the soft keyboard would type it, Return and Backspace are the
// keyboard's return and delete keys. The picture is kept in a canvas (WindowCanvas),
// where a frame draws only what changed since the last (ui::Window::takeDamage), and is
// shown through the window's own surface: a frame sends the display only the part of
// what it drew that differs from what the display holds. Events are taken and the
// picture redrawn from a repeating ~16 ms timer on the main run loop, so the app's own
// loop drives it; while a window stands still the timer rests and the loop sleeps in
// SDL's wait for the display's next event (or its own next timer, or work posted to it),
// and a turn comes again when an event arrives or a view of the window changes: work
// that changes nothing shown draws nothing. The window is told when the display hides
// it (minimised, hidden, wholly covered by other windows: ui::Window::setDisplay), and
// draws nothing until it shows again. Every
// event SDL reads from the display goes straight into the host's own queue, unbounded
// (SDL's holds 65,535 and drops the rest), so nothing typed is lost however much comes;
// a turn takes in all the display has sent, then hands over in order what a frame's
// budget allows before it draws, and the rest waits for the next turn. While a host
// is open it is SDL's event filter: one host at a time. Owns the SDL window; holds the
// ui::Window. Main thread only (SDL's video calls must stay on
// the thread that made the window).
#include "platform/ui/base/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/WindowCanvas.h"

#include <SDL_stdinc.h>

union SDL_Event;
struct SDL_Window;

namespace ns {
class RunLoop;
class Timer;
} // namespace ns

namespace ui {
class Image;
class Window;
} // namespace ui

namespace render {

class WindowHost : public std::enable_shared_from_this<WindowHost> {
    struct Key {};

public:
    static constexpr double kFrameInterval = 0.016;
    // What one turn hands the window before it draws: no more once this much of the
    // frame has gone on events, and at most this many (the bound that holds when the
    // clock stands still, as under a test's manual clock: far above what a frame's time
    // takes at the rate keys are handled).
    static constexpr double kEventTimePerFrame = 0.008;
    static constexpr int kMostEventsPerFrame = 4096;

    // Whether a display is there to open a window on (DISPLAY or WAYLAND_DISPLAY set).
    static bool displayAvailable();
    // Opens the SDL window for `window`; nothing when SDL cannot make one.
    static std::shared_ptr<WindowHost> open(std::shared_ptr<ui::Window> window, const std::string& title);

    WindowHost(Key, std::shared_ptr<ui::Window> window);
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Polls and redraws from a repeating timer on `loop` (the main loop when empty), and
    // sleeps for the loop on the display while nothing is ready.
    void start(std::shared_ptr<ns::RunLoop> loop = nullptr);
    void stop();
    // One turn of the timer: everything the display has sent is taken into the host's
    // queue, a frame's worth of the queue is handed to the window (the rest waits for
    // the next turn), then a redraw when one is due. A turn that finds nothing to do
    // rests the timer until something comes.
    void pump();
    // Whether the timer rests: the window stood still at its last turn.
    bool resting() const;
    // One SDL event, translated for the window.
    void handleEvent(const SDL_Event& event);
    // The host's own event that tells whether other windows cover its window wholly
    // (user.code 1) or not (0), made from what the display tells (X11Window.h).
    static Uint32 coverEventType();
    // Draws the window now.
    void redraw();
    // A copy of the picture the last redraw showed, in the window's pixels; nothing
    // before the first.
    std::shared_ptr<const ui::Image> shownFrame() const;

    // Called once when the user closes the window (the app then leaves its loop).
    void setCloseHandler(std::function<void()> handler) { m_onClose = std::move(handler); }
    // Called with true when the window is minimised (the app goes to the background)
    // and with false when it is restored from there (back to the foreground).
    void setBackgroundHandler(std::function<void(bool background)> handler) { m_onBackground = std::move(handler); }
    bool isClosed() const { return m_closed; }
    int redrawCount() const { return m_redraws; }
    // The events the turns have handed the window so far.
    long eventsHandled() const { return m_eventsHandled; }
    // How long the last turn spent on its events and on its drawing (0: it drew
    // nothing), in seconds of the app's clock.
    struct TurnTimes {
        double events = 0;
        double drawing = 0;
    };
    const TurnTimes& lastTurn() const { return m_lastTurn; }
    const std::shared_ptr<ui::Window>& window() const { return m_window; }

    // Where the screen's picture stands in a drawable of `drawable` pixels: the whole
    // screen scaled to fit, its shape kept, centred (the rest is a plain margin), and
    // the scale from points to those pixels. A resized window shows it so, and a press
    // is read through the same place.
    struct Fit {
        double scale = 0;
        ui::Rect picture;
    };
    static Fit fitScreen(ui::Size screen, ui::Size drawable);
    SDL_Window* sdlWindow() const { return m_sdlWindow; }

private:
    bool create(const std::string& title);
    // The window's size in the display's pixels (more than its points on a dense display).
    bool drawableSize(int& width, int& height) const;
    // Sends the display what the canvas, placed at `picture`, shows anew within `drawn`
    // (its pixels; all of it when the display must be sent the whole picture).
    void present(const ui::Rect& picture, const WindowCanvas::Area& drawn);
    Fit currentFit() const;
    // SDL window coordinates to window points through the picture's place (the SDL
    // window may have been resized): false for a place on the margin, which is clamped
    // to the picture's nearest edge.
    bool toPoints(int x, int y, double& px, double& py) const;
    // Whether the window may show something new: handled events, or a view of the window
    // changed (ui::Window::hasDamage); never while the display does not show it.
    bool redrawDue() const;
    // Tells the window whether its display shows it (minimised, hidden or covered).
    void showDisplayState();
    // The loop's thread while it has nothing ready: a resting timer is due again now
    // when the display sent something or the window may show something new, and any
    // timer when a window event waits in SDL's own queue. True when it made a turn due.
    bool wakeIfWanted();
    void wake();
    class Sleeper;

    // The events SDL has handed the filter (any thread) and those taken in by the main
    // thread, waiting for their turn.
    struct Queue;
    static int takeEvent(void* queue, SDL_Event* event);
    // Moves what has arrived behind what waits; drops nothing.
    void takeArrivals();

    std::shared_ptr<ui::Window> m_window;
    std::unique_ptr<Queue> m_queue;
    // What the window is drawn into, kept between frames.
    std::unique_ptr<WindowCanvas> m_canvas;
    SDL_Window* m_sdlWindow = nullptr;
    // The picture the display was last sent, a row of the canvas after another; empty
    // when the whole window must be sent again (at the start, after a window event).
    std::vector<std::uint32_t> m_shown;
    // The window surface it was sent to, and that surface's size: a surface SDL made anew
    // (the window resized) holds none of it.
    const void* m_shownOn = nullptr;
    int m_shownOnWidth = 0, m_shownOnHeight = 0;
    bool m_videoInitialised = false;
    std::shared_ptr<ns::Timer> m_timer;
    std::function<void()> m_onClose;
    std::function<void(bool)> m_onBackground;
    bool m_closed = false;
    bool m_background = false;
    // The display hides the window: minimised or hidden, or wholly covered.
    bool m_minimized = false;
    bool m_covered = false;
    bool m_mouseDown = false;
    ui::Point m_lastTouch;
    bool m_dirty = true;
    std::shared_ptr<ns::RunLoop> m_loop;
    std::shared_ptr<Sleeper> m_sleeper;
    int m_redraws = 0;
    long m_eventsHandled = 0;
    TurnTimes m_lastTurn;
};

} // namespace render
