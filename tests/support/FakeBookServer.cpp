#include "tests/support/FakeBookServer.h"

#include "core/QMCipher.h"
#include "core/QMConfig.h"
#include "core/QMEnvelope.h"
#include "server/AnswerJitter.h"
#include "server/HttpDate.h"
#include "platform/foundation/Clock.h"
#include "server/ThreadsOnDemand.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <atomic>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <strings.h>

namespace test {

namespace {
// The due times of the answers every fake holds back by the manual clock.
std::mutex g_heldMutex;
std::multiset<ns::TimeInterval> g_heldUntil;
// The answers every fake holds back for its test (see FakeBookServer::hold).
std::atomic<size_t> g_heldByTest{0};
} // namespace

std::chrono::milliseconds FakeBookServer::answerJitter()
{
    return server::answerJitter();
}

size_t FakeBookServer::answersHeldByTest()
{
    return g_heldByTest.load();
}

size_t FakeBookServer::answersHeldByClock()
{
    // An answer whose time has come counts as on its way, even before its thread wakes.
    const ns::TimeInterval now = ns::now();
    std::lock_guard lock(g_heldMutex);
    return static_cast<size_t>(std::distance(g_heldUntil.upper_bound(now), g_heldUntil.end()));
}

void FakeBookServer::holdUntilTheClockReaches(ns::TimeInterval due, std::stop_token stop)
{
    if (!ns::clock()->isManual()) return;
    std::multiset<ns::TimeInterval>::iterator held;
    {
        std::lock_guard lock(g_heldMutex);
        held = g_heldUntil.insert(due);
    }
    for (;;) {
        const std::uint64_t seen = ns::clockMoves();
        if (ns::now() >= due || !ns::waitForClockMove(stop, seen)) break;
    }
    std::lock_guard lock(g_heldMutex);
    g_heldUntil.erase(held);
}

FakeAnswer FakeAnswer::envelope(std::string_view code, std::string_view tip, nlohmann::json data)
{
    return encipheredJSON({{"code", code}, {"tip", tip}, {"data", std::move(data)}});
}

FakeAnswer FakeAnswer::success(nlohmann::json data)
{
    return envelope(kResultCodeSuccess, "", std::move(data));
}

FakeAnswer FakeAnswer::failure(std::string_view code, std::string_view tip)
{
    return envelope(code, tip);
}

FakeAnswer FakeAnswer::encipheredJSON(const nlohmann::json& value)
{
    return enciphered(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

FakeAnswer FakeAnswer::enciphered(std::string text)
{
    FakeAnswer answer;
    answer.body = std::move(text);
    answer.encipher = true;
    return answer;
}

FakeAnswer FakeAnswer::raw(std::string body)
{
    FakeAnswer answer;
    answer.body = std::move(body);
    return answer;
}

FakeAnswer FakeAnswer::withStatus(int code) const
{
    FakeAnswer copy = *this;
    copy.status = code;
    return copy;
}

FakeAnswer FakeAnswer::withDelay(std::chrono::milliseconds wait) const
{
    FakeAnswer copy = *this;
    copy.delay = wait;
    return copy;
}

FakeAnswer FakeAnswer::withSilence(std::chrono::milliseconds wait) const
{
    FakeAnswer copy = *this;
    copy.silence = wait;
    return copy;
}

FakeAnswer FakeAnswer::withContentType(std::string type) const
{
    FakeAnswer copy = *this;
    copy.contentType = std::move(type);
    return copy;
}

std::string FakeRequest::field(const std::string& name) const
{
    const auto found = form.find(name);
    return found == form.end() ? std::string() : found->second;
}

std::string FakeRequest::header(std::string_view name) const
{
    for (const auto& [key, value] : headers)
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) return value;
    return {};
}

FakeBookServer::FakeBookServer()
    : FakeBookServer(kAESPassPhrase())
{
}

FakeBookServer::FakeBookServer(std::string passPhrase)
    : m_passPhrase(std::move(passPhrase))
    , m_http(std::make_unique<httplib::Server>())
{
    // One request per connection: a client's idle kept-alive connection would hold up
    // the destructor until it timed out.
    m_http->set_keep_alive_max_count(1);
    m_http->new_task_queue = [] { return new server::ThreadsOnDemand; };
    // httplib's default also sets SO_REUSEPORT, under which two fakes of parallel test
    // runs could be given the same port.
    m_http->set_socket_options([](socket_t socket) {
        int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });

    auto record = [](const httplib::Request& request, server::RequestForm form) {
        FakeRequest recorded;
        recorded.method = request.method;
        recorded.path = normalizedPath(request.path);
        recorded.form = std::move(form.fields);
        recorded.files = std::move(form.files);
        recorded.body = std::move(form.body);
        for (const auto& [name, value] : request.headers) recorded.headers.emplace_back(name, value);
        return recorded;
    };
    m_http->Post(".*", [this, record](const httplib::Request& request, httplib::Response& response,
                                      const httplib::ContentReader& reader) {
        const FakeAnswer answer = reply(record(request, server::RequestForm::read(request, reader)));
        response.set_header("Date", server::httpDate(static_cast<std::int64_t>(ns::now() + m_clockAhead)));
        response.status = answer.status;
        response.set_content(answer.body, answer.contentType);
    });
    m_http->Get(".*", [this, record](const httplib::Request& request, httplib::Response& response) {
        // A GET's query fields are its form.
        server::RequestForm query;
        for (const auto& [name, value] : request.params) query.fields[name] = value;
        const FakeAnswer answer = reply(record(request, std::move(query)));
        response.set_header("Date", server::httpDate(static_cast<std::int64_t>(ns::now() + m_clockAhead)));
        response.status = answer.status;
        response.set_content(answer.body, answer.contentType);
    });

    m_port = m_http->bind_to_any_port("127.0.0.1");
    if (m_port <= 0) throw std::runtime_error("FakeBookServer: cannot bind a port on 127.0.0.1");
    auto ended = std::make_shared<std::atomic<bool>>(false);
    m_thread = std::thread([this, ended] {
        m_http->listen_after_bind();
        *ended = true;
    });
    // A stop before the accept loop runs would be lost; the socket already listens, so
    // waiting here refuses no connection.
    while (!m_http->is_running() && !*ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!m_http->is_running()) {
        m_thread.join();
        throw std::runtime_error("FakeBookServer: the server stopped at once");
    }
}

FakeBookServer::~FakeBookServer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_http->stop();
    if (m_thread.joinable()) m_thread.join();
}

std::string FakeBookServer::baseURL() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

std::string FakeBookServer::normalizedPath(std::string_view path)
{
    while (path.starts_with('/')) path.remove_prefix(1);
    return std::string(path);
}

FakeAnswer FakeBookServer::reply(const FakeRequest& request)
{
    Responder responder;
    // A delay counts from the request's arrival, read before the request is counted: a
    // test that waits for the request and then moves the clock must find it held already.
    const ns::TimeInterval arrived = ns::now();
    int holder = 0;
    {
        std::lock_guard lock(m_mutex);
        if (auto found = m_routes.find(request.path); found != m_routes.end())
            responder = found->second;
        else
            responder = m_fallback;
        m_requests.push_back(request);
        // Held from the moment it is counted, as a delay is: a test that waits for the
        // request finds it held already.
        holder = startHolding(request);
    }
    m_changed.notify_all();
    if (holder) waitWhileHeld(holder);

    if (!responder) return FakeAnswer::raw("").withStatus(404).withContentType("text/plain");
    FakeAnswer answer = responder(request);
    if (answer.delay.count() > 0) {
        // The delay passes on the installed clock: a test's manual clock holds the answer
        // back until the test moves the clock past it (the clock wakes nobody, so this
        // thread looks every few milliseconds); the system clock is waited out.
        std::unique_lock lock(m_mutex);
        if (ns::clock()->isManual()) {
            // (A microsecond early: moving the clock on in steps that add up to the delay
            // must reach it, whatever the rounding of the sum.)
            const ns::TimeInterval due =
                arrived + std::chrono::duration<double>(answer.delay).count() - 1e-6;
            std::multiset<ns::TimeInterval>::iterator held;
            {
                std::lock_guard heldLock(g_heldMutex);
                held = g_heldUntil.insert(due);
            }
            while (!m_stopping && ns::now() < due) m_changed.wait_for(lock, std::chrono::milliseconds(2));
            std::lock_guard heldLock(g_heldMutex);
            g_heldUntil.erase(held);
        } else {
            m_changed.wait_for(lock, answer.delay, [this] { return m_stopping; });
        }
    }
    if (answer.silence.count() > 0) {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, answer.silence, [this] { return m_stopping; });
    }
    if (const auto jitter = answerJitter(); jitter.count() > 0) {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, jitter, [this] { return m_stopping; });
    }
    if (answer.encipher) {
        answer.body = QMEncipherText(answer.body, m_passPhrase);
        answer.encipher = false;
    }
    return answer;
}

