#include "core/net/QMRequestRoad.h"

#include "core/QMRequestFormat.h"
#include "core/app/QMAppServices.h"
#include "core/net/QMActionHold.h"
#include "core/net/QMWebInstance.h"
#include "platform/foundation/Dispatch.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/HTTPResult.h"

using nlohmann::json;

QMRequestRoad::QMRequestRoad(std::shared_ptr<net::HTTPClient> http, QMLoginTokenTrial::Ask ask, Request request,
                             Delivery delivery)
    : m_http(std::move(http))
    , m_ask(std::move(ask))
    , m_request(std::move(request))
    , m_delivery(std::move(delivery))
{
}

std::shared_ptr<net::HTTPTask> QMRequestRoad::send(std::shared_ptr<net::HTTPClient> http, QMLoginTokenTrial::Ask ask,
                                                   Request request, Delivery delivery)
{
    kMainQueue.check();
    return start(std::move(http), std::move(ask), std::move(request), std::move(delivery))->task();
}

std::shared_ptr<QMRequestRoad> QMRequestRoad::start(std::shared_ptr<net::HTTPClient> http,
                                                    QMLoginTokenTrial::Ask ask, Request request, Delivery delivery)
{
    kMainQueue.check();
    auto road = std::make_shared<QMRequestRoad>(std::move(http), std::move(ask), std::move(request),
                                                std::move(delivery));
    // A listed change read back as the list says is an entry of the change journal from
    // its ask, with what its read-back needs of the app's state now; a note that cannot be
    // written is no change: nothing goes out.
    const Request& asked = road->m_request;
    if (asked.lost == Lost::ReadBack && asked.kind == QMRequestLogin::Kind::Change) {
        road->m_held = QMStateChange::listHeld(asked.path, asked.form);
        const auto noted = QMStateChange::noting(asked.path, asked.form, asked.login, road->m_held);
        if (noted.unwritten) {
            road->m_delivery.failed(QMStateChange::unwritten(asked.path));
            return road;
        }
        road->m_sent = noted.sent;
    }
    // A read that tells the reader what he holds goes with a token the server has taken,
    // whoever asks it (a screen, a lost change's read-back): one on trial waits for the
    // server's word, and the task started then is the caller's no more.
    QMLoginTokenTrial::send(road->m_request.path, road->m_ask, road->go(false));
    return road;
}

std::shared_ptr<net::HTTPTask> QMRequestRoad::task() const
{
    kMainQueue.check();
    return m_task;
}

bool QMRequestRoad::listens() const
{
    return !m_delivery.listens || m_delivery.listens();
}

bool QMRequestRoad::makerGone() const
{
    return m_request.kind != QMRequestLogin::Kind::Read && !m_request.login.holdsTheApp();
}

QMLoginTokenTrial::Go QMRequestRoad::go(bool resent)
{
    return {[road = shared_from_this(), resent](const std::optional<std::string>& carry) {
                // Nobody hears it any more: nothing is sent.
                if (!road->listens()) return road->endUnsent(QMRequestFailure::nothing());
                road->sendNow(carry, resent);
            },
            [road = shared_from_this()](const QMRequestFailure& failure) { road->endUnsent(failure); }};
}

void QMRequestRoad::endUnsent(const QMRequestFailure& failure)
{
    if (m_sent) (void)QMStateChange::answered(*m_sent, QMChangeOutcome::NotMade, nullptr);
    if (m_delivery.unsent)
        m_delivery.unsent(failure);
    else if (m_delivery.failed)
        m_delivery.failed(failure);
}

void QMRequestRoad::sendNow(const std::optional<std::string>& carry, bool resent)
{
    // The one step that gives a request its login: a change of a reader who no longer
    // holds the app is not sent, and nothing of it is told to the one who does.
    const std::optional<QMRequestLogin> login = QMRequestLogin::carried(m_request.login, m_request.kind, carry);
    if (!login) return endBeforeSending(QMLoginTokenTrial::unsentFailure());
    net::HTTPRequest request = m_delivery.request(*login, carry.has_value());
    auto sending = std::make_shared<Sending>();
    for (const auto& [name, value] : request.fields)
        if (name == QMRequestFormat::kLoginTokenKey) sending->sentToken = value;
    // NOTE: a request sent with a token that a login replaces while it is under way is
    // answered "expired"; it may go a second time while the reader's login may still be
    // sound.
    sending->mayGoAgain = !resent && !sending->sentToken.empty();
    const std::string& path = m_request.path;
    const json& form = m_request.form;
    // A listed change is read back as the list says, with what its read needs of the
    // app's state as it was asked. Its success envelope is its answer only when it
    // carries what the change's answer carries, each of its kind.
    if (m_sent) {
        if (!QMStateChange::going(*m_sent)) {
            m_sent.reset();
            return m_delivery.failed(QMStateChange::unwritten(path));
        }
        sending->readBack = QMStateChange::listCheck(path, form, m_held, m_sent->id);
    }
    sending->own = QMStateChange::ownAnswer(path, form);
    QMLoginTokenTrial::underWay(sending->sentToken);
    if (m_request.showsActivity)
        ns::dispatchAsyncMain([] { QMAppServices::shared()->setNetworkActivityIndicatorVisible(true); });
    const std::string url = request.url;
    // The completion runs exactly once on the main thread, also after a cancel.
    net::HTTPTask::Completion completion = [road = shared_from_this(), sending](net::HTTPResult result) {
        if (road->m_request.showsActivity) QMAppServices::shared()->setNetworkActivityIndicatorVisible(false);
        // Expiries that wait for this answer are told once it has been handled.
        const QMLoginTokenTrial::Answering answering(sending->sentToken);
        if (road->m_delivery.arrived) road->m_delivery.arrived(result);
        const auto body = [&] { road->answered(sending, result); };
        if (road->m_delivery.within)
            road->m_delivery.within(body);
        else
            body();
    };
    // A read that is part of a change is held as the change is: a second tap meanwhile is
    // the same tap.
    m_task = m_http->start(std::move(request), m_request.holdsAsChange
                                                    ? QMActionHold::holding(std::move(completion))
                                                    : QMActionHold::held(url, std::move(completion)));
}

