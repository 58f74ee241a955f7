// Live frames held in the library's read blocks on their way to the player:
// a link whose bytes arrive cut anywhere (one byte, a header's half, a frame
// and a bit, several frames at once) still hands the player every frame as
// the simulator sent it, and the player wakes once per socket-loop round.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>

#include "BriscaFixture.h"
#include "DeviceProtocol.h"
#include "tovarin.h"

namespace {

// Sits between the library and one simulated device and passes the device's
// bytes on in pieces of sizes that cycle through kPieces, each sent on its
// own; keeps a copy of all it passed on.
class SplittingProxy {
public:
    static constexpr size_t kPieces[] = {1, 3, 16, 9, 700, 5000, 2, 40000, 130, 17};

    bool Start(const std::string& address, int devicePort)
    {
        m_device = devicePort;
        m_address = address;
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = 0;
        inet_pton(AF_INET, address.c_str(), &a.sin_addr);
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(m_listen, 1) != 0)
            return false;
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Run(); });
        return true;
    }

    ~SplittingProxy()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (int fd : {m_listen, m_client, m_upstream})
            if (fd >= 0)
                ::close(fd);
    }

    std::vector<uint8_t> Passed()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_passed;
    }
    int piecesSent() const { return m_piecesSent.load(); }

    int port = 0;

private:
    void Run()
    {
        pollfd accept{m_listen, POLLIN, 0};
        while (!m_stop && ::poll(&accept, 1, 50) == 0) {
        }
        if (m_stop)
            return;
        m_client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        m_upstream = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(m_device));
        inet_pton(AF_INET, m_address.c_str(), &a.sin_addr);
        if (m_client < 0 || ::connect(m_upstream, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            return;
        const int one = 1;
        ::setsockopt(m_client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::vector<uint8_t> pending;
        size_t piece = 0;
        uint8_t buffer[65536];
        while (!m_stop) {
            pollfd fds[2] = {{m_client, POLLIN, 0}, {m_upstream, POLLIN, 0}};
            const int ready = ::poll(fds, 2, 20);
            if (ready < 0)
                return;
            if (fds[0].revents & (POLLIN | POLLHUP)) {
                const ssize_t n = ::recv(m_client, buffer, sizeof buffer, 0);
                if (n <= 0 || ::send(m_upstream, buffer, size_t(n), MSG_NOSIGNAL) != n)
                    return;
            }
            if (fds[1].revents & (POLLIN | POLLHUP)) {
                const ssize_t n = ::recv(m_upstream, buffer, sizeof buffer, 0);
                if (n <= 0)
                    return;
                pending.insert(pending.end(), buffer, buffer + n);
            }
            // Whole pieces only, unless the device has gone quiet.
            const bool quiet = ready == 0;
            while (!pending.empty() && (pending.size() >= kPieces[piece] || quiet)) {
                const size_t n = std::min(pending.size(), kPieces[piece]);
                if (::send(m_client, pending.data(), n, MSG_NOSIGNAL) != ssize_t(n))
                    return;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_passed.insert(m_passed.end(), pending.begin(), pending.begin() + long(n));
                }
                pending.erase(pending.begin(), pending.begin() + long(n));
                piece = (piece + 1) % std::size(kPieces);
                ++m_piecesSent;
                // Apart, so that the library's reads end where the pieces do.
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
        }
    }

    std::string m_address;
    int m_device = 0;
    int m_listen = -1, m_client = -1, m_upstream = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<uint8_t> m_passed;
    std::atomic<int> m_piecesSent{0};
};

// Feeds a player port as the client library does: the bytes held, the
// port's wake-up left to the round's end.
struct HeldFeed {
    int32_t port = 0;
    std::mutex mutex;
    std::vector<uint8_t> delivered;  // everything, in order
    int videoFrames = 0;
    std::atomic<int> held{0}, copied{0}, rounds{0}, woken{0};

    static void OnData(int32_t, int32_t, const uint8_t* buf, int32_t len, void* user)
    {
        auto* self = static_cast<HeldFeed*>(user);
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->delivered.insert(self->delivered.end(), buf, buf + len);
            self->videoFrames += len >= 4 && buf[3] != 0xFA;
        }
        if (void* hold = Brisca_HoldRealData(buf, len)) {
            ++self->held;
            const int taken = Tovarin_InputDataHeld(self->port, buf, uint32_t(len), &Brisca_ReleaseRealData,
                                                    hold, TOVARIN_INPUT_DEFER_WAKE);
            EXPECT_EQ(1, taken);
            if (!taken)
                Brisca_ReleaseRealData(hold);
        } else {
            ++self->copied;
            EXPECT_EQ(1, Tovarin_InputData(self->port, buf, uint32_t(len)));
        }
    }

    static void OnRoundEnd(void* user)
    {
        auto* self = static_cast<HeldFeed*>(user);
        ++self->rounds;
        self->woken += Tovarin_WakeInputs();
    }
};

