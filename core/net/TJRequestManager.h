#pragma once
// The signal request client: each call returns a cold signal that sends the request
// when subscribed (once per subscription), delivers at most one value and then
// completes, or ends with an error. Disposing a subscription early cancels its HTTP
// request, but a listed change's: its answer is recorded whoever still hears it. Every
// request takes the one request road (QMRequestRoad). It adds the logged-in reader's
// "account" and "login_token" itself (when non-empty) under the caller's parameters,
// lets "100000", "330003" and "330008" through as values and has none of the callback
// client's app-wide reactions: no re-login, no identifier reset, no offline message.
//
// Errors: a transport failure ends the signal with an error of kTransportErrorDomain
// (code: the net::HTTPErrorCode, payload {"statusCode"}) and shows nothing; a refused
// result code shows its `tip` as a toast and ends the signal with an error of
// kResultErrorDomain (code: the result code as a number when it is one, message: the
// tip, payload: the envelope or null), so a subscriber always hears how it ended.
// A change of the list of paths (QMServerPaths) whose answer is lost, or is a success
// that is not the change's own (QMStateChange::ownAnswer), is read back as
// the list says (QMStateChange::listCheck): a state that shows it made is delivered as
// the value (inside an envelope for the callers of whole envelopes); else the signal
// ends with the transport's error, the reader told the network failure when the state
// shows it not made, or that the outcome is not known yet when nothing tells.
//
// A listed change carries the login of the reader who made the signal (QMRequestLogin):
// once another reader holds the app it is not sent, and an answer to it, or its read-back,
// reaches no subscriber and shows nothing; only the change's note keeps what it says.
//
// One instance serves the process (manager). Call it on the main queue; every event
// reaches subscribers on the main thread.
#include "core/net/QMFailureShapes.h"
#include "core/net/QMLoginTokenTrial.h"
#include "core/net/QMRequestLogin.h"
#include "core/net/QMRequestRoad.h"
#include "core/net/QMServerPaths.h"
#include "platform/net/HTTPResponse.h"
#include "platform/signal/Signal.h"
#include "platform/ui/base/Image.h"

#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace net {
class HTTPClient;
class HTTPTask;
class Reachability;
struct HTTPError;
struct HTTPRequest;
} // namespace net

class QMEnvelope;

// What a plain GET delivers: the raw body bytes and the answer they came with.
using TJURLResult = std::pair<std::string, net::HTTPResponse>;

class TJRequestManager : public std::enable_shared_from_this<TJRequestManager> {
public:
    // The one path whose answer is delivered as the whole envelope.
    static constexpr std::string_view kVerifyRechargePath = QMServerPaths::kVerifyRecharge;

    static constexpr const char* kTransportErrorDomain = QMFailureShapes::kTransportErrorDomain;
    static constexpr const char* kResultErrorDomain = QMFailureShapes::kResultErrorDomain;
    static constexpr const char* kImageErrorDomain = "TJRequestManager.image";

    // The multipart file part of an upload.
    static constexpr std::string_view kUploadFieldName = "avatar";
    static constexpr std::string_view kUploadFileName = "photo.jpg";
    static constexpr std::string_view kUploadMimeType = "image/jpeg";
    static constexpr double kUploadJPEGQuality = 1.0;

    // The one instance of the process, made on first use.
    static std::shared_ptr<TJRequestManager> manager();

    // An instance on `sessionManager` that reads `reachability` (tests make their own).
    TJRequestManager(std::shared_ptr<net::HTTPClient> sessionManager, std::shared_ptr<net::Reachability> reachability);

    // "account" and "login_token" of the logged-in reader when non-empty,
    // "app_version", and "device" = "iPad" on a tablet.
    nlohmann::json parameters() const;