void FakeBookServer::route(std::string path, FakeAnswer answer)
{
    route(std::move(path), [answer = std::move(answer)](const FakeRequest&) { return answer; });
}

void FakeBookServer::routeEverything(FakeAnswer answer)
{
    std::lock_guard lock(m_mutex);
    m_fallback = [answer = std::move(answer)](const FakeRequest&) { return answer; };
}

void FakeBookServer::route(std::string path, Responder responder)
{
    std::lock_guard lock(m_mutex);
    m_routes[normalizedPath(path)] = std::move(responder);
}

void FakeBookServer::routeSequence(std::string path, std::vector<FakeAnswer> answers)
{
    if (answers.empty()) {
        removeRoute(std::move(path));
        return;
    }
    auto next = std::make_shared<std::atomic<size_t>>(0);
    route(std::move(path), [answers = std::move(answers), next](const FakeRequest&) {
        const size_t index = next->fetch_add(1);
        return answers[std::min(index, answers.size() - 1)];
    });
}

void FakeBookServer::removeRoute(std::string path)
{
    std::lock_guard lock(m_mutex);
    m_routes.erase(normalizedPath(path));
}

std::vector<FakeRequest> FakeBookServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<FakeRequest> FakeBookServer::requestsTo(std::string_view path) const
{
    const std::string wanted = normalizedPath(path);
    std::lock_guard lock(m_mutex);
    std::vector<FakeRequest> out;
    for (const auto& request : m_requests)
        if (request.path == wanted) out.push_back(request);
    return out;
}

