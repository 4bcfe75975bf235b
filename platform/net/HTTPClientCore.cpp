#include "platform/net/HTTPClientCore.h"

#include "platform/net/FormEncoding.h"
#include "platform/net/HTTPClient.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <pthread.h>
#include <string_view>

namespace net::detail {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Progress calls closer together than this are merged; the last one always comes.
constexpr auto kProgressInterval = std::chrono::milliseconds(50);
// The longest the worker sleeps when nothing wakes it; libcurl's own timers cut it.
constexpr int kPollMilliseconds = 1000;
constexpr long kMaxRedirects = 10;
// Like the phone platform's sessions, at most this many connections to one host at a
// time; further requests wait for one of them. Keeps a burst of requests from
// overflowing a small server's listen queue.
constexpr long kMaxConnectionsPerHost = 6;

void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string_view trimmed(std::string_view text)
{
    const auto isSpace = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

HTTPErrorCode codeFor(CURLcode code)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return HTTPErrorCode::TimedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return HTTPErrorCode::CannotFindHost;
    case CURLE_COULDNT_CONNECT: return HTTPErrorCode::CannotConnectToHost;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM: return HTTPErrorCode::NetworkConnectionLost;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_SHUTDOWN_FAILED: return HTTPErrorCode::SecureConnectionFailed;
    case CURLE_URL_MALFORMAT: return HTTPErrorCode::BadURL;
    case CURLE_UNSUPPORTED_PROTOCOL: return HTTPErrorCode::UnsupportedURL;
    case CURLE_TOO_MANY_REDIRECTS: return HTTPErrorCode::TooManyRedirects;
    case CURLE_WEIRD_SERVER_REPLY: return HTTPErrorCode::BadServerResponse;
    default: return HTTPErrorCode::Unknown;
    }
}

// A time-out that is not a positive number of seconds falls back to the default; a
// huge one is held to a day, so that it fits libcurl's long.
long timeoutMilliseconds(std::optional<double> seconds)
{
    double value = seconds.value_or(HTTPClient::kDefaultTimeoutInterval);
    if (!std::isfinite(value) || value <= 0) value = HTTPClient::kDefaultTimeoutInterval;
    return std::clamp(static_cast<long>(std::min(value, 86400.0) * 1000.0), 1L, 86'400'000L);
}

bool isAcceptable(const HTTPResponse& response, const std::vector<std::string>& acceptable)
{
    if (acceptable.empty()) return true;
    const std::string type = response.mimeType();
    // An empty answer without a type (204 No Content) has nothing to refuse.
    if (type.empty() && response.body.empty()) return true;
    return std::any_of(acceptable.begin(), acceptable.end(),
                       [&](const std::string& item) { return HTTPResponse::mediaTypeOf(item) == type; });
}

} // namespace

// One request on the worker: its easy handle, what it points to, and what came back.
struct Transfer {
    std::shared_ptr<HTTPTask> task;
    HTTPRequest request;
    CURL* easy = nullptr;
    curl_mime* mime = nullptr;
    curl_slist* headers = nullptr;
    HTTPResponse response;
    std::array<char, CURL_ERROR_SIZE> errorBuffer {};
    bool bodyTooLarge = false;
    long long lastPostedReceived = -1;
    SteadyClock::time_point lastProgressPost {};

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer()
    {
        // The mime tree must outlive the easy handle that uses it.
        if (easy) curl_easy_cleanup(easy);
        if (mime) curl_mime_free(mime);
        if (headers) curl_slist_free_all(headers);
    }

    void reportProgress(bool final)
    {
        if (!task->wantsProgress()) return;
        const auto received = static_cast<long long>(response.body.size());
        if (received == lastPostedReceived) return;
        curl_off_t expected = -1;
        if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected) != CURLE_OK) expected = -1;
        const auto now = SteadyClock::now();
        const bool complete = expected > 0 && received >= expected;
        if (!final && !complete && now - lastProgressPost < kProgressInterval) return;
        lastProgressPost = now;
        lastPostedReceived = received;
        task->postProgress(received, static_cast<long long>(expected));
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* user)
    {
        auto& self = *static_cast<Transfer*>(user);
        const size_t length = size * count;
        const std::string_view line(data, length);
        // Each answer of a redirect chain starts with its status line; keep the last.
        if (line.starts_with("HTTP/")) {
            self.response.headers.clear();
            return length;
        }
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) return length;
        self.response.headers.emplace_back(std::string(trimmed(line.substr(0, colon))),
                                           std::string(trimmed(line.substr(colon + 1))));
        return length;
    }

    static size_t onBody(char* data, size_t size, size_t count, void* user)
    {
        auto& self = *static_cast<Transfer*>(user);
        const size_t length = size * count;
        if (self.task->isFinished()) return 0; // cancelled: stop reading at once
        if (self.request.maxBodyBytes && self.response.body.size() + length > *self.request.maxBodyBytes) {
            self.bodyTooLarge = true;
            return 0;
        }
        self.response.body.append(data, length);
        self.reportProgress(false);
        return length;
    }
};

