#include "P2PFace.h"

#include <string>

namespace devsim {

namespace {

constexpr size_t kAudioBytes = 8000;  // one second at 8000 Hz
constexpr uint8_t kAlawSilence = 0xD5;

std::vector<uint8_t> Block(uint32_t stream, int32_t kind, const void* data, size_t size)
{
    devproto::PayloadWriter w;
    w.u32(stream).i32(kind).blob(data, size);
    return w.take();
}

}  // namespace

void P2PFace::StreamPayloads(uint32_t stream, const Clip& clip, size_t index, int64_t number, time_t,
                             std::vector<std::vector<uint8_t>>* payloads)
{
    if (number == 0) {
        const std::string text = "H264 " + std::to_string(clip.width) + "x" + std::to_string(clip.height) +
                                 " " + std::to_string(clip.fps) + "fps";
        payloads->push_back(Block(stream, kDescription, text.data(), text.size()));
    }
    const ClipFrame& frame = clip.frames[index];
    const bool lastBeforeKey = clip.frames[(index + 1) % clip.frames.size()].key;
    const int32_t kind = frame.key ? kKeyFrame : lastBeforeKey ? kLastFrame : kVideoFrame;
    payloads->push_back(Block(stream, kind, frame.data.data(), frame.data.size()));
    if (frame.key) {
        const std::vector<uint8_t> silence(kAudioBytes, kAlawSilence);
        payloads->push_back(Block(stream, kAudio, silence.data(), silence.size()));
    }
}

}  // namespace devsim
