#pragma once
// A cold signal: a creation block that runs once per subscriber, sends that subscriber
// values and then a completion or an error, and returns the disposable that cancels
// its work. Nothing happens until someone subscribes; two subscriptions run the work
// twice. Values arrive on whatever thread sends them unless deliverOn() moves them.
// A hot stream (a control's events, a chooser's result) is a Subject's signal().
//
// A subscription lives until it terminates or is disposed: dropping the Disposable
// that subscribe returns does NOT cancel it (keep a ScopedDisposable or a
// CompositeDisposable for cancel-on-destroy). Each Subscriber object serves one
// subscription.
//
// Signals are cheap values to copy; copies share the creation block. There is no
// empty signal: "no signal yet" is an empty std::optional<Signal<T>>.
#include "platform/signal/CompositeDisposable.h"
#include "platform/signal/Disposable.h"
#include "platform/signal/Error.h"
#include "platform/signal/Scheduler.h"
#include "platform/signal/Subscriber.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <type_traits>
#include <utility>

namespace sig {

template <class T>
class Signal {
public:
    using Value = T;
    using SubscriberPtr = std::shared_ptr<Subscriber<T>>;
    using CreateBlock = std::function<Disposable(const SubscriberPtr&)>;
    using NextBlock = typename Subscriber<T>::NextBlock;
    using ErrorBlock = typename Subscriber<T>::ErrorBlock;
    using CompletedBlock = typename Subscriber<T>::CompletedBlock;

    static Signal create(CreateBlock block) { return Signal(std::make_shared<const CreateBlock>(std::move(block))); }

    // One value, then completion.
    static Signal just(T value)
    {
        return create([value = std::move(value)](const SubscriberPtr& subscriber) {
            subscriber->sendNext(value);
            subscriber->sendCompleted();
            return Disposable();
        });
    }
    // Completion without a value.
    static Signal empty()
    {
        return create([](const SubscriberPtr& subscriber) {
            subscriber->sendCompleted();
            return Disposable();
        });
    }
    static Signal error(Error error)
    {
        return create([error = std::move(error)](const SubscriberPtr& subscriber) {
            subscriber->sendError(error);
            return Disposable();
        });
    }
    // Sends nothing, ever.
    static Signal never()
    {
        return create([](const SubscriberPtr&) { return Disposable(); });
    }

    // Runs the creation block for `subscriber` and returns its subscription's handle.
    Disposable subscribe(const SubscriberPtr& subscriber) const
    {
        subscriber->attach((*m_create)(subscriber));
        return subscriber->disposable();
    }

    Disposable subscribeNext(NextBlock next) const { return subscribeNext(std::move(next), ErrorBlock(), CompletedBlock()); }
    Disposable subscribeNext(NextBlock next, CompletedBlock completed) const
    {
        return subscribeNext(std::move(next), ErrorBlock(), std::move(completed));
    }
    Disposable subscribeNext(NextBlock next, ErrorBlock error) const
    {
        return subscribeNext(std::move(next), std::move(error), CompletedBlock());
    }
    Disposable subscribeNext(NextBlock next, ErrorBlock error, CompletedBlock completed) const
    {
        return subscribe(Subscriber<T>::create(std::move(next), std::move(error), std::move(completed)));
    }
    Disposable subscribeError(ErrorBlock error) const { return subscribeNext(NextBlock(), std::move(error), CompletedBlock()); }
    Disposable subscribeCompleted(CompletedBlock completed) const
    {
        return subscribeNext(NextBlock(), ErrorBlock(), std::move(completed));
    }

    // Each value through `transform` (const T& -> U).
    template <class F>
    auto map(F transform) const -> Signal<std::decay_t<std::invoke_result_t<F&, const T&>>>
    {
        using U = std::decay_t<std::invoke_result_t<F&, const T&>>;
        return Signal<U>::create([source = *this, transform = std::move(transform)](
                                     const std::shared_ptr<Subscriber<U>>& subscriber) {
            return source.subscribeNext(
                [subscriber, transform](const T& value) mutable { subscriber->sendNext(transform(value)); },
                [subscriber](const Error& error) { subscriber->sendError(error); },
                [subscriber] { subscriber->sendCompleted(); });
        });
    }

    // Only the values for which `predicate` holds.
    Signal filter(std::function<bool(const T&)> predicate) const
    {
        return create([source = *this, predicate = std::move(predicate)](const SubscriberPtr& subscriber) {
            return source.subscribeNext(
                [subscriber, predicate](const T& value) {
                    if (predicate(value)) subscriber->sendNext(value);
                },
                [subscriber](const Error& error) { subscriber->sendError(error); },
                [subscriber] { subscriber->sendCompleted(); });
        });
    }

