// The stream player's input over arbitrary bytes: a live port opened, played
// into a headless sink (no display), fed the input in pieces as a network
// delivers them, and closed. The player splits and decodes on its own
// thread; each input is judged on its own by waiting until that thread has
// taken every unit the input holds (the bytes still waiting are then exactly
// the rest a splitter keeps over the same input) before the port closes.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "FrameReader.h"
#include "FuzzSupport.h"
#include "tovarin.h"

namespace {

constexpr int32_t kPort = 3;
constexpr uintptr_t kSink = 0x7F000001;  // no X11 window: the headless sink
constexpr uint32_t kBuffer = 8u << 20;
const uint8_t kOpenHeader[1] = {0};

// What a splitter keeps back once it has given every unit it can.
size_t HeldBack(const uint8_t* data, size_t size)
{
    tovarin::FrameReader reader;
    reader.Push(data, size);
    tovarin::Unit unit;
    while (reader.Next(unit)) {
    }
    return reader.Pending();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ::unsetenv("DISPLAY");  // every handle is a sink
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (Tovarin_OpenStream(kPort, kOpenHeader, 1, kBuffer) != 1 ||
        Tovarin_SetStreamOpenMode(kPort, TOVARIN_STREAM_REALTIME) != 1 || Tovarin_Play(kPort, kSink) != 1)
        fuzzing::Fail("the port does not open");
    // The first byte picks the piece size, so headers also split across pushes.
    const size_t piece = size ? size_t(data[0]) * 16 + 1 : 1;
    for (size_t at = 0; at < size;) {
        const size_t n = size - at < piece ? size - at : piece;
        if (Tovarin_InputData(kPort, data + at, uint32_t(n)) != 1)
            fuzzing::Fail("input refused below the buffer size");
        at += n;
    }
    const int rest = int(HeldBack(data, size));
    // A player that stops taking its input is libFuzzer's timeout.
    while (Tovarin_GetSourceBufferRemain(kPort) != rest) {
        if (Tovarin_GetSourceBufferRemain(kPort) < rest)
            fuzzing::Fail("the player holds back less than the splitter keeps");
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    int width = -1, height = -1;
    if (Tovarin_GetPictureSize(kPort, &width, &height) == 1 && (width < 0 || height < 0))
        fuzzing::Fail("a negative picture size");
    if (Tovarin_CloseStream(kPort) != 1)
        fuzzing::Fail("the port does not close");
    Tovarin_SinkRemove(kSink);
    return 0;
}
