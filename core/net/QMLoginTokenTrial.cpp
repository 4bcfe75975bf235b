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

QMLoginTokenTrial::Waits& QMLoginTokenTrial::waits()
{
    static Waits shared;
    return shared;
}

bool QMLoginTokenTrial::waitForATakenToken(std::string_view path, const Ask& ask, std::function<void()> send)
{
    kMainQueue.check();
    const auto reader = QMUserBase::shareInstance();
    const std::string onTrial = QMSafeString(reader->login_token);
    if (!ask || !QMServerPaths::answeredToEachReaderHisOwn(path) || QMSafeString(reader->held_login_token).empty() ||
        onTrial.empty())
        return false;
    Waits& all = waits();
    all.reads.push_back(std::move(send));
    if (!all.asking.empty()) return true;
    all.asking = onTrial;
    // NOTE: whatever the answer, the reads go: the trial is decided (the token taken, or
    // the held one back), or the server could not be asked (a lost answer), and the read
    // then fares as it would have.
    ask([] {
        Waits& waiting = waits();
        waiting.asking.clear();
        std::vector<std::function<void()>> reads = std::move(waiting.reads);
        waiting.reads.clear();
        for (auto& read : reads) read();
    });
    return true;
}

void QMLoginTokenTrial::underWay(const std::string& token)
{
    kMainQueue.check();
    if (!token.empty()) ++waits().underWay[token];
}

void QMLoginTokenTrial::answered(const std::string& token)
{
    kMainQueue.check();
    auto& underWay = waits().underWay;
    const auto found = underWay.find(token);
    if (found != underWay.end() && --found->second == 0) underWay.erase(found);
}

bool QMLoginTokenTrial::waitsForOthers(const std::string& token, std::function<void()> handle)
{
    kMainQueue.check();
    Waits& all = waits();
    if (token.empty() || !all.underWay.count(token)) return false;
    all.expiries[token].push_back(std::move(handle));
    return true;
}

void QMLoginTokenTrial::tellWaiting(const std::string& token)
{
    kMainQueue.check();
    Waits& all = waits();
    if (token.empty() || all.underWay.count(token)) return;
    const auto waiting = all.expiries.find(token);
    if (waiting == all.expiries.end()) return;
    std::vector<std::function<void()>> expiries = std::move(waiting->second);
    all.expiries.erase(waiting);
    for (auto& handle : expiries) handle();
}

void QMLoginTokenTrial::forget()
{
    kMainQueue.check();
    waits() = Waits();
}
