// PelkSDK against the device simulator: logins by address and by cloud
// serial, bare stream blocks with their kinds, link events, the LAN search of
// family-5 devices and the record-list function found by name.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>


#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DeviceProtocol.h"
#include "DeviceSimulator.h"
#include "NetUtil.h"
#include "SimTestSite.h"
#include "TestSupport.h"
#include "pelk.h"

namespace {

struct Block {
    int32_t link;
    int32_t kind;
    std::vector<uint8_t> data;
};

// What the library's callbacks delivered, and on which threads.
struct Seen {
    std::mutex mutex;
    std::vector<std::pair<int32_t, int32_t>> events;  // (link, type)
    std::vector<Block> blocks;
    std::vector<std::string> searchSerials;          // "" marks an end
    std::set<std::thread::id> threads;
    std::thread::id testThread = std::this_thread::get_id();
    int32_t insideDisconnect = -1;                   // a link whose callback may not run now

    size_t BlocksOf(int32_t link)
    {
        std::lock_guard<std::mutex> lock(mutex);
        size_t n = 0;
        for (const Block& b : blocks)
            n += b.link == link ? 1 : 0;
        return n;
    }
    bool HasEvent(int32_t link, int32_t type)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& e : events)
            if (e.first == link && e.second == type)
                return true;
        return false;
    }
    size_t Ends()
    {
        std::lock_guard<std::mutex> lock(mutex);
        size_t n = 0;
        for (const std::string& s : searchSerials)
            n += s.empty() ? 1 : 0;
        return n;
    }
};

Seen* g_seen = nullptr;
int g_user = 0;

void OnEvent(int32_t link, int32_t type, int32_t, int32_t, void* user)
{
    std::lock_guard<std::mutex> lock(g_seen->mutex);
    EXPECT_EQ(user, &g_user);
    g_seen->events.push_back({link, type});
    g_seen->threads.insert(std::this_thread::get_id());
}

void OnData(int32_t link, const PELK_FRAME* frame, void* user)
{
    std::lock_guard<std::mutex> lock(g_seen->mutex);
    EXPECT_EQ(user, &g_user);
    EXPECT_NE(link, g_seen->insideDisconnect);
    g_seen->blocks.push_back({link, frame->kind,
                              std::vector<uint8_t>(frame->buf, frame->buf + frame->len)});
    g_seen->threads.insert(std::this_thread::get_id());
}

void OnSearch(const PELK_SEARCH_RECORD* record)
{
    std::lock_guard<std::mutex> lock(g_seen->mutex);
    g_seen->searchSerials.push_back(record ? std::string(record->Serial) : std::string());
}

class PelkSite : public ::testing::Test {
protected:
    // Devices 0, 2 and 3 are of family 5 (device 3 a two-channel recorder);
    // device 1 is of family 0.
    void SetUp() override
    {
        g_seen = &seen;
        site = devsim::MakeSite(4, (home.path() + "/state").toStdString());
        for (devsim::DeviceSpec& d : site.devices) {
            d.family = d.index == 1 ? 0 : 5;
            d.password = "pw" + std::to_string(d.index);
        }
        site.devices[3].channels = 2;
        std::string error;
        ASSERT_TRUE(StartOnOwnLoopback(sim, site, &error)) << error;
        WriteSearchTargets(sim);
        ASSERT_NE(PelkSDK_Init(PELK_DEFAULT_FLAGS), 0);
        PelkSDK_SetEventCallback(&OnEvent);
        PelkSDK_SetDataCallback(&OnData);
        PelkSDK_SetSearchCallback(&OnSearch);
    }

    void TearDown() override
    {
        PelkSDK_Cleanup();
        sim.Stop();
        g_seen = nullptr;
    }

    int32_t Connect(int device, const std::string& password)
    {
        const devsim::DeviceSpec d = sim.device(device);
        return PelkSDK_Connect(d.address.c_str(), d.port, PELK_MODE_CONTROL, d.user.c_str(), password.c_str(),
                               PELK_TARGET_ADDRESS, &g_user);
    }
    int32_t ConnectBySerial(int device)
    {
        const devsim::DeviceSpec d = sim.device(device);
        return PelkSDK_Connect(d.serial.c_str(), 0, PELK_MODE_CONTROL, d.user.c_str(), d.password.c_str(),
                               PELK_TARGET_CLOUD, &g_user);
    }
    int32_t Stream(int device, int channel, int streamType)
    {
        const devsim::DeviceSpec d = sim.device(device);
        return PelkSDK_ConnectStream(d.address.c_str(), d.port, d.user.c_str(), d.password.c_str(), channel,
                                     streamType, &g_user);
    }

