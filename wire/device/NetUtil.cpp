/*
 * Creates non-blocking, close-on-exec IPv4 sockets for TCP and UDP. ParseIPv4 turns address text
 * into network byte order, and MakeAddress pairs that number with a host-order port for the calls
 * that take a sockaddr. A returned descriptor belongs to the caller, who must close it. Connect
 * failures are reported as a result code, listen and bind failures as text.
 */
#include "NetUtil.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "DeviceProtocol.h"

namespace devproto {

namespace {
sockaddr_in MakeAddress(uint32_t address, int port)
{
    // Only the port is converted: the address is already in network byte order, and a second swap
    // would reverse it on little-endian hosts.
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(uint16_t(port));
    sa.sin_addr.s_addr = address;
    return sa;
}
}  // namespace

bool ParseIPv4(const std::string& text, uint32_t* address)
{
    in_addr a{};
    // inet_pton returns 1 only for a complete dotted address, so a host name fails here and
    // `*address` keeps its old value.
    if (inet_pton(AF_INET, text.c_str(), &a) != 1)
        return false;
    *address = a.s_addr;
    return true;
}

std::string FormatIPv4(uint32_t address)
{
    in_addr a{};
    a.s_addr = address;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

int ConnectTcp(const std::string& address, int port, int timeoutMs, int32_t* result)
{
    uint32_t ip = 0;
    if (!ParseIPv4(address, &ip) || port <= 0 || port > 65535) {
        *result = kErrBadArgument;
        return -1;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *result = kErrNotFound;
        return -1;
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const sockaddr_in sa = MakeAddress(ip, port);
    // A non-blocking connect normally reports EINPROGRESS and finishes later, but it may also
    // succeed at once.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0)
        return fd;
    if (errno != EINPROGRESS) {
        ::close(fd);
        *result = kErrNotFound;
        return -1;
    }
    pollfd p{fd, POLLOUT, 0};
    int n;
    do {
        // A negative timeout would make poll wait for ever, so it becomes 0, a single check.
        n = ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
    } while (n < 0 && errno == EINTR);
    if (n == 0) {
        ::close(fd);
        *result = kErrTimeout;
        return -1;
    }
    int error = 0;
    socklen_t length = sizeof error;
    // Writability only says that the attempt has ended. SO_ERROR tells how: 0 for connected,
    // otherwise a code such as ECONNREFUSED.
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
    if (n < 0 || error != 0) {
        ::close(fd);
        *result = kErrNotFound;
        return -1;
    }
    return fd;
}

int ListenTcp(const std::string& address, int port, std::string* error)
{
    uint32_t ip = 0;
    if (!ParseIPv4(address, &ip)) {
        *error = "not an IPv4 address: " + address;
        return -1;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int one = 1;
    // Has to precede bind. It lets a restarted listener take its port again while old connections
    // are still in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const sockaddr_in sa = MakeAddress(ip, port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, 64) != 0) {
        *error = "cannot listen on " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

int AcceptTcp(int listenFd)
{
    // On Linux an accepted socket does not inherit the listener's non-blocking mode, so both flags
    // are asked for again.
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) {
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    return fd;
}

int OpenUdp(const std::string& address, int port, bool broadcast, std::string* error)
{
    uint32_t ip = 0;
    if (!ParseIPv4(address, &ip)) {
        *error = "not an IPv4 address: " + address;
        return -1;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Without this option Linux refuses a send to a broadcast address with EACCES.
    if (broadcast)
        setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    const sockaddr_in sa = MakeAddress(ip, port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
        *error = "cannot bind UDP " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

bool SendDatagram(int fd, uint32_t address, int port, const void* data, size_t size)
{
    const sockaddr_in sa = MakeAddress(address, port);
    // A datagram is queued whole or not at all. True means that the local system took it, not that
    // it arrived.
    return ::sendto(fd, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) ==
           ssize_t(size);
}

}  // namespace devproto
