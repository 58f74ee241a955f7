#pragma once
// The encoding capability of a simulated device: the one place that says
// which resolutions it encodes (main and extra, with the extra resolutions
// each main resolution allows), its frame-rate maxima, its capacity (pixels
// x frames per second over all streams), the picture size of each
// resolution and how it sets the encoder's bit rate. The factory encode
// record is written from it, and a stream follows the encode record kept by
// the device: what an operator saved is what the device streams next.

#include <cstdint>
#include <vector>

#include "SiteFile.h"

namespace devsim {

class ConfigStore;

struct StreamShape {
    int width = 0;
    int height = 0;
    int fps = 0;
    int kbps = 0;  // 0: the encoder's own choice for the size
    bool operator==(const StreamShape& o) const
    {
        return width == o.width && height == o.height && fps == o.fps && kbps == o.kbps;
    }
    bool operator<(const StreamShape& o) const;
};

namespace encode_model {

// Resolution indexes (rows of the encode record's resolution table).
constexpr int kD1 = 0, kCif = 3, kQcif = 4, k720p = 11, k1080p = 14, k1080n = 19;
constexpr int kMainResolutions[] = {kD1, kCif, k720p, k1080p, k1080n};
constexpr int kExtraResolutions[] = {kD1, kCif, kQcif};
constexpr int kMaxFps = 25;
constexpr int kFrameStandard = 0;  // frame rates up to 25

// Extra resolutions (bit mask) allowed beside a main resolution.
uint32_t ExtraMask(int mainResolution);
// Pixels x frames per second one channel may use: a 1080P main and a D1
// extra stream at the largest frame rate.
uint32_t ChannelCapacity();
// The device's encoding power, pixels x frames per second over all its
// streams: the capacity of the channels its site entry names
// (encode_channels), else of every channel.
uint32_t EncodingPower(const DeviceSpec& device, int channels);
// The picture size of a resolution the device encodes; false for another.
bool PictureSize(int resolution, int* width, int* height);
// The bit rate the encoder is given for a saved rate: held to 1/8 .. 4 times
// the nominal rate of the size and frame rate (pixels x fps x 0.07 bit).
int EncoderKbps(int width, int height, int fps, int savedKbps);

// The factory formats of channel entries: main D1 at 25 fps, extra CIF at 25.
struct Format {
    int resolution, fps, kbps, quality;
};
constexpr Format kMainDefault{kD1, kMaxFps, 1024, 4};
constexpr Format kExtraDefault{kCif, kMaxFps, 384, 3};

// The stream (0 main, 1 extra) of `channel` as the kept encode record asks
// for it; false while no encode record was written or when the written one
// names a size, frame rate or channel the device does not encode (the
// factory stream then plays).
bool WrittenShape(const ConfigStore& store, int channel, int streamType, StreamShape* shape);

}  // namespace encode_model
}  // namespace devsim
