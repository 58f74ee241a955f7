#include "G711.h"

#include <array>
#include <cstddef>

namespace {

constexpr int kTableEntries = 4096;

// ITU-T G.711 A-law code of a non-negative 16-bit magnitude, sign bit set.
uint8_t ALawOfMagnitude(int magnitude)
{
    static const int kSegmentEnd[8] = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
    const int value = magnitude >> 3;  // 13-bit
    int segment = 0;
    while (segment < 8 && value > kSegmentEnd[segment])
        ++segment;
    if (segment >= 8)
        return uint8_t(0x7F ^ 0xD5);
    int code = segment << 4;
    code |= segment < 2 ? (value >> 1) & 0x0F : (value >> segment) & 0x0F;
    return uint8_t(code ^ 0xD5);
}

// ITU-T G.711 mu-law code of a non-negative 16-bit magnitude, sign bit set.
uint8_t MuLawOfMagnitude(int magnitude)
{
    static const int kSegmentEnd[8] = {0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF};
    constexpr int kClip = 8159;
    constexpr int kBias = 0x84 >> 2;
    int value = magnitude >> 2;  // 14-bit
    if (value > kClip)
        value = kClip;
    value += kBias;
    int segment = 0;
    while (segment < 8 && value > kSegmentEnd[segment])
        ++segment;
    if (segment >= 8)
        return uint8_t(0x7F ^ 0xFF);
    const int code = (segment << 4) | ((value >> (segment + 1)) & 0x0F);
    return uint8_t(code ^ 0xFF);
}

// A-law by magnitude >> 4, mu-law by (magnitude - 4) >> 3; 4096 entries each.
struct G711Tables {
    std::array<uint8_t, kTableEntries> alaw{};
    std::array<uint8_t, kTableEntries> mulaw{};
    G711Tables()
    {
        for (int i = 0; i < kTableEntries; ++i) {
            alaw[size_t(i)] = ALawOfMagnitude(i << 4 > 32767 ? 32767 : i << 4);
            const int m = 4 + (i << 3);
            mulaw[size_t(i)] = MuLawOfMagnitude(m > 32767 ? 32767 : m);
        }
    }
};

const G711Tables& Tables()
{
    static const G711Tables tables;
    return tables;
}

int Magnitude(int16_t sample)
{
    // -32768 has no positive twin in 16 bits; it is coded as -32767.
    return sample >= 0 ? sample : (sample == INT16_MIN ? 32767 : -sample);
}

}  // namespace

uint8_t G711ALawEncode(int16_t sample)
{
    const uint8_t code = Tables().alaw[size_t(Magnitude(sample) >> 4)];
    return sample < 0 ? uint8_t(code & 0x7F) : code;
}

uint8_t G711MuLawEncode(int16_t sample)
{
    const int magnitude = Magnitude(sample);
    const uint8_t code = magnitude < 4 ? 0xFF : Tables().mulaw[size_t((magnitude - 4) >> 3)];
    return sample < 0 ? uint8_t(code & 0x7F) : code;
}