    // POST of the common parameters with `parameters` laid over them (the caller's
    // value wins) to `path`; delivers the envelope's `data`, or the whole envelope for
    // kVerifyRechargePath. "330003" and "330008" are delivered like success.
    sig::Signal<nlohmann::json> signalPOSTWithMatchString(std::string_view path, const nlohmann::json& parameters);
    // The same request, delivering the whole envelope ({code, tip, data}) of the codes
    // that pass, so that a caller can tell "330003" and "330008" from success.
    sig::Signal<nlohmann::json> signalPOSTEnvelopeWithMatchString(std::string_view path,
                                                                  const nlohmann::json& parameters);
    // Multipart POST of the same parameters as text parts plus `imageSource` as JPEG
    // at quality 1.0 ("avatar", "photo.jpg", "image/jpeg"). Only "100000" is
    // delivered, as the envelope's `data`. An image that cannot be encoded ends the
    // signal with an error of kImageErrorDomain and sends nothing.
    sig::Signal<nlohmann::json> signalPOSTWithMatchString(std::string_view path, const ui::Image::Ptr& imageSource,
                                                          const nlohmann::json& parameters);
    // GET of the full address `url` (http or https) with `parameters` as its query and
    // nothing added; delivers the raw body and the answer, undeciphered and unfiltered.
    // A body longer than `maxBodyBytes` (absent: the settings' answer limit) ends the
    // signal with a transport error.
    sig::Signal<TJURLResult> signalGETURL(std::string_view url, const nlohmann::json& parameters,
                                          std::optional<std::size_t> maxBodyBytes = std::nullopt);
    // The same signal as signalPOSTWithMatchString (a POST).
    sig::Signal<nlohmann::json> signalGETWithMatchString(std::string_view path, const nlohmann::json& parameters);
    // signalPOSTWithMatchString of a change whose caller tells the reader itself what a
    // lost answer leaves (a receipt kept to be verified again, say): such an answer ends
    // the signal with the transport's error alone, nothing read back and nothing shown.
    // Every other outcome is signalPOSTWithMatchString's.
    sig::Signal<nlohmann::json> signalPOSTStateChangeWithMatchString(std::string_view path,
                                                                     const nlohmann::json& parameters);

    // True when the monitor's status is Wi-Fi, read at each call.
    bool isWiFi() const;
    // For each subscriber, the monitor's new status (0 none, 1 cellular, 2 Wi-Fi) at
    // every change, until the subscription ends. Made on first use.
    sig::Signal<int> networkStatueSignal();

    // The error a transport failure ends a signal with.
    static sig::Error transportError(const net::HTTPError& error);
    // The error a refused result code ends a signal with.
    static sig::Error resultError(const QMEnvelope& envelope);

private:
    enum class Filter {
        Post,   // "100000", "330003" and "330008" pass
        Upload, // only "100000" passes
    };

    // How a listed change's lost answer is told.
    enum class Lost {
        ReadBack,    // read back as the list says, and told so
        CallerTells, // the transport's error alone
    };
    // `form`: the caller's parameters, which a listed change's read-back is asked with.
    sig::Signal<nlohmann::json> envelopeSignal(std::string_view path, const nlohmann::json& form,
                                               net::HTTPRequest request, Filter filter, bool wholeEnvelope,
                                               Lost lost = Lost::ReadBack) const;
    net::HTTPRequest postRequest(std::string_view path, const nlohmann::json& parameters) const;
    // How the request road (QMRequestRoad) tells `subscriber` the ends of `request` (its
    // login the one the road gives it, where the caller's parameters `form` give none,
    // and its token the one the road decides, when it decides one).
    static QMRequestRoad::Delivery delivered(const sig::Signal<nlohmann::json>::SubscriberPtr& subscriber,
                                             const net::HTTPRequest& request, const nlohmann::json& form,
                                             Filter filter, bool wholeEnvelope);
    // The envelope answered to a request that carried `sentToken`, told to the subscriber
    // (the token road has decided that it is not sent once more).
    static void answerEnvelope(const sig::Signal<nlohmann::json>::SubscriberPtr& subscriber, Filter filter,
                               bool wholeEnvelope, const std::string& sentToken, const QMEnvelope& envelope);

    std::shared_ptr<net::HTTPClient> m_sessionManager;
    std::shared_ptr<net::Reachability> m_reachability;
    std::mutex m_mutex;
    std::optional<sig::Signal<int>> m_networkStatueSignal;
};
