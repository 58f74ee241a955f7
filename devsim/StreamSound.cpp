/*
 * Codes one block of a sine tone in each G.711 form at the first request, and hands out the same
 * stored blocks from then on.
 */
#include "StreamSound.h"

#include <cmath>

#include "G711.h"
#include "PrivateFrame.h"

namespace devsim {

namespace {

std::vector<uint8_t> Tone(uint8_t (*encode)(int16_t))
{
    std::vector<uint8_t> block(kSoundBlockSamples);
    const double step = 2.0 * M_PI * kToneHz / kPrivateAudioRate;
    for (int i = 0; i < kSoundBlockSamples; ++i)
        block[size_t(i)] = encode(int16_t(std::lround(kToneAmplitude * std::sin(step * i))));
    return block;
}

}  // namespace

const std::vector<uint8_t>& ToneBlock(uint8_t codec)
{
    static const std::vector<uint8_t> alaw = Tone(&G711ALawEncode);
    static const std::vector<uint8_t> mulaw = Tone(&G711MuLawEncode);
    // A codec other than mu-law gets the A-law block, 0 (no sound) included.
    return codec == PRIVATE_AUDIO_MULAW ? mulaw : alaw;
}

}  // namespace devsim
