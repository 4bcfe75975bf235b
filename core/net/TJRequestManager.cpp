#include "core/net/TJRequestManager.h"

#include "core/QMConfig.h"
#include "core/QMEnvelope.h"
#include "core/QMRequestFormat.h"
#include "core/app/QMAppServices.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMActionHold.h"
#include "core/net/QMFailureShapes.h"
#include "core/net/QMLoginTokenTrial.h"
#include "core/net/QMServerPathLists.h"
#include "core/net/QMStateChange.h"
#include "core/net/QMWebInstance.h"
#include "core/util/QMSafeString.h"
#include "core/util/QMValueKinds.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/Reachability.h"
#include "platform/signal/NotificationSignal.h"

#include <algorithm>

using nlohmann::json;

// Without the setting the signal client keeps the platform's default time-out.
static_assert(QMConfig::kDefaultSignalRequestTimeoutSeconds == net::HTTPClient::kDefaultTimeoutInterval);

namespace {

// Runs `block` now on the main thread, else queues it there.
void onMain(std::function<void()> block)
{
    if (ns::RunLoop::isMainThread())
        block();
    else
        ns::dispatchAsyncMain(std::move(block));
}

bool passes(QMResultKind kind, bool callerFailuresPass)
{
    return kind == QMResultKind::Success || (callerFailuresPass && kind == QMResultKind::CallerFailure);
}

} // namespace

std::shared_ptr<TJRequestManager> TJRequestManager::manager()
{
    static const auto instance =
        std::make_shared<TJRequestManager>(net::HTTPClient::shared(), net::Reachability::shared());
    return instance;
}

TJRequestManager::TJRequestManager(std::shared_ptr<net::HTTPClient> sessionManager,
                                   std::shared_ptr<net::Reachability> reachability)
    : m_sessionManager(std::move(sessionManager))
    , m_reachability(std::move(reachability))
{
}

json TJRequestManager::parameters() const
{
    const auto reader = QMUserBase::shareInstance();
    return QMRequestFormat::signalParameters(QMSafeString(reader->account), QMSafeString(reader->login_token),
                                             json::object());
}

net::HTTPRequest TJRequestManager::postRequest(std::string_view path, const json& callerParameters) const
{
    const auto reader = QMUserBase::shareInstance();
    net::HTTPRequest request;
    request.method = net::HTTPMethod::Post;
    request.url = QMRequestFormat::urlForPath(path);
    request.fields = QMRequestFormat::formFields(QMRequestFormat::signalParameters(
        QMSafeString(reader->account), QMSafeString(reader->login_token), callerParameters));
    request.acceptableContentTypes = QMRequestFormat::acceptableContentTypes();
    request.timeoutInterval = kSignalRequestTimeoutSeconds();
    request.maxBodyBytes = kMaxAnswerBytes();
    return request;
}

sig::Signal<json> TJRequestManager::signalPOSTWithMatchString(std::string_view path, const json& parameters)
{
    return envelopeSignal(path, parameters, postRequest(path, parameters), Filter::Post, path == kVerifyRechargePath);
}

sig::Signal<json> TJRequestManager::signalPOSTEnvelopeWithMatchString(std::string_view path, const json& parameters)
{
    return envelopeSignal(path, parameters, postRequest(path, parameters), Filter::Post, true);
}

sig::Signal<json> TJRequestManager::signalPOSTStateChangeWithMatchString(std::string_view path, const json& parameters)
{
    return envelopeSignal(path, parameters, postRequest(path, parameters), Filter::Post, path == kVerifyRechargePath,
                          Lost::CallerTells);
}

sig::Signal<json> TJRequestManager::signalGETWithMatchString(std::string_view path, const json& parameters)
{
    return signalPOSTWithMatchString(path, parameters);
}

sig::Signal<json> TJRequestManager::signalPOSTWithMatchString(std::string_view path, const ui::Image::Ptr& imageSource,
                                                              const json& parameters)
{
    std::optional<std::string> jpeg = imageSource ? imageSource->jpegData(kUploadJPEGQuality) : std::nullopt;
    if (!jpeg)
        return sig::Signal<json>::error(
            sig::Error{kImageErrorDomain, 1, "TJRequestManager: the image cannot be encoded as JPEG", nullptr});
    net::HTTPRequest request = postRequest(path, parameters);
    request.file = net::FilePart{std::string(kUploadFieldName), std::string(kUploadFileName),
                                 std::string(kUploadMimeType), std::move(*jpeg)};
    return envelopeSignal(path, parameters, std::move(request), Filter::Upload, false);
}

