#pragma once
// The sound of a simulated camera's live streams: a steady tone, coded as
// G.711, one block per video frame time.

#include <cstdint>
#include <vector>

namespace devsim {

// Samples per block: 40 ms at 8000 Hz, the time of one video frame at 25 fps.
constexpr int kSoundBlockSamples = 320;
// The tone: 500 Hz at a quarter of full scale (16 samples a period, so
// every block holds whole periods and all blocks are the same).
constexpr int kToneHz = 500;
constexpr int kToneAmplitude = 8192;

// One block of the tone in `codec` (PRIVATE_AUDIO_ALAW or PRIVATE_AUDIO_MULAW).
const std::vector<uint8_t>& ToneBlock(uint8_t codec);

}  // namespace devsim
