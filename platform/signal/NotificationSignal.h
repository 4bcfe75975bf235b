#pragma once
// A signal of a named notification: each subscription observes `name` (from `object`
// only, when one is given; the signal holds the object weakly) and sends one
// ns::Notification per post, on the posting thread. It never completes: the
// observation ends when the subscription is disposed, so an owner keeps the
// subscription in a ScopedDisposable member and the observation ends with it.
// A subscription made after the object went away observes nothing.
#include "platform/foundation/NotificationCenter.h"
#include "platform/signal/Signal.h"

#include <memory>
#include <string>

namespace sig {

Signal<ns::Notification> notificationSignal(std::string name, std::shared_ptr<const void> object = nullptr,
                                            ns::NotificationCenter& center = ns::NotificationCenter::defaultCenter());

} // namespace sig