    // Each value becomes a signal (`makeSignal`: const T& -> Signal<U>), subscribed at
    // once; the values of all of them are passed on. Completes when this signal and
    // every inner one have completed. The first error, from this signal or an inner
    // one, ends the result and disposes every subscription still running; disposing
    // the result disposes them all too.
    template <class F>
    auto flattenMap(F makeSignal) const -> Signal<typename std::invoke_result_t<F&, const T&>::Value>
    {
        using Inner = std::invoke_result_t<F&, const T&>;
        using U = typename Inner::Value;
        return Signal<U>::create([source = *this, makeSignal = std::move(makeSignal)](
                                     const std::shared_ptr<Subscriber<U>>& subscriber) {
            struct State {
                CompositeDisposable subscriptions;
                std::atomic<size_t> running{1}; // this signal plus the inner ones under way
            };
            auto state = std::make_shared<State>();
            auto finishOne = [subscriber, state] {
                if (state->running.fetch_sub(1) == 1) subscriber->sendCompleted();
            };
            auto outer = Subscriber<T>::create(
                [subscriber, state, finishOne, makeSignal](const T& value) mutable {
                    if (subscriber->isDisposed()) return;
                    Inner inner = makeSignal(value);
                    state->running.fetch_add(1);
                    // The key is known before the inner one can end, even at once.
                    auto key = std::make_shared<CompositeDisposable::Key>(0);
                    auto innerSubscriber = Subscriber<U>::create(
                        [subscriber](const U& innerValue) { subscriber->sendNext(innerValue); },
                        [subscriber](const Error& error) { subscriber->sendError(error); },
                        [state, key, finishOne] {
                            state->subscriptions.remove(*key);
                            finishOne();
                        });
                    *key = state->subscriptions.add(innerSubscriber->disposable());
                    inner.subscribe(innerSubscriber);
                },
                [subscriber](const Error& error) { subscriber->sendError(error); },
                [finishOne] { finishOne(); });
            state->subscriptions.add(outer->disposable());
            source.subscribe(outer);
            return state->subscriptions.disposable();
        });
    }

    // Every event is sent on `scheduler`, in the order it came. Disposing stops the
    // events still waiting there.
    Signal deliverOn(std::shared_ptr<Scheduler> scheduler) const
    {
        return create([source = *this, scheduler = std::move(scheduler)](const SubscriberPtr& subscriber) {
            return source.subscribeNext(
                [subscriber, scheduler](const T& value) {
                    if (!subscriber->isDisposed())
                        scheduler->schedule([subscriber, value] { subscriber->sendNext(value); });
                },
                [subscriber, scheduler](const Error& error) {
                    scheduler->schedule([subscriber, error] { subscriber->sendError(error); });
                },
                [subscriber, scheduler] { scheduler->schedule([subscriber] { subscriber->sendCompleted(); }); });
        });
    }

    // The subscription (the creation block's work) starts on `scheduler`; disposing
    // before it started keeps it from starting.
    Signal subscribeOn(std::shared_ptr<Scheduler> scheduler) const
    {
        return create([source = *this, scheduler = std::move(scheduler)](const SubscriberPtr& subscriber) {
            // The scheduled block reaches the set only weakly: a block that never runs
            // (its loop was thrown away) must not keep the set, and the set it.
            struct Holder {
                CompositeDisposable subscriptions;
            };
            auto holder = std::make_shared<Holder>();
            holder->subscriptions.add(
                scheduler->schedule([source, subscriber, weak = std::weak_ptr<Holder>(holder)] {
                    if (subscriber->isDisposed()) return;
                    Disposable subscription = source.subscribe(Subscriber<T>::forwardingTo(subscriber));
                    if (auto live = weak.lock())
                        live->subscriptions.add(std::move(subscription));
                    else
                        subscription.dispose();
                }));
            return Disposable::create([holder] { holder->subscriptions.dispose(); });
        });
    }

private:
    template <class U>
    friend class Signal;
    explicit Signal(std::shared_ptr<const CreateBlock> create) : m_create(std::move(create)) {}

    std::shared_ptr<const CreateBlock> m_create;
};

// Most signals of the app carry JSON (request answers); their members are compiled once.
extern template class Subscriber<nlohmann::json>;
extern template class Signal<nlohmann::json>;

} // namespace sig
