#pragma once
// Completions that must run exactly once, by their type. A QMOnce is move-only and runs
// by being consumed (`std::move(once)(args...)`); a QMOnceEither holds two ends of which
// exactly one runs, once (a send or an unsent failure; a success or a failure). One
// destroyed armed (dropped without running) or run again (twice, or after it was moved
// away) is its holder's fault: it is reported to QMOnceFaults with the place it was made
// or run again, and a second run calls nothing. A once made from an empty callable (a
// null std::function: nobody listens) is empty: running it does nothing, and dropping it
// is no fault.
//
// Where a once must pass through a copyable std::function (a queue, an HTTP completion),
// `share()` makes a copyable handle on it: the first call of any copy runs it, a later
// one is reported, and the last copy gone without a call reports the drop.
//
// Not thread-safe: a once is run and destroyed on one thread at a time.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

// A place in the sources, as a default argument takes its caller's (the standard's
// source_location is not there with every compiler the project builds with).
class QMSourcePlace {
public:
    static constexpr QMSourcePlace here(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE(),
                                        const char* function = __builtin_FUNCTION())
    {
        return QMSourcePlace(file, line, function);
    }
    constexpr const char* file_name() const { return m_file; }
    constexpr unsigned line() const { return m_line; }
    constexpr const char* function_name() const { return m_function; }

private:
    constexpr QMSourcePlace(const char* file, unsigned line, const char* function)
        : m_file(file)
        , m_line(line)
        , m_function(function)
    {
    }
    const char* m_file;
    unsigned m_line;
    const char* m_function;
};

// Where faults of onces go: counted, and told to the handler (a test fails at the
// place), or printed to standard error when none is set. Thread-safe.
class QMOnceFaults {
public:
    enum class Fault {
        Dropped,  // destroyed without having run; `where`: the place it was made
        RunTwice, // run after it ran or was moved away; `where`: the place of that run
    };
    using Handler = std::function<void(Fault fault, const QMSourcePlace& where)>;

    static void report(Fault fault, const QMSourcePlace& where);
    // Sets the handler (null: print); gives the one it replaces.
    static Handler setHandler(Handler handler);
    // Every fault reported since the process started.
    static std::size_t count();
    // "dropped without running (made at FILE:LINE in FUNCTION)" and the like.
    static std::string describe(Fault fault, const QMSourcePlace& where);
};

namespace qmonce_detail {

template <class... Args>
struct Callable {
    virtual ~Callable() = default;
    virtual void call(Args... args) = 0;
};

template <class F, class... Args>
struct Holder final : Callable<Args...> {
    explicit Holder(F&& held)
        : f(std::move(held))
    {
    }
    void call(Args... args) override { std::invoke(f, std::forward<Args>(args)...); }
    F f;
};

// The callable held, or null for an empty one (a null std::function or pointer).
template <class... Args, class F>
std::unique_ptr<Callable<Args...>> hold(F&& f)
{
    using Held = std::decay_t<F>;
    if constexpr (std::is_constructible_v<bool, Held&>)
        if (!static_cast<bool>(f)) return nullptr;
    return std::make_unique<Holder<Held, Args...>>(Held(std::forward<F>(f)));
}

// Whether a once is armed, has run or was moved away, and where it was made.
class Mark {
public:
    explicit Mark(bool armed, const QMSourcePlace& made)
        : m_state(armed ? State::Armed : State::Empty)
        , m_made(made)
    {
    }
    Mark(Mark&& other) noexcept
        : m_state(other.m_state)
        , m_made(other.m_made)
    {
        if (other.m_state != State::Empty) other.m_state = State::Moved;
    }
    Mark& operator=(Mark&& other) noexcept
    {
        if (this == &other) return *this;
        dropIfArmed();
        m_state = other.m_state;
        m_made = other.m_made;
        if (other.m_state != State::Empty) other.m_state = State::Moved;
        return *this;
    }
    ~Mark() { dropIfArmed(); }

    // True, and marked run, when it may run now; a run again is reported at `at`.
    bool begin(const QMSourcePlace& at)
    {
        if (m_state == State::Armed) {
            m_state = State::Ran;
            return true;
        }
        if (m_state != State::Empty) QMOnceFaults::report(QMOnceFaults::Fault::RunTwice, at);
        return false;
    }
    // Let go unrun on purpose (its holder chose another end).
    void release() { m_state = m_state == State::Armed ? State::Ran : m_state; }
    bool armed() const { return m_state == State::Armed; }

private:
    void dropIfArmed()
    {
        if (m_state == State::Armed) QMOnceFaults::report(QMOnceFaults::Fault::Dropped, m_made);
    }
    enum class State : unsigned char { Empty, Armed, Ran, Moved };
    State m_state;
    QMSourcePlace m_made;
};

} // namespace qmonce_detail

