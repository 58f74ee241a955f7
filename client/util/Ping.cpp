/*
 * Sends one ICMP echo request to a host and waits for the first packet that answers it, tracing a
 * report as it goes. PingHost resolves the name, opens an ICMP socket, sends what BuildEchoRequest
 * made and polls until a deadline. Depending on the socket kind, ReceiveRaw or ReceiveDatagram
 * then judges each packet as Match, Skip or Error. An expired-in-transit notice about our request
 * is a Match like an echo reply, so PingHost returns true for both.
 */
#include "Ping.h"

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QtGlobal>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "IcmpSocket.h"

namespace ping_detail {

uint16_t InternetChecksum(const uint8_t* data, size_t length)
{
    // The words are summed low byte first on any host; the one's complement sum permits this as
    // long as the result is stored in the same order.
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2)
        sum += uint32_t(data[i]) | (uint32_t(data[i + 1]) << 8);
    // An odd last byte counts as a word whose other byte is zero.
    if (length % 2)
        sum += data[length - 1];
    // Carries out of 16 bits are added back in: 0xFFFF + 0xFFFF = 0x1FFFE folds to 0xFFFF, and the
    // complement returned is 0.
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return uint16_t(~sum);
}

void BuildEchoRequest(uint16_t identifier, uint8_t out[kEchoRequestSize])
{
    // Clears the checksum field, which must be zero while the sum is taken, and the sequence
    // number, which the matching code expects to be zero.
    std::memset(out, 0, kEchoRequestSize);
    // Type 8 with code 0 is an echo request.
    out[0] = 8;
    out[1] = 0;
    out[4] = uint8_t(identifier & 0xff);
    out[5] = uint8_t(identifier >> 8);
    // The data has to be filled before the checksum is computed, because the sum covers it.
    std::memset(out + 8, 0x45, kEchoRequestSize - 8);
    const uint16_t sum = InternetChecksum(out, kEchoRequestSize);
    // The checksum is stored in the byte order it was summed in.
    out[2] = uint8_t(sum & 0xff);
    out[3] = uint8_t(sum >> 8);
}

namespace {

bool SameIdAndSequence(const uint8_t* icmp, uint16_t identifier)
{
    return icmp[4] == uint8_t(identifier & 0xff) && icmp[5] == uint8_t(identifier >> 8) &&
           icmp[6] == 0 && icmp[7] == 0;
}

}  // namespace

bool MatchesRawReply(const uint8_t* packet, size_t length, uint16_t identifier, uint32_t target,
                     uint32_t sender)
{
    if (length < 1)
        return false;
    // A raw IPv4 socket delivers the IP header too. Its low nibble counts 32-bit words: 0x45 gives
    // 5 * 4 = 20 bytes before the ICMP part.
    const size_t ipLength = size_t(packet[0] & 0x0f) * 4;
    if (length < ipLength + 8)
        return false;
    const uint8_t* icmp = packet + ipLength;
    // Type 0 is an echo reply. It has to come from the target itself and carry our identifier.
    if (icmp[0] == 0)
        return SameIdAndSequence(icmp, identifier) && sender == target;
    // Type 11 is time exceeded. A router on the way sends it, so the sender is not compared; the
    // quoted copy of the request is examined instead.
    if (icmp[0] == 11) {
        const size_t quotedIp = ipLength + 8;
        if (length < quotedIp + 20)
            return false;
        const size_t quotedIpLength = size_t(packet[quotedIp] & 0x0f) * 4;
        // The quote must hold its own IP header and the first 8 ICMP bytes. With plain 20-byte
        // headers the packet needs at least 20 + 8 + 20 + 8 = 56 bytes.
        if (quotedIpLength < 20 || length < quotedIp + quotedIpLength + 8)
            return false;
        uint32_t quotedDestination;
        // The destination address sits at offset 16 of an IPv4 header. It is copied because the
        // position may be unaligned, and stays in network order like `target`.
        std::memcpy(&quotedDestination, packet + quotedIp + 16, 4);
        return quotedDestination == target &&
               SameIdAndSequence(packet + quotedIp + quotedIpLength, identifier);
    }
    return false;
}

}  // namespace ping_detail

