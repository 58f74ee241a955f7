/*
 * Runs two one-shot checks on the poll loop: asking an NTP server for the time, and reading a mail
 * server's greeting. Both refuse servers outside the loopback range, then open a socket, watch it
 * and start a timer. Reply and timeout compete for one shared Probe, and whichever calls Finish
 * first delivers the result, so done runs once. Failures found during setup are posted to the loop
 * instead of being reported inside the call.
 */
#include "ServiceProbes.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <random>

#include "DeviceProtocol.h"
#include "NetUtil.h"

namespace devsim {

namespace {

using std::chrono::milliseconds;

constexpr size_t kNtpPacket = 48;
// 70 years with 17 leap days are 25567 days, times 86400 seconds.
constexpr uint32_t kNtpEpochOffset = 2208988800u;  // 1900-01-01 to 1970-01-01, seconds
constexpr size_t kGreetingMax = 512;

// One probe's socket and time limit; Finish ends it once.
struct Probe {
    devproto::PollLoop& loop;
    int fd = -1;
    uint64_t timer = 0;
    bool done = false;

    explicit Probe(devproto::PollLoop& l) : loop(l) {}
    // True the first time only: the socket is closed and the timer gone.
    bool Finish()
    {
        if (done)
            return false;
        done = true;
        if (timer != 0)
            loop.CancelTimer(timer);
        if (fd >= 0) {
            loop.Unwatch(fd);
            ::close(fd);
            fd = -1;
        }
        return true;
    }
};

uint32_t BigEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace

bool OnLoopback(const std::string& address)
{
    uint32_t ip = 0;
    return devproto::ParseIPv4(address, &ip) && (ntohl(ip) >> 24) == 127;
}

void AskNtpTime(devproto::PollLoop& loop, const std::string& localAddress, const std::string& server, int port,
                NtpAnswer done)
{
    uint32_t serverIp = 0;
    if (!OnLoopback(server) || !devproto::ParseIPv4(server, &serverIp) || port <= 0 || port > 65535) {
        loop.Post([done, server] { done(false, 0, "the NTP server " + server + " is not on this network"); });
        return;
    }
    std::string error;
    auto probe = std::make_shared<Probe>(loop);
    probe->fd = devproto::OpenUdp(localAddress, 0, false, &error);
    if (probe->fd < 0) {
        loop.Post([done, error] { done(false, 0, error); });
        return;
    }
    // A client request (version 4, mode 3) whose transmit time the server
    // must give back as the originate time of its answer.
    uint8_t request[kNtpPacket] = {};
    request[0] = 0x23;
    std::random_device random;
    // Bytes 40 to 47 are the transmit time. Random bytes serve as well as a real time, since the
    // server merely copies them back, and they tie the answer to this request.
    for (size_t i = 40; i < kNtpPacket; ++i)
        request[i] = uint8_t(random());
    if (!devproto::SendDatagram(probe->fd, serverIp, port, request, sizeof request)) {
        probe->Finish();
        loop.Post([done] { done(false, 0, "the NTP request could not be sent"); });
        return;
    }
    // Copied because the request array is gone by the time the handler runs.
    std::vector<uint8_t> nonce(request + 40, request + kNtpPacket);
    loop.Watch(probe->fd, EPOLLIN, [probe, done, serverIp, port, nonce](uint32_t) {
        for (;;) {
            uint8_t answer[512];
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t n = ::recvfrom(probe->fd, answer, sizeof answer, 0,
                                         reinterpret_cast<sockaddr*>(&from), &length);
            if (n < 0)
                return;  // nothing more now; the time limit still runs
            // Only the server's answer to this request counts.
            if (from.sin_addr.s_addr != serverIp || ntohs(from.sin_port) != port || size_t(n) < kNtpPacket ||
                (answer[0] & 0x07) != 4 || std::memcmp(answer + 24, nonce.data(), nonce.size()) != 0)
                continue;
            // The count of seconds wraps in 2036, so a value below the 1970 offset is taken as
            // belonging to the next era and gets 2^32 added: 100 becomes 2085978596. A value of
            // 2208989800 gives 1000.
            const uint32_t seconds = BigEndian32(answer + 40);
            if (!probe->Finish())
                return;
            if (answer[1] == 0 || seconds == 0)  // stratum 0: the server refuses to tell
                done(false, 0, "the NTP server gave no time");
            else
                done(true, int64_t(seconds) - int64_t(kNtpEpochOffset) + (seconds < kNtpEpochOffset ? 4294967296LL : 0),
                     std::string());
            return;
        }
    });
    probe->timer = loop.AddTimer(milliseconds(kNtpWaitMs), [probe, done] {
        // The timer has already fired, so its id is cleared to keep Finish from cancelling it.
        probe->timer = 0;
        if (probe->Finish())
            done(false, 0, "the NTP server did not answer");
    });
}

void TrySmtpServer(devproto::PollLoop& loop, const std::string& server, int port, SmtpAnswer done)
{
    if (!OnLoopback(server)) {
        loop.Post([done, server] { done(false, "the mail server " + server + " is not on this network"); });
        return;
    }
    int32_t result = 0;
    auto probe = std::make_shared<Probe>(loop);
    // Connecting happens before the watch and the timer exist, so it gets its own limit, a quarter
    // of the greeting's.
    probe->fd = devproto::ConnectTcp(server, port, kSmtpWaitMs / 4, &result);
    if (probe->fd < 0) {
        loop.Post([done] { done(false, "cannot connect to the mail server"); });
        return;
    }
    // Shared with the handler because the greeting may arrive in pieces over several wakeups.
    auto greeting = std::make_shared<std::string>();
    loop.Watch(probe->fd, EPOLLIN, [probe, done, greeting](uint32_t events) {
        char buffer[256];
        for (;;) {
            const ssize_t n = ::recv(probe->fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                greeting->append(buffer, size_t(n));
                const size_t end = greeting->find("\r\n");
                // Reading goes on until the first line is complete or 512 bytes have come without
                // a line end; in the latter case the refusal text quotes everything received.
                if (end == std::string::npos && greeting->size() < kGreetingMax)
                    continue;
                // "220-..." lines come before the last "220 ..." one; the first tells.
                const bool ready = greeting->compare(0, 3, "220") == 0;
                if (ready)
                    (void)!::send(probe->fd, "QUIT\r\n", 6, MSG_NOSIGNAL);
                if (probe->Finish())
                    done(ready, ready ? std::string() : "the mail server refused: " + greeting->substr(0, end));
                return;
            }
            // Having no data yet is not a failure: without a hangup or error event the probe stays
            // open and the timer decides.
            if (n == 0 || (events & (EPOLLERR | EPOLLHUP)) != 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                if (probe->Finish())
                    done(false, "the mail server hung up");
            }
            return;
        }
    });
    probe->timer = loop.AddTimer(milliseconds(kSmtpWaitMs), [probe, done] {
        probe->timer = 0;
        if (probe->Finish())
            done(false, "the mail server did not greet");
    });
}

}  // namespace devsim
