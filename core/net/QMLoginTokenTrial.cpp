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

QMRequestFailure QMLoginTokenTrial::unsentFailure()
{
    kMainQueue.check();
    return QMRequestFailure::withError(net::HTTPError{net::HTTPErrorCode::CannotConnectToHost,
                                                      "QMLoginTokenTrial: no login token the server takes to carry",
                                                      0, {}});
}

void QMLoginTokenTrial::send(std::string_view path, const Ask& ask, Go go)
{
    kMainQueue.check();
    decide(path, std::nullopt, false, ask, std::move(go));
}

void QMLoginTokenTrial::answer(std::string_view path, const std::string& sentToken, QMResultKind kind,
                               bool mayGoAgain, const Ask& ask, QMOnce<void()> tell, Go again)
{
    kMainQueue.check();
    QMOnce<void()> settle = [path = std::string(path), sentToken, kind, mayGoAgain, ask, tell = std::move(tell),
                             again = std::move(again)]() mutable {
        if (sendAgain(path, sentToken, kind) && mayGoAgain) {
            std::move(tell).release();
            return decide(path, sentToken, false, ask, std::move(again));
        }
        again.release();
        std::move(tell)();
    };
    // NOTE: a server that retires a token the moment it hands out another answers
    // "expired" to the requests that follow, and such an answer may come before the one
    // that hands out the new token, through either client.
    if (kind == QMResultKind::LoginTokenOutTime && mayGoAgain && waitsForOthers(sentToken, settle)) return;
    std::move(settle)();
}

void QMLoginTokenTrial::decide(std::string_view path, std::optional<std::string> refused, bool waited,
                               const Ask& ask, Go go)
{
    const auto reader = QMUserBase::shareInstance();
    const std::string current = QMSafeString(reader->login_token);
    const std::string held = QMSafeString(reader->held_login_token);
    if (!QMServerPaths::answeredToEachReaderHisOwn(path) || held.empty() || current.empty()) {
        // NOTE: with nothing on trial the token the reader holds is the one the server
        // took last (or a login's, whose record is the reader's all the same; or none, a
        // visitor's): what a request made now would carry.
        if (!refused && !waited) return go.send(std::nullopt);
        return go.send(current);
    }
    Waits& all = waits();
    if (waited || !ask || all.unsettled == current) {
        // The trial is not settled: the held token is the server's last word, unless the
        // server refused it. Then there is none it takes, and the untried one never goes;
        // the refusal is a new answer, worth one more asking of the trial.
        const bool heldRefused = (refused && *refused == held) || all.heldRefused == held;
        if (!heldRefused) return go.send(held);
        if (waited || !ask || all.heldRefused == held) return go.fail(unsentFailure());
        all.heldRefused = held;
        all.unsettled.clear();
    }
    all.reads.push_back([path = std::string(path), refused, ask, go = std::move(go)]() mutable {
        decide(path, refused, true, ask, std::move(go));
    });
    if (!all.asking.empty()) return;
    all.asking = current;
    // NOTE: whatever the answer, each read waiting goes once, and none waits again: the
    // trial is decided (the token taken, or the held one back), or the read goes with the
    // held token; a trial left unsettled is asked again only for a new token.
    ask([] {
        Waits& waiting = waits();
        const auto record = QMUserBase::shareInstance();
        if (QMSafeString(record->login_token) == waiting.asking && !QMSafeString(record->held_login_token).empty())
            waiting.unsettled = waiting.asking;
        waiting.asking.clear();
        std::vector<QMOnce<void()>> reads = std::move(waiting.reads);
        waiting.reads.clear();
        for (auto& read : reads) std::move(read)();
    });
}

void QMLoginTokenTrial::handedOut()
{
    kMainQueue.check();
    Waits& all = waits();
    all.unsettled.clear();
    all.heldRefused.clear();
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

bool QMLoginTokenTrial::waitsForOthers(const std::string& token, QMOnce<void()>& handle)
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
    std::vector<QMOnce<void()>> expiries = std::move(waiting->second);
    all.expiries.erase(waiting);
    for (auto& handle : expiries) std::move(handle)();
}

QMLoginTokenTrial::Answering::Answering(std::string token)
    : m_token(std::move(token))
{
    answered(m_token);
}

QMLoginTokenTrial::Answering::~Answering()
{
    tellWaiting(m_token);
}

bool QMLoginTokenTrial::idle()
{
    kMainQueue.check();
    const Waits& all = waits();
    return all.reads.empty() && all.asking.empty() && all.expiries.empty();
}

void QMLoginTokenTrial::forget()
{
    kMainQueue.check();
    waits() = Waits();
}
