/*
 * Delivers notifications synchronously to registered blocks. The centre holds weak references, so
 * the token a caller keeps is what keeps its observation alive. Posting takes a snapshot of the
 * matching observations under the centre's lock, then calls their blocks with no lock held, so a
 * block may add, remove or post itself. An observation's own lock guards its block, which cancel()
 * empties.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

namespace ns {

NotificationObservation::NotificationObservation(std::string name, std::weak_ptr<const void> object,
                                                 bool filtersObject, NotificationCenter::Block block)
    : m_name(std::move(name))
    , m_object(std::move(object))
    , m_filtersObject(filtersObject)
    , m_block(std::move(block))
{
}

NotificationObservation::~NotificationObservation() = default;

void NotificationObservation::cancel()
{
    // Declared before the lock so it is destroyed after it: the block's captures are released with
    // m_mutex free, and their destructors may call back in here.
    NotificationCenter::Block dropped;
    std::lock_guard lock(m_mutex);
    dropped.swap(m_block);
}

bool NotificationObservation::matches(const Notification& notification) const
{
    // The separate flag keeps a filter in force once its sender has gone; testing m_object for
    // expiry would turn that observer into one for any sender.
    if (!m_name.empty() && m_name != notification.name) return false;
    if (!m_filtersObject) return true;
    // Owner-based identity: a sender is the same object while any handle of it lives,
    // and a gone sender can't be mistaken for a new one at the same address.
    const std::weak_ptr<const void>& sender = notification.object;
    return !m_object.owner_before(sender) && !sender.owner_before(m_object);
}

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

ObserverToken NotificationCenter::addObserver(std::string name, std::shared_ptr<const void> object, Block block)
{
    const bool filters = object != nullptr;
    auto token = std::make_shared<NotificationObservation>(std::move(name), std::weak_ptr<const void>(object), filters,
                                                           std::move(block));
    std::lock_guard lock(m_mutex);
    // Dropped tokens leave expired entries behind, which are swept here.
    std::erase_if(m_observers, [](const auto& weak) { return weak.expired(); });
    m_observers.push_back(token);
    return token;
}

void NotificationCenter::removeObserver(const ObserverToken& token)
{
    if (!token) return;
    token->cancel();
    std::lock_guard lock(m_mutex);
    std::erase_if(m_observers, [&](const auto& weak) {
        auto live = weak.lock();
        return !live || live == token;
    });
}

void NotificationCenter::post(const Notification& notification)
{
    std::vector<std::shared_ptr<NotificationObservation>> targets;
    {
        std::lock_guard lock(m_mutex);
        for (auto& weak : m_observers)
            if (auto live = weak.lock(); live && live->matches(notification)) targets.push_back(std::move(live));
    }
    for (auto& target : targets) {
        // Copied under the observation's lock: an observer removed by an earlier block
        // of this same post is not called.
        Block block;
        {
            std::lock_guard lock(target->m_mutex);
            block = target->m_block;
        }
        if (block) block(notification);
    }
}

void NotificationCenter::post(std::string name, std::shared_ptr<const void> object, nlohmann::json userInfo)
{
    // objectType keeps its void default, so objectAs<T>() gives observers null even though object
    // is set.
    post(Notification{std::move(name), std::move(object), std::move(userInfo)});
}

void NotificationCenter::removeAllObservers()
{
    // Swapped out first, so the cancelling below runs without the centre's lock.
    std::vector<std::weak_ptr<NotificationObservation>> observers;
    {
        std::lock_guard lock(m_mutex);
        observers.swap(m_observers);
    }
    for (auto& weak : observers)
        if (auto live = weak.lock()) live->cancel();
}

size_t NotificationCenter::observerCount() const
{
    std::lock_guard lock(m_mutex);
    // An observation ended through its own cancel() still counts while its token lives.
    return size_t(std::count_if(m_observers.begin(), m_observers.end(), [](const auto& w) { return !w.expired(); }));
}

} // namespace ns
