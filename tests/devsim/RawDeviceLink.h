#pragma once
// A raw link to a simulated device, speaking the device protocol by hand as
// the library does: optionally from a chosen loopback source address, so a
// test can show what the device does for two different clients.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DeviceProtocol.h"
#include "DeviceSimulator.h"
#include "NetUtil.h"
#include "SimTestSite.h"
#include "SiteFile.h"
#include "TestSupport.h"

// A raw link to a device: sends bytes, reads frames until the device closes.
struct RawLink {
    int fd = -1;
    explicit RawLink(const devsim::DeviceSpec& d)
    {
        int32_t result = 0;
        fd = devproto::ConnectTcp(d.address, d.port, 2000, &result);
    }
    // From the loopback address `source` (any free port).
    RawLink(const devsim::DeviceSpec& d, const std::string& source)
    {
        uint32_t from = 0, to = 0;
        if (!devproto::ParseIPv4(source, &from) || !devproto::ParseIPv4(d.address, &to))
            return;
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = from;
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_addr.s_addr = to;
        remote.sin_port = htons(uint16_t(d.port));
        if (fd >= 0 && (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
                        ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0)) {
            ::close(fd);
            fd = -1;
        }
    }
    ~RawLink()
    {
        if (fd >= 0)
            ::close(fd);
    }
    void Send(const std::vector<uint8_t>& bytes) { ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // Frames until the device closes (true) or `ms` pass (false).
    bool ReadUntilClosed(std::vector<devproto::Message>* frames, int ms = 3000)
    {
        devproto::FrameParser parser;
        uint8_t buffer[65536];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, ms) <= 0)
                return false;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return true;
            parser.Feed(buffer, size_t(n));
            devproto::Message m;
            while (parser.Next(&m) == devproto::FrameParser::Status::Message)
                frames->push_back(m);
        }
    }
    devproto::Message Request(devproto::MessageType type, const std::vector<uint8_t>& payload, uint32_t seq)
    {
        Send(devproto::EncodeFrame(type, 0, seq, payload));
        devproto::FrameParser parser;
        uint8_t buffer[65536];
        devproto::Message m;
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 3000) <= 0)
                return devproto::Message();
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return devproto::Message();
            parser.Feed(buffer, size_t(n));
            if (parser.Next(&m) == devproto::FrameParser::Status::Message)
                return m;
        }
    }
};

// Writes a configuration block (command, channel) on a logged-in link; the answer's result word.
inline int32_t RawConfigSet(RawLink& link, uint32_t command, int32_t channel, const std::vector<uint8_t>& block,
                            uint32_t seq = 3)
{
    devproto::PayloadWriter w;
    w.u32(command).i32(channel).blob(block);
    const devproto::Message answer = link.Request(devproto::MessageType::ConfigSet, w.take(), seq);
    devproto::PayloadReader r(answer.payload);
    return answer.payload.empty() ? -1 : r.i32();
}

// Logs in by hand, as the library does; the result word of the proof answer
// (of the first answer when the device refuses at once).
inline int32_t RawLogin(RawLink& link, const devsim::DeviceSpec& d)
{
    const devproto::Nonce clientNonce = devproto::RandomArray<devproto::kNonceSize>();
    devproto::PayloadWriter begin;
    begin.text(d.user).fixed(clientNonce.data(), clientNonce.size());
    const devproto::Message challenge = link.Request(devproto::MessageType::LoginBegin, begin.take(), 1);
    devproto::PayloadReader r(challenge.payload);
    const int32_t first = challenge.payload.empty() ? -1 : r.i32();
    if (first < 0)
        return first;
    devproto::Salt salt{};
    devproto::Nonce nonce{};
    r.fixed(salt.data(), salt.size());
    r.fixed(nonce.data(), nonce.size());
    const auto proof = devproto::LoginProof(devproto::MakeVerifier(salt, d.password), nonce, clientNonce, d.user);
    devproto::PayloadWriter w;
    w.fixed(proof.data(), proof.size());
    const devproto::Message accepted = link.Request(devproto::MessageType::LoginProof, w.take(), 2);
    devproto::PayloadReader a(accepted.payload);
    return a.i32();
}


// One simulated camera on a loopback block of the test's own.
class OneDeviceSite : public ::testing::Test {
protected:
    void SetUp() override
    {
        site = devsim::MakeSite(1, std::string());
        site.clipSeconds = 1;
        std::string error;
        ASSERT_TRUE(StartOnOwnLoopback(sim, site, &error)) << error;
    }
    TempHome home;
    devsim::DeviceSimulator sim;
    devsim::SiteSpec site;
};