sig::Signal<json> TJRequestManager::envelopeSignal(std::string_view path, const json& form, net::HTTPRequest request,
                                                   Filter filter, bool wholeEnvelope, Lost lost) const
{
    // Whose it is, fixed as it is made: a change is its maker's.
    const auto kind = QMServerPaths::stateChange(path) ? QMRequestLogin::Kind::Change : QMRequestLogin::Kind::Read;
    return sig::Signal<json>::create([client = m_sessionManager, path = std::string(path), form,
                                      request = std::move(request), filter, wholeEnvelope, lost,
                                      login = QMRequestLogin::ofMaker(),
                                      kind](const sig::Signal<json>::SubscriberPtr& subscriber) {
        // The request under way: the first, or the one sent once more in its place.
        auto task = std::make_shared<std::shared_ptr<net::HTTPTask>>();
        const EnvelopeSending sending{client, path, form, filter, wholeEnvelope, lost, subscriber, task, login, kind};
        // Every request takes the login token's one road (QMLoginTokenTrial): a read that
        // tells the reader what he holds goes with a token the server has taken, and one
        // on trial waits for the server's word.
        onMain([sending, request] {
            QMLoginTokenTrial::send(sending.path, QMWebInstance::shareInstance()->trialAsk(),
                                    road(sending, request, false));
        });
        return sig::Disposable::create([task] {
            if (*task) (*task)->cancel();
        });
    });
}

QMLoginTokenTrial::Go TJRequestManager::road(const EnvelopeSending& sending, net::HTTPRequest request, bool resent)
{
    return {[sending, request, resent](const std::optional<std::string>& carry) {
                // A subscriber gone meanwhile wants nothing sent.
                if (sending.subscriber->isDisposed()) return;
                // The one step that gives a request its login: none to carry, a change of a
                // reader who no longer holds the app, which ends here untold.
                const auto login = QMRequestLogin::carried(sending.login, sending.kind, carry);
                if (!login) return;
                net::HTTPRequest carried = request;
                for (const auto& [key, value] : {std::pair{QMRequestFormat::kAccountKey, &login->account},
                                                 std::pair{QMRequestFormat::kLoginTokenKey, &login->token}}) {
                    // The caller's own value wins, but for a token the road decided.
                    const bool callers = sending.form.is_object() && sending.form.contains(key);
                    if (callers && !(carry && key == QMRequestFormat::kLoginTokenKey)) continue;
                    const auto at = std::find_if(carried.fields.begin(), carried.fields.end(),
                                                 [key = key](const auto& field) { return field.first == key; });
                    if (at != carried.fields.end() && value->empty())
                        carried.fields.erase(at);
                    else if (at != carried.fields.end())
                        at->second = *value;
                    else if (!value->empty())
                        carried.fields.emplace_back(std::string(key), *value);
                }
                sendEnvelopeRequest(sending, std::move(carried), resent);
            },
            [sending](const QMRequestFailure& failure) {
                if (sending.subscriber->isDisposed()) return;
                // A transport failure shows nothing here: the subscriber tells it.
                sending.subscriber->sendError(QMFailureShapes::signalError(failure));
            }};
}