    TempHome home;
    devsim::DeviceSimulator sim;
    devsim::SiteSpec site;
    Seen seen;
};

TEST_F(PelkSite, ConnectsByAddressWithTheRightPasswordOnly)
{
    const int32_t link = Connect(0, "pw0");
    ASSERT_GE(link, 0);
    EXPECT_TRUE(WaitUntil([&] { return seen.HasEvent(link, PELK_EVENT_CONNECTED); }, 2000));
    EXPECT_EQ(sim.Observe(0).loginsAccepted, 1);

    EXPECT_EQ(Connect(0, "wrong"), PELK_NO_LINK);
    EXPECT_EQ(sim.Observe(0).loginAttempts, 2);
    EXPECT_EQ(sim.Observe(0).loginsAccepted, 1);

    sim.PowerOff(2);
    EXPECT_EQ(Connect(2, "pw2"), PELK_NO_LINK);  // nobody listens there

    EXPECT_EQ(PelkSDK_Disconnect(link), 1);
    EXPECT_EQ(PelkSDK_Disconnect(link), 0);  // gone already
    EXPECT_TRUE(WaitUntil([&] { return sim.Observe(0).linksNow == 0; }, 2000));
    EXPECT_EQ(seen.threads.count(seen.testThread), 0u);  // callbacks never on the caller's thread
}

TEST_F(PelkSite, ConnectsByCloudSerialThroughTheLanSearchOrTheInstallationEntry)
{
    // The LAN search finds the device with that serial.
    const int32_t bySearch = ConnectBySerial(2);
    ASSERT_GE(bySearch, 0);
    EXPECT_EQ(sim.Observe(2).loginsAccepted, 1);

    // A serial nobody answers for is no link.
    EXPECT_EQ(PelkSDK_Connect("NO-SUCH-SERIAL", 0, PELK_MODE_CONTROL, "admin", "", PELK_TARGET_CLOUD, &g_user),
              PELK_NO_LINK);
    // A family-0 device is not found by the P2P search.
    EXPECT_EQ(ConnectBySerial(1), PELK_NO_LINK);

    // Without search targets, only the installation's serial entry finds it.
    SetInstallValue(QStringLiteral("LanSearch/Targets"), QString());
    EXPECT_EQ(ConnectBySerial(3), PELK_NO_LINK);
    const devsim::DeviceSpec d = sim.device(3);
    SetInstallValue(QStringLiteral("P2PSerials/") + QString::fromStdString(d.serial),
                    QString::fromStdString(d.address + ":" + std::to_string(d.port)));
    EXPECT_GE(ConnectBySerial(3), 0);
    EXPECT_EQ(sim.Observe(3).loginsAccepted, 1);

    // An entry that is no address is refused with a clear word, not followed.
    SetInstallValue(QStringLiteral("P2PSerials/") + QString::fromStdString(d.serial), QStringLiteral("gate; rm"));
    EXPECT_EQ(ConnectBySerial(3), PELK_NO_LINK);
}

TEST_F(PelkSite, StreamBlocksAreBareWithTheirKinds)
{
    const int32_t link = Stream(3, 1, 1);
    ASSERT_GE(link, 0);
    ASSERT_TRUE(WaitUntil([&] { return seen.BlocksOf(link) >= 120; }, 10000));
    EXPECT_TRUE(seen.HasEvent(link, PELK_EVENT_STREAM_DATA));
    ASSERT_EQ(PelkSDK_Disconnect(link), 1);

    std::lock_guard<std::mutex> lock(seen.mutex);
    ASSERT_FALSE(seen.blocks.empty());
    EXPECT_EQ(seen.blocks.front().kind, 7);  // the description comes first
    const std::string description(seen.blocks.front().data.begin(), seen.blocks.front().data.end());
    EXPECT_EQ(description, "H264 352x288 25fps");
    std::map<int32_t, int> kinds;
    int32_t previousVideo = -1;
    for (size_t i = 1; i < seen.blocks.size(); ++i) {
        const Block& b = seen.blocks[i];
        ++kinds[b.kind];
        if (b.kind == PELK_FRAME_AUDIO) {
            EXPECT_EQ(b.data.size(), 320u);  // 40 ms of A-law at 8000 Hz
            continue;
        }
        // Bare H.264: an Annex B start code, no private frame header.
        ASSERT_GE(b.data.size(), 5u);
        EXPECT_EQ(b.data[0], 0);
        EXPECT_EQ(b.data[1], 0);
        EXPECT_NE(b.data[3], 0xFC);
        EXPECT_NE(b.data[3], 0xFD);
        if (b.kind == PELK_FRAME_KEY && previousVideo >= 0) {
            EXPECT_EQ(previousVideo, PELK_FRAME_LAST);  // the frame before a key frame is kind 2
        }
        previousVideo = b.kind;
    }
    EXPECT_GE(kinds[PELK_FRAME_KEY], 2);
    EXPECT_GE(kinds[PELK_FRAME_VIDEO], 40);
    EXPECT_GE(kinds[PELK_FRAME_LAST], 1);
    // Sound after every video frame.
    const int video = kinds[PELK_FRAME_KEY] + kinds[PELK_FRAME_VIDEO] + kinds[PELK_FRAME_LAST];
    EXPECT_GE(kinds[PELK_FRAME_AUDIO] + 1, video);
    EXPECT_LE(kinds[PELK_FRAME_AUDIO], video);

    // A channel the device does not have is no link.
    EXPECT_EQ(Stream(0, 5, 0), PELK_NO_LINK);
}

