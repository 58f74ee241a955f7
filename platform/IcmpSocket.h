#pragma once
// An ICMP echo socket of the operating system: a raw socket where the process
// may open one, else the unprivileged ICMP datagram socket.
//
// Raw sockets deliver every ICMP packet of the host with its IP header.
// Datagram sockets deliver only the replies to this socket, without the IP
// header, with the identifier the kernel chose; time-exceeded messages arrive
// on the error queue.

#include <cstddef>
#include <cstdint>

namespace platform {

class IcmpSocket {
public:
    enum Kind { None, Raw, Datagram };

    IcmpSocket();  // opens raw, else datagram
    ~IcmpSocket();
    IcmpSocket(const IcmpSocket&) = delete;
    IcmpSocket& operator=(const IcmpSocket&) = delete;

    Kind kind() const { return m_kind; }
    int fd() const { return m_fd; }
    // errno of the last failed attempt to open a socket.
    int openError() const { return m_openError; }

    // Identifier the kernel puts into requests of a datagram socket (host order).
    uint16_t datagramIdentifier() const;

private:
    int m_fd = -1;
    Kind m_kind = None;
    int m_openError = 0;
};

}  // namespace platform
