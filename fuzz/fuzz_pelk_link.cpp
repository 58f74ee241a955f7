// The P2P library's media link over arbitrary device answers. A device on
// 127.0.0.1 (in a network namespace of the process's own) answers the
// library with the pieces of the input, cut at "\n=====\n":
//   0  the LoginBegin answer payload (result word, salt, nonce)
//   1  the LoginProof answer payload
//   2  the StreamStart answer payload
//   3  raw bytes the device sends after it (stream blocks, status notices),
//      after which it ends its sending side
// The library connects a media link; once the link has taken everything the
// device sent (it reports the link lost), the target disconnects it. Every
// block handed on must be what a stream block carries.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DeviceProtocol.h"
#include "FakeDevice.h"
#include "FuzzSupport.h"
#include "pelk.h"

namespace {

constexpr int kPort = 34570;
int g_listen = -1;

std::mutex g_mutex;
std::condition_variable g_changed;
bool g_lost = false;
size_t g_blockBytes = 0;  // of the current input

void OnEvent(int32_t, int32_t type, int32_t, int32_t, void*)
{
    if (type != PELK_EVENT_LINK_LOST)
        return;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_lost = true;
    g_changed.notify_all();
}

void OnData(int32_t, const PELK_FRAME* frame, void*)
{
    if (!frame || frame->len < 0 || (frame->len > 0 && !frame->buf))
        fuzzing::Fail("a stream block without its bytes");
    std::lock_guard<std::mutex> lock(g_mutex);
    g_blockBytes += size_t(frame->len);
}

void Serve(const std::vector<std::string>& pieces, const std::atomic<bool>& stop)
{
    auto piece = [&](size_t i) { return fuzzing::Piece(pieces, i); };
    fuzzing::ServeOneLink(g_listen, stop, [&](fuzzing::FakeDeviceLink& link, const devproto::Message& m) {
        switch (m.type) {
        case devproto::MessageType::LoginBegin: link.Answer(m, piece(0)); break;
        case devproto::MessageType::LoginProof: link.Answer(m, piece(1)); break;
        case devproto::MessageType::StreamStart:
            link.Answer(m, piece(2));
            link.SendRaw(piece(3));
            link.EndSending();
            break;
        default: break;  // the link ends from our side; the rest is not answered
        }
        return true;
    });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::EnterOwnNetwork();
    g_listen = fuzzing::ListenOnLoopback(kPort);
    PelkSDK_Init(0);
    PelkSDK_SetEventCallback(OnEvent);
    PelkSDK_SetDataCallback(OnData);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> pieces = fuzzing::SplitInput(data, size, "\n=====\n");
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_lost = false;
        g_blockBytes = 0;
    }
    std::atomic<bool> stop{false};
    std::thread device(Serve, std::cref(pieces), std::cref(stop));
    const int32_t link = PelkSDK_ConnectStream("127.0.0.1", kPort, "admin", "secret", 0, 0, nullptr);
    if (link != PELK_NO_LINK) {
        // The device's bytes end with the end of its sending side: the link is
        // lost once the library has read them all.
        std::unique_lock<std::mutex> lock(g_mutex);
        if (!g_changed.wait_for(lock, std::chrono::seconds(3), [] { return g_lost; }))
            fuzzing::Fail("the library did not see the device end the link");
        if (g_blockBytes > fuzzing::Piece(pieces, 3).size())
            fuzzing::Fail("more block bytes handed on than the device sent");
        lock.unlock();
        PelkSDK_Disconnect(link);
    }
    stop = true;
    device.join();
    return 0;
}
