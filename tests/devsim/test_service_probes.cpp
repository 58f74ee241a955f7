// The servers a simulated device tries: an SNTP server asked the time and an
// SMTP server's greeting, each on the loop and each ending once, with the
// servers' faults (silent, absent, refusing, off loopback).

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>

#include "PollLoop.h"
#include "ServiceProbes.h"

namespace {

using namespace std::chrono;

// A loopback address of this test process's own (127.a.b.2).
std::string OwnLoopback()
{
    // Both middle parts lie between 1 and 250, so the address is never in 127.0.0.x, and test
    // processes running side by side seldom meet on the same one.
    std::random_device random;
    return "127." + std::to_string(1 + random() % 250) + "." + std::to_string(1 + random() % 250) + ".2";
}

// A socket of `type` bound to address:0; its port in *port.
int Bound(const std::string& address, int type, int* port)
{
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        return -1;
    socklen_t length = sizeof a;
    // Port 0 lets the kernel choose, so the real port is known only after the bind and has to be
    // read back.
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    *port = ntohs(a.sin_port);
    return fd;
}

// Runs `peer` on a thread of its own while the test waits; joins on destruction.
struct Peer {
    // The thread sees the end of the test only through this flag, so its loops must go on checking
    // it. Declare a Peer after the objects its thread uses: it is then destroyed first and joins
    // while they still exist.
    std::atomic<bool> stop{false};
    std::thread thread;
    ~Peer()
    {
        stop = true;
        // A test that has already joined the thread itself leaves nothing to join here.
        if (thread.joinable())
            thread.join();
    }
};

// Waits in slices of 50 ms, so a raised stop is noticed soon even when no data comes. An error or
// hang-up also counts as readable; the caller's next recv or accept then reports it.
bool Readable(int fd, const std::atomic<bool>& stop)
{
    pollfd p{fd, POLLIN, 0};
    while (!stop)
        if (::poll(&p, 1, 50) > 0)
            return true;
    return false;
}

// Probes run on the loop and report through callbacks there, while the test body waits, which is
// why the results are atomic. Stopping the loop in TearDown comes before the members are
// destroyed.
class ServiceProbes : public ::testing::Test {
protected:
    void SetUp() override { loop.Start(); }
    void TearDown() override { loop.Stop(); }
    // Waits (generously) for the probe's one answer.
    bool Answered() const
    {
        const auto until = steady_clock::now() + seconds(20);
        while (answers == 0 && steady_clock::now() < until)
            std::this_thread::sleep_for(milliseconds(10));
        // A short extra wait gives a wrong second answer time to arrive; it would make the count 2
        // and the result false. With no answer in 20 seconds the count is 0 and the result is
        // false too.
        std::this_thread::sleep_for(milliseconds(50));
        return answers == 1;
    }

    devproto::PollLoop loop;
    const std::string address = OwnLoopback();
    std::atomic<int> answers{0};
    std::atomic<bool> ok{false};
    std::atomic<int64_t> utc{0};
};

TEST_F(ServiceProbes, NtpServerThatAnswersGivesItsTimeOthersGiveAReason)
{
    constexpr uint32_t kAt = 1956000000u;  // seconds since 1970 the server tells
    int port = 0;
    const int fd = Bound(address, SOCK_DGRAM, &port);
    ASSERT_GE(fd, 0);
    std::atomic<bool> answering{true};
    Peer server;
    server.thread = std::thread([&] {
        while (Readable(fd, server.stop)) {
            uint8_t request[64];
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t n = ::recvfrom(fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&from), &length);
            // In silent mode requests are still taken off the socket, so none is left over to be
            // answered later.
            if (n < 48 || !answering)
                continue;
            // The first byte says version 4 and server mode, the second gives the stratum. The
            // request's transmit time is copied into the originate field, by which a client
            // matches an answer to its question.
            uint8_t answer[48] = {0x24, 2};
            std::memcpy(answer + 24, request + 40, 8);
            // NTP counts from 1900, which is 2208988800 seconds before 1970. The sum, 4164988800,
            // still fits in 32 bits. The fraction that follows stays zero.
            const uint32_t seconds = htonl(kAt + 2208988800u);
            std::memcpy(answer + 40, &seconds, 4);
            ::sendto(fd, answer, sizeof answer, 0, reinterpret_cast<sockaddr*>(&from), length);
        }
    });
    // Asks once and waits for the outcome. The results of the previous call stay in ok and utc, so
    // they mean something only when this returned true.
    auto ask = [&](const std::string& server, int at) {
        answers = 0;
        loop.Post([&, server, at] {
            devsim::AskNtpTime(loop, address, server, at, [&](bool good, int64_t t, const std::string&) {
                ok = good;
                utc = t;
                // Raised last: the waiting test looks at the count first, so the results must
                // already be in place.
                ++answers;
            });
        });
        return Answered();
    };
    ASSERT_TRUE(ask(address, port));
    EXPECT_TRUE(ok);
    EXPECT_EQ(int64_t(kAt), utc.load());

