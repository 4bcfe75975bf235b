#pragma once
// Named notifications with an optional sender object and JSON user info, delivered
// at once on the posting thread to every observer whose name and object filter
// match. The observer keeps the returned token; when the token goes away (or is
// removed) the block is never called again.
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <typeindex>
#include <vector>

namespace ns {

struct Notification {
    std::string name;
    std::shared_ptr<const void> object;
    nlohmann::json userInfo;
    // The type the poster gave `object` (void when it posted an untyped pointer).
    std::type_index objectType = typeid(void);

    // `object` when the poster sent a T, else null: an observer reads only what it expects.
    template <class T>
    std::shared_ptr<const T> objectAs() const
    {
        if (!object || objectType != std::type_index(typeid(T))) return nullptr;
        return std::static_pointer_cast<const T>(object);
    }
};

class NotificationObservation;
using ObserverToken = std::shared_ptr<NotificationObservation>;

class NotificationCenter {
public:
    using Block = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // An empty name observes every notification; a null object accepts any sender.
    [[nodiscard]] ObserverToken addObserver(std::string name, std::shared_ptr<const void> object, Block block);
    [[nodiscard]] ObserverToken addObserver(std::string name, Block block) { return addObserver(std::move(name), nullptr, std::move(block)); }
    void removeObserver(const ObserverToken& token);

    void post(const Notification& notification);
    void post(std::string name, std::shared_ptr<const void> object = nullptr, nlohmann::json userInfo = nullptr);
    // Posts a typed object: observers may check its type with `Notification::objectAs`.
    template <class T>
    void post(std::string name, std::shared_ptr<T> object, nlohmann::json userInfo = nullptr)
    {
        post(Notification{std::move(name), std::move(object), std::move(userInfo), std::type_index(typeid(T))});
    }

    // Tests: forgets every observer.
    void removeAllObservers();
    size_t observerCount() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::weak_ptr<NotificationObservation>> m_observers;
};

class NotificationObservation {
public:
    NotificationObservation(std::string name, std::weak_ptr<const void> object, bool filtersObject,
                            NotificationCenter::Block block);
    ~NotificationObservation();
    void cancel();

private:
    friend class NotificationCenter;
    bool matches(const Notification& notification) const;

    std::string m_name;
    std::weak_ptr<const void> m_object;
    bool m_filtersObject;
    mutable std::mutex m_mutex;
    NotificationCenter::Block m_block;
};

} // namespace ns
