#include "tests/support/DroppingProxy.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cctype>
#include <optional>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test {

namespace {

// The answers withheld by every proxy of the process, not let go yet.
std::atomic<std::size_t> g_heldBack{0};

std::string normalisedPath(std::string_view path)
{
    while (path.starts_with('/')) path.remove_prefix(1);
    return std::string(path);
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// One whole request from `fd` (head and the body its Content-Length announces); the
// bytes read past it stay in `buffer`. Nothing when the connection ends first.
std::optional<std::string> readRequest(int fd, std::string& buffer)
{
    char chunk[16 * 1024];
    std::size_t headEnd = std::string::npos;
    while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0) return std::nullopt;
        buffer.append(chunk, static_cast<std::size_t>(got));
    }
    std::size_t length = 0;
    std::string_view head(buffer.data(), headEnd);
    for (std::size_t at = head.find("\r\n"); at != std::string_view::npos;) {
        const std::size_t next = head.find("\r\n", at + 2);
        const std::string_view line = head.substr(at + 2, next == std::string_view::npos ? head.npos : next - at - 2);
        if (startsWithNoCase(line, "content-length:")) length = std::stoul(std::string(line.substr(15)));
        at = next;
    }
    const std::size_t total = headEnd + 4 + length;
    while (buffer.size() < total) {
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0) return std::nullopt;
        buffer.append(chunk, static_cast<std::size_t>(got));
    }
    std::string request = buffer.substr(0, total);
    buffer.erase(0, total);
    return request;
}

int connectLoopback(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

// The server's whole answer to `request`, sent on a connection of its own that the
// server closes after it.
std::optional<std::string> askUpstream(int port, const std::string& request)
{
    const int fd = connectLoopback(port);
    if (fd < 0) return std::nullopt;
    const std::size_t lineEnd = request.find("\r\n");
    const std::string closing = request.substr(0, lineEnd + 2) + "Connection: close\r\n" + request.substr(lineEnd + 2);
    std::string answer;
    if (writeAll(fd, closing)) {
        char chunk[16 * 1024];
        for (ssize_t got; (got = ::recv(fd, chunk, sizeof chunk, 0)) > 0;) answer.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    if (answer.empty()) return std::nullopt;
    return answer;
}

// The answer without its "Connection" header, so that the client keeps the connection.
std::string keptAlive(const std::string& answer)
{
    const std::size_t headEnd = answer.find("\r\n\r\n");
    if (headEnd == std::string::npos) return answer;
    std::string out;
    std::size_t at = 0;
    while (at < headEnd) {
        const std::size_t next = answer.find("\r\n", at);
        const std::string_view line(answer.data() + at, next - at);
        if (!startsWithNoCase(line, "connection:")) out.append(line).append("\r\n");
        at = next + 2;
    }
    out.append("\r\n").append(answer, headEnd + 4);
    return out;
}

// A 502 without a body, with the Date `date` gives when there is one.
std::string badGateway(const std::function<std::string()>& date)
{
    const std::string stamped = date ? "Date: " + date() + "\r\n" : std::string();
    return "HTTP/1.1 502 Bad Gateway\r\n" + stamped + "Content-Length: 0\r\n\r\n";
}

// A server down for maintenance, its front end answering in its place.
constexpr std::string_view kUnavailable = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n";

// A redirect to the address `request` asked, as a server behind a moved front end may
// answer after it acted: a client that follows sends the change again.
std::string redirectToSame(const std::string& request)
{
    const std::size_t start = request.find(' ') + 1;
    const std::string target = request.substr(start, request.find(' ', start) - start);
    return "HTTP/1.1 307 Temporary Redirect\r\nLocation: " + target + "\r\nContent-Length: 0\r\n\r\n";
}

// `request` asked of `path` instead ("module/action"), its head and body kept.
std::string askedOf(const std::string& request, const std::string& path)
{
    const std::size_t start = request.find(' ') + 1;
    const std::size_t end = request.find_first_of(" ?", start);
    return request.substr(0, start) + "/" + path + request.substr(end);
}

// The answer with `body` in place of its own, the length told anew.
std::string withBody(const std::string& answer, const std::string& body)
{
    const std::size_t headEnd = answer.find("\r\n\r\n");
    if (headEnd == std::string::npos) return answer;
    std::string out;
    std::size_t at = 0;
    while (at < headEnd) {
        const std::size_t next = answer.find("\r\n", at);
        const std::string_view line(answer.data() + at, next - at);
        if (!startsWithNoCase(line, "content-length:") && !startsWithNoCase(line, "transfer-encoding:"))
            out.append(line).append("\r\n");
        at = next + 2;
    }
    out.append("Content-Length: ").append(std::to_string(body.size())).append("\r\n\r\n").append(body);
    return out;
}

// The answer with the first half of its body, and a length that says so: a sound
// transport carrying an answer that holds no whole envelope.
std::string cutShort(const std::string& answer)
{
    const std::size_t headEnd = answer.find("\r\n\r\n");
    if (headEnd == std::string::npos) return answer;
    return withBody(answer, answer.substr(headEnd + 4, (answer.size() - headEnd - 4) / 2));
}

} // namespace

DroppingProxy::DroppingProxy(int upstreamPort)
    : m_upstreamPort(upstreamPort)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listener, 64) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (m_listener >= 0) ::close(m_listener);
        throw std::runtime_error("DroppingProxy: no port on 127.0.0.1");
    }
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

