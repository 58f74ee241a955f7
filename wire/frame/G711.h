#pragma once
// ITU-T G.711 coding of 16-bit samples, shared by the talk frames of the
// library and the sound of the simulated devices' streams.

#include <cstdint>

// G.711 of one 16-bit sample; a negative sample is coded by its magnitude
// (at most 32767) with the sign bit cleared.
uint8_t G711ALawEncode(int16_t sample);
uint8_t G711MuLawEncode(int16_t sample);
