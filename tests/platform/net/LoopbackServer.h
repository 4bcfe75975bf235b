#pragma once
// A cpp-httplib server on 127.0.0.1 with an ephemeral port, run on a thread of its own
// for the length of a test, and a gate its handlers can hold an answer at until the
// test opens it.
#include "platform/foundation/RunLoop.h"
#include "server/ThreadsOnDemand.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nettest {

class Gate {
public:
    // Waits until open() or `limit` passes; true when opened. The main run loop is
    // woken, so a test running it until waiting() changes sees the change.
    bool wait(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        ns::RunLoop::main()->post([] {});
        return m_cv.wait_for(lock, limit, [this] { return m_open; });
    }
    void open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_cv.notify_all();
    }
    int waiting() const
    {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
    int m_waiting = 0;
};

// A port on 127.0.0.1 where nothing listens: bound, never listened on, closed again.
inline int closedLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0) ::close(fd);
    return port;
}

class LoopbackServer {
public:
    explicit LoopbackServer(const std::function<void(httplib::Server&)>& routes,
                            std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : m_server(std::move(server))
    {
        // Answers go out at once; with Nagle's rule a reused connection waits for the
        // client's delayed acknowledgement (~40 ms) between header and body.
        m_server->set_tcp_nodelay(true);
        m_server->new_task_queue = [] { return new server::ThreadsOnDemand; };
        routes(*m_server);
        m_port = m_server->bind_to_any_port("127.0.0.1");
        if (m_port <= 0) throw std::runtime_error("LoopbackServer: no port on 127.0.0.1");
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        // stop() only reaches a server that runs.
        while (!m_server->is_running()) std::this_thread::yield();
    }
    ~LoopbackServer()
    {
        m_server->stop();
        m_thread.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return m_port; }
    std::string url(const std::string& path, const std::string& scheme = "http") const
    {
        return scheme + "://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    std::unique_ptr<httplib::Server> m_server;
    int m_port = 0;
    std::thread m_thread;
};

} // namespace nettest