// The stream blocks of `stream` in a byte stream of the device protocol.
std::vector<uint8_t> StreamBytes(const std::vector<uint8_t>& link, int32_t stream)
{
    devproto::FrameParser parser;
    parser.Feed(link.data(), link.size());
    std::vector<uint8_t> out;
    devproto::Message m;
    while (parser.Next(&m) == devproto::FrameParser::Status::Message) {
        if (m.type != devproto::MessageType::StreamData)
            continue;
        devproto::PayloadReader r(m.body(), m.bodySize());
        const int32_t handle = int32_t(r.u32());
        r.i32();
        uint32_t size = 0;
        const uint8_t* data = r.blobView(&size);
        if (r.done() && handle == stream)
            out.insert(out.end(), data, data + size);
    }
    return out;
}

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST_F(BriscaSite, FramesCutAnywhereOnTheLinkReachThePlayerAsSentHeldNotCopied)
{
    const devsim::DeviceSpec d = sim.device(1);
    SplittingProxy proxy;
    ASSERT_TRUE(proxy.Start(d.address, d.port));
    BRISCA_DEVICEINFO info{};
    int32_t error = 0;
    const int32_t login = Brisca_Login(d.address.c_str(), proxy.port, d.user.c_str(), d.password.c_str(), &info,
                                       &error, BRISCA_LOGIN_TCP);
    ASSERT_GT(login, 0) << error;

    HeldFeed feed;
    feed.port = 20;
    const uintptr_t sink = 0x7B000020;
    const std::string record = (home.path() + "/held.h264").toStdString();
    static const uint8_t kHeader[1] = {0};
    ASSERT_EQ(1, Tovarin_OpenStream(feed.port, kHeader, 1, 8u << 20));
    ASSERT_EQ(1, Tovarin_Play(feed.port, sink));
    ASSERT_EQ(1, Tovarin_StartStreamRecord(feed.port, record.c_str(), 0));
    Brisca_SetRoundEndCallback(&HeldFeed::OnRoundEnd, &feed);

    BRISCA_CLIENTINFO client{};
    client.Channel = 0;
    client.StreamType = 0;
    const int32_t stream = Brisca_RealPlay(login, &client);
    ASSERT_GT(stream, 0);
    ASSERT_EQ(1, Brisca_SetRealDataCallback(stream, &HeldFeed::OnData, &feed));
    Brisca_MakeKeyFrame(login, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return proxy.piecesSent() > 60 && feed.held.load() > 40; }, 20000));
    ASSERT_EQ(1, Brisca_StopRealPlay(stream, 0));
    Brisca_SetRoundEndCallback(nullptr, nullptr);

    std::vector<uint8_t> delivered;
    int video = 0;
    {
        std::lock_guard<std::mutex> lock(feed.mutex);
        delivered = feed.delivered;
        video = feed.videoFrames;
    }
    // What came is what the device sent, from its first frame on.
    const std::vector<uint8_t> sent = StreamBytes(proxy.Passed(), stream);
    ASSERT_GE(sent.size(), delivered.size());
    EXPECT_TRUE(std::equal(delivered.begin(), delivered.end(), sent.begin()));
    // Each frame decodes, from the held bytes, without a picture lost.
    EXPECT_TRUE(WaitUntil([&] { return Tovarin_SinkFrameCount(sink) == video; }, 20000))
        << Tovarin_SinkFrameCount(sink) << " of " << video;
    ASSERT_EQ(1, Tovarin_StopStreamRecord(feed.port));
    EXPECT_EQ(delivered, ReadAll(record));
    // The frames stayed in the library's blocks, and wake-ups came by round.
    EXPECT_GT(feed.held.load(), feed.copied.load());  // copied: frames from before the callback
    EXPECT_GT(feed.rounds.load(), 0);
    EXPECT_LE(feed.woken.load(), feed.rounds.load());
    EXPECT_GT(feed.woken.load(), 0);
    EXPECT_EQ(1, Tovarin_CloseStream(feed.port));
    Tovarin_SinkRemove(sink);
    EXPECT_EQ(1, Brisca_Logout(login));
}