HTTPClientCore::HTTPClientCore()
{
    initialiseCurlOnce();
    m_multi = curl_multi_init();
    if (m_multi) curl_multi_setopt(m_multi, CURLMOPT_MAX_HOST_CONNECTIONS, kMaxConnectionsPerHost);
    m_worker = std::thread([this] { run(); });
}

HTTPClientCore::~HTTPClientCore()
{
    shutdown();
    if (m_multi) curl_multi_cleanup(m_multi);
}

void HTTPClientCore::shutdown()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_joined) return;
        m_stopping = true;
        m_joined = true;
    }
    wake();
    if (m_worker.joinable()) m_worker.join();
}

void HTTPClientCore::wake()
{
    if (m_multi) curl_multi_wakeup(m_multi);
}

std::shared_ptr<HTTPTask> HTTPClientCore::submit(HTTPRequest request, HTTPTask::Completion completion,
                                                 HTTPTask::Progress progress, HTTPTask::DeliveryMode delivery)
{
    auto task = std::make_shared<HTTPTask>(HTTPTask::Key(), m_nextIdentifier++, std::move(completion),
                                           std::move(progress), weak_from_this(), delivery);
    bool accepted = false;
    {
        std::lock_guard lock(m_mutex);
        if (!m_stopping) {
            m_pending.push_back({ task, std::move(request) });
            accepted = true;
        }
    }
    if (accepted)
        wake();
    else
        task->cancel();
    return task;
}

void HTTPClientCore::run()
{
    pthread_setname_np(pthread_self(), "HTTPClient");
    if (!m_multi) {
        cancelEverything();
        return;
    }
    for (;;) {
        std::vector<Pending> pending;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping) break;
            pending.swap(m_pending);
        }
        for (auto& item : pending) startTransfer(std::move(item));
        dropCancelledTransfers();

        int running = 0;
        curl_multi_perform(m_multi, &running);
        collectFinishedTransfers();

        curl_multi_poll(m_multi, nullptr, 0, kPollMilliseconds, nullptr);
    }
    cancelEverything();
}

void HTTPClientCore::cancelEverything()
{
    std::vector<Pending> pending;
    {
        std::lock_guard lock(m_mutex);
        pending.swap(m_pending);
    }
    for (auto& item : pending) item.task->cancel();
    for (auto& transfer : m_active) {
        if (m_multi) curl_multi_remove_handle(m_multi, transfer->easy);
        transfer->task->cancel();
    }
    m_active.clear();
}

