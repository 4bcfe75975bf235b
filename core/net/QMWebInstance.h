#pragma once
// The callback request client that most screens use: a form POST to the book server
// in the shared request format, the answer deciphered into its envelope, then the
// success block with the envelope's `data` or the failure block. It also owns the
// app-wide reactions to two result codes, the silent re-login after an expired login
// token ("200100") and the reset of a refused device identifier ("310001"), and tells
// the reader about transport failures; the offline message shows only once per
// stretch of failures, until the server answers again. The two reactions run once per
// intent of the reader: an answer to a request the reader's own doing sent (a tap, a
// screen opened, a launch) may set one off, every time; an answer to a request a
// reaction itself sent (the login, the metadata fetched after it, what its
// notification sets off) never sets off that same reaction again, so a server stuck
// on "200100" is not asked to log in without end, but does set off the other one (a
// silent login answered "310001" repairs the identifier). Reactions of one kind that follow each other without a sound
// answer between wait longer each time (QMReactionPace), never for good. An "expired"
// to a token on trial or to one no longer held is no expiry of the reader's login: the
// request goes once more with the token held now (QMLoginTokenTrial); and an expiry of
// the token held waits while other requests that carried it are under way, since one of
// their answers may hand out the token that replaced it.
//
// One instance serves the process (shareInstance); it owns its request settings and
// reads the reachability monitor. Main queue only: every block, toast and reaction
// runs there. It adds the logged-in reader's "account" and "login_token" itself (when
// non-empty, to every path but kPathsWithoutLogin) under the caller's parameters, and
// "app_version" and, on a tablet, "device" over them. An answer longer than the
// settings' answer limit fails as a transport failure. A change (and a read that is part
// of one) carries the login of the reader who made it, and a change's read-back the login
// the change went with (QMRequestLogin): once another reader holds the app, a change of
// the one before is not sent, and nothing of an answer to his change or its read-back is
// told (no block of a screen, no toast, no reaction), only what the change's road keeps.
//
// A change of the list of paths (QMServerPaths) sent through asynPostWithDict whose
// answer is lost, or is a success that is not the change's own (QMStateChange::
// ownAnswer: another path's answer, or the code without what the change's answer
// carries), is read back as the list says (QMStateChange::listCheck) and told as
// QMStateChange::post tells it: a state that shows it made goes to the success block,
// any other outcome to the failure block with the transport's error.
#include "core/net/QMLoginTokenTrial.h"
#include "core/net/QMRequestRoad.h"
#include "core/net/QMRequestFailure.h"
#include "core/net/QMRequestLogin.h"
#include "core/net/QMServerPaths.h"
#include "core/net/QMStateChange.h"
#include "core/util/QMRepeatGuard.h"
#include "platform/foundation/MainQueueChecker.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace net {
class HTTPClient;
class HTTPTask;
class Reachability;
} // namespace net

class QMWebInstance : public std::enable_shared_from_this<QMWebInstance> {
public:
    // The read that settles a token's trial, asked through this client and told to
    // nobody: both clients ask it so (QMLoginTokenTrial).
    QMLoginTokenTrial::Ask trialAsk();
    using Success = std::function<void(const nlohmann::json& data)>;
    using Failure = std::function<void(const QMRequestFailure& failure)>;
    using DownloadSuccess = std::function<void(const std::string& body)>;
    using DownloadProgress = std::function<void(double fraction)>;

    static constexpr std::string_view kNetworkFailureText = QMRequestFailure::kNetworkFailureText;
    static constexpr std::string_view kOfflineText = QMRequestFailure::kOfflineText;
    static constexpr std::string_view kLoginAgainText = "请个人中心重新登陆";

    static constexpr std::string_view kAutoLoginPath = QMServerPaths::kAutoLogin;
    // The requests that carry no login of the reader: the logins name who logs in
    // themselves (a login name, the device identifier), and a verification code is
    // asked for with the account alone.
    static constexpr std::string_view kPathsWithoutLogin[] = {QMServerPaths::kLogin, kAutoLoginPath,
                                                              QMServerPaths::kAutoRegister,
                                                              QMServerPaths::kSendVerifyCode};

    // The multipart file part of an upload.
    static constexpr std::string_view kUploadFieldName = "avatar";
    static constexpr std::string_view kUploadFileName = "photo.jpg";
    static constexpr std::string_view kUploadMimeType = "image/jpeg";

    // The one instance of the process, made on first use.
    static std::shared_ptr<QMWebInstance> shareInstance();

    // An instance on `manager` that reads `reachability` (tests make their own; the
    // app uses shareInstance()). Hold it in a std::shared_ptr: a request whose client
    // has gone away fails with its error, or with nothing, and no reaction.
    QMWebInstance(std::shared_ptr<net::HTTPClient> manager, std::shared_ptr<net::Reachability> reachability);
    ~QMWebInstance();

