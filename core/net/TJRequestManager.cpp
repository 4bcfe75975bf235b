/*
 * Turns the app's form POSTs, image uploads and plain GETs into signals that send their request on
 * subscription. A POST is built from the reader's login and the caller's parameters, then handed
 * to QMRequestRoad together with a set of callbacks that translate the road's ends into values,
 * completions and errors. Envelopes are filtered by result kind on the way, and a refusal is shown
 * as a toast before the subscriber gets its error. The form and the login a POST belongs to are
 * fixed when its signal is made, not when it is subscribed to. The plain GET bypasses the road and
 * the envelope handling and goes straight to the HTTP client.
 */
#include "core/net/TJRequestManager.h"

#include "core/QMConfig.h"
#include "core/QMEnvelope.h"
#include "core/QMRequestFormat.h"
#include "core/app/QMAppServices.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMActionHold.h"
#include "core/net/QMFailureShapes.h"
#include "core/net/QMLoginTokenTrial.h"
#include "core/net/QMRequestRoad.h"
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
    // On the main thread the block has finished when onMain returns; from any other thread it may
    // not have begun, so what it sets must not be relied on right after the call.
    if (ns::RunLoop::isMainThread())
        block();
    else
        ns::dispatchAsyncMain(std::move(block));
}

// CallerFailure is a value to a POST, whose caller judges the code itself, but a refusal to an
// upload, which passes false here.
bool passes(QMResultKind kind, bool callerFailuresPass)
{
    return kind == QMResultKind::Success || (callerFailuresPass && kind == QMResultKind::CallerFailure);
}

} // namespace

// The static local makes the first call build the instance, once even if several threads race for
// it.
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

// The shared parameters with nothing of the caller's added; they hold the account and token of the
// moment, so a kept copy goes stale at the next login.
json TJRequestManager::parameters() const
{
    const auto reader = QMUserBase::shareInstance();
    return QMRequestFormat::signalParameters(QMSafeString(reader->account), QMSafeString(reader->login_token),
                                             json::object());
}

// The account and token written here are a first version: the delivery's request callback replaces
// them with the login the road chooses for the sending.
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

// Subscribers get the envelope's `data`, except on kVerifyRechargePath, where they get the whole
// envelope.
sig::Signal<json> TJRequestManager::signalPOSTWithMatchString(std::string_view path, const json& parameters)
{
    return envelopeSignal(path, parameters, postRequest(path, parameters), Filter::Post, path == kVerifyRechargePath);
}

// Gives the whole envelope on every path, so a subscriber can read the code and tip of a
// CallerFailure that passes the filter.
sig::Signal<json> TJRequestManager::signalPOSTEnvelopeWithMatchString(std::string_view path, const json& parameters)
{
    return envelopeSignal(path, parameters, postRequest(path, parameters), Filter::Post, true);
}

// CallerTells leaves a lost answer to the subscriber instead of having the road read the state
// back; the value has the same shape as from signalPOSTWithMatchString.
sig::Signal<json> TJRequestManager::signalPOSTStateChangeWithMatchString(std::string_view path, const json& parameters)
{
    return envelopeSignal(path, parameters, postRequest(path, parameters), Filter::Post, path == kVerifyRechargePath,
                          Lost::CallerTells);
}

// Sends a POST despite its name, so the parameters travel as form fields.
sig::Signal<json> TJRequestManager::signalGETWithMatchString(std::string_view path, const json& parameters)
{
    return signalPOSTWithMatchString(path, parameters);
}

sig::Signal<json> TJRequestManager::signalPOSTWithMatchString(std::string_view path, const ui::Image::Ptr& imageSource,
                                                              const json& parameters)
{
    // A null image and one that fails to encode end alike: an error signal, with no request built
    // and no toast.
    std::optional<std::string> jpeg = imageSource ? imageSource->jpegData(kUploadJPEGQuality) : std::nullopt;
    if (!jpeg)
        return sig::Signal<json>::error(
            sig::Error{kImageErrorDomain, 1, "TJRequestManager: the image cannot be encoded as JPEG", nullptr});
    net::HTTPRequest request = postRequest(path, parameters);
    request.file = net::FilePart{std::string(kUploadFieldName), std::string(kUploadFileName),
                                 std::string(kUploadMimeType), std::move(*jpeg)};
    return envelopeSignal(path, parameters, std::move(request), Filter::Upload, false);
}