DroppingProxy::~DroppingProxy()
{
    {
        std::lock_guard lock(m_requestsMutex);
        m_stopping = true;
    }
    m_requestCame.notify_all();
    ::shutdown(m_listener, SHUT_RDWR);
    m_acceptor.join();
    ::close(m_listener);
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(m_mutex);
        for (const int fd : m_clients) ::shutdown(fd, SHUT_RDWR);
        workers.swap(m_workers);
    }
    for (auto& worker : workers) worker.join();
}

std::string DroppingProxy::baseURL() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

void DroppingProxy::loseAnswers(std::string_view path, Loss loss, int times)
{
    std::lock_guard lock(m_mutex);
    auto& losses = m_losses[normalisedPath(path)];
    losses.insert(losses.end(), static_cast<std::size_t>(std::max(times, 0)), loss);
}

void DroppingProxy::forgetLosses()
{
    std::lock_guard lock(m_mutex);
    m_losses.clear();
    m_lossesAfter.clear();
}

void DroppingProxy::spareAnswers(std::string_view path, int times)
{
    std::lock_guard lock(m_mutex);
    m_spared[normalisedPath(path)] += std::max(times, 0);
}

void DroppingProxy::dropAnswers(std::string_view path, int times)
{
    loseAnswers(path, Loss::Closed, times);
}

void DroppingProxy::setForeignPath(std::string_view path)
{
    std::lock_guard lock(m_mutex);
    m_foreignPath = normalisedPath(path);
}

void DroppingProxy::setBareBody(std::string body)
{
    std::lock_guard lock(m_mutex);
    m_bareBody = std::move(body);
}

void DroppingProxy::setGatewayDate(std::function<std::string()> date)
{
    std::lock_guard lock(m_mutex);
    m_gatewayDate = std::move(date);
}

void DroppingProxy::loseNextAnswerAfter(std::string_view afterPath, std::string_view path, Loss loss)
{
    std::lock_guard lock(m_mutex);
    m_lossesAfter[normalisedPath(afterPath)] = {normalisedPath(path), loss};
}

void DroppingProxy::releaseWithheld()
{
    {
        // Let go now, before their threads wake: a wait that follows counts them as under
        // way at once.
        std::lock_guard lock(m_requestsMutex);
        m_withheldReleased = true;
        g_heldBack -= m_heldNow;
        m_heldNow = 0;
    }
    m_requestCame.notify_all();
}

std::size_t DroppingProxy::answersWithheld() const
{
    std::lock_guard lock(m_requestsMutex);
    return m_withheld;
}

std::size_t DroppingProxy::answersHeldBack()
{
    return g_heldBack.load();
}

