#pragma once
// The one place where a request's failure (QMRequestFailure) meets the platform
// signal's error, which the signal client ends a signal with and a signal built on it
// hands on (a subscriber's error block, a command's errors). Everyone else takes and
// hands on the failure itself.
//
// A failure goes into a signal's error and back unchanged: the server's refusal as
// kResultErrorDomain with the envelope, a transport error as kTransportErrorDomain
// with its status (and whether the change's outcome is not known yet), the app's own
// failure as it was raised.
#include "core/net/QMRequestFailure.h"
#include "platform/signal/Error.h"
#include "platform/signal/Subscriber.h"

#include <functional>
#include <memory>

namespace QMFailureShapes {

inline constexpr const char* kTransportErrorDomain = "net.http";
inline constexpr const char* kResultErrorDomain = "TJRequestManager.result";

// The error a signal ends with for `failure`.
sig::Error signalError(const QMRequestFailure& failure);
// The failure a signal's error tells (an error of another domain: the app's own).
QMRequestFailure failure(const sig::Error& error);

// A signal's error block (or a block of a command's errors) that hands `block` the
// failure; an empty `block` makes a block that does nothing.
std::function<void(const sig::Error&)> failed(QMRequestFailure::Block block);

// A failure block that ends `subscriber`'s signal with the failure.
template <class T>
QMRequestFailure::Block endWith(std::shared_ptr<sig::Subscriber<T>> subscriber)
{
    return [subscriber = std::move(subscriber)](const QMRequestFailure& failure) {
        subscriber->sendError(signalError(failure));
    };
}

// A signal's error block that ends `subscriber`'s signal with the same error.
template <class T>
std::function<void(const sig::Error&)> passOn(std::shared_ptr<sig::Subscriber<T>> subscriber)
{
    return [subscriber = std::move(subscriber)](const sig::Error& error) { subscriber->sendError(error); };
}

} // namespace QMFailureShapes
