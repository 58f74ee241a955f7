/*
 * Builds the binary headers that precede recorded or streamed frames, and tells whether a block
 * can start a recording. Both WritePrivateFrame overloads check their arguments, let
 * WritePrivateHeader lay out the header for the kind, and put the payload behind it. Words are
 * stored byte by byte, so the output is little-endian on any host.
 */
#include "PrivateFrame.h"

#include <cstring>

namespace {

void PutWord(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

void PutStartCode(uint8_t* p, uint8_t type)
{
    p[0] = 0;
    p[1] = 0;
    p[2] = 1;
    p[3] = type;
}

}  // namespace

size_t PrivateHeaderSize(int kind)
{
    // Must agree with the sizes WritePrivateHeader returns, since callers size their output buffer
    // by this.
    switch (kind) {
    case PRIVATE_FRAME_KEY: return kPrivateKeyHeaderSize;
    case PRIVATE_FRAME_VIDEO:
    case PRIVATE_FRAME_AUDIO: return kPrivateFrameHeaderSize;
    default: return 0;
    }
}

uint32_t PackPrivateDateTime(int year, int month, int day, int hour, int minute, int second)
{
    // The masks keep a value that is too large out of its neighbour's bits. Six bits of year reach
    // 2063; 2064 wraps to 0 and reads as 2000.
    return (uint32_t((year - 2000) & 63) << 26) | (uint32_t(month & 15) << 22) |
           (uint32_t(day & 31) << 17) | (uint32_t(hour & 31) << 12) |
           (uint32_t(minute & 63) << 6) | uint32_t(second & 63);
}

uint32_t PrivateSizeWord(int width, int height, int frameRate)
{
    // For 1920x1080 at 25 the parts are 135, 240 and 25, giving 0x87F01902. Sizes are kept in
    // steps of 8 pixels. Nothing is masked, so width must stay below 2048 and the rate below 256.
    return (uint32_t(height >> 3) << 24) | (uint32_t(width >> 3) << 16) |
           (uint32_t(frameRate) << 8) | 2;
}

size_t WritePrivateAudioHeader(uint8_t codec, int length, uint8_t* out)
{
    PutStartCode(out, 0xFA);
    out[4] = codec;
    out[5] = 0x02;
    // The length has only 16 bits here, so it must not exceed 65535; 320 is stored as 40 01.
    out[6] = uint8_t(length);
    out[7] = uint8_t(length >> 8);
    return kPrivateFrameHeaderSize;
}

size_t WritePrivateHeader(const PrivateFrameInfo& info, int kind, int length, uint8_t* out)
{
    switch (kind) {
    case PRIVATE_FRAME_KEY:
        PutStartCode(out, 0xFC);
        PutWord(out + 4, PrivateSizeWord(info.Width, info.Height, info.FrameRate));
        PutWord(out + 8, PackPrivateDateTime(info.Year, info.Month, info.Day, info.Hour,
                                             info.Minute, info.Second));
        // Counts the payload only, without the header's own 16 bytes.
        PutWord(out + 12, uint32_t(length));
        return kPrivateKeyHeaderSize;
    case PRIVATE_FRAME_VIDEO:
        PutStartCode(out, 0xFD);
        PutWord(out + 4, uint32_t(length));
        return kPrivateFrameHeaderSize;
    case PRIVATE_FRAME_AUDIO:
        // Frames written by kind are marked as A-law; for another codec call
        // WritePrivateAudioHeader directly.
        return WritePrivateAudioHeader(PRIVATE_AUDIO_ALAW, length, out);
    default:
        return 0;
    }
}

int WritePrivateFrame(const PrivateFrameInfo* info, uint8_t* out, int kind, int length)
{
    if (!out)
        return -2;
    // `info` is needed even for an empty payload, because the header is built from it. The
    // `length` argument counts, not `info->Length`.
    if (!info || length < 0 || (length > 0 && !info->Data))
        return -1;
    const size_t header = WritePrivateHeader(*info, kind, length, out);
    if (length > 0)
        std::memcpy(out + header, info->Data, size_t(length));
    return 1;
}

int WritePrivateFrame(const PrivateFrameInfo* info, int kind, int length, FILE* file)
{
    if (!file)
        return -2;
    if (!info || length < 0 || (length > 0 && !info->Data))
        return -1;
    uint8_t header[kPrivateKeyHeaderSize];
    const size_t size = WritePrivateHeader(*info, kind, length, header);
    // A kind without a header has size 0, and its payload is written bare. After a failed write,
    // the bytes already written stay in the file.
    if (size > 0 && std::fwrite(header, 1, size, file) != size)
        return -1;
    if (length > 0 && std::fwrite(info->Data, 1, size_t(length), file) != size_t(length))
        return -1;
    return 1;
}

bool IsKeyFrameBlock(const uint8_t* data, size_t length)
{
    if (!data || length < 4)
        return false;
    // An H.264 NAL header has its top bit clear, so a fourth byte of 0xF0 or more cannot be one.
    if (data[0] == 0 && data[1] == 0 && data[2] == 1 && data[3] >= 0xF0)
        return data[3] == 0xFC;  // a private header: its kind decides
    // Bare Annex B: look at the type of every NAL unit behind a start code.
    for (size_t i = 0; i + 3 < length; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1)
            continue;
        // The low five bits hold the NAL type: 0x65 gives 5 and 0x67 gives 7.
        const int type = data[i + 3] & 0x1F;
        if (type == 5 || type == 7)  // IDR slice, sequence parameter set
            return true;
        // Together with the loop's own step this moves past the three start code bytes, on to the
        // NAL header.
        i += 2;
    }
    return false;
}