void TJRequestManager::sendEnvelopeRequest(const EnvelopeSending& sending, net::HTTPRequest request, bool resent)
{
    const std::string& path = sending.path;
    const json& form = sending.form;
    const Lost lost = sending.lost;
    // What it sets off as it goes, and as its answer comes, is its maker's.
    std::optional<QMRequestLogin::MadeBy> madeBy;
    if (sending.kind != QMRequestLogin::Kind::Read) madeBy.emplace(sending.login);
    onMain([] { QMAppServices::shared()->setNetworkActivityIndicatorVisible(true); });
    // A listed change is read back as the list says, with what its read needs of the
    // app's state as it is sent.
    const json held = lost == Lost::ReadBack ? QMStateChange::listHeld(path, form) : json();
    QMStateChange::Check readBack =
        lost == Lost::ReadBack ? QMStateChange::listCheck(path, form, held) : QMStateChange::Check();
    QMStateChange::Own own = QMStateChange::ownAnswer(path, form);
    // ... and noted pending until its outcome is known.
    auto sent = lost == Lost::ReadBack ? QMStateChange::sending(path, form, false, held) : std::nullopt;
    std::string sentToken;
    for (const auto& [name, value] : request.fields)
        if (name == QMRequestFormat::kLoginTokenKey) sentToken = value;
    // What a second sending needs, while the reader's login may still be sound.
    std::optional<net::HTTPRequest> again;
    if (!resent && !sentToken.empty()) again = request;
    onMain([sentToken] { QMLoginTokenTrial::underWay(sentToken); });
    // The completion runs exactly once on the main thread, also after a cancel.
    net::HTTPTask::Completion completion = [sending, sentToken, again = std::move(again),
                                            readBack = std::move(readBack), own = std::move(own),
                                            sent = std::move(sent)](net::HTTPResult result) mutable {
        // Expiries that wait for this answer are told once it has been handled.
        const QMLoginTokenTrial::Answering answering(sentToken);
        const auto& subscriber = sending.subscriber;
        const bool wholeEnvelope = sending.wholeEnvelope;
        QMAppServices::shared()->setNetworkActivityIndicatorVisible(false);
        if (subscriber->isDisposed()) return;
        std::optional<QMRequestLogin::MadeBy> madeBy;
        if (sending.kind != QMRequestLogin::Kind::Read) madeBy.emplace(sending.login);
        // Another reader holds the app: nothing of the change reaches a subscriber or the
        // screen; its note keeps what its answer, or its read-back with its own login, says.
        if (sending.kind != QMRequestLogin::Kind::Read && !sending.login.holdsTheApp())
            return QMStateChange::answeredUntold(sending.path, result, own, readBack, sent);
        // A listed change answered by nothing readable may have been made: the server's
        // state tells the subscriber, as an answer, as the transport's error, or (when
        // nothing can tell) as that error with the reader told it is not known yet. A
        // caller who tells it itself hears the error alone.
        if (const auto lostAnswer = QMStateChange::lostChange(sending.path, result, own)) {
            const auto failed = QMFailureShapes::endWith(subscriber);
            // A change sent without a tap is told to no one.
            if (sending.lost == Lost::CallerTells || !QMStateChange::tells(sending.path)) {
                QMStateChange::answered(sent);
                return failed(*lostAnswer);
            }
            QMStateChange::Blocks blocks{[subscriber, wholeEnvelope](const json& state) {
                                             const json success = {{"code", std::string(kResultCodeSuccess)},
                                                                   {"tip", ""},
                                                                   {"data", state}};
                                             subscriber->sendNext(wholeEnvelope ? success : state);
                                             subscriber->sendCompleted();
                                         },
                                         failed};
            if (sent)
                QMStateChange::settle(readBack, *lostAnswer, std::move(blocks), *sent);
            else
                QMStateChange::settle(readBack, *lostAnswer, std::move(blocks));
            return;
        }
        if (result.error) {
            QMStateChange::answered(sent, false);
            subscriber->sendError(transportError(*result.error));
            return;
        }
        QMEnvelope envelope = QMEnvelope::fromBody(result.response.body);
        const QMResultKind kind = envelope.kind();
        QMStateChange::answered(sent, kind == QMResultKind::Success);
        // NOTE: the requests of both clients take one road (QMLoginTokenTrial): an
        // "expired" may wait for other requests that carried its token, or send the
        // request once more, its token decided as a first sending's is.
        const bool mayGoAgain = again.has_value();
        QMLoginTokenTrial::answer(
            sending.path, sentToken, kind, mayGoAgain, QMWebInstance::shareInstance()->trialAsk(),
            [sending, sentToken, envelope = std::move(envelope)] { answerEnvelope(sending, sentToken, envelope); },
            road(sending, mayGoAgain ? std::move(*again) : net::HTTPRequest(), true));
    };
    const std::string url = request.url;
    *sending.task = sending.client->start(std::move(request), QMActionHold::held(url, std::move(completion)));
}

