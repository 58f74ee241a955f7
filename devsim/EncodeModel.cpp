/*
 * Works out what a simulated device can encode and what a kept encode record asks of it.
 * WrittenShape ties the parts together: it finds the record, turns the resolution index into a
 * size with PictureSize and the saved rate into an encoder rate with EncoderKbps.
 */
#include "EncodeModel.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "ConfigStore.h"
#include "setwerk_records.h"

namespace devsim {

bool StreamShape::operator<(const StreamShape& o) const
{
    return std::tie(width, height, fps, kbps) < std::tie(o.width, o.height, o.fps, o.kbps);
}

namespace encode_model {

uint32_t ExtraMask(int mainResolution)
{
    if (mainResolution == kCif)
        return (1u << kCif) | (1u << kQcif);
    return (1u << kD1) | (1u << kCif) | (1u << kQcif);
}

// A 1920 x 1080 picture plus a 704 x 576 one, times 25 frames: 61977600.
uint32_t ChannelCapacity()
{
    return (2073600u + 405504u) * uint32_t(kMaxFps);
}

uint32_t EncodingPower(const DeviceSpec& device, int channels)
{
    // A negative encodeChannels means the site names no number; 0 is taken as given and leaves no
    // power.
    const int carried = device.encodeChannels >= 0 ? device.encodeChannels : channels;
    return uint32_t(std::max(0, carried)) * ChannelCapacity();
}

bool PictureSize(int resolution, int* width, int* height)
{
    switch (resolution) {
    case kD1: *width = 704, *height = 576; return true;
    case kCif: *width = 352, *height = 288; return true;
    case kQcif: *width = 176, *height = 144; return true;
    case k720p: *width = 1280, *height = 720; return true;
    case k1080p: *width = 1920, *height = 1080; return true;
    case k1080n: *width = 960, *height = 1080; return true;
    default: return false;
    }
}

int EncoderKbps(int width, int height, int fps, int savedKbps)
{
    // D1 at 25 fps has a nominal 709 kbps, so a saved rate is held to 88..2836. The floor of 16
    // keeps the lower bound below the upper one.
    const int nominal = std::max(16, int(int64_t(width) * height * fps * 7 / 100 / 1000));
    return std::clamp(savedKbps, std::max(16, nominal / 8), nominal * 4);
}

bool WrittenShape(const ConfigStore& store, int channel, int streamType, StreamShape* shape)
{
    // A record written for the channel itself goes before one written for the whole device (-1).
    const std::vector<uint8_t>* block = store.Written(SETWERK_CMD_ENCODE, channel);
    if (!block)
        block = store.Written(SETWERK_CMD_ENCODE, -1);
    if (!block || block->size() < sizeof(ENCODE_CONFIG_INFO) || channel < 0 || channel >= SETWERK_CHANNELS_MAX ||
        streamType < 0 || streamType > 1)
        return false;
    // The shape is filled after the last check, so it stays as it was on false.
    SDK_VIDEO_FORMAT format{};
    std::memcpy(&format, block->data() + ENC_STREAM_BLOCK(channel, streamType), sizeof format);
    int width = 0, height = 0;
    if (!PictureSize(format.resolution, &width, &height) || format.frameRate < 1 || format.frameRate > kMaxFps)
        return false;
    shape->width = width;
    shape->height = height;
    shape->fps = format.frameRate;
    shape->kbps = EncoderKbps(width, height, format.frameRate, format.bitRate);
    return true;
}

}  // namespace encode_model
}  // namespace devsim
