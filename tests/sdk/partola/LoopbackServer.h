#pragma once
// A TCP listener on a loopback address for the peers the tests of Partola
// script.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

// Its own thread accepts one connection at a time, hands it to `serve` and
// closes it once `serve` returns. `serve` is told when the server stops, so
// that a connection it keeps open can give up.
class LoopbackServer {
public:
    using Serve = std::function<void(int fd, const std::atomic<bool>& stopping)>;

    LoopbackServer(const char* address, Serve serve) : m_serve(std::move(serve))
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        m_bound = ::inet_pton(AF_INET, address, &a.sin_addr) == 1 &&
                  ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(m_listen, 16) == 0;
        socklen_t length = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &length);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~LoopbackServer()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool bound() const { return m_bound; }
    int port() const { return m_port; }

private:
    void Run()
    {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0)
                continue;
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            m_serve(fd, m_stop);
            ::close(fd);
        }
    }

    Serve m_serve;
    int m_listen = -1;
    int m_port = 0;
    bool m_bound = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
