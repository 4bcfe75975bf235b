#include "core/net/QMWebInstance.h"

#include "core/QMConfig.h"
#include "core/QMRequestFormat.h"
#include "core/app/QMAppServices.h"
#include "core/app/QMNotificationNames.h"
#include "core/app/QMUUIDCenter.h"
#include "core/dal/QMUserBaseDAL.h"
#include "core/model/QMUserBase.h"
#include "core/util/QMSafeString.h"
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

void toast(std::string_view message)
{
    QMAppServices::shared()->showAlertViewWithAtIndex(message, kToastLocationUpperQuarter);
}

} // namespace

std::shared_ptr<QMWebInstance> QMWebInstance::shareInstance()
{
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
    ns::assertMainQueue("QMWebInstance");
    return m_reachability->isReachable();
}

std::shared_ptr<net::HTTPTask> QMWebInstance::asynPostWithDict(const json& dict, std::string_view urlString,
                                                               Success success, Failure failure)
{
    ns::assertMainQueue("QMWebInstance");
    return post(dict, urlString, std::nullopt, ToastRule::Post, std::move(success), std::move(failure));
}

std::shared_ptr<net::HTTPTask> QMWebInstance::asynPostStateChangeWithDict(const json& dict, std::string_view urlString,
                                                                          Success success, Failure failure)
{
    return post(dict, urlString, std::nullopt, ToastRule::Post, std::move(success), std::move(failure), false, true);
}

std::shared_ptr<net::HTTPTask> QMWebInstance::asynGetWithDict(const json& dict, std::string_view urlString,
                                                              Success success, Failure failure)
{
    ns::assertMainQueue("QMWebInstance");
    return asynPostWithDict(dict, urlString, std::move(success), std::move(failure));
}

std::shared_ptr<net::HTTPTask> QMWebInstance::post(const json& dict, std::string_view path,
                                                   std::optional<std::string> fileBytes, ToastRule rule,
                                                   Success success, Failure failure, bool silentLogin,
                                                   bool stateChange)
{
    net::HTTPRequest request;
    request.method = net::HTTPMethod::Post;
    request.url = QMRequestFormat::urlForPath(path);
    const auto reader = QMUserBase::shareInstance();
    const bool withoutLogin =
        std::find(std::begin(kPathsWithoutLogin), std::end(kPathsWithoutLogin), path) != std::end(kPathsWithoutLogin);
    const nlohmann::json parameters =
        withoutLogin ? QMRequestFormat::callbackParameters(dict)
                     : QMRequestFormat::callbackParameters(QMSafeString(reader->account),
                                                           QMSafeString(reader->login_token), dict);
    request.fields = QMRequestFormat::formFields(parameters);
    request.acceptableContentTypes = QMRequestFormat::acceptableContentTypes();
    request.timeoutInterval = kRequestTimeoutSeconds();
    request.maxBodyBytes = kMaxAnswerBytes();
    const bool upload = fileBytes.has_value();
    // No login mends a login answered "expired": that answer starts no other.
    const bool loginRequest = path == kAutoLoginPath;
    if (upload)
        request.file = net::FilePart{std::string(kUploadFieldName), std::string(kUploadFileName),
                                     std::string(kUploadMimeType), std::move(*fileBytes)};
    else
        ns::dispatchAsyncMain([] { QMAppServices::shared()->setNetworkActivityIndicatorVisible(true); });

    // NOTE: a request sent with a token that a login replaces while it is under way is
    // answered "expired"; the reader is logged in already, and another login would only
    // replace the token once more.
    std::string sentToken = QMSafeString(parameters, "login_token");
    return m_manager->start(std::move(request), [weak = weak_from_this(), upload, loginRequest, silentLogin, rule, stateChange,
                                                 sentToken = std::move(sentToken),
                                                 path = std::string(path), success = std::move(success),
                                                 failure = std::move(failure)](net::HTTPResult result) {
        if (!upload) QMAppServices::shared()->setNetworkActivityIndicatorVisible(false);
        const auto self = weak.lock();
        if (!self) {
            // The client went away, and its requests were cancelled with it.
            if (failure) failure(result.error ? QMRequestFailure::withError(*result.error) : QMRequestFailure::nothing());
            return;
        }
        if (result.error) {
            if (stateChange && QMRequestFailure::leavesOutcomeUnknown(*result.error)) {
                if (failure) failure(QMRequestFailure::withError(*result.error));
            } else if (upload)
                self->handleDownloadFailure(*result.error, failure);
            else
                self->handleTransportFailure(*result.error, failure);
            return;
        }
        const bool tokenReplaced =
            !sentToken.empty() && sentToken != QMSafeString(QMUserBase::shareInstance()->login_token);
        self->handleAnswer(result.response.body, path, rule, loginRequest, silentLogin || tokenReplaced, success,
                           failure);
    });
}

