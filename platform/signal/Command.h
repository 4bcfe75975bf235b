#pragma once
// A command: an action that runs one run at a time. Each run is the signal that the
// command's block makes from the run's input; execute() starts it at once and refuses
// (with an error signal, code kCommandErrorNotEnabled) while the previous run is under
// way. Listeners follow the command rather than one run: executing() (the running
// flag), latestValues() (the values of the run under way, which with one run at a
// time is every run's values) and errors() (the error of every run). A run that ends,
// with completion or error, enables the command again before its listeners hear the
// end, so they may start the next run from there.
//
// Threads: main thread only (execute and every listener). A run's signal may send from
// any thread; its events reach the listeners and the signal execute() returned on the
// main thread, through the main queue, in the order they were sent.
//
// Lifetime: the owner holds the command by shared_ptr; listeners' blocks must hold the
// owner (and the command) weakly. A run already started finishes even when the command
// goes away; its events then reach only the signal execute() returned.
#include "platform/foundation/RunLoop.h"
#include "platform/signal/Scheduler.h"
#include "platform/signal/Signal.h"
#include "platform/signal/Subject.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace sig {

template <class Input, class T>
class Command final : public std::enable_shared_from_this<Command<Input, T>> {
    struct Passkey {};

public:
    using SignalBlock = std::function<Signal<T>(const Input&)>;

    static std::shared_ptr<Command> create(SignalBlock block)
    {
        return std::make_shared<Command>(Passkey{}, std::move(block));
    }
    Command(Passkey, SignalBlock block) : m_block(std::move(block)) {}

    // Starts a run with `input` and returns a signal of that run, which replays the
    // run's events to whoever subscribes, also after the run ended. Subscribing is not
    // needed for the run to go on. While a run is under way: an error signal instead,
    // and nothing starts.
    Signal<T> execute(const Input& input = Input())
    {
        ns::assertMainQueue("sig::Command");
        {
            std::lock_guard lock(m_mutex);
            if (m_executing) return Signal<T>::error(notEnabledError());
            m_executing = true;
        }
        publishExecuting();
        auto run = std::make_shared<Run>();
        Signal<T> work = m_block(input);
        auto weak = this->weak_from_this();
        work.deliverOn(Scheduler::mainThread())
            .subscribeNext(
                [weak, run](const T& value) {
                    run->next(value);
                    if (auto self = weak.lock()) self->m_values->sendNext(value);
                },
                [weak, run](const Error& error) {
                    auto self = weak.lock();
                    if (self) self->setNotExecuting();
                    run->error(error);
                    if (self) {
                        self->m_errors->sendNext(error);
                        self->publishExecuting();
                    }
                },
                [weak, run] {
                    auto self = weak.lock();
                    if (self) self->setNotExecuting();
                    run->completed();
                    if (self) self->publishExecuting();
                });
        return run->signal();
    }

    bool isExecuting() const
    {
        std::lock_guard lock(m_mutex);
        return m_executing;
    }

    // The running flag: its value at subscription, then each change. Completes at once
    // when the command is gone.
    Signal<bool> executing()
    {
        return Signal<bool>::create([weak = this->weak_from_this()](const std::shared_ptr<Subscriber<bool>>& subscriber) {
            auto self = weak.lock();
            if (!self) {
                subscriber->sendCompleted();
                return Disposable();
            }
            bool current = false;
            {
                std::lock_guard lock(self->m_mutex);
                current = self->m_published;
            }
            subscriber->sendNext(current);
            return self->m_executingSubject->signal().subscribe(Subscriber<bool>::forwardingTo(subscriber));
        });
    }

    // The values of the run under way; never ends while the command lives.
    Signal<T> latestValues() { return m_values->signal(); }
    // The error of every run (not the refusals of execute()); never ends while the
    // command lives.
    Signal<Error> errors() { return m_errors->signal(); }

    static Error notEnabledError()
    {
        return Error{kCommandErrorDomain, kCommandErrorNotEnabled, "command not enabled", nullptr};
    }

private:
    // The events of one run, kept for the signal execute() returned.
    class Run : public std::enable_shared_from_this<Run> {
    public:
        void next(const T& value)
        {
            {
                std::lock_guard lock(m_mutex);
                m_values.push_back(value);
            }
            m_live->sendNext(value);
        }
        void error(const Error& error)
        {
            {
                std::lock_guard lock(m_mutex);
                m_error = error;
            }
            m_live->sendError(error);
        }
        void completed()
        {
            {
                std::lock_guard lock(m_mutex);
                m_completed = true;
            }
            m_live->sendCompleted();
        }

        Signal<T> signal()
        {
            return Signal<T>::create([self = this->shared_from_this()](const std::shared_ptr<Subscriber<T>>& subscriber) {
                // The run's events arrive on the main thread; replaying there too keeps a
                // late subscriber from seeing a new event before the old ones.
                if (!ns::RunLoop::isMainThread())
                    return self->signal().subscribeOn(Scheduler::mainThread()).subscribe(Subscriber<T>::forwardingTo(subscriber));
                std::vector<T> values;
                std::optional<Error> error;
                bool completed = false;
                Disposable live;
                {
                    std::lock_guard lock(self->m_mutex);
                    values = self->m_values;
                    error = self->m_error;
                    completed = self->m_completed;
                }
                for (const T& value : values) subscriber->sendNext(value);
                if (error) {
                    subscriber->sendError(*error);
                } else if (completed) {
                    subscriber->sendCompleted();
                } else {
                    live = self->m_live->signal().subscribe(Subscriber<T>::forwardingTo(subscriber));
                }
                return live;
            });
        }

    private:
        std::mutex m_mutex;
        std::vector<T> m_values;
        std::optional<Error> m_error;
        bool m_completed = false;
        std::shared_ptr<Subject<T>> m_live = Subject<T>::create();
    };

    void setNotExecuting()
    {
        std::lock_guard lock(m_mutex);
        m_executing = false;
    }

    // Tells the executing() listeners the state, once per change: a listener that
    // started the next run from an end event has already told them it runs.
    void publishExecuting()
    {
        bool state = false;
        {
            std::lock_guard lock(m_mutex);
            if (m_executing == m_published) return;
            state = m_published = m_executing;
        }
        m_executingSubject->sendNext(state);
    }

    SignalBlock m_block;
    mutable std::mutex m_mutex;
    bool m_executing = false;
    bool m_published = false;
    std::shared_ptr<Subject<bool>> m_executingSubject = Subject<bool>::create();
    std::shared_ptr<Subject<T>> m_values = Subject<T>::create();
    std::shared_ptr<Subject<Error>> m_errors = Subject<Error>::create();
};

} // namespace sig
