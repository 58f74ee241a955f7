// A simulated device of the device protocol over arbitrary client bytes. The
// target logs in properly (the proof needs the device's fresh nonce), then
// sends the input as the rest of the client's byte stream, closes its
// sending side and reads until the device hangs up. Everything the device
// sends back must be well-formed frames. The device runs in a network
// namespace of the process's own on 127.0.0.1. An input whose frames could
// change the device for the next one (a configuration write, a reboot, an
// upgrade) is followed by putting the configuration back as it was at the
// start, over the protocol, once the device is up again; when even that
// fails (the input changed the password, say) the device is started
// afresh. So every input meets the same device.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DeviceProtocol.h"
#include "ConfigStore.h"
#include "DeviceSimulator.h"
#include "FuzzSupport.h"
#include "SiteFile.h"

namespace {

using devproto::FrameParser;
using devproto::Message;
using devproto::MessageType;

constexpr int kPort = 34567;
constexpr const char* kUser = "admin";
constexpr const char* kPassword = "fuzz-pw";
// What a reboot takes at most here, and an answer on a loaded machine.
constexpr int kWaitMs = 8000;

std::unique_ptr<devsim::DeviceSimulator> g_sim;

// The configuration blocks of the device as it started.
struct Block {
    uint32_t command;
    int32_t channel;
    std::vector<uint8_t> bytes;
};
std::vector<Block> g_blocks;

int Connect();
bool LogIn(int fd, FrameParser& parser);
bool ReadAnswer(int fd, FrameParser& parser, uint32_t seq, Message* answer);
void SendAll(int fd, const std::vector<uint8_t>& bytes);

// A logged-in link, waiting out a reboot; -1 when none comes.
int LoggedInLink(FrameParser& parser)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        const int fd = Connect();
        if (fd >= 0 && LogIn(fd, parser))
            return fd;
        if (fd >= 0)
            ::close(fd);
        parser = FrameParser();
        ::usleep(5000);
    }
    return -1;
}

// One request on a logged-in link; its answer's result word, or kErrTimeout.
int32_t Call(int fd, FrameParser& parser, uint32_t seq, MessageType type, const std::vector<uint8_t>& payload,
             devproto::PayloadReader* body = nullptr, Message* keep = nullptr)
{
    SendAll(fd, devproto::EncodeFrame(type, 0, seq, payload));
    Message local;
    Message& answer = keep ? *keep : local;
    if (!ReadAnswer(fd, parser, seq, &answer))
        return devproto::kErrTimeout;
    devproto::PayloadReader r(answer.payload);
    const int32_t result = r.i32();
    if (body)
        *body = r;
    return result;
}

void StartDevice();

void SaveBlocks()
{
    FrameParser parser;
    const int fd = LoggedInLink(parser);
    if (fd < 0)
        fuzzing::Fail("no login on the fresh device");
    g_blocks.clear();
    uint32_t seq = 10;
    for (const Block& want : {Block{devsim::kCmdLoginInfo, -1, {}}, Block{devsim::kCmdDeviceFunctions, -1, {}},
                              Block{devsim::kCmdCounts, -1, {}}, Block{devsim::kCmdChannelBlock, 0, {}}}) {
        devproto::PayloadWriter w;
        w.u32(want.command).i32(want.channel).u32(devsim::kMaxBlock);
        Message answer;
        devproto::PayloadReader body(nullptr, 0);
        if (Call(fd, parser, seq++, MessageType::ConfigGet, w.take(), &body, &answer) < 0)
            fuzzing::Fail("the fresh device does not give its configuration");
        g_blocks.push_back(Block{want.command, want.channel, body.blob(devsim::kMaxBlock)});
    }
    ::close(fd);
}

// Puts the configuration back; false when the device does not take it.
bool RestoreBlocks()
{
    FrameParser parser;
    const int fd = LoggedInLink(parser);
    if (fd < 0)
        return false;
    uint32_t seq = 10;
    bool ok = true;
    for (const Block& b : g_blocks) {
        devproto::PayloadWriter w;
        w.u32(b.command).i32(b.channel).blob(b.bytes);
        ok = ok && Call(fd, parser, seq++, MessageType::ConfigSet, w.take()) >= 0;
    }
    ::close(fd);
    return ok;
}

