// A simulated device fed malformed, truncated and oversized messages: it
// answers with an Error frame and closes the link, and keeps serving others.

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <random>

#include "DeviceSimulator.h"
#include "NetUtil.h"
#include "RawDeviceLink.h"
#include "SimTestSite.h"
#include "TestSupport.h"

namespace {

using devproto::Message;
using devproto::MessageType;

bool HasError(const std::vector<Message>& frames)
{
    for (const Message& m : frames)
        if (m.type == MessageType::Error) {
            devproto::PayloadReader r(m.payload);
            return r.i32() == devproto::kErrProtocol;
        }
    return false;
}

std::vector<uint8_t> Header(uint16_t type, uint32_t length)
{
    std::vector<uint8_t> h = devproto::EncodeFrame(MessageType::KeepAlive, 0, 1, {});
    h[4] = uint8_t(type);
    h[5] = uint8_t(type >> 8);
    std::memcpy(h.data() + 12, &length, 4);
    return h;
}

class DeviceRobustness : public OneDeviceSite {};

}  // namespace

TEST_F(DeviceRobustness, MalformedMessagesGetAnErrorAndAClosedLink)
{
    const devsim::DeviceSpec d = sim.device(0);
    devproto::PayloadWriter longUser;
    longUser.text(std::string(300, 'u')).fixed(std::vector<uint8_t>(16).data(), 16);
    devproto::PayloadWriter leftover;
    leftover.text("admin").fixed(std::vector<uint8_t>(17).data(), 17);
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"garbage", std::vector<uint8_t>(64, 0xEE)},
        {"oversized", Header(uint16_t(MessageType::ConfigSet), devproto::kMaxPayload + 1)},
        {"unknown type", Header(0x4242, 0)},
        {"login user too long", devproto::EncodeFrame(MessageType::LoginBegin, 0, 1, longUser.take())},
        {"login with bytes left over", devproto::EncodeFrame(MessageType::LoginBegin, 0, 1, leftover.take())},
        {"an answer to nobody", devproto::EncodeFrame(MessageType::ConfigGet, devproto::kFlagAnswer, 1, {})},
        {"a push to a device", devproto::EncodeFrame(MessageType::StreamData, 0, 0, {})},
    };
    for (const auto& c : cases) {
        RawLink link(d);
        ASSERT_GE(link.fd, 0);
        link.Send(c.second);
        std::vector<Message> frames;
        EXPECT_TRUE(link.ReadUntilClosed(&frames)) << c.first << ": the link stayed open";
        EXPECT_TRUE(HasError(frames)) << c.first;
    }
    // A request before the login is refused and the link closed.
    {
        RawLink link(d);
        devproto::PayloadWriter w;
        w.u32(9).i32(-1).u32(2000);
        link.Send(devproto::EncodeFrame(MessageType::ConfigGet, 0, 5, w.take()));
        std::vector<Message> frames;
        EXPECT_TRUE(link.ReadUntilClosed(&frames));
        ASSERT_EQ(frames.size(), 1u);
        devproto::PayloadReader r(frames[0].payload);
        EXPECT_EQ(r.i32(), devproto::kErrNoRight);
    }
    // A frame cut short by a hang-up, and a malformed request after login.
    {
        RawLink link(d);
        std::vector<uint8_t> cut = devproto::EncodeFrame(MessageType::KeepAlive, 0, 1, std::vector<uint8_t>(100));
        cut.resize(40);
        link.Send(cut);
    }
    {
        RawLink link(d);
        ASSERT_EQ(RawLogin(link, d), devproto::kOk);
        link.Send(devproto::EncodeFrame(MessageType::ConfigGet, 0, 3, {1, 2}));
        std::vector<Message> frames;
        EXPECT_TRUE(link.ReadUntilClosed(&frames));
        EXPECT_TRUE(HasError(frames));
    }
    // The device serves on.
    RawLink link(d);
    EXPECT_EQ(RawLogin(link, d), devproto::kOk);
}

TEST_F(DeviceRobustness, RandomBytesNeverBringTheDeviceDown)
{
    const devsim::DeviceSpec d = sim.device(0);
    std::mt19937 random(11);
    for (int i = 0; i < 60; ++i) {
        RawLink link(d);
        ASSERT_GE(link.fd, 0);
        // Half start with a valid magic, so the parser gets past the first check.
        std::vector<uint8_t> junk(16 + random() % 300);
        for (uint8_t& b : junk)
            b = uint8_t(random());
        if (i % 2 == 0)
            std::memcpy(junk.data(), &devproto::kMagic, 4);
        link.Send(junk);
    }
    // Datagrams of junk to the search port are dropped; a real search still answers.
    std::string error;
    const int udp = devproto::OpenUdp("127.0.0.1", 0, false, &error);
    uint32_t address = 0;
    devproto::ParseIPv4(d.address, &address);
    for (int i = 0; i < 50; ++i) {
        std::vector<uint8_t> junk(random() % 200);
        for (uint8_t& b : junk)
            b = uint8_t(random());
        devproto::SendDatagram(udp, address, devproto::kSearchPort, junk.data(), junk.size());
    }
    const auto search = devproto::EncodeFrame(MessageType::Search, 0, 99, {});
    devproto::SendDatagram(udp, address, devproto::kSearchPort, search.data(), search.size());
    pollfd p{udp, POLLIN, 0};
    ASSERT_GT(::poll(&p, 1, 2000), 0);
    std::vector<uint8_t> buffer(devproto::kMaxDatagram);
    const ssize_t n = ::recv(udp, buffer.data(), buffer.size(), 0);
    Message answer;
    ASSERT_TRUE(devproto::DecodeDatagram(buffer.data(), size_t(n), &answer, &error)) << error;
    EXPECT_EQ(answer.seq, 99u);
    ::close(udp);

    RawLink link(d);
    EXPECT_EQ(RawLogin(link, d), devproto::kOk);
}

TEST_F(DeviceRobustness, ConfigurationAnswerFitsInOneFrameWhateverSizeTheClientAsks)
{
    const devsim::DeviceSpec d = sim.device(0);
    RawLink link(d);
    ASSERT_GE(link.fd, 0);
    ASSERT_EQ(devproto::kOk, RawLogin(link, d));
    // A block the device does not know comes back as large as the client's
    // buffer; a buffer of the frame limit or more must not make an answer
    // the client has to refuse.
    for (const uint32_t capacity : {devproto::kMaxPayload - 8, devproto::kMaxPayload, 0xFFFFFFFFu}) {
        SCOPED_TRACE(capacity);
        devproto::PayloadWriter w;
        w.u32(0x03000062).i32(0).u32(capacity);
        const Message answer = link.Request(MessageType::ConfigGet, w.take(), 7);
        ASSERT_EQ(MessageType::ConfigGet, answer.type);
        ASSERT_TRUE(answer.isAnswer());
        devproto::PayloadReader r(answer.payload);
        EXPECT_EQ(devproto::kOk, r.i32());
        const std::vector<uint8_t> block = r.blob();
        EXPECT_TRUE(r.done());
        EXPECT_EQ(size_t(devproto::kMaxPayload - 8), block.size());
    }
}
