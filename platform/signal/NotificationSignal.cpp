#include "platform/signal/NotificationSignal.h"

namespace sig {

Signal<ns::Notification> notificationSignal(std::string name, std::shared_ptr<const void> object,
                                            ns::NotificationCenter& center)
{
    const bool filtersObject = object != nullptr;
    return Signal<ns::Notification>::create(
        [name = std::move(name), weakObject = std::weak_ptr<const void>(object), filtersObject,
         center = &center](const std::shared_ptr<Subscriber<ns::Notification>>& subscriber) {
            std::shared_ptr<const void> sender = weakObject.lock();
            if (filtersObject && !sender) return Disposable();
            // The observation holds the subscriber and the subscriber holds the
            // observation (as its resources) until the subscription is disposed.
            ns::ObserverToken token = center->addObserver(
                name, sender, [subscriber](const ns::Notification& notification) { subscriber->sendNext(notification); });
            return Disposable::create([center, token] { center->removeObserver(token); });
        });
}

} // namespace sig