TEST_F(PelkSite, NoBlockAfterDisconnectAndLostLinksAreReported)
{
    const int32_t control = Connect(0, "pw0");
    const int32_t stream = Stream(0, 0, 0);
    const int32_t other = Stream(2, 0, 0);
    ASSERT_GE(control, 0);
    ASSERT_GE(stream, 0);
    ASSERT_GE(other, 0);
    ASSERT_TRUE(WaitUntil([&] { return seen.BlocksOf(stream) > 5 && seen.BlocksOf(other) > 5; }, 5000));

    // After Disconnect returns, no block of that link comes any more.
    ASSERT_EQ(PelkSDK_Disconnect(other), 1);
    {
        std::lock_guard<std::mutex> lock(seen.mutex);
        seen.insideDisconnect = other;
    }
    const size_t before = seen.BlocksOf(stream);
    ASSERT_TRUE(WaitUntil([&] { return seen.BlocksOf(stream) > before + 10; }, 3000));
    EXPECT_FALSE(seen.HasEvent(other, PELK_EVENT_LINK_LOST));  // our own close is no loss

    // The device drops its links: both of device 0 are lost (event 6).
    sim.DropLinks(0);
    EXPECT_TRUE(WaitUntil([&] { return seen.HasEvent(control, PELK_EVENT_LINK_LOST); }, 3000));
    EXPECT_TRUE(WaitUntil([&] { return seen.HasEvent(stream, PELK_EVENT_LINK_LOST); }, 3000));
    EXPECT_EQ(PelkSDK_Disconnect(control), 1);  // a lost link is still closed by its owner
    EXPECT_EQ(PelkSDK_Disconnect(stream), 1);
}

TEST_F(PelkSite, RebootSaysGoingDownThenTheLinkIsLost)
{
    const int32_t control = Connect(3, "pw3");
    ASSERT_GE(control, 0);
    sim.Reboot(3);
    EXPECT_TRUE(WaitUntil([&] { return seen.HasEvent(control, PELK_EVENT_LINK_LOST); }, 3000));
    EXPECT_TRUE(seen.HasEvent(control, PELK_EVENT_GOING_DOWN));
    PelkSDK_Disconnect(control);
}

TEST_F(PelkSite, SearchFindsTheFamilyFiveDevicesThenEnds)
{
    ASSERT_EQ(PelkSDK_StartSearch(0), 1);
    ASSERT_EQ(PelkSDK_StartSearch(0), 1);  // a second one runs after the first
    ASSERT_TRUE(WaitUntil([&] { return seen.Ends() == 2; }, 5000));
    std::lock_guard<std::mutex> lock(seen.mutex);
    const std::set<std::string> expected = {sim.device(0).serial, sim.device(2).serial, sim.device(3).serial};
    // Records of the first search, its end, records of the second, its end.
    ASSERT_EQ(seen.searchSerials.size(), 8u);
    EXPECT_EQ(std::set<std::string>(seen.searchSerials.begin(), seen.searchSerials.begin() + 3), expected);
    EXPECT_EQ(seen.searchSerials[3], "");
    EXPECT_EQ(std::set<std::string>(seen.searchSerials.begin() + 4, seen.searchSerials.begin() + 7), expected);
    EXPECT_EQ(seen.searchSerials[7], "");
}

