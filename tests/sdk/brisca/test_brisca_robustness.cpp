// Brisca against a device that sends malformed, truncated or oversized
// messages: the call fails with an error, the link is closed, nothing breaks.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <future>

#include "BriscaFixture.h"
#include "DeviceProtocol.h"

namespace {

// A one-shot device on 127.0.0.1: reads the first request, answers with
// `reply(request seq)`, then reads until the peer closes.
class FakeDevice {
public:
    // Listens before it returns, so a login made right after construction waits in the backlog
    // even when Serve has not reached accept yet.
    explicit FakeDevice(std::function<std::vector<uint8_t>(uint32_t seq)> reply) : m_reply(std::move(reply))
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        // The port stays zero from the braces, so the kernel picks a free one and getsockname
        // reads it back below; a fixed port could clash with another test run.
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        ::listen(m_listen, 1);
        socklen_t length = sizeof sa;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&sa), &length);
        port = ntohs(sa.sin_port);
        m_done = std::async(std::launch::async, [this] { return Serve(); });
    }
    ~FakeDevice() { ::close(m_listen); }

    // Everything the client sent after our reply, up to its close.
    std::vector<uint8_t> ReceivedAfterReply() { return m_done.get(); }

    int port = 0;

private:
    std::vector<uint8_t> Serve()
    {
        const int fd = ::accept(m_listen, nullptr, nullptr);
        // The payload length sits little-endian in bytes 12 to 15. The size test comes first in
        // the condition, so those bytes are not read before a whole header has arrived.
        std::vector<uint8_t> in;
        uint8_t buffer[4096];
        // The first request: its header says how long it is.
        while (in.size() < devproto::kHeaderSize ||
               in.size() < devproto::kHeaderSize + (in[12] | in[13] << 8 | in[14] << 16 | uint32_t(in[15]) << 24)) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            in.insert(in.end(), buffer, buffer + n);
        }
        // The sequence number is in bytes 8 to 11. It becomes zero when the client closed before
        // sending that much.
        const uint32_t seq = in.size() >= 12 ? uint32_t(in[8] | in[9] << 8 | in[10] << 16 | uint32_t(in[11]) << 24) : 0;
        const std::vector<uint8_t> reply = m_reply(seq);
        ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
        std::vector<uint8_t> after;
        for (;;) {
            // Each wait lasts at most five seconds, so a link that is left open ends the loop
            // instead of hanging the test, and then breaks the four-second limit there.
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0)
                break;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            after.insert(after.end(), buffer, buffer + n);
        }
        ::close(fd);
        return after;
    }

    std::function<std::vector<uint8_t>(uint32_t)> m_reply;
    int m_listen = -1;
    std::future<std::vector<uint8_t>> m_done;
};

// True when an Error message is among the frames the parser yields before it first reports
// something other than a message; other messages may come ahead of it.
bool StartsWithErrorFrame(const std::vector<uint8_t>& bytes)
{
    devproto::FrameParser parser;
    parser.Feed(bytes.data(), bytes.size());
    devproto::Message m;
    while (parser.Next(&m) == devproto::FrameParser::Status::Message)
        if (m.type == devproto::MessageType::Error)
            return true;
    return false;
}

// Starts from an encoded empty frame and overwrites its type, flags, sequence number and length,
// so the rest of the header stays valid. The length is not tied to a payload: a caller may
// announce 100 bytes and append ten.
std::vector<uint8_t> Header(uint16_t type, uint16_t flags, uint32_t seq, uint32_t length)
{
    std::vector<uint8_t> h = devproto::EncodeFrame(devproto::MessageType::Error, 0, 0, {});
    h[4] = uint8_t(type);
    h[5] = uint8_t(type >> 8);
    h[6] = uint8_t(flags);
    h[7] = uint8_t(flags >> 8);
    std::memcpy(h.data() + 8, &seq, 4);
    std::memcpy(h.data() + 12, &length, 4);
    return h;
}

}  // namespace

TEST(BriscaRobustness, MalformedAnswersFailTheCallAndCloseTheLink)
{
    TempHome home;
    ASSERT_EQ(Brisca_Init(nullptr, nullptr), 1);
    Brisca_SetConnectTime(1500, 1);
    struct Case {
        const char* what;
        std::function<std::vector<uint8_t>(uint32_t)> reply;
        int32_t expected;
        bool errorFrame;  // Brisca tells the device why before it closes
    };
    const std::vector<Case> cases = {
        {"bad magic", [](uint32_t) { return std::vector<uint8_t>(40, 0x5A); }, BRISCA_ERR_PROTOCOL, true},
        {"oversized", [](uint32_t seq) { return Header(0x0001, 1, seq, devproto::kMaxPayload + 1); },
         BRISCA_ERR_PROTOCOL, true},
        {"unknown type", [](uint32_t seq) { return Header(0x7777, 1, seq, 0); }, BRISCA_ERR_PROTOCOL, true},
        {"unknown flags", [](uint32_t seq) { return Header(0x0001, 0x80, seq, 0); }, BRISCA_ERR_PROTOCOL, true},
        {"answer without result", [](uint32_t seq) { return Header(0x0001, 1, seq, 0); }, BRISCA_ERR_PROTOCOL,
         true},
        {"short challenge",
         [](uint32_t seq) {
             // The frame itself is well formed; its payload holds two 32-bit values, eight bytes,
             // and the login must reject it on content. No error frame is expected for that.
             devproto::PayloadWriter w;
             w.i32(1).u32(7);
             return devproto::EncodeFrame(devproto::MessageType::LoginBegin, 1, seq, w.take());
         },
         BRISCA_ERR_PROTOCOL, false},
        {"truncated frame (the login waits it out)",
         [](uint32_t seq) {
             // One hundred payload bytes are announced and ten follow. The other ninety do not
             // come, so the client cannot call the frame wrong and the login runs into its time
             // limit.
             std::vector<uint8_t> h = Header(0x0001, 1, seq, 100);
             h.resize(h.size() + 10, 0);
             return h;
         },
         BRISCA_ERR_TIMEOUT, false},
        {"push before login",
         [](uint32_t) { return devproto::EncodeFrame(devproto::MessageType::StreamStart, 0, 9, {}); },
         BRISCA_ERR_PROTOCOL, true},
    };
    for (const Case& c : cases) {
        FakeDevice device(c.reply);
        BRISCA_DEVICEINFO info{};
        int32_t error = 0;
        // Taken before the login and compared after the device has seen the close, so the limit
        // covers both.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Brisca_Login("127.0.0.1", device.port, "admin", "pw", &info, &error, 0), 0) << c.what;
        EXPECT_EQ(error, c.expected) << c.what;
        // The link is closed by Brisca: the fake device's read ends.
        const std::vector<uint8_t> after = device.ReceivedAfterReply();
        EXPECT_EQ(StartsWithErrorFrame(after), c.errorFrame) << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4)) << c.what;
    }
    Brisca_Cleanup();
}