void QMWebInstance::handleAnswer(const std::string& body, const std::string& path, ToastRule rule, bool loginRequest,
                                 bool expiryTold, const Success& success, const Failure& failure)
{
    QMEnvelope envelope = QMEnvelope::fromBody(body);
    const QMResultKind kind = envelope.kind();
    if (kind == QMResultKind::Success) {
        m_reactions.settle(path);
        if (success) success(envelope.data);
    } else {
        const std::string tip = envelope.tip;
        // The caller hears of the failure before any reaction or toast of the client.
        if (failure)
            failure(envelope.hasEnvelope() ? QMRequestFailure::withEnvelope(std::move(envelope))
                                           : QMRequestFailure::nothing());
        // An expired token while the silent login is under way, in the answer to the
        // silent login itself or to a request sent before a login, was already told: a
        // second login would only loop.
        const bool alreadyTold = kind == QMResultKind::LoginTokenOutTime && (expiryTold || m_silentLoginInFlight);
        if (kind == QMResultKind::LoginTokenOutTime && !alreadyTold && !loginRequest)
            loginTokenOutTimeFor(path);
        else if (kind == QMResultKind::UUIDMistoken && m_reactions.tryStart(path))
            handleUUIDMistoken();
        const bool showsTip = alreadyTold ? false
                              : rule == ToastRule::Post
                                  ? kind != QMResultKind::CallerFailure
                                  : kind != QMResultKind::LoginTokenOutTime && kind != QMResultKind::UUIDMistoken;
        if (showsTip) toast(tip);
    }
    m_isAllowed = true;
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
    ns::assertMainQueue("QMWebInstance");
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
    ns::assertMainQueue("QMWebInstance");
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
    ns::assertMainQueue("QMWebInstance");
    loginTokenOutTimeFor({});
}

void QMWebInstance::loginTokenOutTimeFor(const std::string& path)
{
    const auto reader = QMUserBase::shareInstance();
    if (!QMSafeString(reader->phone_num).empty() || !QMSafeString(reader->email).empty()) {
        QMAppServices::shared()->showAlertViewWith(kLoginAgainText);
        return;
    }
    // NOTE: a path that expires again after the silent login it set off (the metadata
    // asked again after every login) gets only the failure: another login would loop.
    if (!path.empty() && !m_reactions.tryStart(path)) return;
    silentLoginFor(path);
}

void QMWebInstance::login()
{
    ns::assertMainQueue("QMWebInstance");
    silentLoginFor({});
}

void QMWebInstance::silentLoginFor(const std::string& path)
{
    // One silent login at a time: the answers that expire while it runs share it.
    if (m_silentLoginInFlight) return;
    m_silentLoginInFlight = true;
    const json parameters = {
        {std::string(QMRequestFormat::kUUIDKey), QMUUIDCenter::getUUID()},
        {std::string(QMRequestFormat::kChannelKey), std::string(kAppChannel)},
    };
    auto finished = [weak = weak_from_this()] {
        if (const auto self = weak.lock()) self->m_silentLoginInFlight = false;
    };
    // A login that did not log in leaves the path free to set off the next one.
    auto failed = [weak = weak_from_this(), path] {
        if (const auto self = weak.lock()) self->m_reactions.settle(path);
    };
    post(parameters, kAutoLoginPath, std::nullopt, ToastRule::Post, [finished, failed](const json& data) {
        finished();
        // NOTE: an answer without the reader's account and token is a failed login:
        // the stored reader stays, rather than being replaced by empty texts.
        const std::optional<QMUserBase> answered = QMUserBase::loginRecordWithJSON(data);
        if (!answered) {
            failed();
            return;
        }
        const auto reader = QMUserBase::shareInstance();
        reader->setuserBaseWith(*answered);
        QMUserBaseDAL::updateUserBaseWithModel(*reader);
        ns::NotificationCenter::defaultCenter().post(std::string(kUserCodeNotification));
        QMAppServices::shared()->getPublicDataFromServer();
    }, [finished, failed](const QMRequestFailure&) {
        finished();
        failed();
    }, true);
}

void QMWebInstance::handleUUIDMistoken()
{
    ns::assertMainQueue("QMWebInstance");
    (void)QMUUIDCenter::deleteUUID();
    // Inside a navigation controller, so that the gender choice's login link can push.
    QMAppServices::shared()->setWindowRootScene(kMainStoryboardName, kSelectSexSceneIdentifier,
                                                QMRootContainer::NavigationController);
}
