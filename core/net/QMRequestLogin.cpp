#include "core/net/QMRequestLogin.h"

#include "core/model/QMUserBase.h"
#include "core/util/QMSafeString.h"

QMRequestLogin QMRequestLogin::ofHolder()
{
    kMainQueue.check();
    const auto reader = QMUserBase::shareInstance();
    return {QMSafeString(reader->account), QMSafeString(reader->login_token)};
}

bool QMRequestLogin::holdsTheApp() const
{
    kMainQueue.check();
    return account == ofHolder().account;
}

std::optional<QMRequestLogin> QMRequestLogin::carried(const QMRequestLogin& made, Kind kind,
                                                      const std::optional<std::string>& carry)
{
    kMainQueue.check();
    QMRequestLogin now = ofHolder();
    if (kind == Kind::Read || made.account == now.account) {
        if (carry) now.token = *carry;
        return now;
    }
    // Another reader holds the app: a change of the one before is his no more to send, and
    // a read-back asks what his own login made.
    if (kind == Kind::Change) return std::nullopt;
    return made;
}
