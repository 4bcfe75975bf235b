#pragma once
// Owns one subscription (or any disposable) and disposes it when it goes away or is
// given a new one: the member an owner keeps so that its observations end with it.
// Move-only; belongs to its owner's thread.
#include "platform/signal/Disposable.h"

#include <utility>

namespace sig {

class ScopedDisposable {
public:
    ScopedDisposable() = default;
    ScopedDisposable(Disposable disposable) : m_disposable(std::move(disposable)) {}
    ~ScopedDisposable() { m_disposable.dispose(); }

    ScopedDisposable(ScopedDisposable&& other) noexcept : m_disposable(std::exchange(other.m_disposable, {})) {}
    ScopedDisposable& operator=(ScopedDisposable&& other) noexcept
    {
        if (this != &other) reset(std::exchange(other.m_disposable, {}));
        return *this;
    }
    ScopedDisposable& operator=(Disposable disposable)
    {
        reset(std::move(disposable));
        return *this;
    }
    ScopedDisposable(const ScopedDisposable&) = delete;
    ScopedDisposable& operator=(const ScopedDisposable&) = delete;

    // Disposes the held disposable and holds `next` instead.
    void reset(Disposable next = {})
    {
        Disposable old = std::exchange(m_disposable, std::move(next));
        old.dispose();
    }
    // Lets go of the held disposable without disposing it.
    Disposable release() { return std::exchange(m_disposable, {}); }
    const Disposable& get() const { return m_disposable; }

private:
    Disposable m_disposable;
};

} // namespace sig
