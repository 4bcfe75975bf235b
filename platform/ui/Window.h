#pragma once
// The window: the root of the view tree, as large as the screen (ns::Device), with the
// root view that fills it, the first responder that typing reaches, and the entry points
// the SDL host and the UI driver feed touches and keys through. One touch at a time:
// the window hit-tests where a touch begins, shows the touch to the gesture recognisers
// of the hit view and its ancestors, then to the view itself (which passes it up its
// responder chain when unhandled), and keeps sending that view the rest of the touch.
// Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

enum class CaretMove; // TextInput.h
class Covers;
class TextInput;

class ViewController;

class Window : public View {
public:
    using Ptr = std::shared_ptr<Window>;

    // A window of the current device's screen size.
    static Ptr create();
    explicit Window(Rect frame);
    ~Window() override;

    // The window that touches and overlays go to; the last one made key.
    static Ptr keyWindow();
    void makeKeyAndVisible();
    bool isKeyWindow() const;

    // The view that fills the window under everything added later (overlays).
    const View::Ptr& rootView() const { kMainQueue.check(); return m_rootView; }
    void setRootView(const View::Ptr& view);

    // The screen whose view is the root view. Swapping it tells the old screen that it
    // disappears and the new one that it appears; screens presented over the old one
    // leave with it. (Defined with the controllers, in ViewController.cpp.)
    const std::shared_ptr<ViewController>& rootViewController() const { kMainQueue.check(); return m_rootViewController; }
    void setRootViewController(const std::shared_ptr<ViewController>& controller);

    std::shared_ptr<Responder> firstResponder() const { kMainQueue.check(); return m_firstResponder.lock(); }

    // Touch entry points, in window coordinates.
    void sendTouch(TouchPhase phase, Point point);
    void sendTouchBegan(Point point) { kMainQueue.check(); sendTouch(TouchPhase::Began, point); }
    void sendTouchMoved(Point point) { kMainQueue.check(); sendTouch(TouchPhase::Moved, point); }
    void sendTouchEnded(Point point) { kMainQueue.check(); sendTouch(TouchPhase::Ended, point); }
    void sendTouchCancelled(Point point) { kMainQueue.check(); sendTouch(TouchPhase::Cancelled, point); }
    // Began then ended at one point.
    void tap(Point point);
    // A touch that travels from `from` to `to` in `steps` moves, `duration` seconds of
    // the clock apart in all (the clock is only read, never moved).
    void drag(Point from, Point to, int steps = 5);
    // The view the current touch was delivered to, if a touch is down.
    View::Ptr touchedView() const { kMainQueue.check(); return m_touchView; }
    // Whether a screen, sheet or alert is coming or going: a controller's view, or a view
    // the window holds itself, is on its way across the window. A touch that begins
    // meanwhile reaches nothing, and one under way when it starts is cancelled: a tap acts
    // only on what was on screen when the finger went down.
    bool isTransitioning() const;

    // Keys for the first responder (the keyboard stand-in): no effect without a text
    // input, nor on one behind an alert that shows.
    bool sendText(const std::string& text);
    bool sendDeleteBackward();
    bool sendReturn();
    bool sendCaretMove(CaretMove move);
    // The paste key: the general pasteboard's text in at the caret.
    bool sendPaste();

    // ---- what its display shows of it.
    // Whether the window shows on its display: its host tells when it is minimised or
    // wholly covered by other windows (nothing in it is in sight then) and when it shows
    // again (all of it is drawn again). Shown until a host says otherwise.
    enum class Display { Shown, Minimized, Covered };
    Display display() const { kMainQueue.check(); return m_display; }
    void setDisplay(Display display);
    bool isOnDisplay() const { kMainQueue.check(); return m_display == Display::Shown; }
    // The device pixels a point takes where the window shows (its host's), by which an
    // opaque view covers what lies under it for sure: the screen's scale unless set.
    double pixelScale() const;
    void setPixelScale(double scale);

    // What changed on the screen since the last frame, taken by the one host that draws
    // the window: whether anything did, and where (the window's points: where each changed
    // view showed at the last frame and where it shows now, what opaque views drawn over it
    // hide left out). Lays the window out first; taking it begins the next frame's count.
    bool hasDamage() const { kMainQueue.check(); return m_changed || m_damageAll || !m_left.empty(); }
    std::vector<Rect> takeDamage();
    // All of the window is to be drawn again (its display lost the picture).
    void damageAll();

    // Whether opaque views drawn after `view` hide all it can paint, where it stands and
    // wherever its animations take it (see Animator::inSight).
    bool coversWhole(const View& view);

    std::string className() const override { return "Window"; }

    // Tests: forgets the key window.
    static void resetKeyWindow();

private:
    friend class View;
    // A view of the window changed (View::markChanged): whether what covers what may have.
    void viewChanged(bool coversMayHaveChanged);
    // Where a view taken out of the window from the superview `from` showed.
    void addDamage(const Rect& rect, const std::shared_ptr<View>& from);
    // One view on the way through what changed: where it shows now, and the damage.
    void collectChanges(View& view, const AffineTransform& above, const std::optional<Rect>& clip, bool forced,
                        std::optional<std::size_t> since, bool shown, std::vector<Rect>& damage);
    // The window's covers at its pixel scale, made again once a view changed.
    const Covers& covers();
    // Where `view` and all it holds can paint on the screen, where it stands now and
    // wherever its animations take it; nothing when that cannot be told.
    static std::optional<Rect> pathOnScreen(const View& view);
    void setFirstResponder(const std::shared_ptr<Responder>& responder) { m_firstResponder = responder; }
    void layoutSubviews() override;
    // Shows the keyboard while a text input is the first responder of the key window.
    void firstResponderChanged();
    void deliver(TouchPhase phase, const Touch& touch);
    // The text input keys reach now, if any.
    std::shared_ptr<Responder> keyTarget() const;
    // The text input a key reaches now, if any; a key it takes ends any series of quick
    // taps, so that a tap after the reader's own typing is a tap of its own.
    std::shared_ptr<TextInput> takeKey();
    // Ends the touch under way for everything it reached.
    void cancelTouch();

    View::Ptr m_rootView;
    std::shared_ptr<ViewController> m_rootViewController;
    std::weak_ptr<Responder> m_firstResponder;

    // The touch in progress.
    View::Ptr m_touchView;
    std::vector<std::shared_ptr<GestureRecognizer>> m_touchRecognizers;
    bool m_touchCancelledForView = false;
    Touch m_touch;
    // Quick taps near one another count up (tapCount).
    double m_lastTapEnd = -1e300;
    Point m_lastTapPoint;
    int m_lastTapCount = 0;

    Display m_display = Display::Shown;
    std::optional<double> m_pixelScale;
    // Marked since the last frame; where views taken out of it showed, each with the
    // superview it left; the whole window to draw.
    bool m_changed = true;
    struct Left {
        Rect rect;
        std::weak_ptr<View> from;
    };
    std::vector<Left> m_left;
    bool m_damageAll = true;
    // Counts the changes that may move what covers what; the covers made at that count.
    std::uint64_t m_coverChanges = 0;
    std::uint64_t m_coversMadeAt = 0;
    std::shared_ptr<Covers> m_covers;
    static constexpr ns::MainQueueChecker kMainQueue{"Window"};
};

} // namespace ui
