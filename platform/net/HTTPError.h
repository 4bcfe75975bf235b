#pragma once
// A transport error: why a request brought no acceptable answer. Each cause has its
// own code; an answer that came but was refused (status outside 200-299, a content
// type not accepted, a body over the cap) keeps its status and body here for
// diagnostics. Messages never carry the request's body or query.
#include <string>
#include <string_view>

namespace net {

enum class HTTPErrorCode {
    Cancelled,               // HTTPTask::cancel(), or the client went away first
    TimedOut,                // the request's time-out passed
    CannotFindHost,          // DNS failed
    CannotConnectToHost,     // refused or unreachable
    NetworkConnectionLost,   // the connection broke, or closed without an answer
    SecureConnectionFailed,  // TLS handshake or certificate verification failed
    BadURL,                  // malformed address
    UnsupportedURL,          // a scheme other than http or https
    TooManyRedirects,
    BadServerResponse,       // status outside 200-299
    UnacceptableContentType, // Content-Type not in the accepted list
    ResponseTooLarge,        // body over HTTPRequest::maxBodyBytes
    Unknown,
};

struct HTTPError {
    HTTPErrorCode code = HTTPErrorCode::Unknown;
    std::string message;
    long statusCode = 0; // 0 when no answer came
    std::string body;    // the refused answer's body, for diagnostics

    static std::string_view nameOf(HTTPErrorCode code);
};

} // namespace net