void DroppingProxy::setUnavailableStretch(double seconds, std::function<double()> clock)
{
    std::lock_guard lock(m_mutex);
    m_unavailableSeconds = seconds;
    m_unavailableClock = std::move(clock);
}

void DroppingProxy::setAnsweredHook(std::function<void(const std::string& path)> hook)
{
    std::lock_guard lock(m_mutex);
    m_answeredHook = std::move(hook);
}

std::size_t DroppingProxy::requestCount(std::string_view path) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_seen.find(normalisedPath(path));
    return it == m_seen.end() ? 0 : it->second;
}

bool DroppingProxy::lossTaken() const
{
    std::lock_guard lock(m_mutex);
    return m_lastLossAnswer.has_value();
}

std::vector<std::string> DroppingProxy::answersSinceLastLoss() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> bodies;
    for (const auto& [order, body] : m_delivered)
        if (m_lastLossAnswer && order > *m_lastLossAnswer) bodies.push_back(body);
    return bodies;
}

std::optional<DroppingProxy::Loss> DroppingProxy::takeLoss(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    // While a stretch of maintenance lasts, every request is answered so, and no loss of
    // its path is taken.
    const auto now = [this] { return m_unavailableClock ? m_unavailableClock() : 0.0; };
    if (m_unavailableUntil && now() < *m_unavailableUntil) return Loss::Unavailable;
    auto it = m_losses.find(path);
    if (it == m_losses.end() || it->second.empty()) return std::nullopt;
    if (auto spared = m_spared.find(path); spared != m_spared.end() && spared->second > 0) {
        --spared->second;
        return std::nullopt;
    }
    const Loss loss = it->second.front();
    it->second.erase(it->second.begin());
    if (loss == Loss::Unavailable) m_unavailableUntil = now() + m_unavailableSeconds;
    if (const auto after = m_lossesAfter.find(path); after != m_lossesAfter.end()) {
        m_losses[after->second.first].push_back(after->second.second);
        m_lossesAfter.erase(after);
    }
    return loss;
}

void DroppingProxy::acceptLoop()
{
    while (!m_stopping) {
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0) {
            if (m_stopping) return;
            continue;
        }
        ++m_connections;
        std::lock_guard lock(m_mutex);
        if (m_stopping) {
            ::close(client);
            return;
        }
        m_clients.push_back(client);
        m_workers.emplace_back([this, client] { serve(client); });
    }
}

