#include "core/net/QMWebInstance.h"

#include "core/QMConfig.h"
#include "core/QMRequestFormat.h"
#include "core/app/QMAppServices.h"
#include "core/app/QMNotificationNames.h"
#include "core/app/QMUUIDCenter.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/model/QMUserBase.h"
#include "core/net/QMActionHold.h"
#include "core/net/QMLoginTokenTrial.h"
#include "core/net/QMRequestRoad.h"
#include "core/net/QMServerPathLists.h"
#include "core/net/QMStateChange.h"
#include "core/util/QMSafeString.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/Reachability.h"

#include <algorithm>
#include <iterator>
#include <system_error>

using nlohmann::json;

namespace {

bool carriesNoLogin(std::string_view path)
{
    const auto& none = QMWebInstance::kPathsWithoutLogin;
    return std::find(std::begin(none), std::end(none), path) != std::end(none);
}

// A failure the server gave no words for is told as the network's: never an empty toast.
void toast(std::string_view message)
{
    QMAppServices::shared()->showAlertViewWithAtIndex(message.empty() ? QMWebInstance::kNetworkFailureText : message,
                                                      kToastLocationUpperQuarter);
}

} // namespace

bool QMWebInstance::readableEnvelope(const QMEnvelope& envelope)
{
    kMainQueue.check();
    return envelope.hasEnvelope() && !envelope.code.empty();
}

std::shared_ptr<QMWebInstance> QMWebInstance::shareInstance()
{
    kMainQueue.check();
    static const auto instance = std::make_shared<QMWebInstance>(net::HTTPClient::shared(), net::Reachability::shared());
    return instance;
}

QMWebInstance::QMWebInstance(std::shared_ptr<net::HTTPClient> manager, std::shared_ptr<net::Reachability> reachability)
    : m_manager(std::move(manager))
    , m_reachability(std::move(reachability))
{
}

bool QMWebInstance::isConnected() const
{
    kMainQueue.check();
    return m_reachability->isReachable();
}

std::shared_ptr<net::HTTPTask> QMWebInstance::asynPostWithDict(const json& dict, std::string_view urlString,
                                                               Success success, Failure failure)
{
    kMainQueue.check();
    return post(dict, urlString, std::nullopt, ToastRule::Post, std::move(success), std::move(failure));
}

std::shared_ptr<net::HTTPTask> QMWebInstance::asynPostStateChangeWithDict(const json& dict, std::string_view urlString,
                                                                          const QMRequestLogin& maker, Success success,
                                                                          Failure failure)
{
    kMainQueue.check();
    return post(dict, urlString, std::nullopt, ToastRule::Post, std::move(success), std::move(failure), false, true,
                Made{maker, QMRequestLogin::Kind::Change});
}

std::shared_ptr<net::HTTPTask> QMWebInstance::asynReadBackWithDict(const json& dict, std::string_view urlString,
                                                                   const QMRequestLogin& maker, Success success,
                                                                   Failure failure)
{
    kMainQueue.check();
    return post(dict, urlString, std::nullopt, ToastRule::Post, std::move(success), std::move(failure), false, true,
                Made{maker, QMRequestLogin::Kind::ReadBack});
}

std::shared_ptr<net::HTTPTask> QMWebInstance::asynReadQuietlyWithDict(const json& dict, std::string_view urlString,
                                                                      Success success, Failure failure)
{
    kMainQueue.check();
    return post(dict, urlString, std::nullopt, ToastRule::Quiet, std::move(success), std::move(failure));
}

std::shared_ptr<net::HTTPTask> QMWebInstance::asynReadForChangeWithDict(const json& dict, std::string_view urlString,
                                                                        const QMRequestLogin& maker, Success success,
                                                                        Failure failure)
{
    kMainQueue.check();
    return post(dict, urlString, std::nullopt, ToastRule::PartOfChange, std::move(success), std::move(failure), false,
                false, Made{maker, QMRequestLogin::Kind::Change});
}

std::shared_ptr<net::HTTPTask> QMWebInstance::asynGetWithDict(const json& dict, std::string_view urlString,
                                                              Success success, Failure failure)
{
    kMainQueue.check();
    return asynPostWithDict(dict, urlString, std::move(success), std::move(failure));
}

