#include "BitRates.h"

#include <cstring>

#include "setwerk.h"

namespace setwerk {
namespace {

// Pixels of a frame by resolution index, as the devices number them.
constexpr uint32_t kPixels[32] = {
    405504,  202752,  202752,  101376,  25344,   307200,  76800,   230400,
    20480,   46080,   534528,  921600,  1228800, 1920000, 2073600, 2304000,
    2635776, 3145728, 5271552, 1036800, 3939840, 6291456, 7990272, 12000000,
    8847360, 460800,  0,       0,       0,       0,       0,       0};

constexpr int kCif = 3;
constexpr int kDefaultFps = 25;
constexpr int kMaxFps = 60;
constexpr int kCompressionH265 = ENC_CODEC_H265;
// Bits per pixel that a medium-quality H.264 picture needs, times 1000.
constexpr uint64_t kMilliBitsPerPixel = 70;
// The six candidates, in percent of the needed rate, and the quality steps.
constexpr int kSteps[6] = {25, 50, 75, 100, 150, 200};
constexpr int kQualityStep[7] = {3, 0, 1, 2, 3, 4, 5};  // quality 1-6 -> candidate; other -> medium

int32_t Rounded(uint64_t kbps)
{
    if (kbps < 16)
        return 16;
    const uint64_t unit = kbps >= 1024 ? 256 : 32;
    uint64_t r = (kbps + unit / 2) / unit * unit;
    if (r > 65536)
        r = 65536;
    return int32_t(r);
}

}  // namespace

uint32_t ResolutionPixels(int resolution)
{
    return resolution >= 0 && resolution < 32 ? kPixels[resolution] : 0;
}

bool StreamFormat(const ENCODE_CONFIG_INFO* record, int channel, int stream, SDK_VIDEO_FORMAT* format)
{
    if (!record || stream < 0 || stream > 1)
        return false;
    int32_t count = 0;
    std::memcpy(&count, record->bytes + ENC_CHANNEL_COUNT, sizeof count);
    // The record's own count, never more than the record holds.
    if (count > SETWERK_CHANNELS_MAX)
        count = SETWERK_CHANNELS_MAX;
    if (channel < 0 || channel >= count)
        return false;
    std::memcpy(format, record->bytes + ENC_STREAM_BLOCK(channel, stream), sizeof *format);
    return true;
}

int FitBitRates(const SDK_VIDEO_FORMAT& format, int32_t* rates)
{
    if (!rates)
        return SETWERK_ERR_BAD_ARGUMENT;
    std::memset(rates, 0, SETWERK_BIT_RATES * sizeof(int32_t));
    uint32_t pixels = ResolutionPixels(format.resolution);
    if (pixels == 0)
        pixels = kPixels[kCif];
    const int fps = format.frameRate > 0 && format.frameRate <= kMaxFps ? format.frameRate : kDefaultFps;
    uint64_t needed = uint64_t(pixels) * uint64_t(fps) * kMilliBitsPerPixel / 1000 / 1000;  // kbit/s
    if (format.compression == kCompressionH265)
        needed = needed * 6 / 10;
    int32_t previous = 0;
    for (int i = 0; i < 6; ++i) {
        int32_t r = Rounded(needed * uint64_t(kSteps[i]) / 100);
        if (r <= previous)
            r = previous + 16;
        rates[i] = previous = r;
    }
    const int quality = format.quality >= 1 && format.quality <= 6 ? format.quality : 0;
    rates[6] = rates[kQualityStep[quality]];
    return rates[6];
}

}  // namespace setwerk
