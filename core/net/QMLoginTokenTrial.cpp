#include "core/net/QMLoginTokenTrial.h"

#include "core/dal/QMUserBaseDAL.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMServerPathLists.h"
#include "core/util/QMSafeString.h"
#include "platform/foundation/RunLoop.h"

void QMLoginTokenTrial::heard(std::string_view path, std::string_view sentToken, QMResultKind kind)
{
    kMainQueue.check();
    if (sentToken.empty()) return;
    const auto reader = QMUserBase::shareInstance();
    if (kind == QMResultKind::Success) {
        // NOTE: most servers answer their public reads whatever token a request carries:
        // a damaged one ("-1", "undefined") succeeds there, and taken for good it would
        // cost the held one, and the reader his login at the next read of his own.
        if (!QMServerPaths::answeredOnlyToTheReader(path)) return;
        const bool accepted = reader->loginTokenAccepted(sentToken);
        if (reader->loginTokenTaken(sentToken) || accepted) QMUserBaseDAL::updateUserBaseWithModel(*reader);
        return;
    }
    if (kind == QMResultKind::LoginTokenOutTime) refusedIfHeld(sentToken);
}

void QMLoginTokenTrial::refusedIfHeld(std::string_view sentToken)
{
    // The held token refused while a new one is on trial, on whatever request: the
    // server retired it, and no read of the reader's own carries it again.
    const std::string held = QMSafeString(QMUserBase::shareInstance()->held_login_token);
    if (!held.empty() && sentToken == held) refuseHeld();
}

void QMLoginTokenTrial::refuseHeld()
{
    const auto reader = QMUserBase::shareInstance();
    if (!reader->refuseHeldLoginToken()) return;
    // NOTE: stored at once, so that the next launch never carries it either.
    QMUserBaseDAL::updateUserBaseWithModel(*reader);
    waits().refusalNews = true;
}

bool QMLoginTokenTrial::carriedRefused(std::string_view sentToken)
{
    const auto reader = QMUserBase::shareInstance();
    return !sentToken.empty() && sentToken == QMSafeString(reader->held_login_token) && reader->heldLoginTokenRefused();
}

bool QMLoginTokenTrial::sendAgain(std::string_view sentToken, QMResultKind kind)
{
    kMainQueue.check();
    if (kind != QMResultKind::LoginTokenOutTime) return false;
    const auto reader = QMUserBase::shareInstance();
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
    heard(path, sentToken, kind);
    // A read of the reader's own that carried a token the server has refused meanwhile
    // was answered as to a visitor (a paid chapter locked): that answer is not his.
    if (kind == QMResultKind::Success && QMServerPaths::answeredToEachReaderHisOwn(path) &&
        carriedRefused(sentToken)) {
        std::move(tell).release();
        if (mayGoAgain) return decide(path, sentToken, false, ask, std::move(again));
        return again.fail(unsentFailure());
    }
    QMOnce<void()> settle = [path = std::string(path), sentToken, kind, mayGoAgain, ask, tell = std::move(tell),
                             again = std::move(again)]() mutable {
        // NOTE: an "expired" that waited for the answer handing out the next token refused
        // the one now held beside it.
        if (kind == QMResultKind::LoginTokenOutTime) refusedIfHeld(sentToken);
        if (sendAgain(sentToken, kind) && mayGoAgain) {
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
    if (refused && *refused == held) refuseHeld();
    const bool heldRefused = reader->heldLoginTokenRefused();
    // The trial's read answered for this read already: the held token is the server's
    // last word unless it refused it; then there is none it takes, and the untried one
    // never goes.
    if (waited || !ask) return heldRefused ? go.fail(unsentFailure()) : go.send(held);
    // A trial left unsettled is not asked again while the held token serves: the read
    // goes with it.
    if (!heldRefused && all.unsettled == current) return go.send(held);
    // With no token to carry, a read the reader asks asks the trial once more, so that
    // his next tap goes out once the network is back. The read's own second sending asks
    // only for news (the refusal it brought, or another answer's), or waits for the
    // asking under way: it is no new tap.
    if (heldRefused && refused && !all.refusalNews && all.asking.empty()) return go.fail(unsentFailure());
    all.reads.push_back([path = std::string(path), refused, ask, go = std::move(go)]() mutable {
        decide(path, refused, true, ask, std::move(go));
    });
    if (!all.asking.empty()) return;
    all.asking = current;
    all.refusalNews = false;
    // NOTE: whatever the answer, each read waiting goes once or ends once, and none waits
    // again: the trial is decided (the token taken, or the held one back), or the read
    // goes with the held token, or ends as a network failure when that was refused.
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
    // NOTE: a held token the server refused stays refused: the held one is still the
    // last the server took, and it is not carried again.
    waits().unsettled.clear();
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
