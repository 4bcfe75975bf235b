#pragma once
// What the callback client's failure block receives: the envelope of an answer whose
// code is not success, or the transport error of a request that brought no acceptable
// answer, or nothing (offline, or an answer that holds no envelope). At most one of
// the two is set. A plain value.
//
// An answer the client cannot read (a body that does not decipher or parse, or holds
// no result code) to a request that changes state is told as a transport error of its
// own (unreadableAnswer): the server may have acted, and only its state can tell.
#include "core/QMEnvelope.h"
#include "platform/net/HTTPError.h"

#include <optional>
#include <string>

struct QMRequestFailure {
    std::optional<QMEnvelope> envelope;
    std::optional<net::HTTPError> error;

    static QMRequestFailure nothing() { return {}; }
    static QMRequestFailure withEnvelope(QMEnvelope envelope) { return {std::move(envelope), std::nullopt}; }
    static QMRequestFailure withError(net::HTTPError error) { return {std::nullopt, std::move(error)}; }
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

    bool isNothing() const { return !envelope && !error; }
    // The envelope's code, or the empty text.
    std::string code() const { return envelope ? envelope->code : std::string(); }
    // The envelope's tip, or the empty text.
    std::string tip() const { return envelope ? envelope->tip : std::string(); }

    // True when the request may have reached the server and no answer tells what it did
    // (a time-out, a connection lost before the answer, an answer refused for its status,
    // type or size): a change may or may not have been made. A request refused before it
    // went out (no host, no connection, no secure channel, a bad address) or cancelled by
    // its owner changed nothing.
    static bool leavesOutcomeUnknown(const net::HTTPError& error)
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
    bool outcomeUnknown() const { return error && leavesOutcomeUnknown(*error); }
};