// Wraps the prepared request in a signal that starts a road of its own for a subscription. `form`
// travels beside the request because the delivery must later tell the caller's own fields from
// those added here.
sig::Signal<json> TJRequestManager::envelopeSignal(std::string_view path, const json& form, net::HTTPRequest request,
                                                   Filter filter, bool wholeEnvelope, Lost lost) const
{
    // Whose it is, fixed as it is made: a change is its maker's.
    const auto kind = QMServerPaths::stateChange(path) ? QMRequestLogin::Kind::Change : QMRequestLogin::Kind::Read;
    // The captures are copies: the path arrives as a view that may be gone by the time of
    // subscription, and the manager itself is not held.
    return sig::Signal<json>::create([client = m_sessionManager, path = std::string(path), form,
                                      request = std::move(request), filter, wholeEnvelope, lost,
                                      login = QMRequestLogin::ofHolder(),
                                      kind](const sig::Signal<json>::SubscriberPtr& subscriber) {
        // The road of the request (QMRequestRoad): the first sending, or the one sent once
        // more in its place.
        auto road = std::make_shared<std::shared_ptr<QMRequestRoad>>();
        QMRequestRoad::Request asked;
        asked.path = path;
        asked.form = form;
        asked.lost = lost == Lost::ReadBack ? QMRequestRoad::Lost::ReadBack : QMRequestRoad::Lost::CallerTells;
        asked.login = login;
        asked.kind = kind;
        // The road is started on the main thread because QMWebInstance works there alone. The
        // shared slot lets the disposable, made outside this block, reach the road once it exists.
        onMain([client, road, asked = std::move(asked),
                delivery = delivered(subscriber, request, form, filter, wholeEnvelope)] {
            *road = QMRequestRoad::start(client, QMWebInstance::shareInstance()->trialAsk(), asked, delivery);
        });
        // NOTE: a change under way goes on when nobody hears it any more: cancelled, its
        // outcome would be unknown, and its answer is recorded whoever listens.
        return sig::Disposable::create([road, cancels = QMServerPaths::stateChange(path) == nullptr] {
            // The slot is still empty if the start was queued, and a road waiting for a token's
            // trial may have no task yet, hence both null tests.
            if (!cancels || !*road) return;
            if (const auto task = (*road)->task()) task->cancel();
        });
    });
}

QMRequestRoad::Delivery TJRequestManager::delivered(const sig::Signal<json>::SubscriberPtr& subscriber,
                                                    const net::HTTPRequest& request, const json& form,
                                                    Filter filter, bool wholeEnvelope)
{
    QMRequestRoad::Delivery delivery;
    // Puts the login of this sending into the form. Say the form was built with token "A" and the
    // login now holds "B": the field becomes "B". If the caller passed "C" himself, "C" stays
    // while `decided` is false and gives way to "B" when it is true. A caller's account stays in
    // both cases.
    delivery.request = [request, form](const QMRequestLogin& login, bool decided) {
        // Works on a copy, so a second sending starts again from the request as it was built.
        net::HTTPRequest carried = request;
        for (const auto& [key, value] : {std::pair{QMRequestFormat::kAccountKey, &login.account},
                                         std::pair{QMRequestFormat::kLoginTokenKey, &login.token}}) {
            // The caller's own value wins, but for a token the road decided.
            const bool callers = form.is_object() && form.contains(key);
            if (callers && !(decided && key == QMRequestFormat::kLoginTokenKey)) continue;
            const auto at = std::find_if(carried.fields.begin(), carried.fields.end(),
                                         [key = key](const auto& field) { return field.first == key; });
            // An empty value removes the field rather than sending it blank; a field that was
            // absent is added if there is now a value.
            if (at != carried.fields.end() && value->empty())
                carried.fields.erase(at);
            else if (at != carried.fields.end())
                at->second = *value;
            else if (!value->empty())
                carried.fields.emplace_back(std::string(key), *value);
        }
        return carried;
    };
    delivery.listens = [subscriber] { return !subscriber->isDisposed(); };
    // The token that was really sent comes along, since answerEnvelope compares it with the one
    // held when the answer arrives.
    delivery.envelope = [subscriber, filter, wholeEnvelope](const QMEnvelope& envelope, const std::string& sentToken) {
        answerEnvelope(subscriber, filter, wholeEnvelope, sentToken, envelope);
    };
    // A transport failure shows nothing here: the subscriber tells it.
    delivery.transportError = [subscriber](const net::HTTPError& error) {
        subscriber->sendError(transportError(error));
    };
    // The state read back stands in for the lost answer. Where the whole envelope is expected it
    // is wrapped as a success with an empty tip, so the subscriber reads the same shape as from a
    // direct answer.
    delivery.changeMade = [subscriber, wholeEnvelope](const json& state) {
        const json success = {{"code", std::string(kResultCodeSuccess)}, {"tip", ""}, {"data", state}};
        subscriber->sendNext(wholeEnvelope ? success : state);
        subscriber->sendCompleted();
    };
    delivery.failed = QMFailureShapes::endWith(subscriber);
    return delivery;
}

