/*
 * Turns touches into highlighting and control events, and delivers the events to registered
 * actions. A touch that begins while the control is enabled starts tracking; later moves, the end
 * or a cancel are handled here only while tracking lasts, and otherwise go to View. Each handler
 * updates the state first, then calls its tracking hook, then sends the events. Targets, plain
 * actions and signal subscriptions all share one list of entries, matched by event bits.
 */
#include "platform/ui/Control.h"

#include "platform/ui/TapGestureRecognizer.h"

#include <algorithm>

namespace ui {

void Control::setEnabled(bool enabled)
{
    kMainQueue.check();
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    // Clears the flag directly rather than through setHighlighted, so stateDidChange runs once for
    // both changes.
    if (!enabled) m_highlighted = false;
    stateDidChange();
}

void Control::setSelected(bool selected)
{
    kMainQueue.check();
    if (selected == m_selected) return;
    m_selected = selected;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted)
{
    kMainQueue.check();
    // Every tracked move calls this, so the early return keeps stateDidChange to real changes.
    if (highlighted == m_highlighted) return;
    m_highlighted = highlighted;
    stateDidChange();
}

unsigned Control::state() const
{
    kMainQueue.check();
    unsigned s = ControlStateNormal;
    if (m_highlighted) s |= ControlStateHighlighted;
    if (!m_enabled) s |= ControlStateDisabled;
    if (m_selected) s |= ControlStateSelected;
    return s;
}

void Control::addTarget(std::weak_ptr<const void> target, unsigned events, Action action)
{
    kMainQueue.check();
    if (!action || events == 0) return;
    // The weak target only decides how long the entry stays live; the action itself receives the
    // control. An action that captures its target strongly would keep that target alive.
    m_entries.push_back({m_nextId++, events, true, std::move(target), std::move(action)});
}

void Control::removeTarget(const void* target, unsigned events)
{
    kMainQueue.check();
    for (auto& entry : m_entries) {
        // Takes away only the given bits: an entry for touch down and touch up inside, removed for
        // touch down, still hears touch up inside. Entries added by addAction have no target and
        // are left alone.
        if (entry.hasTarget && entry.target.lock().get() == target) entry.events &= ~events;
    }
    std::erase_if(m_entries, [](const Entry& e) { return e.events == 0 || (e.hasTarget && e.target.expired()); });
}

int Control::addAction(unsigned events, Action action)
{
    kMainQueue.check();
    if (!action || events == 0) return 0;
    int id = m_nextId++;
    m_entries.push_back({id, events, false, {}, std::move(action)});
    return id;
}

void Control::removeAction(int id)
{
    kMainQueue.check();
    std::erase_if(m_entries, [id](const Entry& e) { return e.id == id; });
}

size_t Control::actionCount(unsigned events) const
{
    kMainQueue.check();
    return static_cast<size_t>(std::count_if(m_entries.begin(), m_entries.end(), [events](const Entry& e) {
        // Entries of expired targets stay in the list until removeTarget next sweeps it, so they
        // are skipped here.
        return (e.events & events) != 0 && !(e.hasTarget && e.target.expired());
    }));
}

void Control::sendActionsForControlEvents(unsigned events)
{
    kMainQueue.check();
    auto keep = shared_from_this(); // an action may release the control's owner
    auto entries = m_entries;       // an action may add or remove actions
    // Since this walks the copy, an action removed by an earlier one still runs in this round, and
    // one added waits for the next send. An entry runs once even when several of its bits match.
    for (auto& entry : entries) {
        if ((entry.events & events) == 0) continue;
        if (entry.hasTarget) {
            // Holding the locked pointer keeps the target alive while its action runs.
            auto target = entry.target.lock();
            if (!target) continue;
            entry.action(*this);
        } else {
            entry.action(*this);
        }
    }
}

sig::Signal<std::shared_ptr<Control>> Control::signalForControlEvents(unsigned events)
{
    kMainQueue.check();
    std::weak_ptr<View> weak = weak_from_this();
    using Subscriber = sig::Signal<std::shared_ptr<Control>>::SubscriberPtr;
    // Captures the control weakly, so holding the signal does not keep the control alive. If the
    // control is already gone, the subscriber gets an empty disposable and no values.
    return sig::Signal<std::shared_ptr<Control>>::create([weak, events](const Subscriber& subscriber) {
        auto control = std::static_pointer_cast<Control>(weak.lock());
        if (!control) return sig::Disposable();
        int id = control->addAction(events, [subscriber](Control& sender) {
            subscriber->sendNext(std::static_pointer_cast<Control>(sender.shared_from_this()));
        });
        // Disposing removes just this subscription's action, and does nothing once the control is
        // gone.
        return sig::Disposable::create([weak, id] {
            if (auto live = std::static_pointer_cast<Control>(weak.lock())) live->removeAction(id);
        });
    });
}

void Control::touchesBegan(const Touch& touch)
{
    kMainQueue.check();
    if (!m_enabled) return View::touchesBegan(touch);
    auto keep = shared_from_this();
    m_tracking = true;
    m_touchInside = true;
    setHighlighted(true);
    beginTracking(touch);
    // A repeated tap sends both bits in one call, so an action registered for both runs once.
    sendActionsForControlEvents(touch.tapCount > 1 ? (ControlEventTouchDown | ControlEventTouchDownRepeat)
                                                   : ControlEventTouchDown);
}

void Control::touchesMoved(const Touch& touch)
{
    kMainQueue.check();
    if (!m_tracking) return View::touchesMoved(touch);
    auto keep = shared_from_this();
    bool inside = pointInside(touch.locationInView(keep));
    bool was = m_touchInside;
    m_touchInside = inside;
    setHighlighted(inside);
    continueTracking(touch);
    // A finger sliding out sends drag outside together with drag exit; further moves out there
    // send drag outside alone.
    unsigned events = inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
    if (inside && !was) events |= ControlEventTouchDragEnter;
    if (!inside && was) events |= ControlEventTouchDragExit;
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const Touch& touch)
{
    kMainQueue.check();
    if (!m_tracking) return View::touchesEnded(touch);
    auto keep = shared_from_this();
    bool inside = pointInside(touch.locationInView(keep));
    // Tracking is cleared before the hook and the actions run, so they find the control already at
    // rest.
    m_tracking = false;
    m_touchInside = false;
    setHighlighted(false);
    endTracking(touch, inside);
    sendActionsForControlEvents(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

void Control::touchesCancelled(const Touch& touch)
{
    kMainQueue.check();
    if (!m_tracking) return View::touchesCancelled(touch);
    auto keep = shared_from_this();
    m_tracking = false;
    m_touchInside = false;
    setHighlighted(false);
    cancelTracking();
    sendActionsForControlEvents(ControlEventTouchCancel);
}

bool Control::gestureRecognizerShouldBegin(const GestureRecognizer& recognizer) const
{
    kMainQueue.check();
    // A control keeps its own taps: a single-tap recogniser of a view above it stays out.
    if (m_enabled && dynamic_cast<const TapGestureRecognizer*>(&recognizer) && recognizer.view().get() != this) {
        return false;
    }
    // Reached by recognisers on the control itself, by those that are not taps, and by any
    // recogniser while the control is disabled.
    return View::gestureRecognizerShouldBegin(recognizer);
}

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment alignment)
{
    kMainQueue.check();
    if (m_horizontalAlignment == alignment) return;
    m_horizontalAlignment = alignment;
    setNeedsLayout();
}

void Control::setContentVerticalAlignment(ContentVerticalAlignment alignment)
{
    kMainQueue.check();
    if (m_verticalAlignment == alignment) return;
    m_verticalAlignment = alignment;
    setNeedsLayout();
}

} // namespace ui