    // POSTs `dict` to `urlString` ("module/action") and answers through one of the
    // blocks; the failure block gets the envelope, the transport error or nothing.
    // Returns the started request, which callers may ignore; null for a read that waits
    // for a token on trial (QMLoginTokenTrial::send), sent later.
    std::shared_ptr<net::HTTPTask> asynPostWithDict(const nlohmann::json& dict, std::string_view urlString,
                                                    Success success, Failure failure);
    // asynPostWithDict of a request that changes the server's state: a transport failure
    // that leaves unknown whether the server acted (QMRequestFailure::answerLost),
    // and an answer without a readable envelope (told as unreadableAnswer), go to the
    // failure block alone, with its error and without the client's toast or
    // offline message, since the caller asks the server's state before telling the
    // reader anything (QMStateChange). Every other outcome is asynPostWithDict's.
    // `maker`: the reader who made the change, whose login it carries (QMRequestLogin).
    std::shared_ptr<net::HTTPTask> asynPostStateChangeWithDict(const nlohmann::json& dict, std::string_view urlString,
                                                               const QMRequestLogin& maker, Success success,
                                                               Failure failure);
    // asynPostStateChangeWithDict of the read that tells a lost change's outcome: it goes
    // with the login of the change's maker (`maker`), whoever holds the app by then, and
    // what it finds is told to him alone.
    std::shared_ptr<net::HTTPTask> asynReadBackWithDict(const nlohmann::json& dict, std::string_view urlString,
                                                        const QMRequestLogin& maker, Success success, Failure failure);
    // asynPostWithDict of a read the app makes for itself, unasked by the reader: its
    // failures (a refusal, the network's) are told to its caller alone, nothing shown.
    std::shared_ptr<net::HTTPTask> asynReadQuietlyWithDict(const nlohmann::json& dict, std::string_view urlString,
                                                           Success success, Failure failure);
    // asynPostWithDict of a read that is part of a change the reader asked for (the
    // support records read before a spend): the reader's action holds it as it holds the
    // change, and a refusal of it is told as the change's own would be (its tip, an
    // expiry's login), while a failure of the network or an answer without a readable
    // envelope is told to its caller alone (the change goes, and its own answer tells).
    // `maker`: the change's maker, whose login it carries.
    std::shared_ptr<net::HTTPTask> asynReadForChangeWithDict(const nlohmann::json& dict, std::string_view urlString,
                                                             const QMRequestLogin& maker, Success success,
                                                             Failure failure);
    // The same request as asynPostWithDict: also a POST.
    std::shared_ptr<net::HTTPTask> asynGetWithDict(const nlohmann::json& dict, std::string_view urlString,
                                                   Success success, Failure failure);
    // A plain GET of the full address `urlString` (http or https; `dict` is not
    // used): the raw body on success, the transport error or nothing on failure, and
    // the bytes received divided by the bytes announced as it goes (a server that
    // announces no length gives values below 0). A body longer than `maxBodyBytes`
    // (absent: the answer limit of the settings) fails as a transport failure.
    std::shared_ptr<net::HTTPTask> downloadFileWithDict(const nlohmann::json& dict, std::string_view urlString,
                                                        DownloadSuccess success, Failure failure,
                                                        DownloadProgress downloadProgress,
                                                        std::optional<std::size_t> maxBodyBytes = std::nullopt);
    // A multipart POST of the local file `andFlieName` (as "avatar", "photo.jpg",
    // "image/jpeg") with `params` as text parts, to `andString`. The file is deleted
    // once its bytes are read; a file that cannot be read fails at once with nothing.
    std::shared_ptr<net::HTTPTask> asynPostUploadUserInfoWith(const nlohmann::json& params,
                                                              const std::filesystem::path& andFlieName,
                                                              std::string_view andString, Success success,
                                                              Failure failure);

    // True when `envelope` is an answer the client can read: an object with a result
    // code. Anything else (a cut or garbled body, an object without a code) tells
    // nothing of what the server did.
    static bool readableEnvelope(const QMEnvelope& envelope);

    // True when the monitor reports the server reachable by Wi-Fi or cellular.
    bool isConnected() const;
    // The reaction to an expired login token: a reader with a bound phone or e-mail is
    // told to log in again in the personal centre; a device account, and a reader whose
    // login token the server never took, logs in silently.
    void loginTokenOutTime();
    // The silent re-login with the device identifier; on success the reader record
    // is replaced and stored, "user_code" is posted and the metadata fetched again.
    // At most one runs at a time; an expired token in its own answer ends it (the
    // stored record stays) and starts no other.
    void login();
    // The reaction to a refused device identifier: the identifier is deleted and the
    // gender choice becomes the window's root, where a new device account registers.
    void handleUUIDMistoken();

    // True while the offline message may be shown.
    bool isAllowed() const { kMainQueue.check(); return m_isAllowed; }

private:
    enum class ToastRule {
        Post,   // no toast for "330003" and "330008"
        Upload, // every code but "100000", "200100" and "310001" toasts
        Quiet,  // nothing toasts, the network's failures neither
        // A read that is part of a change: refusals as Post, the network's failures and
        // unreadable answers quiet.
        PartOfChange,
    };

