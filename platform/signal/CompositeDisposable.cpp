/*
 * Keeps disposables in a map by rising key, inside a state block that copies of the set and the
 * handles from disposable() share. Disposing marks the state first and then empties it, so a later
 * add finds the mark and disposes its argument instead of storing it.
 */
#include "platform/signal/CompositeDisposable.h"

namespace sig {

CompositeDisposable::CompositeDisposable() : m_state(std::make_shared<State>()) {}

CompositeDisposable::Key CompositeDisposable::add(Disposable disposable)
{
    {
        std::lock_guard lock(m_state->mutex);
        if (!m_state->disposed) {
            const Key key = m_state->nextKey++;
            m_state->members.emplace(key, std::move(disposable));
            return key;
        }
    }
    disposable.dispose();
    return 0;
}

void CompositeDisposable::remove(Key key)
{
    // Declared before the lock so that it is destroyed after the unlock: releasing the last handle
    // may destroy captured objects whose destructors use this set.
    Disposable removed;
    std::lock_guard lock(m_state->mutex);
    // Key 0 is never stored, since keys start at 1, so removing it does nothing.
    auto it = m_state->members.find(key);
    if (it == m_state->members.end()) return;
    removed = std::move(it->second);
    m_state->members.erase(it);
}

void CompositeDisposable::disposeState(State& state)
{
    std::map<Key, Disposable> members;
    {
        std::lock_guard lock(state.mutex);
        if (state.disposed) return;
        state.disposed = true;
        members.swap(state.members);
    }
    // In the order of adding; outside the lock, so that a member may touch the set.
    for (auto& [key, member] : members) member.dispose();
}

void CompositeDisposable::dispose() const
{
    disposeState(*m_state);
}

bool CompositeDisposable::isDisposed() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->disposed;
}

size_t CompositeDisposable::count() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->members.size();
}

Disposable CompositeDisposable::disposable() const
{
    return Disposable::create([state = m_state] { disposeState(*state); });
}

} // namespace sig
