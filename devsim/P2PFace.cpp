/*
 * Turns clip frames and the test tone into bare stream blocks. Both overrides are called from
 * ProtocolFace::SendFrame, so pacing, dropped frames and queue limits stay with the base class.
 */
#include "P2PFace.h"

#include <string>

#include "PrivateFrame.h"
#include "StreamSound.h"

namespace devsim {

namespace {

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
    // A seek to the start of a playback makes the number 0 again, so the description is then
    // repeated.
    if (number == 0) {
        const std::string text = "H264 " + std::to_string(clip.width) + "x" + std::to_string(clip.height) +
                                 " " + std::to_string(clip.fps) + "fps";
        payloads->push_back(Block(stream, kDescription, text.data(), text.size()));
    }
    const ClipFrame& frame = clip.frames[index];
    // The modulo wraps the clip: in one of 50 frames, index 49 looks at frame 0.
    const bool lastBeforeKey = clip.frames[(index + 1) % clip.frames.size()].key;
    const int32_t kind = frame.key ? kKeyFrame : lastBeforeKey ? kLastFrame : kVideoFrame;
    payloads->push_back(Block(stream, kind, frame.data.data(), frame.data.size()));
}

std::vector<uint8_t> P2PFace::SoundPayload(uint32_t stream, uint8_t)
{
    // Bare blocks name no codec: the client takes them for A-law.
    const std::vector<uint8_t>& tone = ToneBlock(PRIVATE_AUDIO_ALAW);
    return Block(stream, kAudio, tone.data(), tone.size());
}

}  // namespace devsim
