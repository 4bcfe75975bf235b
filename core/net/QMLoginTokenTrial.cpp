#include "core/net/QMLoginTokenTrial.h"

#include "core/dal/QMUserBaseDAL.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMServerPathLists.h"
#include "core/util/QMSafeString.h"
#include "platform/foundation/RunLoop.h"

bool QMLoginTokenTrial::sendAgain(std::string_view path, std::string_view sentToken, QMResultKind kind)
{
    kMainQueue.check();
    const auto reader = QMUserBase::shareInstance();
    if (kind == QMResultKind::Success) {
        // NOTE: most servers answer their public reads whatever token a request carries:
        // a damaged one ("-1", "undefined") succeeds there, and taken for good it would
        // cost the held one, and the reader his login at the next read of his own.
        if (!QMServerPaths::answeredOnlyToTheReader(path)) return false;
        const bool accepted = reader->loginTokenAccepted(sentToken);
        if (reader->loginTokenTaken(sentToken) || accepted) QMUserBaseDAL::updateUserBaseWithModel(*reader);
        return false;
    }
    if (kind != QMResultKind::LoginTokenOutTime) return false;
    const std::string before = QMSafeString(reader->login_token);
    const bool again = reader->loginTokenRefused(sentToken);
    // NOTE: stored at once: the held token is the one the server takes, and the next
    // launch must not start with the one it refused.
    if (QMSafeString(reader->login_token) != before) QMUserBaseDAL::updateUserBaseWithModel(*reader);
    return again;
}
