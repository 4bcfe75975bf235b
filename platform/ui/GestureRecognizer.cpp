/*
 * Keeps the state of one gesture and tells its actions about the changes. The touch methods here
 * record the latest touch and handle cancelling; a subclass decides when to recognise, through
 * begin or setState. Failing and returning to possible are silent.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/ui/View.h"

namespace ui {

GestureRecognizer::GestureRecognizer(Action action)
{
    if (action) m_actions.push_back(std::move(action));
}

void GestureRecognizer::addTarget(Action action)
{
    kMainQueue.check();
    if (action) m_actions.push_back(std::move(action));
}

void GestureRecognizer::setEnabled(bool enabled)
{
    kMainQueue.check();
    m_enabled = enabled;
    if (!enabled) {
        // Cancelled goes out before the reset, so that actions which saw the gesture begin also
        // see it end.
        if (m_state == GestureState::Began || m_state == GestureState::Changed) setState(GestureState::Cancelled);
        reset();
    }
}

void GestureRecognizer::attachTo(const std::shared_ptr<View>& view)
{
    m_view = view;
    reset();
}

Point GestureRecognizer::locationInView(const std::shared_ptr<const View>& view) const
{
    kMainQueue.check();
    return m_touch.locationInView(view);
}

void GestureRecognizer::touchBegan(const Touch& touch)
{
    kMainQueue.check();
    m_touch = touch;
    // Later touches leave the start alone, so a subclass can measure distance and time from it.
    m_startInWindow = touch.locationInWindow;
    m_startTime = touch.timestamp;
}

void GestureRecognizer::touchMoved(const Touch& touch) { kMainQueue.check(); m_touch = touch; }
void GestureRecognizer::touchEnded(const Touch& touch) { kMainQueue.check(); m_touch = touch; }

void GestureRecognizer::touchCancelled(const Touch& touch)
{
    kMainQueue.check();
    m_touch = touch;
    if (m_state == GestureState::Began || m_state == GestureState::Changed) setState(GestureState::Cancelled);
    else if (m_state == GestureState::Possible) setState(GestureState::Failed);
}

void GestureRecognizer::reset()
{
    kMainQueue.check();
    m_state = GestureState::Possible;
}

bool GestureRecognizer::hasRecognized() const
{
    kMainQueue.check();
    return m_state == GestureState::Began || m_state == GestureState::Changed || m_state == GestureState::Ended;
}

bool GestureRecognizer::isFinished() const
{
    kMainQueue.check();
    return m_state == GestureState::Ended || m_state == GestureState::Cancelled || m_state == GestureState::Failed;
}

void GestureRecognizer::fail()
{
    kMainQueue.check();
    if (m_state == GestureState::Possible) m_state = GestureState::Failed;
    else if (m_state == GestureState::Began || m_state == GestureState::Changed) setState(GestureState::Cancelled);
}

void GestureRecognizer::begin(GestureState state)
{
    // With no shouldBegin set, the recogniser may begin.
    if (shouldBegin && !shouldBegin(*this)) {
        m_state = GestureState::Failed;
        return;
    }
    setState(state);
}

void GestureRecognizer::setState(GestureState state)
{
    m_state = state;
    if (state == GestureState::Possible || state == GestureState::Failed) return;
    // Needs the recogniser to be owned by a shared_ptr, or shared_from_this throws.
    auto keep = shared_from_this(); // an action may remove the recogniser from its view
    // A copy, so an action may add or remove targets while the loop runs; the change counts from
    // the next state.
    auto actions = m_actions;
    for (auto& action : actions) action(*this);
}

} // namespace ui