TEST(PelkLibrary, NothingWorksBeforeInitialisationAndTheRecordListIsFoundByName)
{
    TempHome home;
    EXPECT_EQ(PelkSDK_StartSearch(0), 0);
    EXPECT_EQ(PelkSDK_Connect("127.0.0.1", 1, PELK_MODE_CONTROL, "admin", "", PELK_TARGET_ADDRESS, nullptr),
              PELK_NO_LINK);
    EXPECT_EQ(PelkSDK_Disconnect(0), 0);
    void* self = dlopen(nullptr, RTLD_NOW);
    ASSERT_NE(self, nullptr);
    void* entry = dlsym(self, "PelkSDK_GetRemoteRecFileList");
    EXPECT_EQ(entry, reinterpret_cast<void*>(&PelkSDK_GetRemoteRecFileList));
    dlclose(self);
    EXPECT_EQ(PelkSDK_GetRemoteRecFileList(0, 0, 0, 100, nullptr, 0), 0);
    static_assert(sizeof(PELK_SEARCH_RECORD) == 172, "search record");
}

}  // namespace

namespace {

// A device that logs anyone in, starts the stream and then sends a stream
// block for a stream it was never asked for. Returns the error code of the
// Error frame the library answered with (0 when none came).
int32_t RunMisbehavingDevice(int listenFd)
{
    pollfd p{listenFd, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0)
        return 0;
    const int fd = devproto::AcceptTcp(listenFd);
    if (fd < 0)
        return 0;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    timeval wait{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    devproto::FrameParser parser;
    auto next = [&](devproto::Message* m) {
        uint8_t buffer[4096];
        for (;;) {
            if (parser.Next(m) == devproto::FrameParser::Status::Message)
                return true;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            parser.Feed(buffer, size_t(n));
        }
    };
    auto answer = [&](const devproto::Message& request, const std::vector<uint8_t>& body) {
        devproto::PayloadWriter w;
        w.i32(devproto::kOk).fixed(body.data(), body.size());
        const auto frame = devproto::EncodeFrame(request.type, devproto::kFlagAnswer, request.seq, w.take());
        return ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) == ssize_t(frame.size());
    };
    int32_t refusal = 0;
    devproto::Message m;
    while (next(&m)) {
        if (m.type == devproto::MessageType::LoginBegin) {
            answer(m, std::vector<uint8_t>(32, 7));  // salt and nonce
        } else if (m.type == devproto::MessageType::LoginProof) {
            devproto::PayloadWriter info;
            devproto::WriteDeviceInfo(info, devproto::WireDeviceInfo{});
            answer(m, info.take());
        } else if (m.type == devproto::MessageType::StreamStart) {
            answer(m, {});
            std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the link is up by now
            devproto::PayloadWriter block;
            block.u32(9).i32(0).blob(std::vector<uint8_t>(16, 0));
            const auto frame = devproto::EncodeFrame(devproto::MessageType::StreamData, 0, 0, block.take());
            ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
        } else if (m.type == devproto::MessageType::Error) {
            devproto::PayloadReader r(m.payload);
            refusal = r.i32();
        }
    }
    ::close(fd);
    return refusal;
}

}  // namespace

TEST(PelkLibrary, AMalformedStreamBlockClosesTheLinkAsLost)
{
    TempHome home;
    Seen seen;
    g_seen = &seen;
    ASSERT_NE(PelkSDK_Init(PELK_DEFAULT_FLAGS), 0);
    PelkSDK_SetEventCallback(&OnEvent);
    PelkSDK_SetDataCallback(&OnData);
    std::string error;
    const int listenFd = devproto::ListenTcp("127.0.0.1", 0, &error);
    ASSERT_GE(listenFd, 0) << error;
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ASSERT_EQ(::getsockname(listenFd, reinterpret_cast<sockaddr*>(&bound), &length), 0);
    int32_t refusal = 0;
    std::thread device([&] { refusal = RunMisbehavingDevice(listenFd); });

    const int32_t link = PelkSDK_ConnectStream("127.0.0.1", ntohs(bound.sin_port), "admin", "", 0, 0, &g_user);
    ASSERT_GE(link, 0);
    EXPECT_TRUE(WaitUntil([&] { return seen.HasEvent(link, PELK_EVENT_LINK_LOST); }, 3000));
    device.join();
    ::close(listenFd);
    EXPECT_EQ(refusal, devproto::kErrProtocol);
    EXPECT_EQ(seen.BlocksOf(link), 0u);
    EXPECT_EQ(PelkSDK_Disconnect(link), 1);
    PelkSDK_Cleanup();
    g_seen = nullptr;
}