void DroppingProxy::serve(int client)
{
    std::string buffer;
    while (!m_stopping) {
        const auto request = readRequest(client, buffer);
        if (!request) break;
        const std::size_t start = request->find(' ') + 1;
        const std::size_t end = request->find_first_of(" ?", start);
        const std::string path = normalisedPath(std::string_view(*request).substr(start, end - start));
        {
            std::lock_guard lock(m_mutex);
            ++m_seen[path];
        }
        std::size_t number = 0;
        {
            std::lock_guard lock(m_requestsMutex);
            number = ++m_requests;
        }
        m_requestCame.notify_all();
        // A request that comes while a change waits at the gateway, from the second after
        // it on, goes only once that change has been passed on.
        {
            std::unique_lock lock(m_requestsMutex);
            m_requestCame.wait(lock, [&] { return m_stopping || !m_lateWaiting || number < m_lateBefore; });
        }
        const auto loss = takeLoss(path);
        if (loss == Loss::GatewayLate) {
            {
                std::lock_guard lock(m_requestsMutex);
                m_lateWaiting = true;
                m_lateBefore = number + 2;
            }
            (void)writeAll(client, "HTTP/1.1 504 Gateway Timeout\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
            {
                std::unique_lock lock(m_requestsMutex);
                m_requestCame.wait(lock, [&] { return m_stopping || m_requests.load() >= number + 2; });
            }
            if (!m_stopping && askUpstream(m_upstreamPort, *request)) {
                std::lock_guard lock(m_mutex);
                m_lastLossAnswer = ++m_answersIn;
            }
            {
                std::lock_guard lock(m_requestsMutex);
                m_lateWaiting = false;
            }
            m_requestCame.notify_all();
            break;
        }
        std::string foreignPath, bareBody;
        std::function<void(const std::string&)> answeredHook;
        std::function<std::string()> gatewayDate;
        {
            std::lock_guard lock(m_mutex);
            foreignPath = m_foreignPath;
            bareBody = m_bareBody;
            gatewayDate = m_gatewayDate;
            answeredHook = m_answeredHook;
        }
        // Nothing until the client gives up (or the proxy stops).
        const auto untilGivenUp = [&] {
            while (!m_stopping) {
                pollfd watched{client, POLLIN, 0};
                if (::poll(&watched, 1, 100) > 0) break;
            }
        };
        if (loss == Loss::Held || loss == Loss::HeldOver) {
            // The request reaches the server only after the client gave it up; held over,
            // only once another request came after that.
            if (loss == Loss::HeldOver && answeredHook) answeredHook(path);
            untilGivenUp();
            if (loss == Loss::HeldOver) {
                std::unique_lock lock(m_requestsMutex);
                const std::size_t before = m_requests.load();
                m_requestCame.wait(lock, [&] { return m_stopping || m_requests.load() != before; });
            }
            if (!m_stopping && askUpstream(m_upstreamPort, *request)) {
                std::lock_guard lock(m_mutex);
                m_lastLossAnswer = ++m_answersIn;
            }
            break;
        }
        // Down for maintenance: the server never hears of it.
        if (loss == Loss::Unavailable) {
            {
                std::lock_guard lock(m_mutex);
                m_lastLossAnswer = m_answersIn;
            }
            if (!writeAll(client, kUnavailable)) break;
            continue;
        }
        // Lost on the way: the server never hears of it, and no byte comes back.
        if (loss == Loss::Unsent) {
            std::lock_guard lock(m_mutex);
            m_lastLossAnswer = m_answersIn;
            break;
        }
        // The server never hears of a request answered by another path's answer alone.
        auto answer = loss == Loss::ForeignUnsent ? std::optional<std::string>(std::string()) : askUpstream(m_upstreamPort, *request);
        if (answer && (loss == Loss::Foreign || loss == Loss::ForeignUnsent))
            answer = askUpstream(m_upstreamPort, askedOf(*request, foreignPath));
        if (!answer) break;
        // A withheld answer is late, not lost: it goes back whole once let go.
        const bool lost = loss && loss != Loss::Withheld;
        std::size_t order = 0;
        {
            std::lock_guard lock(m_mutex);
            order = ++m_answersIn;
            if (lost) m_lastLossAnswer = order;
        }
        if (loss == Loss::Withheld) {
            std::unique_lock lock(m_requestsMutex);
            ++m_withheld;
            if (!m_withheldReleased) {
                ++m_heldNow;
                ++g_heldBack;
                m_requestCame.wait(lock, [&] { return m_stopping || m_withheldReleased; });
                if (!m_withheldReleased) {
                    --m_heldNow;
                    --g_heldBack;
                }
            }
        }
        if (lost && loss != Loss::ForeignUnsent && answeredHook) answeredHook(path);
        if (loss == Loss::Closed) break; // the connection closes with no byte of the answer
        if (loss == Loss::Late) {
            untilGivenUp();
            break;
        }
        const std::string sent = loss == Loss::Cut          ? cutShort(keptAlive(*answer))
                                 : loss == Loss::BadGateway ? badGateway(gatewayDate)
                                 : loss == Loss::Redirect   ? redirectToSame(*request)
                                 : loss == Loss::Bare       ? withBody(keptAlive(*answer), bareBody)
                                                            : keptAlive(*answer);
        if (!writeAll(client, sent)) break;
        if (!lost) {
            // Only what may follow a loss is kept: an answer given after none is no answer to one.
            const std::size_t headEnd = sent.find("\r\n\r\n");
            std::lock_guard lock(m_mutex);
            if (m_lastLossAnswer && headEnd != std::string::npos) m_delivered.emplace_back(order, sent.substr(headEnd + 4));
        }
    }
    std::lock_guard lock(m_mutex);
    std::erase(m_clients, client);
    ::close(client);
}

} // namespace test
