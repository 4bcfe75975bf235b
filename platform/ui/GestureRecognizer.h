#pragma once
// The base of the gesture recognisers: attached to a view, it sees the touches that
// start on that view or inside it before the view does, and moves through its states
// (possible, then began/changed/ended for continuous gestures or ended at once for
// discrete ones, or failed/cancelled). Every change to began, changed, ended or
// cancelled calls the actions. When it recognises, the other recognisers of the touch
// fail, and with cancelsTouchesInView the touched view hears touchesCancelled instead
// of the rest of the touch. Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/ui/Touch.h"
#include "platform/ui/base/Geometry.h"

#include <functional>
#include <memory>
#include <vector>

namespace ui {

class View;
class Window;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    explicit GestureRecognizer(Action action = {});
    virtual ~GestureRecognizer() = default;

    void addTarget(Action action);
    void removeAllTargets() { kMainQueue.check(); m_actions.clear(); }

    GestureState state() const { kMainQueue.check(); return m_state; }
    std::shared_ptr<View> view() const { kMainQueue.check(); return m_view.lock(); }
    bool isEnabled() const { kMainQueue.check(); return m_enabled; }
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { kMainQueue.check(); return m_cancelsTouchesInView; }
    void setCancelsTouchesInView(bool cancels) { kMainQueue.check(); m_cancelsTouchesInView = cancels; }
    // Asked before the recogniser leaves the possible state; false makes it fail.
    std::function<bool(GestureRecognizer&)> shouldBegin;
    // Asked when a touch starts on the recogniser's view or inside it; false leaves the
    // touch alone (a backdrop that only closes for taps on itself, not on its panel).
    std::function<bool(GestureRecognizer&, const Touch&)> shouldReceiveTouch;

    // Where the touch is, in `view`'s coordinates (the window's when empty).
    Point locationInView(const std::shared_ptr<const View>& view) const;

    // Fed by the window.
    virtual void touchBegan(const Touch& touch);
    virtual void touchMoved(const Touch& touch);
    virtual void touchEnded(const Touch& touch);
    virtual void touchCancelled(const Touch& touch);
    // Back to possible after a touch sequence ends (a tap waiting for more taps stays).
    virtual void reset();
    // True when the recogniser has recognised (began, changed or ended).
    bool hasRecognized() const;
    bool isFinished() const;
    // Makes it fail (another recogniser took the touch).
    void fail();

protected:
    // Changes the state and calls the actions where the state says so.
    void setState(GestureState state);
    // Leaves the possible state for `state` if shouldBegin allows; else fails.
    void begin(GestureState state);
    Touch m_touch;
    Point m_startInWindow;
    double m_startTime = 0;

private:
    friend class View;
    void attachTo(const std::shared_ptr<View>& view);

    std::vector<Action> m_actions;
    std::weak_ptr<View> m_view;
    GestureState m_state = GestureState::Possible;
    bool m_enabled = true;
    bool m_cancelsTouchesInView = true;
    static constexpr ns::MainQueueChecker kMainQueue{"GestureRecognizer"};
};

} // namespace ui