namespace {

using Clock = std::chrono::steady_clock;

// The ping's report is tracing: it goes to Qt's debug channel, which the
// program writes into its log file; failures of the socket are warnings.
void Out(const std::string& text)
{
    qDebug("%s", text.c_str());
}

void Err(const std::string& text)
{
    qWarning("%s", text.c_str());
}

bool ResolveHost(const char* host, in_addr* address, std::string* targetText)
{
    // A dotted address is taken as it is, without a lookup; names go to getaddrinfo.
    if (::inet_pton(AF_INET, host, address) == 1) {
        *targetText = host;
        Out(std::string("Pinging ") + host + " with 32 bytes of data:\n");
        return true;
    }
    addrinfo hints{};
    // Limits the lookup to IPv4, on which the cast to sockaddr_in below depends. The first address
    // found is used.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) {
        Out(std::string("Ping request could not find host ") + host + ". " +
            "Please check the name and try again.\n");
        return false;
    }
    *address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, address, text, sizeof(text));
    *targetText = text;
    Out(std::string("\nPinging ") + host + " [" + text + "]" + " with 32 bytes of data:\n");
    return true;
}

timeval ToTimeval(int ms)
{
    timeval tv{};
    // 1500 ms becomes 1 s and 500000 us.
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    return tv;
}

// Match ends the wait, Skip means a packet that is not ours and keeps it going, and Error sends
// the caller to errno.
enum class Received { Match, Skip, Error };

// One packet from a raw socket.
Received ReceiveRaw(int fd, uint16_t identifier, uint32_t target, size_t* ipLength,
                    std::string* senderText)
{
    uint8_t buffer[1024];
    sockaddr_in from{};
    socklen_t fromLength = sizeof(from);
    const ssize_t n = ::recvfrom(fd, buffer, sizeof(buffer), 0,
                                 reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n < 0)
        return Received::Error;
    if (!ping_detail::MatchesRawReply(buffer, size_t(n), identifier, target, from.sin_addr.s_addr))
        return Received::Skip;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof(text));
    *senderText = text;
    *ipLength = size_t(n);
    return Received::Match;
}

// One packet, or one queued error, from a datagram socket. The kernel already
// filters replies by identifier; the sender and sequence are checked here.
Received ReceiveDatagram(int fd, bool errorQueue, uint32_t target, size_t* ipLength,
                         std::string* senderText)
{
    uint8_t buffer[1024];
    uint8_t control[512];
    sockaddr_in from{};
    iovec io{buffer, sizeof(buffer)};
    msghdr msg{};
    msg.msg_name = &from;
    msg.msg_namelen = sizeof(from);
    msg.msg_iov = &io;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof(control);
    const ssize_t n = ::recvmsg(fd, &msg, errorQueue ? MSG_ERRQUEUE : 0);
    // An error queue that yields nothing is no failure, since an ordinary reply may still arrive.
    if (n < 0)
        return errorQueue ? Received::Skip : Received::Error;

    if (!errorQueue) {
        // Accepts an echo reply (type 0) with sequence zero from the target. There is no IP header
        // to step over: the buffer starts at the ICMP type.
        if (n < 8 || buffer[0] != 0 || buffer[6] != 0 || buffer[7] != 0 ||
            from.sin_addr.s_addr != target)
            return Received::Skip;
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof(text));
        *senderText = text;
        *ipLength = size_t(n) + 20;  // report the length as if with an IP header
        return Received::Match;
    }

    // A queued error quotes our own request; msg_name is where it went.
    if (from.sin_addr.s_addr != target || n < 8 || buffer[6] != 0 || buffer[7] != 0)
        return Received::Skip;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        // Other control data may be attached; the cause of the error is in the IP_RECVERR entry.
        if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR)
            continue;
        const auto* ee = reinterpret_cast<const sock_extended_err*>(CMSG_DATA(c));
        // Errors other than time exceeded, such as an unreachable host, are skipped, and the ping
        // goes on waiting until its deadline.
        if (ee->ee_origin != SO_EE_ORIGIN_ICMP || ee->ee_type != 11)
            continue;
        // The offender is the router that reported the error, so the report names it and not the
        // target.
        const auto* offender = reinterpret_cast<const sockaddr_in*>(SO_EE_OFFENDER(ee));
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &offender->sin_addr, text, sizeof(text));
        *senderText = text;
        *ipLength = size_t(n) + 20;
        return Received::Match;
    }
    return Received::Skip;
}

}  // namespace

