/*
 * Sends a follow or unfollow to the server and changes local state only once it has succeeded. The
 * steps then run in order: the count in the shared user object, the notification, the toast and
 * the caller's callback. The two object helpers form a pair, one packing the reader's id for the
 * notification and the other unpacking it, so both must use the same type.
 */
#include "community/QMFollowRule.h"

#include "core/model/QMUserBase.h"
#include "core/net/QMWebInstance.h"
#include "frame/kit/QMHandle.h"
#include "frame/util/QMSafeString.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"

#include <cstdlib>

std::shared_ptr<const void> QMFollowRule::notificationObject(const std::string& readerId)
{
    return std::make_shared<const std::string>(readerId);
}

std::string QMFollowRule::readerIdOf(const std::shared_ptr<const void>& object)
{
    // Every poster of this notification sends the id as a std::string.
    if (!object) return {};
    // The void pointer carries no type to check, so the object must be the string made by
    // notificationObject.
    return *std::static_pointer_cast<const std::string>(object);
}

void followOrUnfollowReader(const std::string& readerId, bool follow, std::function<void(bool succeeded)> done)
{
    const auto reader = QMUserBase::shareInstance();
    nlohmann::json params = {
        {"account", QMSafeString(reader->account)},
        {"login_token", QMSafeString(reader->login_token)},
        {"reader_id", readerId},
    };
    auto finish = std::make_shared<std::function<void(bool)>>(std::move(done));
    QMWebInstance::shareInstance()->asynPostWithDict(
        params, follow ? QMFollowRule::kFollowPath : QMFollowRule::kUnfollowPath,
        [readerId, follow, finish](const nlohmann::json&) {
            // The count is kept as text: "12" becomes "13" after a follow and "11" after an
            // unfollow. It changes before the post, so observers read the new value.
            const auto me = QMUserBase::shareInstance();
            const long long count = ns::integerValueOfText(QMSafeString(me->following_amount));
            me->following_amount = QMIntegerString(count + (follow ? 1 : -1));
            ns::NotificationCenter::defaultCenter().post(QMFollowRule::kAttentionFlagChangedNotification,
                                                         QMFollowRule::notificationObject(readerId),
                                                         nlohmann::json{{QMFollowRule::kFlagKey, follow ? 1 : 0}});
            QMHandle::showAlertViewWith(follow ? QMFollowRule::kFollowedToast : QMFollowRule::kUnfollowedToast);
            if (*finish) (*finish)(true);
        },
        [finish](const QMRequestFailure&) {
            if (*finish) (*finish)(false);
        });
}