void HTTPClientCore::startTransfer(Pending pending)
{
    if (pending.task->isFinished()) return; // cancelled before it started

    auto transfer = std::make_unique<Transfer>();
    transfer->task = std::move(pending.task);
    transfer->request = std::move(pending.request);
    const HTTPRequest& request = transfer->request;

    auto fail = [&](HTTPErrorCode code, std::string message) {
        HTTPResult result;
        result.error = HTTPError { code, std::move(message), 0, {} };
        transfer->task->finish(std::move(result));
    };

    transfer->easy = curl_easy_init();
    if (!transfer->easy) return fail(HTTPErrorCode::Unknown, "HTTPClient: no transfer handle");
    CURL* easy = transfer->easy;

    const std::string url = request.method == HTTPMethod::Get
        ? FormEncoding::urlWithQuery(request.url, request.fields)
        : request.url;
    if (url.empty() || curl_easy_setopt(easy, CURLOPT_URL, url.c_str()) != CURLE_OK)
        return fail(HTTPErrorCode::BadURL, "HTTPClient: bad URL");

    bool ok = true;
    auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK; };
    // Certificate and host verification keep libcurl's defaults: on.
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // A GET is safe to repeat and follows redirects. A POST never does: a 307 or 308
    // would send its body again, after a server that may have acted on the first copy;
    // the redirect is its answer, a status outside 200-299 like any other.
    set(CURLOPT_FOLLOWLOCATION, request.method == HTTPMethod::Get ? 1L : 0L);
    set(CURLOPT_MAXREDIRS, kMaxRedirects);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_TIMEOUT_MS, timeoutMilliseconds(request.timeoutInterval));
    set(CURLOPT_ERRORBUFFER, transfer->errorBuffer.data());
    set(CURLOPT_PRIVATE, static_cast<void*>(transfer.get()));
    set(CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(transfer.get()));
    set(CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(transfer.get()));

    if (request.method == HTTPMethod::Get) {
        set(CURLOPT_HTTPGET, 1L);
    } else if (request.file) {
        transfer->mime = curl_mime_init(easy);
        if (!transfer->mime) return fail(HTTPErrorCode::Unknown, "HTTPClient: no multipart body");
        for (const auto& [name, value] : request.fields) {
            curl_mimepart* part = curl_mime_addpart(transfer->mime);
            ok = ok && part && curl_mime_name(part, name.c_str()) == CURLE_OK
                && curl_mime_data(part, value.data(), value.size()) == CURLE_OK;
        }
        const FilePart& file = *request.file;
        curl_mimepart* part = curl_mime_addpart(transfer->mime);
        ok = ok && part && curl_mime_name(part, file.fieldName.c_str()) == CURLE_OK
            && curl_mime_filename(part, file.fileName.c_str()) == CURLE_OK
            && curl_mime_type(part, file.mimeType.empty() ? "application/octet-stream" : file.mimeType.c_str()) == CURLE_OK
            && curl_mime_data(part, file.bytes.data(), file.bytes.size()) == CURLE_OK;
        set(CURLOPT_MIMEPOST, transfer->mime);
    } else {
        const std::string body = FormEncoding::encode(request.fields);
        set(CURLOPT_POST, 1L);
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        set(CURLOPT_COPYPOSTFIELDS, body.c_str());
        transfer->headers = curl_slist_append(transfer->headers, "Content-Type: application/x-www-form-urlencoded");
    }
    if (request.method == HTTPMethod::Post) {
        // NOTE: a POST changes the server's state, so it is sent once or not at all.
        // libcurl sends a request again by itself, on a new connection, when a reused
        // connection closes before any byte of the answer; the server may well have
        // acted on the first copy. On a connection of its own the request has no such
        // second copy: a connection that dies before the answer is the caller's
        // NetworkConnectionLost. GETs keep reusing connections, their repeat is harmless.
        set(CURLOPT_FRESH_CONNECT, 1L);
        // No "Expect: 100-continue" round trip before larger bodies.
        transfer->headers = curl_slist_append(transfer->headers, "Expect:");
        set(CURLOPT_HTTPHEADER, transfer->headers);
    }
    if (!ok) return fail(HTTPErrorCode::Unknown, "HTTPClient: the request could not be set up");

    if (curl_multi_add_handle(m_multi, easy) != CURLM_OK)
        return fail(HTTPErrorCode::Unknown, "HTTPClient: the transfer could not start");
    m_active.push_back(std::move(transfer));
}

void HTTPClientCore::dropCancelledTransfers()
{
    std::erase_if(m_active, [this](const std::unique_ptr<Transfer>& transfer) {
        if (!transfer->task->isFinished()) return false;
        curl_multi_remove_handle(m_multi, transfer->easy);
        return true;
    });
}

void HTTPClientCore::collectFinishedTransfers()
{
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* easy = message->easy_handle;
        const CURLcode code = message->data.result;
        curl_multi_remove_handle(m_multi, easy);

        const auto it = std::find_if(m_active.begin(), m_active.end(),
                                     [easy](const std::unique_ptr<Transfer>& transfer) { return transfer->easy == easy; });
        if (it == m_active.end()) continue;
        std::unique_ptr<Transfer> transfer = std::move(*it);
        m_active.erase(it);
        if (transfer->task->isFinished()) continue; // cancelled meanwhile

        HTTPResult result;
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        char* effectiveURL = nullptr;
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effectiveURL);
        transfer->response.statusCode = status;
        transfer->response.url = effectiveURL ? effectiveURL : transfer->request.url;

        std::optional<HTTPError> error;
        if (code != CURLE_OK) {
            const HTTPErrorCode errorCode = transfer->bodyTooLarge ? HTTPErrorCode::ResponseTooLarge : codeFor(code);
            std::string message(HTTPError::nameOf(errorCode));
            // libcurl's detail names the host and port at most, never the query or body.
            const std::string_view detail(transfer->errorBuffer.data());
            message += ": ";
            message += detail.empty() ? std::string_view(curl_easy_strerror(code)) : detail;
            error = HTTPError { errorCode, std::move(message), status, {} };
        } else if (status < 200 || status > 299) {
            error = HTTPError { HTTPErrorCode::BadServerResponse,
                                "bad server response: status " + std::to_string(status), status, {} };
        } else if (!isAcceptable(transfer->response, transfer->request.acceptableContentTypes.value_or(std::vector<std::string>()))) {
            const std::string type = transfer->response.mimeType();
            error = HTTPError { HTTPErrorCode::UnacceptableContentType,
                                "unacceptable content type: " + (type.empty() ? std::string("none") : type), status, {} };
        } else {
            transfer->reportProgress(true);
        }
        if (error) error->body = transfer->response.body;
        result.response = std::move(transfer->response);
        result.error = std::move(error);
        transfer->task->finish(std::move(result));
    }
}

} // namespace net::detail