void StartDevice()
{
    if (g_sim)
        g_sim->Stop();
    g_sim = std::make_unique<devsim::DeviceSimulator>();
    devsim::SiteSpec site = devsim::MakeSite(1, "", "127.0.0.1");
    site.clipSeconds = 1;
    site.devices[0].port = kPort;
    site.devices[0].user = kUser;
    site.devices[0].password = kPassword;
    site.devices[0].rebootDelayMs = 10;
    std::string error;
    if (!g_sim->Start(site, &error))
        fuzzing::Fail(("the simulated device does not start: " + error).c_str());
    SaveBlocks();
}

// Could a frame of this type leave the device different for the next input?
bool ChangesDevice(MessageType type)
{
    switch (type) {
    case MessageType::Reboot: case MessageType::ConfigSet: case MessageType::UpgradeBegin:
    case MessageType::UpgradeData: case MessageType::UpgradeEnd:
        return true;
    default:
        return false;
    }
}

bool InputChangesDevice(const uint8_t* data, size_t size)
{
    FrameParser parser;
    parser.Feed(data, size);
    Message m;
    while (parser.Next(&m) == FrameParser::Status::Message)
        if (ChangesDevice(m.type))
            return true;
    return false;
}

int Connect()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;  // rebooting
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

void SendAll(int fd, const std::vector<uint8_t>& bytes)
{
    for (size_t at = 0; at < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0)
            return;  // the device hung up on what came before
        at += size_t(n);
    }
}

// Reads frames until the answer to `seq` (true), or, without a `seq`, until
// the device hangs up (true); false when the link ends before the answer or
// `waitMs` pass first (-1: no limit; libFuzzer's own timeout then tells a
// device that never answers). Every frame must parse.
bool ReadFrames(int fd, FrameParser& parser, const uint32_t* seq, Message* answer, int waitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        FrameParser::Status status;
        while ((status = parser.Next(answer)) == FrameParser::Status::Message)
            if (seq && answer->isAnswer() && answer->seq == *seq)
                return true;
        if (status == FrameParser::Status::Failed)
            fuzzing::Fail(("the device sent a malformed frame: " + parser.error()).c_str());
        const int left = waitMs < 0 ? -1
                                    : int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              deadline - std::chrono::steady_clock::now()).count());
        if (waitMs >= 0 && left <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, left);
        if (ready < 0 && errno == EINTR)
            continue;  // libFuzzer's timer
        if (ready <= 0)
            return false;
        uint8_t buffer[65536];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return !seq;
        parser.Feed(buffer, size_t(n));
    }
}

bool ReadAnswer(int fd, FrameParser& parser, uint32_t seq, Message* answer)
{
    return ReadFrames(fd, parser, &seq, answer, kWaitMs);
}

bool LogIn(int fd, FrameParser& parser)
{
    const devproto::Nonce clientNonce = devproto::RandomArray<devproto::kNonceSize>();
    SendAll(fd, devproto::EncodeFrame(MessageType::LoginBegin, 0, 1, devproto::LoginBeginRequest(kUser, clientNonce)));
    Message challenge;
    if (!ReadAnswer(fd, parser, 1, &challenge))
        return false;
    devproto::PayloadReader r(challenge.payload);
    std::vector<uint8_t> proof;
    if (r.i32() != devproto::kOk || !devproto::LoginProofRequest(r, kUser, kPassword, clientNonce, &proof))
        return false;
    SendAll(fd, devproto::EncodeFrame(MessageType::LoginProof, 0, 2, proof));
    Message accepted;
    if (!ReadAnswer(fd, parser, 2, &accepted))
        return false;
    devproto::PayloadReader a(accepted.payload);
    return a.i32() == devproto::kOk;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::EnterOwnNetwork();
    StartDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FrameParser parser;
    const int fd = LoggedInLink(parser);
    if (fd < 0)
        fuzzing::Fail("the target's own login failed");
    SendAll(fd, std::vector<uint8_t>(data, data + size));
    ::shutdown(fd, SHUT_WR);
    // The device answers what it understood and hangs up at the end of the
    // input (or at once on a malformed frame).
    Message m;
    if (!ReadFrames(fd, parser, nullptr, &m, -1))
        fuzzing::Fail("the link failed before the device hung up");
    ::close(fd);
    if (InputChangesDevice(data, size) && !RestoreBlocks())
        StartDevice();
    return 0;
}
