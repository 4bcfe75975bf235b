/*
 * Turns an error code into a short fixed English phrase; the returned views point at string
 * literals, so they stay valid for the life of the program.
 */
#include "platform/net/HTTPError.h"

namespace net {

std::string_view HTTPError::nameOf(HTTPErrorCode code)
{
    switch (code) {
    case HTTPErrorCode::Cancelled: return "cancelled";
    case HTTPErrorCode::TimedOut: return "timed out";
    case HTTPErrorCode::CannotFindHost: return "cannot find host";
    case HTTPErrorCode::CannotConnectToHost: return "cannot connect to host";
    case HTTPErrorCode::NetworkConnectionLost: return "network connection lost";
    case HTTPErrorCode::SecureConnectionFailed: return "secure connection failed";
    case HTTPErrorCode::BadURL: return "bad URL";
    case HTTPErrorCode::UnsupportedURL: return "unsupported URL";
    case HTTPErrorCode::TooManyRedirects: return "too many redirects";
    case HTTPErrorCode::BadServerResponse: return "bad server response";
    case HTTPErrorCode::UnacceptableContentType: return "unacceptable content type";
    case HTTPErrorCode::ResponseTooLarge: return "response too large";
    // Unknown leaves the switch to share the fallback below with values outside the enumeration.
    // With no default case, compilers can warn when a new code has no phrase.
    case HTTPErrorCode::Unknown: break;
    }
    return "unknown error";
}

} // namespace net
