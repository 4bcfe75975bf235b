#pragma once
// The base of the controls: enabled, selected and highlighted flags, the state they
// make, and target-action for control events. A control tracks a touch that starts
// on it: highlighted while the finger is down inside, touch-up-inside only when the
// finger lifts inside its bounds. A disabled control passes touches up the chain.
// A tap recogniser of a view above a control does not take the control's touches.
// Main queue only.
#include "platform/foundation/MainQueueChecker.h"
#include "platform/signal/Signal.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <vector>

namespace ui {

enum ControlEvents : unsigned {
    ControlEventTouchDown = 1u << 0,
    ControlEventTouchDownRepeat = 1u << 1,
    ControlEventTouchDragInside = 1u << 2,
    ControlEventTouchDragOutside = 1u << 3,
    ControlEventTouchDragEnter = 1u << 4,
    ControlEventTouchDragExit = 1u << 5,
    ControlEventTouchUpInside = 1u << 6,
    ControlEventTouchUpOutside = 1u << 7,
    ControlEventTouchCancel = 1u << 8,
    ControlEventValueChanged = 1u << 12,
    ControlEventEditingDidBegin = 1u << 16,
    ControlEventEditingChanged = 1u << 17,
    ControlEventEditingDidEnd = 1u << 18,
    ControlEventEditingDidEndOnExit = 1u << 19,
    ControlEventAllTouchEvents = 0x00000FFFu,
    ControlEventAllEditingEvents = 0x000F0000u,
    ControlEventAllEvents = 0xFFFFFFFFu,
};

// A control's state: normal is 0, the others are flags.
enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1u << 0,
    ControlStateDisabled = 1u << 1,
    ControlStateSelected = 1u << 2,
};

// Where a control puts its content (a button's image and title) within its bounds.
enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;

    using View::View;

    bool isEnabled() const { kMainQueue.check(); return m_enabled; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { kMainQueue.check(); return m_selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { kMainQueue.check(); return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    unsigned state() const;
    bool isTracking() const { kMainQueue.check(); return m_tracking; }
    bool isTouchInside() const { kMainQueue.check(); return m_touchInside; }

    // The action runs for `events` while `target` lives; removeTarget(target) ends it.
    void addTarget(std::weak_ptr<const void> target, unsigned events, Action action);
    void removeTarget(const void* target, unsigned events = ControlEventAllEvents);
    // An action with no target; the id removes it.
    int addAction(unsigned events, Action action);
    void removeAction(int id);
    size_t actionCount(unsigned events = ControlEventAllEvents) const;
    void sendActionsForControlEvents(unsigned events);
    // A hot stream of this control, sent at each of `events` while subscribed; disposing
    // the subscription removes the action. The signal holds the control weakly.
    sig::Signal<std::shared_ptr<Control>> signalForControlEvents(unsigned events);

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;
    bool gestureRecognizerShouldBegin(const GestureRecognizer& recognizer) const override;
    std::string className() const override { return "Control"; }

    ContentHorizontalAlignment contentHorizontalAlignment() const { kMainQueue.check(); return m_horizontalAlignment; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment alignment);
    ContentVerticalAlignment contentVerticalAlignment() const { kMainQueue.check(); return m_verticalAlignment; }
    void setContentVerticalAlignment(ContentVerticalAlignment alignment);

protected:
    // Tracking hooks for the controls that follow the finger (slider, switch).
    virtual void beginTracking(const Touch&) {}
    virtual void continueTracking(const Touch&) {}
    virtual void endTracking(const Touch&, bool /*inside*/) {}
    virtual void cancelTracking() {}
    // Called after enabled, selected or highlighted changed.
    virtual void stateDidChange() { setNeedsDisplay(); }

private:
    struct Entry {
        int id;
        unsigned events;
        bool hasTarget;
        std::weak_ptr<const void> target;
        Action action;
    };
    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_tracking = false;
    bool m_touchInside = false;
    ContentHorizontalAlignment m_horizontalAlignment = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment m_verticalAlignment = ContentVerticalAlignment::Center;
    std::vector<Entry> m_entries;
    int m_nextId = 1;
    static constexpr ns::MainQueueChecker kMainQueue{"Control"};
};

} // namespace ui