void TJRequestManager::answerEnvelope(const EnvelopeSending& sending, const std::string& sentToken,
                                      const QMEnvelope& envelope)
{
    const auto& subscriber = sending.subscriber;
    if (subscriber->isDisposed()) return;
    if (!passes(envelope.kind(), sending.filter == Filter::Post)) {
        // An "expired" to a token the reader no longer holds (one refused on trial, or
        // replaced meanwhile) says nothing of his login: it ends the request untold.
        const bool tokenReplaced = !sentToken.empty() &&
                                   sentToken != QMSafeString(QMUserBase::shareInstance()->login_token);
        if (!(envelope.kind() == QMResultKind::LoginTokenOutTime && tokenReplaced))
            // A refusal without words (or no envelope at all) is told as the network's.
            QMAppServices::shared()->showAlertViewWithAtIndex(
                envelope.tip.empty() ? QMWebInstance::kNetworkFailureText : std::string_view(envelope.tip),
                kToastLocationUpperQuarter);
        // NOTE: ending with an error rather than a bare completion, so that a
        // subscriber waiting for a value always learns that none will come.
        subscriber->sendError(resultError(envelope));
        return;
    }
    subscriber->sendNext(sending.wholeEnvelope ? envelope.object : envelope.data);
    subscriber->sendCompleted();
}

sig::Signal<TJURLResult> TJRequestManager::signalGETURL(std::string_view url, const json& parameters,
                                                       std::optional<std::size_t> maxBodyBytes)
{
    net::HTTPRequest request;
    request.method = net::HTTPMethod::Get;
    request.url = std::string(url);
    request.fields = QMRequestFormat::formFields(parameters);
    request.acceptableContentTypes = QMRequestFormat::acceptableContentTypes();
    request.timeoutInterval = kSignalRequestTimeoutSeconds();
    request.maxBodyBytes = maxBodyBytes.value_or(kMaxAnswerBytes());
    return sig::Signal<TJURLResult>::create([client = m_sessionManager, request = std::move(request)](
                                                const sig::Signal<TJURLResult>::SubscriberPtr& subscriber) {
        onMain([] { QMAppServices::shared()->setNetworkActivityIndicatorVisible(true); });
        auto task = client->start(request, [subscriber](net::HTTPResult result) {
            QMAppServices::shared()->setNetworkActivityIndicatorVisible(false);
            if (subscriber->isDisposed()) return;
            if (result.error) {
                subscriber->sendError(transportError(*result.error));
                return;
            }
            std::string body = result.response.body;
            subscriber->sendNext(TJURLResult(std::move(body), std::move(result.response)));
            subscriber->sendCompleted();
        });
        return sig::Disposable::create([task] { task->cancel(); });
    });
}

bool TJRequestManager::isWiFi() const
{
    return m_reachability->currentReachabilityStatus() == net::NetworkStatus::ReachableViaWiFi;
}

sig::Signal<int> TJRequestManager::networkStatueSignal()
{
    std::lock_guard lock(m_mutex);
    if (!m_networkStatueSignal) {
        m_networkStatueSignal = sig::notificationSignal(std::string(net::kReachabilityChangedNotification), m_reachability)
                                    .map([weak = std::weak_ptr<net::Reachability>(m_reachability)](
                                             const ns::Notification& notification) {
                                        const json& info = notification.userInfo;
                                        const std::string key(net::kReachabilityStatusKey);
                                        if (info.is_object() && info.contains(key) && info[key].is_number_integer())
                                            return info[key].get<int>();
                                        const auto monitor = weak.lock();
                                        return monitor ? int(monitor->currentReachabilityStatus()) : 0;
                                    });
    }
    return *m_networkStatueSignal;
}

sig::Error TJRequestManager::transportError(const net::HTTPError& error)
{
    return QMFailureShapes::signalError(QMRequestFailure::withError(error));
}

sig::Error TJRequestManager::resultError(const QMEnvelope& envelope)
{
    return QMFailureShapes::signalError(QMRequestFailure::withEnvelope(envelope));
}