    // The client's reactions to result codes, as a set of bits.
    enum Reaction : unsigned {
        kSilentLogin = 1u << 0,       // "200100": the silent login
        kIdentifierRepair = 1u << 1,  // "310001": the device identifier's repair
    };
    // What an answer may set off, as it stood when its request was sent.
    struct Origin {
        // The reactions whose work sent the request (their own requests, and what
        // their answers and notifications set off): none of them starts again from
        // its answer, while another reaction may.
        unsigned reactions = 0;
        // The device identifier repairs done before the request was sent.
        unsigned identifierRepairs = 0;
    };
    // Requests sent while one lives count as the work of `reactions` (besides those
    // of any scope around it).
    class ReactionScope {
    public:
        ReactionScope(QMWebInstance& client, unsigned reactions);
        ~ReactionScope();
        ReactionScope(const ReactionScope&) = delete;
        ReactionScope& operator=(const ReactionScope&) = delete;

    private:
        QMWebInstance& m_client;
        unsigned m_outer;
    };

    // One request as its caller asked it: what each sending of it is made from.
    struct Asked {
        nlohmann::json dict;
        std::string path;
        std::optional<std::string> fileBytes;
        ToastRule rule = ToastRule::Post;
        Success success;
        Failure failure;
        bool silentLogin = false;
        // The reactions whose work asked it (see ReactionScope).
        unsigned reactions = 0;
        // The reader who made it, and what it is to his login (QMRequestLogin).
        QMRequestLogin login = {};
        QMRequestLogin::Kind kind = QMRequestLogin::Kind::Read;
    };
    // Every request of the client goes the one request road (QMRequestRoad): its token
    // decided by QMLoginTokenTrial::send (at once, or once a token's trial is settled),
    // then sent; its ends told as this client tells them (delivery).
    // `stateChange`: a caller of QMStateChange, which asks a lost answer's state itself;
    // `maker`: the reader a change, a read that is part of one or a change's read-back
    // belongs to (`kind`); nothing for a plain request, made by the reader who holds the
    // app.
    struct Made {
        QMRequestLogin login;
        QMRequestLogin::Kind kind = QMRequestLogin::Kind::Read;
    };
    std::shared_ptr<net::HTTPTask> post(const nlohmann::json& dict, std::string_view path,
                                        std::optional<std::string> fileBytes, ToastRule rule, Success success,
                                        Failure failure, bool silentLogin = false, bool stateChange = false,
                                        std::optional<Made> made = std::nullopt);
    // How the road tells `asked`'s caller its ends: the blocks, with this client's toasts,
    // offline message and reactions.
    // `stateChange`: a caller of QMStateChange, which hears quietly how a change of a
    // reader gone from the app ended.
    QMRequestRoad::Delivery delivery(std::shared_ptr<const Asked> asked, bool stateChange);
    // The request of one sending of `asked`, carrying `login` (QMRequestLogin::carried);
    // `decided`: the token road chose its token, and it stands in place of a caller's own too.
    net::HTTPRequest requestOf(const Asked& asked, const QMRequestLogin& login, bool decided) const;
    // `loginRequest`: the answer to a "signup/auto_login", whose "200100" starts no
    // other login; `expiryTold`: the answer's "200100" ends it quietly (the answer to the
    // client's own silent login, or to a request sent with a token a login has since
    // replaced); `origin`: what the answer may set off.
    void handleAnswer(QMEnvelope envelope, ToastRule rule, bool loginRequest, bool expiryTold, Origin origin,
                      const Success& success, const Failure& failure);
    // The silent login, once the pace of logins allows; one at a time.
    void silentLogin();
    void sendSilentLogin();
    // The identifier repair itself (handleUUIDMistoken paces it).
    void repairIdentifier();
    // A failure of a POST: the error toast when connected, else the offline message.
    void handleTransportFailure(const net::HTTPError& error, const Failure& failure);
    // A failure of a download: no toast when connected.
    void handleDownloadFailure(const net::HTTPError& error, const Failure& failure);
    // The silent login was answered: `sound` when it logged the reader in.
    void silentLoginEnded(bool sound);
    // The offline message, at most once until the server answers again.
    void showOfflineMessageOnce();

    std::shared_ptr<net::HTTPClient> m_manager;
    std::shared_ptr<net::Reachability> m_reachability;
    bool m_isAllowed = true;
    // A silent login was sent and has not been answered.
    bool m_silentLoginInFlight = false;
    // The silent login waits for its pace and is not sent yet: an expiry meanwhile is
    // told as any failure is.
    bool m_silentLoginWaiting = false;
    // The last silent login failed (a busy server): the one after it paced.
    bool m_silentLoginFailed = false;
    // The reactions whose work the client is doing (their requests' answers included).
    unsigned m_reactions = 0;
    unsigned m_identifierRepairs = 0;
    // A repair is waiting for its pace.
    bool m_repairWaiting = false;
    QMReactionPace m_pace;
    static constexpr ns::MainQueueChecker kMainQueue{"QMWebInstance"};
};
