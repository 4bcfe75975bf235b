#pragma once
// The outcome handed to a request's completion: the answer as far as it came, and the
// transport error when there is no acceptable answer. A success has no error, a status
// in 200-299 and (when the caller gave a list) an accepted content type.
#include "platform/net/HTTPError.h"
#include "platform/net/HTTPResponse.h"

#include <optional>

namespace net {

struct HTTPResult {
    HTTPResponse response;
    std::optional<HTTPError> error;

    bool succeeded() const { return !error.has_value(); }
    bool wasCancelled() const { return error && error->code == HTTPErrorCode::Cancelled; }
};

} // namespace net
