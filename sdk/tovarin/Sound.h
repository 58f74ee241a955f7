#pragma once
// Sound: G.711 and PCM frames decoded with FFmpeg, scaled by the port's
// volume and handed to the sound output - the sink that a caller installed
// (Tovarin_SetSoundSink), else the default output device through
// QtMultimedia, else nothing.

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "tovarin.h"

namespace tovarin {

// One decoder of the audio frames of a port; follows the codec byte of the
// frames (PRIVATE_AUDIO_*: A-law, mu-law, 8-bit and 16-bit PCM).
class SoundDecoder {
public:
    SoundDecoder() = default;
    ~SoundDecoder();
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;

    // Replaces `out` with the 16-bit samples of one frame; false for an
    // unknown codec or data the decoder refuses.
    bool Decode(uint8_t codec, const uint8_t* data, size_t size, std::vector<int16_t>& out);

private:
    bool Open(uint8_t codec);
    void Close();

    AVCodecContext* m_context = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    uint8_t m_codec = 0;
};

// Multiplies every sample by volume / 65535.
void ScaleSamples(std::vector<int16_t>& samples, uint16_t volume);

// Hands the samples of a port to the sound output. Called on the port's
// thread; the sink runs inside this call.
void DeliverSound(int32_t port, const int16_t* samples, size_t count, int rate);

// Installs a sink (null: the default output again). Returns once the sink
// it replaces can no longer run.
void SetSoundSink(Tovarin_SoundSink sink, void* user);

}  // namespace tovarin