std::shared_ptr<net::HTTPTask> QMWebInstance::post(const json& dict, std::string_view path,
                                                   std::optional<std::string> fileBytes, ToastRule rule,
                                                   Success success, Failure failure, bool silentLogin,
                                                   bool stateChange, std::optional<Made> made)
{
    // Whose it is, fixed as it is made: a change, and a read that is part of one, are their
    // maker's; a read made for a change's lost answer goes with the change's login.
    if (!made) made = Made{QMRequestLogin::ofHolder(), QMServerPaths::stateChange(path) ? QMRequestLogin::Kind::Change
                                                                                        : QMRequestLogin::Kind::Read};
    if (carriesNoLogin(path)) made->kind = QMRequestLogin::Kind::Read;
    auto asked = std::make_shared<const Asked>(Asked{dict, std::string(path), std::move(fileBytes), rule,
                                                     std::move(success), std::move(failure), silentLogin,
                                                     m_reactions, made->login, made->kind});
    // A caller of QMStateChange asks the server's state itself when a change's answer is
    // lost; any other listed change is read back as the list says.
    QMRequestRoad::Request request;
    request.path = asked->path;
    request.form = dict;
    request.lost = stateChange ? QMRequestRoad::Lost::CallerAsks : QMRequestRoad::Lost::ReadBack;
    request.login = asked->login;
    request.kind = asked->kind;
    request.holdsAsChange = rule == ToastRule::PartOfChange;
    request.showsActivity = !asked->fileBytes;
    return QMRequestRoad::send(m_manager, trialAsk(), std::move(request), delivery(std::move(asked), stateChange));
}

QMLoginTokenTrial::Ask QMWebInstance::trialAsk()
{
    kMainQueue.check();
    return [weak = weak_from_this()](QMOnce<void()> answered) {
        const auto self = weak.lock();
        if (!self) return std::move(answered)();
        // Exactly one of the two blocks runs.
        auto told = std::move(answered).share();
        self->asynReadQuietlyWithDict(
            json::object(), QMServerPaths::tokenTrialRead(), [told](const json&) { told(); },
            [told](const QMRequestFailure&) { told(); });
    };
}

QMRequestRoad::Delivery QMWebInstance::delivery(std::shared_ptr<const Asked> asked, bool stateChange)
{
    // What each sending may set off, as it stood when it was sent.
    auto origin = std::make_shared<Origin>();
    const std::weak_ptr<QMWebInstance> weak = weak_from_this();
    QMRequestRoad::Delivery delivery;
    delivery.request = [weak, asked, origin](const QMRequestLogin& login, bool decided) {
        const auto self = weak.lock();
        if (!self) return net::HTTPRequest();
        // What it sends is the work of the reactions that asked it, however late.
        *origin = Origin{self->m_reactions | asked->reactions, self->m_identifierRepairs};
        return self->requestOf(*asked, login, decided);
    };
    delivery.listens = [weak] { return !weak.expired(); };
    // What the answer's blocks send belongs to the reaction that sent the request.
    delivery.within = [weak, origin](const std::function<void()>& body) {
        const auto self = weak.lock();
        if (!self) return body();
        const ReactionScope scope(*self, origin->reactions);
        body();
    };
    delivery.arrived = [weak](const net::HTTPResult& result) {
        const auto self = weak.lock();
        if (self && !result.error) self->m_isAllowed = true;
    };
    delivery.envelope = [weak, asked, origin](QMEnvelope envelope, const std::string& sentToken) {
        const auto self = weak.lock();
        // As for a request cancelled with its client: the caller hears that nothing came.
        if (!self) {
            if (asked->failure) asked->failure(QMRequestFailure::nothing());
            return;
        }
        const ReactionScope scope(*self, origin->reactions);
        const bool tokenReplaced =
            !sentToken.empty() && sentToken != QMSafeString(QMUserBase::shareInstance()->login_token);
        // No login mends a login answered "expired": that answer starts no other.
        self->handleAnswer(std::move(envelope), asked->rule, asked->path == kAutoLoginPath,
                           asked->silentLogin || tokenReplaced, *origin, asked->success, asked->failure);
    };
    delivery.transportError = [weak, asked](const net::HTTPError& error) {
        const auto self = weak.lock();
        // The client went away, and its requests were cancelled with it.
        if (!self || asked->rule == ToastRule::Quiet || asked->rule == ToastRule::PartOfChange) {
            if (asked->failure) asked->failure(QMRequestFailure::withError(error));
        } else if (asked->fileBytes)
            self->handleDownloadFailure(error, asked->failure);
        else
            self->handleTransportFailure(error, asked->failure);
    };
    delivery.changeMade = [asked](const json& state) {
        if (asked->success) asked->success(state);
    };
    delivery.failed = [asked](const QMRequestFailure& failure) {
        if (asked->failure) asked->failure(failure);
    };
    // Told as a transport failure is: the network's toast, or the offline message.
    delivery.unsent = [weak, asked](const QMRequestFailure& failure) {
        const auto self = weak.lock();
        if (!self || asked->rule == ToastRule::Quiet || !failure.error) {
            if (asked->failure) asked->failure(self ? failure : QMRequestFailure::nothing());
            return;
        }
        const ReactionScope scope(*self, asked->reactions);
        self->handleTransportFailure(*failure.error, asked->failure);
    };
    // A change's own road (QMStateChange, and the read that is part of a change) hears
    // how a change of a reader gone from the app ended, quietly, and tells nobody; a
    // screen that sent a change plainly hears nothing of it.
    if (stateChange || asked->rule == ToastRule::PartOfChange) {
        delivery.untoldDone = [asked](const json& data) {
            if (asked->success) asked->success(data);
        };
        delivery.untoldFailed = [asked](const QMRequestFailure& failure) {
            if (asked->failure) asked->failure(failure);
        };
    }
    return delivery;
}