void TJRequestManager::answerEnvelope(const sig::Signal<json>::SubscriberPtr& subscriber, Filter filter,
                                      bool wholeEnvelope, const std::string& sentToken, const QMEnvelope& envelope)
{
    // Tested before the filter, so a subscriber who has left causes no toast either.
    if (subscriber->isDisposed()) return;
    if (!passes(envelope.kind(), filter == Filter::Post)) {
        // An "expired" to a token the reader no longer holds (one refused on trial, or
        // replaced meanwhile) says nothing of his login: it ends the request, told to nobody.
        const bool tokenReplaced = !sentToken.empty() &&
                                   sentToken != QMSafeString(QMUserBase::shareInstance()->login_token);
        // With "A" sent and "B" now held, an expiry shows no toast; with "A" still held it does. A
        // request sent without a token counts as not replaced. The error below goes out in both
        // cases.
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
    subscriber->sendNext(wholeEnvelope ? envelope.object : envelope.data);
    subscriber->sendCompleted();
}
// Carries the given parameters alone, without the reader's account or token, and delivers the raw
// body with its response, not an envelope.
sig::Signal<TJURLResult> TJRequestManager::signalGETURL(std::string_view url, const json& parameters,
                                                       std::optional<std::size_t> maxBodyBytes)
{
    net::HTTPRequest request;
    request.method = net::HTTPMethod::Get;
    request.url = std::string(url);
    request.fields = QMRequestFormat::formFields(parameters);
    request.acceptableContentTypes = QMRequestFormat::acceptableContentTypes();
    request.timeoutInterval = kSignalRequestTimeoutSeconds();
    // The standard answer limit applies when none is given; a given limit is taken as it is, even
    // 0.
    request.maxBodyBytes = maxBodyBytes.value_or(kMaxAnswerBytes());
    return sig::Signal<TJURLResult>::create([client = m_sessionManager, request = std::move(request)](
                                                const sig::Signal<TJURLResult>::SubscriberPtr& subscriber) {
        onMain([] { QMAppServices::shared()->setNetworkActivityIndicatorVisible(true); });
        auto task = client->start(request, [subscriber](net::HTTPResult result) {
            // Comes before the disposed test, so the indicator is also cleared for a request whose
            // subscriber has left.
            QMAppServices::shared()->setNetworkActivityIndicatorVisible(false);
            if (subscriber->isDisposed()) return;
            if (result.error) {
                subscriber->sendError(transportError(*result.error));
                return;
            }
            // Copied out before the response is moved, so the response handed over keeps its own
            // body as well.
            std::string body = result.response.body;
            subscriber->sendNext(TJURLResult(std::move(body), std::move(result.response)));
            subscriber->sendCompleted();
        });
        // Disposing cancels the transfer whatever the address, unlike a POST that changes state.
        return sig::Disposable::create([task] { task->cancel(); });
    });
}

bool TJRequestManager::isWiFi() const
{
    return m_reachability->currentReachabilityStatus() == net::NetworkStatus::ReachableViaWiFi;
}

// Built on the first call and shared by later ones; the lock keeps two threads from building it
// twice.
sig::Signal<int> TJRequestManager::networkStatueSignal()
{
    std::lock_guard lock(m_mutex);
    if (!m_networkStatueSignal) {
        m_networkStatueSignal = sig::notificationSignal(std::string(net::kReachabilityChangedNotification), m_reachability)
                                    .map([weak = std::weak_ptr<net::Reachability>(m_reachability)](
                                             const ns::Notification& notification) {
                                        const json& info = notification.userInfo;
                                        const std::string key(net::kReachabilityStatusKey);
                                        // The status carried by the notification is preferred, as
                                        // the monitor may have moved on since. Without an integer
                                        // there, the monitor's current status is used, or 0 once
                                        // the monitor is gone.
                                        if (info.is_object() && info.contains(key) && info[key].is_number_integer())
                                            return info[key].get<int>();
                                        const auto monitor = weak.lock();
                                        return monitor ? int(monitor->currentReachabilityStatus()) : 0;
                                    });
    }
    return *m_networkStatueSignal;
}

// Both error makers go through QMRequestFailure, so a subscriber can read a transport failure and
// a refusal in the same way.
sig::Error TJRequestManager::transportError(const net::HTTPError& error)
{
    return QMFailureShapes::signalError(QMRequestFailure::withError(error));
}

sig::Error TJRequestManager::resultError(const QMEnvelope& envelope)
{
    return QMFailureShapes::signalError(QMRequestFailure::withEnvelope(envelope));
}
