#include "frame/comment/QMFollowRule.h"

#include "core/model/QMUserBase.h"
#include "core/net/QMReadBack.h"
#include "core/net/QMStateChange.h"
#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "frame/kit/QMHandle.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"

#include <cstdlib>
#include <limits>
#include <map>

namespace {

// The readers whose follow or unfollow request is under way, each with a token that the
// request's two completions hold: a request dropped without an answer frees its reader
// too. Main thread only.
std::map<std::string, std::weak_ptr<const void>>& requestsUnderWay()
{
    static auto* requests = new std::map<std::string, std::weak_ptr<const void>>();
    return *requests;
}

} // namespace

std::shared_ptr<const std::string> QMFollowRule::notificationObject(const std::string& readerId)
{
    return std::make_shared<const std::string>(readerId);
}

std::string QMFollowRule::readerIdOf(const ns::Notification& notification)
{
    const auto id = notification.objectAs<std::string>();
    return id ? *id : std::string();
}

bool QMFollowRule::isUnderWay(const std::string& readerId)
{
    const auto it = requestsUnderWay().find(readerId);
    return it != requestsUnderWay().end() && !it->second.expired();
}

void followOrUnfollowReader(const std::string& readerId, bool follow, bool shownAsFollowed,
                            QMRequestFailure::Completion done, const QMFollowRule::Options& options)
{
    nlohmann::json params = {
        {"reader_id", readerId},
    };
    auto finish = std::make_shared<QMRequestFailure::Completion>(std::move(done));
    if (QMFollowRule::isUnderWay(readerId)) {
        // A second tap while the first request runs is the same intent: nothing is sent.
        ns::dispatchAsyncMain([finish] {
            if (*finish) (*finish)(QMRequestFailure::notKnown(QMRequestFailure::nothing()));
        });
        return;
    }
    auto underWay = std::make_shared<const bool>(true);
    requestsUnderWay()[readerId] = underWay;
    // When the answer is lost, the reader's homepage tells whether the follow holds now.
    nlohmann::json asked = {{"reader_id", readerId}};
    auto check = QMStateChange::readCheck(QMFollowRule::kHomepagePath, std::move(asked), [follow](const nlohmann::json& data) {
        return QMReadBack::following(data, follow);
    });
    QMStateChange::post(
        params, follow ? QMFollowRule::kFollowPath : QMFollowRule::kUnfollowPath, std::move(check),
        {[readerId, follow, shownAsFollowed, options, finish, underWay](const nlohmann::json&) {
            requestsUnderWay().erase(readerId);
            if (follow != shownAsFollowed) {
                const auto me = QMUserBase::shareInstance();
                const long long count = me->followingAmount();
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
            if (*finish) (*finish)(std::nullopt);
        },
        // Not known (the reader has been told so), or its maker gone: the control shows
        // the state it had, and no failure toast.
        [readerId, options, finish, underWay](const QMRequestFailure& failure) {
            requestsUnderWay().erase(readerId);
            if (QMFailureToTell(failure.outcome()) && !options.failureToast.empty())
                QMHandle::showAlertViewWith(options.failureToast);
            if (*finish) (*finish)(failure);
        }});
}