const FakeRequest& SeenRequest::operator*() const
{
    if (has_value()) return std::optional<FakeRequest>::operator*();
    ADD_FAILURE() << "no request to " << m_path << " has arrived";
    static const FakeRequest none;
    return none;
}

SeenRequest FakeBookServer::lastRequestTo(std::string_view path) const
{
    const std::string wanted = normalizedPath(path);
    std::lock_guard lock(m_mutex);
    for (auto it = m_requests.rbegin(); it != m_requests.rend(); ++it)
        if (it->path == wanted) return {*it, path};
    return {std::nullopt, path};
}

size_t FakeBookServer::requestCount() const
{
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

size_t FakeBookServer::requestCount(std::string_view path) const
{
    return requestsTo(path).size();
}

void FakeBookServer::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

FakeBookServer::Hold FakeBookServer::hold(RequestFilter which)
{
    std::lock_guard lock(m_mutex);
    const int id = ++m_nextHold;
    m_holds[id].which = std::move(which);
    return Hold(*this, id);
}

FakeBookServer::Hold FakeBookServer::hold(std::string_view path)
{
    return hold([wanted = normalizedPath(path)](const FakeRequest& request) { return request.path == wanted; });
}

void FakeBookServer::Hold::release()
{
    if (!m_server) return;
    {
        std::lock_guard lock(m_server->m_mutex);
        // The answers let go stop being excused at once, not when their threads wake:
        // until then a settle would take them for held and run the clock on.
        if (const auto found = m_server->m_holds.find(m_id); found != m_server->m_holds.end()) {
            g_heldByTest -= found->second.waiting;
            m_server->m_holds.erase(found);
        }
    }
    m_server->m_changed.notify_all();
}

size_t FakeBookServer::Hold::held() const
{
    if (!m_server) return 0;
    std::lock_guard lock(m_server->m_mutex);
    const auto found = m_server->m_holds.find(m_id);
    return found == m_server->m_holds.end() ? 0 : found->second.waiting;
}

int FakeBookServer::startHolding(const FakeRequest& request)
{
    for (auto& [id, hold] : m_holds)
        if (hold.which && hold.which(request)) {
            ++hold.waiting;
            ++g_heldByTest;
            return id;
        }
    return 0;
}

void FakeBookServer::waitWhileHeld(int holder)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_stopping || !m_holds.count(holder); });
    // A release has already counted it out; a stopping server counts it out here.
    if (const auto found = m_holds.find(holder); found != m_holds.end()) {
        --g_heldByTest;
        --found->second.waiting;
    }
}

bool FakeBookServer::waitForRequests(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_requests.size() >= count; });
}

} // namespace test
