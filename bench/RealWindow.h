#pragma once
// The app in a real window on a virtual X display (Xvfb), driven through the display as
// a keyboard and a mouse drive it (XTest): the keys and taps reach the app by the X
// server, Xlib and SDL, as a user's do. A session starts its own display, a demo server
// on a fresh data folder and the app against it (FOLVANE_WINDOW_PROBE set, so that it
// tells where a control is and what the typed box holds: app/WindowProbe.h), and ends
// all three. The floods below type into the search field and into the paragraph
// composer and then tap, timing the tap to the changed window. Used by the bench (its
// full floods) and by a test (small ones). Every wait is on a condition, bounded.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace realwindow {

// A rectangle of the app's window, in its X pixels.
struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct Programs {
    std::string app;    // the folvane program
    std::string server; // the demo server's program
    std::vector<std::string> serverOptions = {}; // more of the demo server's options ("--widest-numbers")
};

class Session {
public:
    // The display, the server and the app in its window, ready for input; nothing (with
    // `error` saying what failed) otherwise. `device`: "phone" or "tablet". A `road` (UI
    // steps as the demo tour writes them) is walked by the app before its window opens
    // (app/WindowProbe.h), so the session starts where the road ends.
    static std::unique_ptr<Session> start(const Programs& programs, const std::string& device, std::string& error,
                                          const std::string& road = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The probe's answer to `question` (app/WindowProbe.h), or nothing when none came in
    // `seconds` (the app answers between the turns of its window).
    std::optional<std::string> ask(const std::string& question, double seconds = 120);
    // The probe's answer to `question` once it is `expected`, asked again at each of the
    // app's turns (keys sent are taken between them); the last answer when `seconds`
    // pass first, or nothing when none came.
    std::optional<std::string> askUntil(const std::string& question, const std::string& expected, double seconds);
    // The visible view showing `text` (or named `name`), once it has stood still where it
    // is for a moment; nothing when none does within `seconds`.
    std::optional<Rect> find(const std::string& text, double seconds = 30);
    std::optional<Rect> findName(const std::string& name, double seconds = 30);
    // What the last find or findName that found nothing saw: its answers and what shows
    // the text or name (for a failure's message).
    std::string missed() const;
    // A point of the phone's screen (375 x 667 points) on the window, as the scripts give it.
    Rect phonePoint(double x, double y) const;
    // The whole window.
    Rect windowRect() const;
    // Makes the window `width` x `height` X pixels, as a person dragging its corner does;
    // false when the display has not made it so within `seconds`.
    bool resize(int width, int height, double seconds = 30);

    // A tap at the middle of `rect`.
    void tap(const Rect& rect);
    // A finger drawn across the middle of the window to the left.
    void swipeLeft();
    // Each code point one key, pressed and released, as fast as the display takes them
    // (code points missing from the keymap are bound to a spare key first).
    bool type(const std::vector<char32_t>& codePoints);
    // `text` (UTF-8) put on the display's clipboard, as another program copying it does,
    // and pasted with Ctrl+V; false when the display took no part of it or the app has
    // ended. The session serves the clipboard to the app until it ends.
    bool paste(const std::string& text);
    // Return, pressed and released.
    void pressReturn();
    // The key of that X name ("BackSpace", "Left", "Right"), pressed and released; false
    // when the keymap has none or the app has ended.
    bool pressKey(const std::string& name);

    // The window's pixels in `rect`, row by row.
    std::vector<std::uint32_t> pixels(const Rect& rect);
    // Milliseconds until the pixels of `rect` differ from `before`; nothing when they have
    // not within `seconds`.
    std::optional<double> msUntilChanged(const Rect& rect, const std::vector<std::uint32_t>& before,
                                         double seconds);
    // What the app printed to its standard error so far (for a failure's message).
    std::string appErrors() const;
    // The processor time the app has used so far (user and system, all its threads), in
    // seconds; nothing when it cannot be read.
    std::optional<double> appCpuSeconds() const;
    // Puts another window over the whole display, as a program coming to the front does
    // (`covered`), or takes it away again.
    void cover(bool covered);
    // Closes the window as a person does, by its close button: the window manager's
    // request to delete it (WM_DELETE_WINDOW), as a window manager sends it. The app's
    // exit status once it has ended (the wait status of waitpid), or nothing when it has
    // not ended within `seconds`; the session ends nothing itself before then.
    std::optional<int> closeWindow(double seconds = 60);

private:
    struct State;
    explicit Session(std::unique_ptr<State> state);
    std::optional<Rect> findStill(const std::string& question, double seconds);
    std::unique_ptr<State> m_state;
};

// A flood of keys into a box, then a tap.
struct Flood {
    std::size_t keys = 0;       // keys sent
    double sendingMs = 0;       // from the first key sent to the display having taken the last
    double handledMs = -1;      // from the last key sent to the box holding what it kept (tour boxes)
    double tapAnsweredMs = -1;  // from the tap to the window changed under it; -1: never
    std::size_t boxBytes = 0;   // what the box held afterwards, in bytes of UTF-8
    bool boxHoldsTyped = false; // exactly what was typed (up to the box's own limit)
    std::size_t limit = 0;      // the box's own limit, in code points, when it refused a key more; 0: none met
    std::string act;            // the step that acted after the keys
    std::string error;          // what went wrong on the way, empty when nothing did
    // The window when the act's control was not found (0xRRGGBB, row by row), and its size.
    std::vector<std::uint32_t> shot;
    int shotWidth = 0, shotHeight = 0;
};

// `letters` letters into the search field of the shelf tab, then a tap on 取消.
Flood floodSearch(Session& session, std::size_t letters);
// "a" and `accents` combining acute accents (U+0301) into the paragraph composer (写吐槽),
// then a tap on its ✕.
Flood floodComposer(Session& session, std::size_t accents);

// A text box the demo tour types into, and the way to it: the tour's steps before the
// typing (the last tap among them puts the focus in the box), what the tour types there
// and the step after it that acts on what was typed.
struct TourBox {
    std::string device; // "phone" or "tablet"
    int line = 0;       // the typing step's line in the tour
    std::string focus;  // the tap that put the focus in the box ("tap-name login_account")
    std::string typed;  // what the tour types there
    std::string act;    // the tap (or "return") that acts on it: the first after the typing not followed by more typing
    std::string road;   // the tour's lines before the typing step
};

// Every box the tour types into on `device` (its script's text), each once: the first
// time the tour's steps put the focus in it by the same tap. In the tour's order.
std::vector<TourBox> tourBoxes(const std::string& tour, const std::string& device);

// A session of its own on the road to `box`: `keys` keys of what the tour types there,
// repeated, as fast as the display takes them; then, once the box has taken them, the
// act's tap (or, where what the flood typed leaves its target away, the screen's way out:
// 取消, back, ✕), timed to the window changed under it. The box holds what was typed, or
// exactly its start when the box refuses a key more (its own limit).
Flood floodTourBox(const Programs& programs, const TourBox& box, std::size_t keys);

// The code points of a UTF-8 text (a test's or the tour's own texts: well formed).
std::vector<char32_t> codePointsOf(const std::string& text);

} // namespace realwindow
