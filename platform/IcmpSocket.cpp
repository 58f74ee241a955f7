/*
 * Opens an ICMP socket, falling back from raw to datagram, and closes it on destruction. Callers
 * tell the outcome by kind(), which stays None when both attempts fail.
 */
#include "IcmpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

IcmpSocket::IcmpSocket()
{
    m_fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (m_fd >= 0) {
        m_kind = Raw;
        return;
    }
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (m_fd >= 0) {
        m_kind = Datagram;
        int on = 1;
        // Time-exceeded and unreachable messages come through the error queue.
        ::setsockopt(m_fd, IPPROTO_IP, IP_RECVERR, &on, sizeof(on));
        return;
    }
    // Reached only when both attempts failed, so this is the datagram attempt's errno, not the raw
    // one's.
    m_openError = errno;
}

IcmpSocket::~IcmpSocket()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

uint16_t IcmpSocket::datagramIdentifier() const
{
    sockaddr_in local{};
    socklen_t len = sizeof(local);
    if (m_kind != Datagram || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &len) != 0)
        return 0;
    return ntohs(local.sin_port);
}

}  // namespace platform