net::HTTPRequest QMWebInstance::requestOf(const Asked& asked, const QMRequestLogin& login, bool decided) const
{
    const std::string_view path = asked.path;
    json dict = asked.dict;
    const auto field = std::string(QMRequestFormat::kLoginTokenKey);
    // A caller's own token was the reader's as it stood: the one decided stands now.
    if (decided && dict.is_object() && dict.contains(field)) dict[field] = login.token;
    net::HTTPRequest request;
    request.method = net::HTTPMethod::Post;
    request.url = QMRequestFormat::urlForPath(path);
    const nlohmann::json parameters =
        carriesNoLogin(path) ? QMRequestFormat::callbackParameters(dict)
                             : QMRequestFormat::callbackParameters(login.account, login.token, dict);
    request.fields = QMRequestFormat::formFields(parameters);
    request.acceptableContentTypes = QMRequestFormat::acceptableContentTypes();
    request.timeoutInterval = kRequestTimeoutSeconds();
    request.maxBodyBytes = kMaxAnswerBytes();
    if (asked.fileBytes)
        request.file = net::FilePart{std::string(kUploadFieldName), std::string(kUploadFileName),
                                     std::string(kUploadMimeType), *asked.fileBytes};
    return request;
}


QMWebInstance::~QMWebInstance() = default;

void QMWebInstance::handleAnswer(QMEnvelope envelope, ToastRule rule, bool loginRequest, bool expiryTold,
                                 Origin origin, const Success& success, const Failure& failure)
{
    const QMResultKind kind = envelope.kind();
    if (kind == QMResultKind::Success) {
        // A sound answer to the reader's own request: the login and the device work.
        if (origin.reactions == 0) m_pace.settleAll();
        if (success) success(envelope.data);
    } else {
        const std::string tip = envelope.tip;
        // A code the reader can be told of (an answer with no readable envelope is none).
        const bool refusal = readableEnvelope(envelope);
        // The caller hears of the failure before any reaction or toast of the client.
        if (failure)
            failure(envelope.hasEnvelope() ? QMRequestFailure::withEnvelope(std::move(envelope))
                                           : QMRequestFailure::nothing());
        // An expired token while the silent login is under way, in the answer to the
        // silent login itself or to a request sent before a login, was already told: a
        // second login would only loop. A login that still waits for its pace is not
        // under way: the reader hears of each failure meanwhile.
        const bool loginUnderWay = m_silentLoginInFlight && !m_silentLoginWaiting;
        const bool alreadyTold = kind == QMResultKind::LoginTokenOutTime && (expiryTold || loginUnderWay);
        // NOTE: a code sets off its reaction whatever request it answers, but never
        // the reaction whose own work sent the request: the metadata fetched after
        // every login, answered "expired" again, would loop. Another reaction is the
        // code's own: a silent login answered "310001" repairs the identifier.
        if (kind == QMResultKind::LoginTokenOutTime && !alreadyTold && !loginRequest &&
            !(origin.reactions & kSilentLogin))
            loginTokenOutTime();
        else if (kind == QMResultKind::UUIDMistoken && !(origin.reactions & kIdentifierRepair) &&
                 origin.identifierRepairs == m_identifierRepairs)
            // A request sent before the last repair speaks of the identifier it replaced.
            handleUUIDMistoken();
        const bool showsTip = alreadyTold || rule == ToastRule::Quiet ? false
                              : rule == ToastRule::PartOfChange ? refusal && kind != QMResultKind::CallerFailure
                              : rule == ToastRule::Post
                                  ? kind != QMResultKind::CallerFailure
                                  : kind != QMResultKind::LoginTokenOutTime && kind != QMResultKind::UUIDMistoken;
        if (showsTip) toast(tip);
    }
    m_isAllowed = true;
}