    answering = false;
    const auto start = steady_clock::now();
    ASSERT_TRUE(ask(address, port));
    EXPECT_FALSE(ok) << "a silent server";
    // The failure has to come from waiting out the full time, not from an early error; 100 ms are
    // allowed for inexact timers.
    EXPECT_GE(steady_clock::now() - start, milliseconds(devsim::kNtpWaitMs - 100));
    for (const std::string& other : {std::string("10.1.2.3"), std::string("ntp.example.test"), std::string()}) {
        ASSERT_TRUE(ask(other, 123)) << other;
        EXPECT_FALSE(ok) << other << " is not tried";
    }
    // The thread must have ended before its socket is closed, or it would poll a descriptor that
    // is no longer its own.
    server.stop = true;
    server.thread.join();
    ::close(fd);
}

TEST_F(ServiceProbes, SmtpServerCountsOnlyWhenItGreets)
{
    int port = 0;
    const int listener = Bound(address, SOCK_STREAM, &port);
    ASSERT_GE(listener, 0);
    ASSERT_EQ(0, ::listen(listener, 4));
    enum { kGreets, kSilent, kRefuses };
    std::atomic<int> mode{kGreets};
    std::atomic<int> quits{0};
    Peer server;
    server.thread = std::thread([&] {
        while (Readable(listener, server.stop)) {
            const int c = ::accept(listener, nullptr, nullptr);
            if (c < 0)
                continue;
            // In SMTP a 220 reply opens the service, and a 554 in its place turns the client away
            // although the connection itself succeeded.
            const std::string greeting = mode == kGreets ? "220 mail.test ready\r\n" : "554 no service\r\n";
            // The probe may have closed its end already; without MSG_NOSIGNAL that send could
            // raise SIGPIPE and end the whole test program.
            if (mode != kSilent)
                (void)!::send(c, greeting.data(), greeting.size(), MSG_NOSIGNAL);
            char quit[16] = {};
            // Holds the connection until the device speaks or hangs up. In silent mode this is
            // where the server waits, and a plain hang-up makes recv return 0 and is not counted
            // as a QUIT.
            if (Readable(c, server.stop) && ::recv(c, quit, sizeof quit - 1, 0) > 0 && std::string(quit) == "QUIT\r\n")
                ++quits;
            ::close(c);
        }
    });
    auto test = [&](const std::string& to, int at) {
        answers = 0;
        loop.Post([&, to, at] {
            devsim::TrySmtpServer(loop, to, at, [&](bool good, const std::string&) {
                ok = good;
                ++answers;
            });
        });
        return Answered();
    };
    ASSERT_TRUE(test(address, port));
    EXPECT_TRUE(ok);

    mode = kSilent;  // takes the connection, says nothing: the device gives up in time
    ASSERT_TRUE(test(address, port));
    EXPECT_FALSE(ok);
    mode = kRefuses;
    ASSERT_TRUE(test(address, port));
    EXPECT_FALSE(ok) << "a server that refuses";

    // Binding and closing at once yields a port on which nobody listens, so the connection there
    // is refused.
    int absent = 0;
    ::close(Bound(address, SOCK_STREAM, &absent));
    // Besides the absent server, an address outside loopback and a host name must each end in one
    // failed answer as well.
    for (const auto& other : {std::make_pair(address, absent), std::make_pair(std::string("192.0.2.1"), 25),
                              std::make_pair(std::string("smtp.example.test"), 25)}) {
        ASSERT_TRUE(test(other.first, other.second)) << other.first;
        EXPECT_FALSE(ok) << other.first << ":" << other.second;
    }
    server.stop = true;
    server.thread.join();
    // Read after the join, when the server thread can no longer change the count.
    EXPECT_GE(quits.load(), 1) << "a greeting is answered with QUIT";
    ::close(listener);
}

}  // namespace
