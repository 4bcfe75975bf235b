#pragma once
// The HTTP client every request of the app goes through: form POSTs, multipart POSTs
// with one file, and GETs with a query and download progress, over http or https with
// certificates and host names verified. All transfers of one client run on one worker
// thread of its own (libcurl's multi interface); starting and cancelling are safe from
// any thread, and every completion and progress call runs on the main run loop. At
// most six connections to one host are open at a time; further requests wait their
// turn. A POST goes out at most once: it is never sent again by the client, whatever
// the connection does; a connection that closes before its answer is the caller's
// NetworkConnectionLost, and a redirect is not followed (it is the answer, refused for
// its status). GETs follow redirects within http and https. The client logs nothing, so no body or query ever reaches a log.
//
// An answer is accepted when its status is 200-299 and, when a list of acceptable
// content types applies, its media type is in that list (compared without case and
// parameters; an answer with no Content-Type and an empty body passes). Anything else
// is a transport error that keeps the status and body.
//
// Destroying a client ends its transfers: each request still open gets its completion,
// as a Cancelled error, and the worker thread is joined before the destructor returns.
#include "platform/net/HTTPRequest.h"
#include "platform/net/HTTPTask.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace net {

class HTTPClient {
public:
    using Completion = HTTPTask::Completion;
    using Progress = HTTPTask::Progress;

    static constexpr double kDefaultTimeoutInterval = 60;

    // The process-wide client, made on first use.
    static std::shared_ptr<HTTPClient> shared();

    HTTPClient();
    ~HTTPClient();
    HTTPClient(const HTTPClient&) = delete;
    HTTPClient& operator=(const HTTPClient&) = delete;

    // Seconds a whole transfer may take, for requests that do not set their own.
    void setTimeoutInterval(double seconds);
    double timeoutInterval() const;
    // Media types accepted for requests that do not give their own list; empty (the
    // default) accepts any.
    void setAcceptableContentTypes(std::vector<std::string> types);
    std::vector<std::string> acceptableContentTypes() const;

    // Starts any request. `progress` may be empty.
    std::shared_ptr<HTTPTask> start(HTTPRequest request, Completion completion, Progress progress = {});

    // POST of `fields` as an application/x-www-form-urlencoded UTF-8 body.
    std::shared_ptr<HTTPTask> postForm(std::string url, FormFields fields, Completion completion);
    // POST of a multipart/form-data body: `fields` as text parts, then `file`.
    std::shared_ptr<HTTPTask> postMultipart(std::string url, FormFields fields, FilePart file, Completion completion);
    // GET of `url` with `query` added to its query.
    std::shared_ptr<HTTPTask> get(std::string url, FormFields query, Completion completion, Progress progress = {});

    // A GET of `request` (its method is taken as GET) that blocks the calling thread until
    // the outcome is known and returns it. For worker threads only: it needs no run loop,
    // and on the main thread it would freeze the interface for the whole transfer.
    // `cancelled`, when given, is asked while the transfer runs; once it says yes the
    // transfer stops and the result is a Cancelled error.
    HTTPResult getSynchronously(HTTPRequest request, std::function<bool()> cancelled = {});
    // Threads of the process blocked in getSynchronously now: a worker that waits for
    // its answer is under way no more than that answer is. Any thread.
    static std::size_t blockedCallerCount();

private:
    mutable std::mutex m_mutex;
    double m_timeoutInterval = kDefaultTimeoutInterval;
    std::vector<std::string> m_acceptableContentTypes;
    std::shared_ptr<detail::HTTPClientCore> m_core;
};

} // namespace net
