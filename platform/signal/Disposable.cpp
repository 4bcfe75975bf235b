/*
 * Runs a shared action at most once: the first dispose() takes it out of the state under the lock
 * and calls it after unlocking.
 */
#include "platform/signal/Disposable.h"

namespace sig {

Disposable Disposable::create(std::function<void()> action)
{
    Disposable disposable;
    disposable.m_state = std::make_shared<State>();
    disposable.m_state->action = std::move(action);
    return disposable;
}

void Disposable::dispose() const
{
    if (!m_state) return;
    std::function<void()> action;
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->disposed) return;
        // Set before the action runs, so an action that disposes its own handle returns at once
        // instead of recursing.
        m_state->disposed = true;
        action.swap(m_state->action);
    }
    if (action) action();
    // The action (and what it captured) is released here, outside the lock.
}

bool Disposable::isDisposed() const
{
    if (!m_state) return false;
    std::lock_guard lock(m_state->mutex);
    return m_state->disposed;
}

} // namespace sig
