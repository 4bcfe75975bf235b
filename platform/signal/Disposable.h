#pragma once
// A handle on work that can be cancelled: disposing runs the handle's action once,
// whichever copy of the handle is disposed, from any thread, as often as anyone likes.
// Dropping a handle cancels nothing (an owner that wants cancel-on-destroy keeps a
// ScopedDisposable or a CompositeDisposable it disposes itself). An empty handle has
// nothing to dispose.
#include <functional>
#include <memory>
#include <mutex>

namespace sig {

class Disposable {
public:
    Disposable() = default;
    // A handle whose first dispose() runs `action` (outside every lock of the handle).
    static Disposable create(std::function<void()> action);

    void dispose() const;
    // True once dispose() was called on this handle or a copy of it.
    bool isDisposed() const;
    // False for the empty handle.
    explicit operator bool() const { return m_state != nullptr; }

private:
    struct State {
        mutable std::mutex mutex;
        std::function<void()> action;
        bool disposed = false;
    };
    std::shared_ptr<State> m_state;
};

} // namespace sig
