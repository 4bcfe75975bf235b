#pragma once
// The one shape of a failure, whichever request client ran the request and whoever
// hands it on: the envelope of an answer whose code is not success, or the transport
// error of a request that brought no acceptable answer, or the app's own work that
// ended without its result (`local`: an answer that lacks what it must hold, a write
// that failed, a picture that cannot be encoded), or nothing (offline, or an answer
// that holds no envelope). At most one of the three is set. With it, how the change it
// ends ended (outcome()): refused, not made, not known yet (the reader was told
// kNotKnownYetText; its final word follows through the change journal) or ended
// quietly because its maker no longer holds the app. A plain value.
//
// It meets the platform signal's error, which the signal client ends a signal with
// and a signal built on it hands on, in core/net/QMFailureShapes.h alone: nowhere
// else is a failure turned into another shape.
//
// An answer the client cannot read (a body that does not decipher or parse, or holds
// no result code) to a request that changes state is told as a transport error of its
// own (unreadableAnswer): the server may have acted, and only its state can tell.
#include "core/QMEnvelope.h"
#include "core/net/QMChangeOutcome.h"
#include "platform/net/HTTPError.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct QMRequestFailure {
    // What a failure block of either client and of everyone who hands one on receives.
    using Block = std::function<void(const QMRequestFailure& failure)>;
    // A completion that hears how a request ended: no failure when it did what it asked.
    using Completion = std::function<void(const std::optional<QMRequestFailure>& failure)>;

    // The app's own work that ended without its result, as it was raised.
    struct Local {
        std::string domain;
        long long code = 0;
        std::string message;
        nlohmann::json payload; // null when there is none

        bool operator==(const Local&) const = default;
    };

    static constexpr std::string_view kNotKnownYetText = "正在处理中";
    static constexpr std::string_view kNetworkFailureText = "网络连接失败";
    static constexpr std::string_view kOfflineText = "您的网络已断开连接\n请检查后重新尝试";

    std::optional<QMEnvelope> envelope;
    std::optional<net::HTTPError> error;
    std::optional<Local> local;

    static QMRequestFailure nothing() { return {}; }
    static QMRequestFailure withEnvelope(QMEnvelope envelope)
    {
        QMRequestFailure failure;
        failure.envelope = std::move(envelope);
        return failure;
    }
    static QMRequestFailure withError(net::HTTPError error)
    {
        QMRequestFailure failure;
        failure.error = std::move(error);
        return failure;
    }
    static QMRequestFailure ofLocal(Local local)
    {
        QMRequestFailure failure;
        failure.local = std::move(local);
        return failure;
    }
    // `failure`, told as a change whose outcome is not known yet.
    static QMRequestFailure notKnown(QMRequestFailure failure)
    {
        failure.m_beyond = QMChangeOutcome::NotKnown;
        return failure;
    }
    // The quiet end of a change whose maker no longer holds the app.
    static QMRequestFailure ofMakerLeft()
    {
        QMRequestFailure failure;
        failure.m_beyond = QMChangeOutcome::MakerLeft;
        return failure;
    }
    // A 200 whose body holds no readable envelope (cut, garbled, no result code).
    static QMRequestFailure unreadableAnswer(long statusCode)
    {
        return withError(net::HTTPError{net::HTTPErrorCode::BadServerResponse, "the answer holds no envelope",
                                        statusCode, {}});
    }

    // A success envelope that is not the answer of the change sent (another path's, or
    // a code without what the change's answer carries).
    static QMRequestFailure notOwnAnswer(long statusCode)
    {
        return withError(net::HTTPError{net::HTTPErrorCode::BadServerResponse, "the answer is not the change's own",
                                        statusCode, {}});
    }

    bool isNothing() const { return !envelope && !error && !local; }
    // The envelope's code, or the empty text.
    std::string code() const { return envelope ? envelope->code : std::string(); }
    // The envelope's tip, or the empty text.
    std::string tip() const { return envelope ? envelope->tip : std::string(); }
    // How the change this failure ends ended: not known yet, its maker gone, refused by
    // the server's envelope, or else not made (it never went out, the network failed
    // before it could, or its read-back found it not made).
    QMChangeOutcome outcome() const
    {
        if (m_beyond) return *m_beyond;
        return envelope ? QMChangeOutcome::Refused : QMChangeOutcome::NotMade;
    }
    // What the reader is told of it: kNotKnownYetText for a change not known yet, the
    // server's tip, the network failure for a transport error, the offline message for
    // nothing, the message of the app's own failure; nothing for a change whose maker
    // left the app.
    std::string message() const
    {
        switch (outcome()) {
        case QMChangeOutcome::MakerLeft: return {};
        case QMChangeOutcome::NotKnown: return std::string(kNotKnownYetText);
        case QMChangeOutcome::Made:
        case QMChangeOutcome::Refused:
        case QMChangeOutcome::NotMade: break;
        }
        if (envelope) return envelope->tip;
        if (error) return std::string(kNetworkFailureText);
        if (local) return local->message;
        return std::string(kOfflineText);
    }

    // True when the request may have reached the server and no answer tells what it did
    // (a time-out, a connection lost before the answer, an answer refused for its status,
    // type or size): a change may or may not have been made. A request refused before it
    // went out (no host, no connection, no secure channel, a bad address) or cancelled by
    // its owner changed nothing.
    static bool answerMayBeLost(const net::HTTPError& error)
    {
        switch (error.code) {
        case net::HTTPErrorCode::Cancelled:
        case net::HTTPErrorCode::CannotFindHost:
        case net::HTTPErrorCode::CannotConnectToHost:
        case net::HTTPErrorCode::SecureConnectionFailed:
        case net::HTTPErrorCode::BadURL:
        case net::HTTPErrorCode::UnsupportedURL: return false;
        default: return true;
        }
    }
    bool answerLost() const { return error && answerMayBeLost(*error); }

    // True when the request may still reach the server after this failure: the client
    // gave up waiting (a time-out), the connection was lost under it, or a gateway
    // answered in the server's place (502, 503, 504: its upstream may be slow, and the
    // request may be passed on later). A read of the server's state made now that finds
    // a change not made is then no final word. Any other answer came from the server
    // itself, which had done with the request.
    static bool mayStillReachServer(const net::HTTPError& error)
    {
        switch (error.code) {
        case net::HTTPErrorCode::TimedOut:
        case net::HTTPErrorCode::NetworkConnectionLost: return true;
        case net::HTTPErrorCode::BadServerResponse:
            return error.statusCode == 502 || error.statusCode == 503 || error.statusCode == 504;
        default: return false;
        }
    }

private:
    // Set for the two ends that are no failure of the request itself: not known yet, or
    // its maker gone.
    std::optional<QMChangeOutcome> m_beyond;
};