bool PingHost(const char* host, int timeoutMs)
{
    if (!host || !*host)
        return false;  // no address: nothing to ping, nothing to report

    in_addr address{};
    std::string targetText;
    if (!ResolveHost(host, &address, &targetText))
        return false;

    platform::IcmpSocket socket;
    if (socket.kind() == platform::IcmpSocket::None) {
        Out("Create socket error: " + std::string(std::strerror(socket.openError())) +
            " (no permission for raw or datagram ICMP sockets)\n");
        return false;
    }
    const int fd = socket.fd();
    const bool raw = socket.kind() == platform::IcmpSocket::Raw;

    // poll does the real waiting. The socket timeout bounds a receive call that finds nothing
    // after poll announced data; the loop then sees EAGAIN and goes on.
    const timeval tv = ToTimeval(timeoutMs);
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv)) != 0) {
        Err("failed to set recv timeout: " + std::to_string(errno) + "\n");
        return false;
    }
    if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv)) != 0) {
        Err("failed to set send timeout: " + std::to_string(errno) + "\n");
        return false;
    }

    // The identifier has 16 bits, so larger process ids are cut: 70000 becomes 4464.
    const uint16_t pidLow = uint16_t(::getpid() & 0xffff);
    uint8_t request[ping_detail::kEchoRequestSize];
    ping_detail::BuildEchoRequest(pidLow, request);

    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_addr = address;
    // Taken before sending, so the reported time and the deadline both include the send call.
    const Clock::time_point sentAt = Clock::now();
    if (::sendto(fd, request, sizeof(request), 0, reinterpret_cast<sockaddr*>(&destination),
                 sizeof(destination)) < 0) {
        Out("\nDestination host unreachable.");
        return false;
    }

    // One deadline for the whole wait: foreign traffic never stretches it.
    const Clock::time_point deadline = sentAt + std::chrono::milliseconds(timeoutMs);
    bool matched = false;
    size_t receivedLength = 0;
    std::string senderText;
    for (;;) {
        // Recomputed on each turn, so skipped packets and interrupted calls use up the same
        // budget. Fractions are cut: with 0.8 ms left the count is 0 and the wait ends.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            break;
        pollfd pfd{fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0) {
            Err("\nFailed to call recvfrom\nerror code:" + std::to_string(errno) + "\n");
            return false;
        }
        if (ready == 0)
            break;
        Received r;
        // poll reports POLLERR without being asked. The queued error has to be read from its own
        // queue, or poll would keep returning at once; a reply waiting beside it is picked up on
        // the next turn.
        if (raw)
            r = ReceiveRaw(fd, pidLow, address.s_addr, &receivedLength, &senderText);
        else if (pfd.revents & POLLERR)
            r = ReceiveDatagram(fd, true, address.s_addr, &receivedLength, &senderText);
        else
            r = ReceiveDatagram(fd, false, address.s_addr, &receivedLength, &senderText);
        if (r == Received::Error) {
            // errno still belongs to the failed receive call, as nothing runs in between. These
            // three values mean no data yet, and the deadline decides how long to go on.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            Err("\nFailed to call recvfrom\nerror code:" + std::to_string(errno) + "\n");
            return false;
        }
        if (r == Received::Match) {
            matched = true;
            break;
        }
    }

    if (matched) {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sentAt).count();
        // Takes off 20 bytes of IP header and 8 of ICMP header: a 60-byte raw packet reports 32.
        // Datagram replies had 20 added for this reason.
        std::string line = "\nReplay from " + senderText +
                           ": bytes=" + std::to_string(long(receivedLength) - 28);
        line += elapsed != 0 ? " time=" + std::to_string(elapsed) + "ms" : std::string(" time<1 ") + "ms";
        Out(line);
    } else {
        Out("\nRequest time out.");
    }
    // One request is sent, so the loss is either 0% or 100%. The early returns above leave without
    // statistics.
    const int received = matched ? 1 : 0;
    Out("\n\nPing statistics for " + targetText + ":\n" + "\tPackets: Sent = " + "1" +
        ", Received = " + std::to_string(received) + ", Lost = " + std::to_string(1 - received) +
        " (" + std::to_string((1 - received) * 100) + "% loss),\n" + "\n");
    return matched;
}