void QMRequestRoad::answered(const std::shared_ptr<const Sending>& sending, const net::HTTPResult& result)
{
    const std::string& path = m_request.path;
    // NOTE: a lost answer's read-back goes with the login the change went with; what the
    // reader's screens make of an answer is the work of the reader who holds the app, not
    // of the change's maker.
    if (makerGone()) return answeredAfterMakerLeft(*sending, result);
    // A change answered by nothing the client can read may have been made: it is read back
    // as the list says and told as its state shows, never as refused; a caller who tells
    // or asks itself hears the failure alone, and so does the sender of a change sent
    // without a tap (its entry read back quietly).
    if (const auto lost = m_request.lost == Lost::CallerAsks ? QMStateChange::lostAnswer(result, sending->own)
                                                             : QMStateChange::lostChange(path, result, sending->own)) {
        if (m_request.lost == Lost::CallerTells) return m_delivery.failed(QMRequestFailure::notKnown(*lost));
        if (!m_sent && m_request.lost == Lost::CallerAsks) return m_delivery.failed(*lost);
        if (m_sent && !QMStateChange::tells(path)) {
            QMStateChange::recordAnswer(*m_sent, result, sending->own, sending->readBack);
            return m_delivery.failed(*lost);
        }
        QMStateChange::settle(sending->readBack, *lost,
                              {[road = shared_from_this()](const json& state) {
                                   if (road->m_delivery.changeMade) road->m_delivery.changeMade(state);
                               },
                               [road = shared_from_this()](const QMRequestFailure& failure) {
                                   road->m_delivery.failed(failure);
                               }},
                              m_sent);
        return;
    }
    if (result.error) {
        if (m_sent) (void)QMStateChange::answered(*m_sent, QMChangeOutcome::NotMade, nullptr);
        return m_delivery.transportError(*result.error);
    }
    QMEnvelope envelope = QMEnvelope::fromBody(result.response.body);
    const QMResultKind kind = envelope.kind();
    // NOTE: an "expired" may wait for other requests that carried its token, or send the
    // request once more, its token decided as a first sending's is: the change's entry
    // records the answer that is told.
    QMLoginTokenTrial::answer(
        path, sending->sentToken, kind, sending->mayGoAgain, m_ask,
        [road = shared_from_this(), sending, kind, envelope = std::move(envelope)]() mutable {
            if (road->m_sent) {
                const bool made = kind == QMResultKind::Success;
                (void)QMStateChange::answered(*road->m_sent,
                                              made ? QMChangeOutcome::Made
                                              : QMWebInstance::readableEnvelope(envelope)
                                                  ? QMChangeOutcome::Refused
                                                  : QMChangeOutcome::NotMade,
                                              made ? envelope.data : envelope.object);
            }
            road->m_delivery.envelope(std::move(envelope), sending->sentToken);
        },
        go(true));
}

void QMRequestRoad::answeredAfterMakerLeft(const Sending& sending, const net::HTTPResult& result)
{
    // The change's entry keeps its outcome as its answer, or its read-back with its own
    // login, says.
    if (m_sent) QMStateChange::recordAnswer(*m_sent, result, sending.own, sending.readBack);
    // A caller that is not the change's own road hears the quiet end of its maker gone: it
    // stops waiting, and shows nothing.
    if (!m_delivery.untoldDone && !m_delivery.untoldFailed) {
        if (m_delivery.failed) m_delivery.failed(QMRequestFailure::ofMakerLeft());
        return letGo();
    }
    const std::string& path = m_request.path;
    if (const auto lost = m_request.lost == Lost::CallerAsks ? QMStateChange::lostAnswer(result, sending.own)
                                                              : QMStateChange::lostChange(path, result, sending.own)) {
        if (m_delivery.untoldFailed) m_delivery.untoldFailed(*lost);
    } else if (result.error) {
        if (m_delivery.untoldFailed) m_delivery.untoldFailed(QMRequestFailure::withError(*result.error));
    } else {
        QMEnvelope envelope = QMEnvelope::fromBody(result.response.body);
        if (envelope.kind() == QMResultKind::Success) {
            if (m_delivery.untoldDone) m_delivery.untoldDone(envelope.data);
        } else if (m_delivery.untoldFailed) {
            m_delivery.untoldFailed(envelope.hasEnvelope() ? QMRequestFailure::withEnvelope(std::move(envelope))
                                                           : QMRequestFailure::nothing());
        }
    }
    letGo();
}

void QMRequestRoad::endBeforeSending(const QMRequestFailure& failure)
{
    // Never sent: not made, kept for its maker's return.
    if (m_sent) (void)QMStateChange::answered(*m_sent, QMChangeOutcome::NotMade, nullptr);
    // The change's own road hears how it ended; any other caller hears its quiet end.
    if (m_delivery.untoldFailed)
        m_delivery.untoldFailed(failure);
    else if (m_delivery.failed)
        m_delivery.failed(QMRequestFailure::ofMakerLeft());
    letGo();
}

void QMRequestRoad::letGo()
{
    // Its listeners (a signal's subscriber, which holds the road in turn) hear nothing
    // more of it.
    m_delivery = Delivery{};
}
