#pragma once
// The one road of a request to the book server, for both request clients: the login
// token each sending carries (QMLoginTokenTrial: at once, or once a token's trial is
// settled), the send, the envelope read from the answer, a state change's entry in the
// change journal (noted as it is asked, QMStateChange; its answer, or its lost answer's
// read-back, recorded whether or not anyone still listens), and an "expired" that says
// nothing of the reader's login, which sends the request once more. A client makes each
// sending's request from the token the road chose (its own parameters form) and hears
// how the request ended through its Delivery, which tells it in the client's own form
// (a block and the client's toasts and reactions; a signal). Main queue only.
#include "core/QMEnvelope.h"
#include "core/net/QMLoginTokenTrial.h"
#include "core/net/QMRequestFailure.h"
#include "core/net/QMRequestLogin.h"
#include "core/net/QMStateChange.h"
#include "platform/foundation/MainQueueChecker.h"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace net {
class HTTPClient;
class HTTPTask;
struct HTTPError;
struct HTTPRequest;
struct HTTPResult;
} // namespace net

class QMRequestRoad : public std::enable_shared_from_this<QMRequestRoad> {
public:
    // How a lost answer (QMStateChange::lostAnswer) is told.
    enum class Lost {
        // A listed change: an entry of the change journal from its ask, read back as the
        // list says (QMStateChange::settle), its state told as the answer or as the
        // failure; one sent without a tap is told to its sender alone.
        ReadBack,
        // A listed change whose caller keeps its own record and tells the reader itself
        // (a receipt kept to be verified again): the failure alone, not known yet.
        CallerTells,
        // Any path, for a caller that asks the server's state itself and keeps the
        // change's entry (QMStateChange's own requests and reads): the failure alone.
        CallerAsks,
    };

    // What one request is, as its client asks it.
    struct Request {
        std::string path;
        // The caller's parameters: what a change is noted, read back and judged by.
        nlohmann::json form;
        Lost lost = Lost::ReadBack;
        // The reader who made it, and what it is to his login: a change, or a read that is
        // part of one, goes with its maker's login or not at all, and is told to him alone
        // (QMRequestLogin).
        QMRequestLogin login;
        QMRequestLogin::Kind kind = QMRequestLogin::Kind::Read;
        // A read that is part of a change holds the reader's action as the change does
        // (QMActionHold::holding); any other request as its path says (QMActionHold::held).
        bool holdsAsChange = false;
        // The status bar's network activity indicator shows while it is under way.
        bool showsActivity = true;
    };

    // How a client hears the ends of a request, in its own form. Every member may be
    // null but `envelope`, `transportError` and `failed`.
    struct Delivery {
        // The request of one sending, carrying `login` (QMRequestLogin::carried); `decided`:
        // the token road chose its token in place of the one the request was made with (a
        // caller's own too).
        std::function<net::HTTPRequest(const QMRequestLogin& login, bool decided)> request;
        // False once nobody hears the request (a signal's subscriber gone): nothing more
        // is sent for it, and its answer is recorded and told to nobody.
        std::function<bool()> listens;
        // Runs `body`, where the answer is handled and all that it sends (a read-back) is
        // sent, in the client's context (the reactions whose work sent the request).
        std::function<void(const std::function<void()>& body)> within;
        // An answer came (a body, or a transport error), before anything is told.
        std::function<void(const net::HTTPResult& result)> arrived;
        // The answer's envelope, readable or not, once the token road lets it be told;
        // `sentToken`: the token its request carried.
        std::function<void(QMEnvelope envelope, const std::string& sentToken)> envelope;
        // A transport error that tells what the request did (none was made).
        std::function<void(const net::HTTPError& error)> transportError;
        // A lost answer's end told as an answer: the state the read-back found the change
        // made in.
        std::function<void(const nlohmann::json& state)> changeMade;
        // A lost answer's failure (the read-back's not made or not known too), or the
        // request ended unsent for want of a token the server takes (as the network's).
        QMRequestFailure::Block failed;
        // Ended unsent for want of a token the server takes; null: `failed` hears it.
        QMRequestFailure::Block unsent;
        // How a change (or a read that is part of one) of a reader who no longer holds the
        // app ended, told quietly to the change's own road (no toast, no reaction), which
        // records it for its maker: its answer's data, or its failure (not sent: a network
        // failure that changed nothing). Null: `failed` hears its quiet end
        // (QMChangeOutcome::MakerLeft), so that every request ends once.
        std::function<void(const nlohmann::json& data)> untoldDone;
        QMRequestFailure::Block untoldFailed;
    };

    // Sends `request` down the road; its ends go to `delivery`. Gives the task started
    // now, or null for a read that waits for a token's trial (sent later).
    static std::shared_ptr<net::HTTPTask> send(std::shared_ptr<net::HTTPClient> http, QMLoginTokenTrial::Ask ask,
                                               Request request, Delivery delivery);
    // The same, giving the road: its task() is the request under way.
    static std::shared_ptr<QMRequestRoad> start(std::shared_ptr<net::HTTPClient> http, QMLoginTokenTrial::Ask ask,
                                                Request request, Delivery delivery);

    // The sending under way (the first, or the one sent once more in its place); null
    // before the first is sent.
    std::shared_ptr<net::HTTPTask> task() const;

    QMRequestRoad(std::shared_ptr<net::HTTPClient> http, QMLoginTokenTrial::Ask ask, Request request,
                  Delivery delivery);

private:
    // How the request goes once its token is decided; `resent`: once more after an
    // "expired" that said nothing of the reader's login (its own "expired" sends it no
    // third time).
    QMLoginTokenTrial::Go go(bool resent);
    void sendNow(const std::optional<std::string>& carry, bool resent);
    // Ended unsent for want of a token the server takes: not made.
    void endUnsent(const QMRequestFailure& failure);
    // Whether its maker no longer holds the app while it is a change's (QMRequestLogin).
    bool makerGone() const;
    bool listens() const;

    // One sending: the token it carried, and what its answer is recorded with.
    struct Sending {
        std::string sentToken;
        bool mayGoAgain = false;
        QMStateChange::Check readBack;
        QMStateChange::Own own;
    };
    void answered(const std::shared_ptr<const Sending>& sending, const net::HTTPResult& result);
    // The answer of a change whose maker no longer holds the app: recorded in its entry
    // (read back with his login when lost), and told to nobody but the change's own road,
    // quietly.
    void answeredAfterMakerLeft(const Sending& sending, const net::HTTPResult& result);
    // Ended before it was sent, its maker gone: told as untoldFailed says, then let go.
    void endBeforeSending(const QMRequestFailure& failure);
    // Ended quietly, its maker gone: lets go of its delivery, so that nothing it holds
    // waits on the road.
    void letGo();

    std::shared_ptr<net::HTTPClient> m_http;
    QMLoginTokenTrial::Ask m_ask;
    Request m_request;
    Delivery m_delivery;
    std::shared_ptr<net::HTTPTask> m_task;
    // The change's journal entry (a listed change read back as the list says), and what
    // its read-back needs of the app's state at its ask.
    std::optional<QMStateChange::Sent> m_sent;
    nlohmann::json m_held;
    static constexpr ns::MainQueueChecker kMainQueue{"QMRequestRoad"};
};
