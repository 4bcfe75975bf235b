#include "frame/comment/QMFollowRule.h"

#include "core/model/QMUserBase.h"
#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"
#include "frame/kit/QMHandle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"

#include <cstdlib>
#include <limits>

std::shared_ptr<const void> QMFollowRule::notificationObject(const std::string& readerId)
{
    return std::make_shared<const std::string>(readerId);
}

std::string QMFollowRule::readerIdOf(const std::shared_ptr<const void>& object)
{
    // Every poster of this notification sends the id as a std::string.
    if (!object) return {};
    return *std::static_pointer_cast<const std::string>(object);
}

void followOrUnfollowReader(const std::string& readerId, bool follow, bool shownAsFollowed,
                            std::function<void(bool succeeded)> done, const QMFollowRule::Options& options)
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
        [readerId, follow, shownAsFollowed, options, finish](const nlohmann::json&) {
            if (follow != shownAsFollowed) {
                const auto me = QMUserBase::shareInstance();
                const long long count = ns::integerValueOfText(QMSafeString(me->following_amount));
                // A count that cannot move further stays where it is.
                if (follow ? count < std::numeric_limits<long long>::max() : count > std::numeric_limits<long long>::min())
                    me->following_amount = QMIntegerString(count + (follow ? 1 : -1));
            }
            if (options.postNotification)
                ns::NotificationCenter::defaultCenter().post(QMFollowRule::kAttentionFlagChangedNotification,
                                                             QMFollowRule::notificationObject(readerId),
                                                             nlohmann::json{{QMFollowRule::kFlagKey, follow ? 1 : 0}});
            if (options.showSuccessToast)
                QMHandle::showAlertViewWith(follow ? QMFollowRule::kFollowedToast : QMFollowRule::kUnfollowedToast);
            if (*finish) (*finish)(true);
        },
        [options, finish](const QMRequestFailure&) {
            if (!options.failureToast.empty()) QMHandle::showAlertViewWith(options.failureToast);
            if (*finish) (*finish)(false);
        });
}