template <class Signature>
class QMOnce;
template <class Signature>
class QMOnceShared;

template <class... Args>
class QMOnce<void(Args...)> {
public:
    QMOnce() noexcept
        : m_mark(false, QMSourcePlace::here())
    {
    }
    QMOnce(std::nullptr_t) noexcept
        : QMOnce()
    {
    }
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, QMOnce> && std::is_invocable_v<std::decay_t<F>&, Args...>)
    QMOnce(F&& f, const QMSourcePlace& made = QMSourcePlace::here())
        : m_callable(qmonce_detail::hold<Args...>(std::forward<F>(f)))
        , m_mark(m_callable != nullptr, made)
    {
    }
    QMOnce(QMOnce&&) noexcept = default;
    QMOnce& operator=(QMOnce&&) noexcept = default;
    QMOnce(const QMOnce&) = delete;
    QMOnce& operator=(const QMOnce&) = delete;

    // Runs it: once; a second run is reported at the place it was asked and runs nothing.
    void operator()(Args... args, const QMSourcePlace& at = QMSourcePlace::here()) &&
    {
        if (!m_mark.begin(at)) return;
        // Released before the call: the callable ends with the run, and a run from
        // within itself is a second run.
        const auto callable = std::move(m_callable);
        callable->call(std::forward<Args>(args)...);
    }
    // Not run, on purpose: its holder ended the other way.
    void release() &&
    {
        m_mark.release();
        m_callable.reset();
    }
    // True while it may still run something.
    explicit operator bool() const { return m_mark.armed(); }
    // A copyable handle on it, for a std::function.
    QMOnceShared<void(Args...)> share() && { return QMOnceShared<void(Args...)>(std::move(*this)); }

private:
    std::unique_ptr<qmonce_detail::Callable<Args...>> m_callable;
    qmonce_detail::Mark m_mark;
};

template <class... Args>
class QMOnceShared<void(Args...)> {
public:
    explicit QMOnceShared(QMOnce<void(Args...)> once)
        : m_once(std::make_shared<QMOnce<void(Args...)>>(std::move(once)))
    {
    }
    void operator()(Args... args, const QMSourcePlace& at = QMSourcePlace::here()) const
    {
        std::move(*m_once)(std::forward<Args>(args)..., at);
    }
    explicit operator bool() const { return bool(*m_once); }

private:
    std::shared_ptr<QMOnce<void(Args...)>> m_once;
};

// Two ends of which exactly one runs, once: running either settles both.
template <class First, class Second>
class QMOnceEither;

template <class... A, class... B>
class QMOnceEither<void(A...), void(B...)> {
public:
    QMOnceEither() noexcept
        : m_mark(false, QMSourcePlace::here())
    {
    }
    template <class F, class G>
        requires(std::is_invocable_v<std::decay_t<F>&, A...> && std::is_invocable_v<std::decay_t<G>&, B...>)
    QMOnceEither(F&& first, G&& second, const QMSourcePlace& made = QMSourcePlace::here())
        : m_first(qmonce_detail::hold<A...>(std::forward<F>(first)))
        , m_second(qmonce_detail::hold<B...>(std::forward<G>(second)))
        , m_mark(m_first != nullptr || m_second != nullptr, made)
    {
    }
    QMOnceEither(QMOnceEither&&) noexcept = default;
    QMOnceEither& operator=(QMOnceEither&&) noexcept = default;
    QMOnceEither(const QMOnceEither&) = delete;
    QMOnceEither& operator=(const QMOnceEither&) = delete;

    void first(A... args, const QMSourcePlace& at = QMSourcePlace::here())
    {
        if (!m_mark.begin(at)) return;
        m_second.reset();
        if (const auto callable = std::move(m_first)) callable->call(std::forward<A>(args)...);
    }
    void second(B... args, const QMSourcePlace& at = QMSourcePlace::here())
    {
        if (!m_mark.begin(at)) return;
        m_first.reset();
        if (const auto callable = std::move(m_second)) callable->call(std::forward<B>(args)...);
    }
    // Neither runs, on purpose: its holder ended another way.
    void release()
    {
        m_mark.release();
        m_first.reset();
        m_second.reset();
    }
    // True while one of its ends may still run.
    explicit operator bool() const { return m_mark.armed(); }

private:
    std::unique_ptr<qmonce_detail::Callable<A...>> m_first;
    std::unique_ptr<qmonce_detail::Callable<B...>> m_second;
    qmonce_detail::Mark m_mark;
};
