#include "core/net/QMRequestLogin.h"

#include "core/model/QMUserBase.h"
#include "core/util/QMSafeString.h"

namespace {

// The reader the requests made now belong to, while a MadeBy lives.
std::optional<QMRequestLogin>& madeByScope()
{
    static std::optional<QMRequestLogin> scope;
    return scope;
}

// How many QuietEnds live (they nest: a quiet end may end another change quietly).
int& quietEnds()
{
    static int depth = 0;
    return depth;
}

QMRequestLogin holder()
{
    const auto reader = QMUserBase::shareInstance();
    return {QMSafeString(reader->account), QMSafeString(reader->login_token)};
}

} // namespace

QMRequestLogin QMRequestLogin::ofMaker()
{
    kMainQueue.check();
    return madeByScope() ? *madeByScope() : holder();
}

bool QMRequestLogin::holdsTheApp() const
{
    kMainQueue.check();
    return account == holder().account;
}

std::optional<QMRequestLogin> QMRequestLogin::carried(const QMRequestLogin& made, Kind kind,
                                                      const std::optional<std::string>& carry)
{
    kMainQueue.check();
    QMRequestLogin now = holder();
    if (kind == Kind::Read || made.account == now.account) {
        if (carry) now.token = *carry;
        return now;
    }
    // Another reader holds the app: a change of the one before is his no more to send, and
    // a read-back asks what his own login made.
    if (kind == Kind::Change) return std::nullopt;
    return made;
}

QMRequestLogin::MadeBy::MadeBy(QMRequestLogin login)
    : m_outer(madeByScope())
{
    kMainQueue.check();
    madeByScope() = std::move(login);
}

QMRequestLogin::MadeBy::~MadeBy()
{
    madeByScope() = std::move(m_outer);
}

bool QMRequestLogin::MadeBy::active()
{
    kMainQueue.check();
    return madeByScope().has_value();
}

QMRequestLogin::QuietEnd::QuietEnd()
{
    kMainQueue.check();
    ++quietEnds();
}

QMRequestLogin::QuietEnd::~QuietEnd()
{
    --quietEnds();
}

bool QMRequestLogin::QuietEnd::running()
{
    kMainQueue.check();
    return quietEnds() > 0;
}