QMWebInstance::ReactionScope::ReactionScope(QMWebInstance& client, unsigned reactions)
    : m_client(client)
    , m_outer(client.m_reactions)
{
    m_client.m_reactions |= reactions;
}

QMWebInstance::ReactionScope::~ReactionScope()
{
    m_client.m_reactions = m_outer;
}

void QMWebInstance::handleTransportFailure(const net::HTTPError& error, const Failure& failure)
{
    // A request cancelled by its owner is no network failure to tell the reader about.
    if (error.code == net::HTTPErrorCode::Cancelled) {
        if (failure) failure(QMRequestFailure::withError(error));
        return;
    }
    if (isConnected()) {
        if (failure) failure(QMRequestFailure::withError(error));
        toast(kNetworkFailureText);
        return;
    }
    if (failure) failure(QMRequestFailure::nothing());
    showOfflineMessageOnce();
}

void QMWebInstance::handleDownloadFailure(const net::HTTPError& error, const Failure& failure)
{
    if (error.code == net::HTTPErrorCode::Cancelled || isConnected()) {
        if (failure) failure(QMRequestFailure::withError(error));
        return;
    }
    if (failure) failure(QMRequestFailure::nothing());
    showOfflineMessageOnce();
}

void QMWebInstance::showOfflineMessageOnce()
{
    if (!m_isAllowed) return;
    m_isAllowed = false;
    toast(kOfflineText);
}

std::shared_ptr<net::HTTPTask> QMWebInstance::downloadFileWithDict(const json& /*dict*/, std::string_view urlString,
                                                                   DownloadSuccess success, Failure failure,
                                                                   DownloadProgress downloadProgress,
                                                                   std::optional<std::size_t> maxBodyBytes)
{
    kMainQueue.check();
    net::HTTPRequest request;
    request.method = net::HTTPMethod::Get;
    request.url = std::string(urlString);
    request.maxBodyBytes = maxBodyBytes.value_or(kMaxAnswerBytes());
    // Any content type: the body is handed over raw.
    request.acceptableContentTypes = std::vector<std::string>();
    net::HTTPTask::Progress progress;
    if (downloadProgress)
        progress = [downloadProgress](long long received, long long expected) {
            // Nothing to divide by before an empty body's length; an unannounced
            // length (-1) gives values below 0, which the caller reads as unknown.
            if (expected != 0) downloadProgress(double(received) / double(expected));
        };
    return m_manager->start(
        std::move(request),
        [weak = weak_from_this(), success = std::move(success), failure = std::move(failure)](net::HTTPResult result) {
            const auto self = weak.lock();
            if (!self) {
                if (failure) failure(result.error ? QMRequestFailure::withError(*result.error) : QMRequestFailure::nothing());
                return;
            }
            if (result.error) {
                self->handleDownloadFailure(*result.error, failure);
                return;
            }
            self->m_isAllowed = true;
            if (success) success(result.response.body);
        },
        std::move(progress));
}

