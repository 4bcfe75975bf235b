#pragma once
// A process-wide value that is never destroyed. For services that other threads, or
// other process-wide objects' own ends, may still reach while the process ends: a
// value destroyed at exit before its last user is a use after free, and the order in
// which function-local statics go away is not the order of their users.
// Hold it as a function-local static: `static ns::Immortal<T> value(args...);`.
#include <new>
#include <utility>

namespace ns {

template <class T>
class Immortal {
public:
    template <class... Args>
    explicit Immortal(Args&&... args)
    {
        ::new (static_cast<void*>(m_storage)) T(std::forward<Args>(args)...);
    }
    // Never runs T's destructor: the value outlives every user.
    ~Immortal() = default;
    Immortal(const Immortal&) = delete;
    Immortal& operator=(const Immortal&) = delete;

    T& get() { return *std::launder(reinterpret_cast<T*>(m_storage)); }
    const T& get() const { return *std::launder(reinterpret_cast<const T*>(m_storage)); }

private:
    alignas(T) unsigned char m_storage[sizeof(T)];
};

} // namespace ns
