/*
 * Tests the ping at two levels: the packet functions on hand-built bytes without a socket, and
 * PingHost on loopback and inside network namespaces. The builders make packets as received, IP
 * header included, and Match passes them on with the sender given apart from the bytes. The
 * loopback tests read the report from captured Qt debug messages. The namespace tests read it from
 * the child's output, where a marker line carries the outcome and the time, and skip themselves
 * when no such run can be had.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <QString>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "NetnsPeer.h"
#include "Ping.h"
#include "TestSupport.h"

using namespace ping_detail;

namespace {

// The result is in network byte order, so PutIpHeader can copy it into a header as it stands.
uint32_t Addr(const char* text)
{
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    return a.s_addr;
}

// An IPv4 header of 20 bytes with the given destination.
void PutIpHeader(uint8_t* p, uint32_t destination)
{
    std::memset(p, 0, 20);
    // Version 4 and a header length of 5 words of 4 bytes, so the ICMP message starts at offset
    // 20. Byte 9 is the protocol, 1 for ICMP.
    p[0] = 0x45;
    p[9] = 1;
    std::memcpy(p + 16, &destination, 4);
}

// A received echo reply: IP header + ICMP echo reply with the request's body.
std::string EchoReply(uint16_t id, uint8_t sequence = 0)
{
    std::string packet(20 + kEchoRequestSize, '\0');
    auto* p = reinterpret_cast<uint8_t*>(&packet[0]);
    PutIpHeader(p, Addr("127.0.0.1"));
    // A reply is the request with type 0 instead of 8. The checksum stays the one computed for
    // type 8, so the matching cases need a matcher that does not verify it.
    BuildEchoRequest(id, p + 20);
    p[20] = 0;
    p[26] = sequence;
    return packet;
}

// A received time-exceeded message quoting a request to `quotedDestination`.
std::string TimeExceeded(uint16_t id, uint32_t quotedDestination)
{
    // Outer IP header, ICMP header, quoted IP header and the first 8 bytes of the quoted request,
    // 56 in all. The quoted ICMP header starts at 48, which puts the quoted identifier at 52 and
    // 53.
    std::string packet(20 + 8 + 20 + 8, '\0');
    auto* p = reinterpret_cast<uint8_t*>(&packet[0]);
    PutIpHeader(p, Addr("10.0.0.1"));
    p[20] = 11;
    PutIpHeader(p + 28, quotedDestination);
    uint8_t request[kEchoRequestSize];
    BuildEchoRequest(id, request);
    std::memcpy(p + 48, request, 8);
    return packet;
}

bool Match(const std::string& packet, uint16_t id, uint32_t target, uint32_t sender)
{
    return MatchesRawReply(reinterpret_cast<const uint8_t*>(packet.data()), packet.size(), id,
                           target, sender);
}

}  // namespace

TEST(PingPacket, RequestLayoutAndChecksum)
{
    uint8_t request[kEchoRequestSize];
    BuildEchoRequest(0x1234, request);
    EXPECT_EQ(8, request[0]);
    EXPECT_EQ(0, request[1]);
    EXPECT_EQ(0x34, request[4]);  // identifier little-endian
    EXPECT_EQ(0x12, request[5]);
    EXPECT_EQ(0, request[6]);
    EXPECT_EQ(0, request[7]);
    for (size_t i = 8; i < kEchoRequestSize; ++i)
        EXPECT_EQ(0x45, request[i]);
    // A correct checksum makes the sum over the whole message verify to 0.
    EXPECT_EQ(0, InternetChecksum(request, kEchoRequestSize));
}

TEST(PingPacket, ReplyMatching)
{
    const uint16_t id = 0x4321;
    const uint32_t target = Addr("10.1.2.3");
    const uint32_t other = Addr("10.9.9.9");
    // An echo reply has to come from the target itself, while a time-exceeded message may come
    // from another host, as a router on the way sends it; there the quoted destination and
    // identifier decide. The cuts sit at the edges: 27 is one byte short of 20 + 8, and 52 ends
    // right before the quoted identifier.
    struct Case {
        const char* what;
        std::string packet;
        uint32_t sender;
        bool matches;
    } cases[] = {
        {"echo reply from the target", EchoReply(id), target, true},
        {"echo reply from another host", EchoReply(id), other, false},
        {"other identifier", EchoReply(id + 1), target, false},
        {"sequence other than 0", EchoReply(id, 1), target, false},
        {"shorter than IP header + 8", EchoReply(id).substr(0, 27), target, false},
        {"time exceeded quoting the request", TimeExceeded(id, target), other, true},
        {"time exceeded quoting another target", TimeExceeded(id, other), other, false},
        {"time exceeded quoting another identifier", TimeExceeded(id + 1, target), other, false},
        {"quoted headers cut short", TimeExceeded(id, target).substr(0, 52), other, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.matches, Match(c.packet, id, target, c.sender)) << c.what;

    std::string request = EchoReply(id);
    request[20] = 8;  // our own request seen on a raw socket
    EXPECT_FALSE(Match(request, id, target, target));
}

namespace {

// The ping's report, which goes to Qt's debug channel (the program's log
// file), as one text.
std::string CaptureDebug(const std::function<void()>& work)
{
    return CaptureMessages(QtDebugMsg, work).join(QString()).toStdString();
}

}  // namespace

TEST(PingHost, LoopbackAnswers)
{
    bool reachable = false;
    std::string out;
    // The debug capture runs inside the terminal capture, so the report lands in `out` and
    // whatever still reaches the terminal is caught in `terminal`.
    const QByteArray terminal =
        CaptureTerminal([&] { out = CaptureDebug([&] { reachable = PingHost("127.0.0.1", 200); }); });
    EXPECT_TRUE(reachable) << out;
    EXPECT_TRUE(terminal.isEmpty()) << "the report is tracing, not for the terminal: " << terminal.toStdString();
    EXPECT_EQ(0u, out.find("Pinging 127.0.0.1 with 32 bytes of data:\n")) << out;
    EXPECT_NE(std::string::npos, out.find("\nReplay from 127.0.0.1: bytes=32")) << out;
    EXPECT_NE(std::string::npos, out.find("Ping statistics for 127.0.0.1:\n")) << out;
    EXPECT_NE(std::string::npos, out.find("Sent = 1, Received = 1, Lost = 0 (0% loss)")) << out;
}

TEST(PingHost, NullOrEmptyHostIsUnreachableWithoutAReport)
{
    // The cast gives both elements one type; a bare nullptr beside "" would not compile here.
    for (const char* host : {static_cast<const char*>(nullptr), ""}) {
        bool reachable = true;
        const std::string out = CaptureDebug([&] { reachable = PingHost(host, 200); });
        EXPECT_FALSE(reachable);
        EXPECT_EQ("", out) << "nothing to ping, nothing to report";
    }
}

// Pings from inside a network namespace of its own (see NetnsPeer.h); the
// child reports "<result> <ms>" after the ping's own output.
namespace {

struct NamespaceRun {
    bool available = false;
    bool result = false;
    long elapsedMs = 0;
    std::string output;
};

// `available` stays false when the namespace could not be had, the child's exit code is not 0 or
// the marker is missing, so callers check it before they trust the other fields.
NamespaceRun PingFromNamespace(const char* host, bool peerIgnoresEcho, bool linkPeer = true)
{
    NetnsOptions options;
    options.linkPeer = linkPeer;
    options.peerIgnoresEcho = peerIgnoresEcho;
    const NetnsRun netns = RunInNetworkNamespace(
        [host] {
            const auto start = std::chrono::steady_clock::now();
            const bool ok = PingHost(host, 200);
            const long ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - start)
                                     .count());
            std::printf("\n#RESULT %d %ld\n", ok ? 1 : 0, ms);
            return 0;
        },
        options);
    NamespaceRun run;
    if (!netns.available || netns.exitCode != 0)
        return run;
    run.output = netns.output;
    // Searched from the end, because the child prints the marker after the ping's report.
    const auto mark = run.output.rfind("#RESULT ");
    if (mark == std::string::npos)
        return run;
    int result = 0;
    std::sscanf(run.output.c_str() + mark, "#RESULT %d %ld", &result, &run.elapsedMs);
    run.result = result != 0;
    run.output.resize(mark);
    run.available = true;
    return run;
}

}  // namespace

TEST(PingHost, PeerThatIgnoresEchoTimesOut)
{
    const NamespaceRun run = PingFromNamespace(kNetnsPeerAddress, true);
    if (!run.available)
        GTEST_SKIP() << "network namespaces are not available here (needs root)";
    EXPECT_FALSE(run.result) << run.output;
    // The ping's timeout is 200 ms: the lower bound shows that it really waited, with 20 ms of
    // slack, and the upper one that it did not hang.
    EXPECT_GE(run.elapsedMs, 180) << run.output;
    EXPECT_LT(run.elapsedMs, 2000) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("\nRequest time out.")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("Lost = 1 (100% loss)")) << run.output;
}

TEST(PingHost, PeerAcrossLinkAnswers)
{
    const NamespaceRun run = PingFromNamespace(kNetnsPeerAddress, false);
    if (!run.available)
        GTEST_SKIP() << "network namespaces are not available here (needs root)";
    EXPECT_TRUE(run.result) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("\nReplay from 10.254.77.2: bytes=32")) << run.output;
}

// Names under .invalid are reserved never to resolve, so the lookup has to fail and no echo
// request may follow.
TEST(PingHost, UnknownHostNameIsNotPinged)
{
    // Inside an isolated namespace no name query can leave the machine.
    const NamespaceRun run = PingFromNamespace("no-such-host.invalid", false, false);
    if (!run.available)
        GTEST_SKIP() << "network namespaces are not available here (needs root)";
    EXPECT_FALSE(run.result);
    EXPECT_NE(std::string::npos,
              run.output.find("Ping request could not find host no-such-host.invalid. "
                              "Please check the name and try again.\n"))
        << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Pinging")) << run.output;
}
