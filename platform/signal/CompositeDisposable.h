#pragma once
// A set of disposables that are disposed together. A disposable added after the set
// was disposed is disposed at once. Copies share one set. Safe from any thread.
#include "platform/signal/Disposable.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace sig {

class CompositeDisposable {
public:
    using Key = std::uint64_t;

    CompositeDisposable();

    // Adds `disposable`; the key takes it out again without disposing it. Once the set
    // is disposed, adding disposes `disposable` at once and gives key 0.
    Key add(Disposable disposable);
    void remove(Key key);

    void dispose() const;
    bool isDisposed() const;
    size_t count() const;

    // A handle that disposes the whole set (what a signal's creation block returns).
    Disposable disposable() const;

private:
    struct State {
        mutable std::mutex mutex;
        std::map<Key, Disposable> members;
        Key nextKey = 1;
        bool disposed = false;
    };
    static void disposeState(State& state);
    std::shared_ptr<State> m_state;
};

} // namespace sig