std::shared_ptr<net::HTTPTask> QMWebInstance::asynPostUploadUserInfoWith(const json& params,
                                                                         const std::filesystem::path& andFlieName,
                                                                         std::string_view andString, Success success,
                                                                         Failure failure)
{
    kMainQueue.check();
    std::optional<std::string> bytes = ns::readFile(andFlieName);
    if (!bytes) {
        if (failure) failure(QMRequestFailure::nothing());
        return nullptr;
    }
    std::error_code ignored;
    std::filesystem::remove(andFlieName, ignored);
    return post(params, andString, std::move(bytes), ToastRule::Upload, std::move(success), std::move(failure));
}

void QMWebInstance::loginTokenOutTime()
{
    kMainQueue.check();
    // NOTE: the silent login gives back the device's account: it never takes the place
    // of a reader who logged in to his own by hand, whether or not a read of his has
    // succeeded yet (see QMUserBase::deviceLoginMayReplace).
    if (!QMUserBase::shareInstance()->deviceLoginMayReplace()) {
        QMAppServices::shared()->showAlertViewWith(kLoginAgainText);
        return;
    }
    silentLogin();
}

void QMWebInstance::login()
{
    kMainQueue.check();
    silentLogin();
}

void QMWebInstance::silentLogin()
{
    // One silent login at a time: the answers that expire while it runs, or while it
    // waits for its pace, share it.
    if (m_silentLoginInFlight) return;
    m_silentLoginInFlight = true;
    const double delay = m_pace.delayFor("login", ns::now());
    if (delay <= 0) {
        sendSilentLogin();
        return;
    }
    m_silentLoginWaiting = true;
    ns::DispatchQueue::main()->after(delay, [weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self) return;
        self->m_silentLoginWaiting = false;
        self->sendSilentLogin();
    });
}

void QMWebInstance::sendSilentLogin()
{
    const json parameters = {
        {std::string(QMRequestFormat::kUUIDKey), QMUUIDCenter::getUUID()},
        {std::string(QMRequestFormat::kChannelKey), std::string(kAppChannel)},
    };
    auto finished = [weak = weak_from_this()](bool sound) {
        if (const auto self = weak.lock()) self->silentLoginEnded(sound);
    };
    // The login, and all that its answer sets off, is the reaction's own work.
    const ReactionScope scope(*this, kSilentLogin);
    post(parameters, kAutoLoginPath, std::nullopt, ToastRule::Post, [finished](const json& data) {
        // NOTE: an answer without the reader's account and token is a failed login:
        // the stored reader stays, rather than being replaced by empty texts.
        const std::optional<QMUserBase> answered = QMUserBase::loginRecordWithJSON(data, QMLoginOrigin::Device);
        finished(answered.has_value());
        if (!answered) return;
        const auto reader = QMUserBase::shareInstance();
        reader->setuserBaseWith(*answered);
        QMUserBaseDAL::updateUserBaseWithModel(*reader);
        ns::NotificationCenter::defaultCenter().post(std::string(kUserCodeNotification));
        QMAppServices::shared()->getPublicDataFromServer();
    }, [finished](const QMRequestFailure&) { finished(false); }, true);
}

void QMWebInstance::silentLoginEnded(bool sound)
{
    m_silentLoginInFlight = false;
    // A sound login after failed ones ends the wait they built up. One after a sound
    // login keeps its pace: a server that expires every token it issues is a loop.
    if (sound && m_silentLoginFailed) m_pace.settle("login");
    m_silentLoginFailed = !sound;
}

void QMWebInstance::handleUUIDMistoken()
{
    kMainQueue.check();
    if (m_repairWaiting) return;
    const double delay = m_pace.delayFor("identifier", ns::now());
    if (delay <= 0) {
        repairIdentifier();
        return;
    }
    m_repairWaiting = true;
    ns::DispatchQueue::main()->after(delay, [weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self) return;
        self->m_repairWaiting = false;
        self->repairIdentifier();
    });
}

void QMWebInstance::repairIdentifier()
{
    ++m_identifierRepairs;
    // What the new root asks as it comes is the repair's own work.
    const ReactionScope scope(*this, kIdentifierRepair);
    (void)QMUUIDCenter::deleteUUID();
    // Inside a navigation controller, so that the gender choice's login link can push.
    QMAppServices::shared()->setWindowRootScene(kMainStoryboardName, kSelectSexSceneIdentifier,
                                                QMRootContainer::NavigationController);
}
